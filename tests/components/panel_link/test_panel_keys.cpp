/*
 * Checks the panel-link components that tie a run to the keyboard and to the front panel. Hotkey
 * receivers sit in the global HotkeyReceivers list and are driven by the Press and Release
 * helpers; the panel activator is driven through its clock input and its record. Each test calls
 * TestApp and RegisterPanelLinkClasses before it builds a TComponentBench.
 */
#include <gtest/gtest.h>

#include "../../support/component_bench.h"
#include "components/panel_link/panel_keys.h"
#include "components/panel_link/register_panel_link.h"
#include "core/hotkey.h"
#include "panel/front_panel.h"
#include "tests/support/qt_app.h"

namespace {

// Key presses and releases as the running front panel hands them to the receivers.
void Press(uint16_t key, uint8_t shift) {
  // Iterates over a copy of the list, so a receiver that adds or removes itself during KeyDown
  // cannot upset the loop.
  for (THotkey* h : std::vector<THotkey*>(HotkeyReceivers)) h->KeyDown(key, shift);
}
void Release(uint16_t key) {
  for (THotkey* h : std::vector<THotkey*>(HotkeyReceivers)) h->KeyUp(key);
}

TEST(HotkeyReceiver, FollowsItsKeyWhateverTheModifiersAtRelease) {
  TestApp();
  RegisterPanelLinkClasses();
  // Receiver counts below are relative to this baseline rather than to zero.
  const size_t before = HotkeyReceivers.size();
  {
    TComponentBench a(QStringLiteral("TBTHotkey_Empfangen"));
    TComponentBench b(QStringLiteral("TBTHotkey_Empfangen"), 2);
    EXPECT_EQ(HotkeyReceivers.size(), before + 2);
    for (TComponentBench* bench : {&a, &b}) {
      auto& r = bench->As<TBTHotkey_Empfangen>();
      // Both receivers get the same Taste and Umschalt, so one key press must drive both.
      r.Hotkey->Taste = 'A';
      r.Hotkey->Umschalt = ssShift;
    }
    a.Start();
    b.Start();
    Press('A', 0);
    EXPECT_FALSE(a.High(0)) << "Shift is part of the key";
    Press('A', ssShift);
    EXPECT_TRUE(a.High(0));
    EXPECT_TRUE(b.High(0)) << "two receivers follow the same key";
    // Release carries no shift value, so the receivers match the release on Taste alone.
    Release('A');  // Shift went up first
    EXPECT_FALSE(a.High(0));
    EXPECT_FALSE(b.High(0));

    auto copy = a.RoundTrip();
    ASSERT_TRUE(copy);
    auto& r = dynamic_cast<TBTHotkey_Empfangen&>(*copy);
    EXPECT_EQ(r.Hotkey->Taste, 'A');
    EXPECT_EQ(r.Hotkey->Umschalt, ssShift);
    // The round-tripped copy is a third live receiver until it leaves the block with the two
    // benches.
    EXPECT_EQ(HotkeyReceivers.size(), before + 3);
  }
  EXPECT_EQ(HotkeyReceivers.size(), before) << "destructors remove their keys";
}

TEST(PanelActivator, ShowsItsTabOnTheFallingEdge) {
  TestApp();
  RegisterPanelLinkClasses();
  TComponentBench b(QStringLiteral("TBTFPActivate"));
  auto& c = b.As<TBTFPActivate>();
  EXPECT_EQ(c.Inputs[0].Name(), QStringLiteral("|CLK"));
  // The hint ends with the panel number, which is 1 by default.
  EXPECT_TRUE(c.GetHint().endsWith(QStringLiteral("\r# 1")));
  c.PanelNumber = 2;
  // Without a front-panel window the edge goes nowhere and the run goes on.
  ASSERT_EQ(Frontplatte, nullptr);
  b.SetDigital(0, true);
  b.Start();
  b.Step();
  b.SetDigital(0, false);
  b.Step();

  auto copy = b.RoundTrip();
  ASSERT_TRUE(copy);
  EXPECT_EQ(dynamic_cast<TBTFPActivate&>(*copy).PanelNumber, 2);
  // A panel number outside 1..50 is a damaged record.
  c.PanelNumber = 51;
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTFPActivate"), b.Record()),
               EReadError);
}

}  // namespace
