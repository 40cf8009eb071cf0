/*
 * Tests the switch and push-button components, which take their state from a linked TSchalter
 * front-panel element. A class table checks the pins, prefix, help context and push-button mode of
 * six classes. Bench runs then check when the output is written, how a push button follows its
 * hotkey, how the two-way classes route between an input and an output, the output when there is
 * no element, and the painted symbol.
 */
#include <gtest/gtest.h>

#include "../../support/painted.h"
#include "components/panel_link/register_panel_link.h"
#include "components/panel_link/switches.h"
#include "core/globals.h"
#include "linked_bench.h"

namespace {

TEST(SwitchComponents, ClassTable) {
  // Language is a global: it is set to 1 for the English texts and left at 1 after the Language 0
  // check.
  Language = 1;
  struct Row {
    const char* Class;
    int Inputs, Outputs;
    const char* Prefix;
    int Help;
    bool PushButton;
  };
  // Each row gives the class, the input and output counts, the prefix, the help context, and
  // whether the linked TSchalter is in push-button mode.
  for (const Row& r :
       {Row{"TBTTaster", 0, 1, "PB", 18105, true}, Row{"TBTSchalter", 0, 1, "SW", 18100, false},
        Row{"TBTAnalogTaster", 2, 1, "PBB", 18165, true},
        Row{"TBTAnalogSchalter", 2, 1, "SWB", 18165, false},
        Row{"TBTAnalogTaster2", 1, 2, "PBA", 18170, true},
        Row{"TBTAnalogSchalter2", 1, 2, "SWA", 18170, false}}) {
    TLinkedBench b(r.Class);
    TIOBauteil& c = b.Bench.Component();
    SCOPED_TRACE(r.Class);
    EXPECT_EQ(c.FrontClassName(), QStringLiteral("TSchalter"));
    EXPECT_EQ(c.InputCount, r.Inputs);
    EXPECT_EQ(c.OutputCount, r.Outputs);
    EXPECT_EQ(c.Prefix, QString::fromLatin1(r.Prefix));
    EXPECT_EQ(c.HelpContext, r.Help);
    EXPECT_FALSE(c.Editable);
    EXPECT_EQ(b.As<TSchalter>().Taster, r.PushButton) << "the link sets push-button mode";
    EXPECT_EQ(b.Bench.As<TBTSwitchBase>().BodyColor, 0xEAEAEAu);
    auto copy = b.Bench.RoundTrip();  // nothing of its own in the record
    ASSERT_TRUE(copy);
  }
  Language = 0;
  TLinkedBench german("TBTAnalogSchalter2");
  // With Language 0, the two-output class has a two-line caption and its first output is named A1.
  EXPECT_EQ(german.Bench.Component().GetTypeCaption(), QStringLiteral("Schalter\r2 Ausgänge"));
  EXPECT_EQ(german.Bench.Component().Outputs[0].Name(), QStringLiteral("A1"));
  Language = 1;
}

TEST(SwitchComponents, SwitchWritesAtStartThenOnlyOnChange) {
  TLinkedBench b("TBTSchalter");
  TSchalter& e = b.As<TSchalter>();
  e.SetEingeschaltet(true);
  b.Bench.Start();
  // Out reads 5.0 straight after Start, before any Step.
  EXPECT_EQ(b.Bench.Out(0), 5.0L) << "on at the start drives the output at once";
  b.Bench.Step();
  EXPECT_TRUE(b.Bench.High(0));
  // Something else on the net overwrote the value: an unchanged switch does not write again.
  b.Bench.Component().Outputs[0].Value = 2.0L;
  b.Bench.Step(3);
  EXPECT_EQ(b.Bench.Out(0), 2.0L);
  e.SetEingeschaltet(false);
  b.Bench.Step();
  // Each change of the element's state is written in the next Step.
  EXPECT_EQ(b.Bench.Out(0), 0.0L);
  e.SetEingeschaltet(true);
  b.Bench.Step();
  EXPECT_EQ(b.Bench.Out(0), 5.0L);
  b.Bench.Stop();
}

TEST(SwitchComponents, PushButtonFollowsTheOperatorsHold) {
  TLinkedBench b("TBTTaster");
  TSchalter& e = b.As<TSchalter>();
  b.Bench.Start();
  EXPECT_FALSE(b.Bench.High(0));
  e.HotkeyDown(0, 0);  // no key assigned: nothing
  e.Hotkeys[0]->Taste = 'P';
  // With Taste 'P' and Aktion 1, HotkeyDown and HotkeyUp press and release the button, and the
  // output follows at the next Step.
  e.Hotkeys[0]->Aktion = 1;
  e.HotkeyDown('P', 0);
  b.Bench.Step();
  EXPECT_TRUE(b.Bench.High(0));
  e.HotkeyUp('P', 0);
  b.Bench.Step();
  EXPECT_FALSE(b.Bench.High(0));
}

TEST(SwitchComponents, TwoWaySwitches) {
  {
    TLinkedBench b("TBTAnalogSchalter");
    b.Bench.Start();
    b.Bench.Step();
    EXPECT_EQ(b.Bench.Out(0), 0.0L) << "unconnected inputs read 0";
    b.Bench.Set(0, 1.5L).Set(1, -7.25L);
    b.Bench.Step();
    EXPECT_EQ(b.Bench.Out(0), 1.5L);
    b.As<TSchalter>().SetEingeschaltet(true);
    b.Bench.Step();
    // Off, the output carries the first input (1.5); on, it carries the second (-7.25).
    EXPECT_EQ(b.Bench.Out(0), -7.25L);
  }
  {
    TLinkedBench b("TBTAnalogTaster2");
    b.Bench.Set(0, 3.5L);
    b.Bench.Start();
    b.Bench.Step();
    // The one input goes to the second output while the switch is off and to the first output
    // while it is on; the other output reads 0.
    EXPECT_EQ(b.Bench.Out(0), 0.0L);  // A1
    EXPECT_EQ(b.Bench.Out(1), 3.5L);  // A0
    b.As<TSchalter>().SetEingeschaltet(true);
    b.Bench.Step();
    EXPECT_EQ(b.Bench.Out(0), 3.5L);
    EXPECT_EQ(b.Bench.Out(1), 0.0L);
  }
}

TEST(SwitchComponents, WithoutAnElementTheOutputStaysOff) {
  TestApp();
  Language = 1;
  RegisterPanelLinkClasses();
  // A plain TComponentBench has no linked element, so nothing turns the switch on.
  TComponentBench b(QStringLiteral("TBTSchalter"));
  b.Start();
  b.Step(2);
  EXPECT_FALSE(b.High(0));
  EXPECT_EQ(b.Component().GetHint(), QStringLiteral("SW 1\rSwitch"));
}

TEST(SwitchComponents, SymbolFollowsTheElement) {
  TLinkedBench b("TBTSchalter");
  TIOBauteil& c = b.Bench.Component();
  c.MoveBy({100, 100});
  const QImage off = Painted([&](TCanvas& canvas) { c.Paint(canvas); });
  TSchalter& e = b.As<TSchalter>();
  e.SetEingeschaltet(true);
  const QImage markersOnly = Painted([&](TCanvas& canvas) {
    // DrawStateMarkers paints only the parts that depend on the state, not the body.
    auto& g = dynamic_cast<TGrundBT&>(c);
    g.DrawStateMarkers(canvas);
  });
  EXPECT_NE(markersOnly, BlankImage());
  const QImage on = Painted([&](TCanvas& canvas) { c.Paint(canvas); });
  EXPECT_NE(on, off) << "the lever is drawn closed";
  // Drawn in the new state, the markers alone repaint nothing of the body.
  const QImage again =
      Painted([&](TCanvas& canvas) { dynamic_cast<TGrundBT&>(c).DrawStateMarkers(canvas); });
  // The markers drawn for the on state differ from those drawn for the off state.
  EXPECT_NE(again, markersOnly);
}

}  // namespace
