/*
 * Tests a sender component linked on a front panel to a receiver set to the same Taste and
 * Umschalt. The receiver's output goes high on the falling edge of the sender's input "|SND" and
 * low again on the rising edge. A record round trip keeps Taste and Umschalt. A run with
 * Frontplatte null goes on without failing.
 */
#include <gtest/gtest.h>

#include "components/panel_link/panel_keys.h"
#include "linked_bench.h"
#include "panel/front_panel.h"

namespace {

TEST(HotkeySender, PressesOnTheFallingEdgeAndReleasesOnTheRisingOne) {
  TestApp();
  RegisterPanelClasses();
  RegisterPanelLinkClasses();
  // The global front panel is created and set to run mode before the benches exist. It is deleted
  // only after the inner block has destroyed both benches.
  Frontplatte = new TFrontplatte();
  Frontplatte->SetRunMode(true);
  {
    TComponentBench sender(QStringLiteral("TBTHotkey_Senden"));
    TComponentBench receiver(QStringLiteral("TBTHotkey_Empfangen"));
    auto& s = sender.As<TBTHotkey_Senden>();
    EXPECT_EQ(s.Inputs[0].Name(), QStringLiteral("|SND"));
    EXPECT_TRUE(s.Editable);
    s.Hotkey->Taste = 'K';
    s.Hotkey->Umschalt = ssCtrl;
    auto& r = receiver.As<TBTHotkey_Empfangen>();
    r.Hotkey->Taste = 'K';
    r.Hotkey->Umschalt = ssCtrl;
    // The receiver runs before the sender starts, so it is listening when the first edge arrives.
    receiver.Start();

    // "|SND" idles high: its first high is a rising edge, which releases nothing held.
    sender.SetDigital(0, true);
    // Starting with the input already high puts no key down, so the receiver's output stays low
    // through these three steps.
    sender.Start();
    sender.Step(3);
    EXPECT_FALSE(receiver.High(0));
    sender.SetDigital(0, false);
    sender.Step();
    EXPECT_TRUE(receiver.High(0)) << "the falling edge presses Ctrl+K";
    sender.Step(3);
    EXPECT_TRUE(receiver.High(0)) << "held while the input stays low";
    sender.SetDigital(0, true);
    sender.Step();
    EXPECT_FALSE(receiver.High(0)) << "the rising edge releases it";

    // The key and modifiers travel with the component; the previous level does not.
    auto copy = sender.RoundTrip();
    ASSERT_TRUE(copy);
    auto& back = dynamic_cast<TBTHotkey_Senden&>(*copy);
    EXPECT_EQ(back.Hotkey->Taste, 'K');
    EXPECT_EQ(back.Hotkey->Umschalt, ssCtrl);
  }
  delete Frontplatte;
  Frontplatte = nullptr;
}

// Frontplatte must be null here. The test passes when none of the steps or the stop throws or
// crashes with no panel to send to.
TEST(HotkeySender, WithoutAFrontPanelTheRunGoesOn) {
  TestApp();
  RegisterPanelLinkClasses();
  ASSERT_EQ(Frontplatte, nullptr);
  TComponentBench sender(QStringLiteral("TBTHotkey_Senden"));
  sender.As<TBTHotkey_Senden>().Hotkey->Taste = 'A';
  sender.SetDigital(0, false);
  sender.Start();
  sender.Step();
  sender.SetDigital(0, true);
  sender.Step();
  sender.Stop();
}

}  // namespace
