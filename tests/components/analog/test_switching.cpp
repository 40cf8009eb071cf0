/*
 * Tests the switching components: the two-position controller, backlash, dead zone, analog
 * comparator, trigger, sample-and-hold and both relays. Each test builds one component on a
 * TComponentBench, sets its inputs and steps it, then checks the outputs and the public state
 * fields. Retention tests check that Stop writes the state into the bench's state file under the
 * component's section, and that the next Start puts it back before any step. Fields are often
 * zeroed between runs so that only the restored values can pass. The last tests round-trip every
 * class's record and check that a record with a different pin count is refused.
 */
#include "components/analog/switching.h"
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

#include "core/stream.h"
#include "platform/ini_file.h"
#include "tests/components/analog/control_test_util.h"
#include "tests/support/class_library_test.h"
#include "tests/support/component_bench.h"
#include "tests/support/locales.h"
#include "tests/support/painted.h"

namespace {

using SwitchingTest = TClassLibraryTest<RegisterSwitchingClasses>;

// Each entry gives the short name in three languages, the input and output pin names, a number, a
// flag, and captions in German, English and French, where "\r" breaks a line. For TBTTrigger the
// number is the same as the help context that its dialog reports below.
TEST_F(SwitchingTest, FixedSettingsPerClass) {
  ExpectFixedSettings({
      {"TBT_2_Punkt_Regler", {"2HYS-", "2HYS-", "2HYS-"}, {"X+", "X-", "HYS"}, {"ON"}, 18856,
       false, {"2-Punkt-Regler", "Two-position\rcontroller", "Contrôleur\rdeux-positions"}},
      {"TBT_Spiel", {"HYS-", "HYS-", "HYS-"}, {"X", "HYS"}, {"Y"}, 18428, false,
       {"Spiel", "Play", "Lecture"}},
      {"TBT_Totzone", {"DZN-", "DZN-", "DZN-"}, {"X", "XL", "XH"}, {"Y"}, 18429, false,
       {"Totzone", "Dead zone", "Zone morte"}},
      {"TBTAnalogVgl", {"AVG", "ACP", "CPA"}, {"A", "B"}, {"A<B", "A=B", "A>B"}, 18430, false,
       {"Analog-\rVergleicher", "Analogue\rcomparator", "Comparateur\ranalogique"}},
      {"TBTTrigger", {"TRG", "TRG", "TRG"}, {"E"}, {"A"}, 18415, true,
       {"Trigger", "Trigger", "Trigger"}},
      {"TBTSample", {"S&H", "S&H", "S&H"}, {"E", "/Hld"}, {"A"}, 18425, false,
       {"Sample & Hold", "Sample & Hold", "Echantilloneur\rbloqueur"}},
      {"TBTRelais", {"REL", "REL", "REL"}, {"E0", "E1", "SEL"}, {"A"}, 18420, false,
       {"Relais\r2 Eingänge", "Relay\r2 Inputs", "Relais\r2 entrées"}},
      {"TBTRelais_2", {"REL", "REL", "REL"}, {"E", "SEL"}, {"A1", "A0"}, 18422, false,
       {"Relais\r2 Ausgänge", "Relay\r2 Outputs", "Relais\r2 sorties"}},
  });
}

TEST_F(SwitchingTest, TwoPositionControllerSwitchesOutsideTheHysteresis) {
  TComponentBench bench(QStringLiteral("TBT_2_Punkt_Regler"));
  // Input 0 is w, input 1 is x and input 2 is h.
  bench.Set(0, 50).Set(2, 4);
  bench.Start();
  // x, then "ON": w = 50, h = 4 switch on below 48 and off above 52.
  const struct {
    Extended x;
    bool on;
  } steps[] = {{50, false}, {48, false}, {47.9L, true},  {50, true},  {52, true},
               {52.1L, false}, {49, false}, {48, false}, {47, true}, {60, false}};
  for (const auto& s : steps) {
    bench.Set(1, s.x).Step();
    EXPECT_EQ(bench.High(0), s.on) << "x = " << double(s.x);
  }
  // Without hysteresis it switches at w exactly: on below, off above, nothing on it.
  bench.Set(2, 0);
  const struct {
    Extended x;
    bool on;
  } exact[] = {{50, false}, {49.999L, true}, {50, true}, {50.001L, false}, {50, false}};
  for (const auto& s : exact) {
    bench.Set(1, s.x).Step();
    EXPECT_EQ(bench.High(0), s.on) << "x = " << double(s.x);
  }
}

TEST_F(SwitchingTest, TwoPositionControllerStateIsRetained) {
  TComponentBench bench(QStringLiteral("TBT_2_Punkt_Regler"));
  bench.Set(0, 50).Set(1, 40).Set(2, 4);
  bench.Start();
  bench.Step();
  ASSERT_TRUE(bench.High(0));
  bench.Stop();
  // Stop has written the on state as "Status" = "1" under this component's section.
  TIniFile ini(bench.StateFile());
  EXPECT_EQ(ini.ReadString(bench.Section(), QStringLiteral("Status"), QString()),
            QStringLiteral("1"));
  // Between the switching points a new run shows the stored state at once and keeps it.
  bench.Set(1, 50);
  // The flag and the output are cleared, so only the restored state can make the output high at
  // Start. x = 50 lies within 48..52, so the next step does not change it.
  bench.As<TBT_2_Punkt_Regler>().IsOn = false;
  bench.Component().Outputs[0].Value = 0;
  bench.Start();
  EXPECT_TRUE(bench.High(0));
  bench.Step();
  EXPECT_TRUE(bench.High(0));
}

TEST_F(SwitchingTest, BacklashDragsItsBand) {
  TComponentBench bench(QStringLiteral("TBT_Spiel"));
  auto& play = bench.As<TBT_Spiel>();
  // Input 1 is the band width b = 2, so the band starts at -1 .. 1 around 0.
  bench.Set(1, 2);
  bench.Start();
  bench.Component().Outputs[0].Value = -99;  // marks "not written"
  const struct {
    Extended x;
    std::optional<Extended> y;  // none: not written in this step
    Extended low, high;
  } steps[] = {
      {0.5L, std::nullopt, -1, 1}, {2, 1, 0, 2}, {5, 4, 3, 5}, {4, std::nullopt, 3, 5},
      {2, 3, 2, 4},
  };
  for (const auto& s : steps) {
    const Extended before = bench.Out(0);
    bench.Set(0, s.x).Step();
    SCOPED_TRACE(double(s.x));
    EXPECT_EQ(bench.Out(0), s.y.value_or(before));
    EXPECT_EQ(play.LowEdge, s.low);
    EXPECT_EQ(play.HighEdge, s.high);
  }
  // A wider band grows around its middle; the output stays.
  bench.Set(0, 3).Set(1, 4).Step();
  EXPECT_EQ(bench.Out(0), 3);
  EXPECT_EQ(play.LowEdge, 1);
  EXPECT_EQ(play.HighEdge, 5);
}

TEST_F(SwitchingTest, BacklashBandIsRetained) {
  TComponentBench bench(QStringLiteral("TBT_Spiel"));
  bench.Set(0, 5).Set(1, 2);
  bench.Start();
  bench.Step();
  bench.Stop();
  TIniFile ini(bench.StateFile());
  // x = 5 with width 2 dragged the band from -1..1 to 3..5, with output 4.
  EXPECT_EQ(ini.ReadFloat(bench.Section(), QStringLiteral("Output"), 0), 4);
  EXPECT_EQ(ini.ReadFloat(bench.Section(), QStringLiteral("HLimit"), 0), 5);
  EXPECT_EQ(ini.ReadFloat(bench.Section(), QStringLiteral("LLimit"), 0), 3);

  // A new bench uses its own state file, so it starts from the defaults.
  TComponentBench fresh(QStringLiteral("TBT_Spiel"));
  fresh.Set(0, 4).Set(1, 2);
  fresh.Start();
  EXPECT_EQ(fresh.Out(0), 0);  // another file: defaults
  auto& play = bench.As<TBT_Spiel>();
  // These fields are zeroed so that only the values read back at Start can give 4 and the band
  // 3..5.
  play.OutValue = play.HighEdge = play.LowEdge = 0;
  bench.Set(0, 4.5L);
  bench.Start();
  EXPECT_EQ(bench.Out(0), 4);
  bench.Step();  // inside the restored band 3 .. 5
  EXPECT_EQ(bench.Out(0), 4);
}

TEST_F(SwitchingTest, DeadZone) {
  TComponentBench bench(QStringLiteral("TBT_Totzone"));
  bench.Start();
  const struct {
    Extended xl, xh, x, y;
  } cases[] = {
      {-1, 1, 0.5L, 0}, {-1, 1, 3, 2},  {-1, 1, -3, -2}, {-1, 1, 1, 0}, {-1, 1, -1, 0},
      {-1, 1, -1.5L, -0.5L}, {0, 0, 7, 7}, {0, 0, -7, -7}, {2, 1, 5, 3}, {2, 1, 0, -2},
  };
  for (const auto& c : cases) {
    bench.Set(0, c.x).Set(1, c.xl).Set(2, c.xh).Step();
    EXPECT_EQ(bench.Out(0), c.y) << double(c.xl) << " .. " << double(c.xh) << " x " << double(c.x);
  }
}

TEST_F(SwitchingTest, ComparatorWritesAllThreeLevels) {
  TComponentBench bench(QStringLiteral("TBTAnalogVgl"));
  // The outputs are preset to 5 to show that Start clears all three to 0.
  for (int i = 0; i < 3; ++i) bench.Component().Outputs[i].Value = 5;
  bench.Start();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bench.Out(i), 0);
  const struct {
    std::optional<Extended> a, b;  // none: unconnected
    uint32_t bits;                  // bit 0 "A<B", bit 1 "A=B", bit 2 "A>B"
  } cases[] = {
      {2.5L, 2.5L, 2}, {std::nullopt, std::nullopt, 2}, {1, 2, 1}, {3, 2, 4},
      {-1, std::nullopt, 1}, {2.5L, 2.5L + 1e-15L, 1},
  };
  for (const auto& c : cases) {
    c.a ? bench.Set(0, *c.a) : bench.Open(0);
    c.b ? bench.Set(1, *c.b) : bench.Open(1);
    bench.Step();
    EXPECT_EQ(bench.Bits(0, 3), c.bits);
  }
}

TEST_F(SwitchingTest, TriggerIsHighAboveItsThreshold) {
  TComponentBench bench(QStringLiteral("TBTTrigger"));
  bench.As<TBTTrigger>().Threshold = 2.5L;
  bench.Component().Outputs[0].Value = 5;
  bench.Start();
  EXPECT_FALSE(bench.High(0));
  // The output is high only when the input is strictly above the threshold; equal to the threshold
  // is low.
  for (const auto& [x, high] : {std::pair{2.5L, false}, {2.5000001L, true}, {-3.0L, false}}) {
    bench.Set(0, x).Step();
    EXPECT_EQ(bench.High(0), high) << double(x);
  }
}

TEST_F(SwitchingTest, TriggerRecordCarriesTheRawThreshold) {
  TComponentBench bench(QStringLiteral("TBTTrigger"));
  bench.As<TBTTrigger>().Threshold = 2.5L;
  static const char kBytes[] =
      "\x02\x00\x03\x2C\x01\x03\x2C\x01\x02\x01\x02\x01\x08"  // position, 1 in, 1 out
      "\x08\x08"                                              // inversion flags
      "\x08\x06\x07Trigger"                                   // not adjustable, user text
      "\x00\x00\x00\x00\x00\x00\x00\xA0\x00\x40";             // 2.5 as 10 raw bytes
  const QByteArray expected(kBytes, sizeof kBytes - 1);
  // The records are compared as hex strings so that a failure shows the differing bytes in a
  // readable form.
  EXPECT_EQ(bench.Record().toHex(' '), expected.toHex(' '));
  auto back = TComponentBench::ReadRecord(QStringLiteral("TBTTrigger"), expected);
  // The 10-byte value restores the threshold exactly.
  EXPECT_EQ(dynamic_cast<TBTTrigger&>(*back).Threshold, 2.5L);
  // A record cut inside the threshold is refused.
  EXPECT_THROW(
      {
        TMemoryStream stream(expected.left(expected.size() - 3));
        TReader reader(stream);
        CreateBauteil(QStringLiteral("TBTTrigger"))->ReadData(stream, reader, 42);
      },
      EReadError);
}

TEST_F(SwitchingTest, TriggerHintAndDialog) {
  UnderGermanAndC([] {
    TComponentBench bench(QStringLiteral("TBTTrigger"));
    auto& trigger = bench.As<TBTTrigger>();
    trigger.Threshold = 2.5L;
    // The hint joins the short name with a number, the user text and the threshold. Both runs
    // expect "2,5" with a comma, and the row accepts "3.75" with a point as well.
    EXPECT_EQ(trigger.GetHint(), QStringLiteral("TRG 1\rTrigger\r= 2,5"));
    int result = RunPropertyDialog(trigger, [](TDefault_Dlg* dlg) {
      EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Trigger"));
      EXPECT_EQ(dlg->HelpContext, 18415);
      auto* row = FindRow<TEditProp>(dlg, QStringLiteral("Schwelle"));
      ASSERT_TRUE(row);
      EXPECT_EQ(row->Ed()->Edit->text(), QStringLiteral("2,5"));
      EXPECT_TRUE(FindRow<TCaptionProp>(dlg, QStringLiteral("Optionen")));
      row->Ed()->Edit->setText(QStringLiteral("3.75"));
      dlg->OKBtn->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(trigger.Threshold, 3.75L);
    // Cancel keeps the value whole, not as the row showed it.
    trigger.Threshold = 1.0L / 3;
    result = RunPropertyDialog(trigger, [](TDefault_Dlg* dlg) {
      FindRow<TEditProp>(dlg, QStringLiteral("Schwelle"))->Ed()->Edit->setText("9");
      dlg->Button1->click();
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(trigger.Threshold, 1.0L / 3);
  });
}

TEST_F(SwitchingTest, SampleAndHoldTracksFreezesAndRetains) {
  TComponentBench bench(QStringLiteral("TBTSample"));
  // Input 1 is /Hld. While it is open the output tracks input 0 at each step.
  bench.Open(1).Set(0, 1.5L);
  bench.Start();
  bench.Step();
  EXPECT_EQ(bench.Out(0), 1.5L);
  bench.Set(0, 2.5L).Step();
  EXPECT_EQ(bench.Out(0), 2.5L);
  // With /Hld low, the output keeps 2.5 through three steps even though the input is 7.
  bench.SetDigital(1, false).Set(0, 7).Step(3);
  EXPECT_EQ(bench.Out(0), 2.5L);
  bench.Stop();
  EXPECT_EQ(bench.Out(0), 0);  // stop resets as start does
  // Stop stores the held value as "Hold"; the next Start restores it before any step.
  EXPECT_EQ(TIniFile(bench.StateFile()).ReadFloat(bench.Section(), QStringLiteral("Hold"), 0),
            2.5);
  bench.Start();
  EXPECT_EQ(bench.Out(0), 2.5L);
  bench.Step();
  EXPECT_EQ(bench.Out(0), 2.5L);  // still held
  // /Hld is still low, but inverted it reads high, so the output tracks 7 again.
  bench.Invert(1).Step();         // an inverted low hold input reads high
  EXPECT_EQ(bench.Out(0), 7);
}

TEST_F(SwitchingTest, Relays) {
  TComponentBench two(QStringLiteral("TBTRelais"));
  two.Set(0, 1).Set(1, 2);
  two.Component().Outputs[0].Value = -1;
  two.Start();
  // Start leaves the preset output of -1 untouched.
  EXPECT_EQ(two.Out(0), -1);  // no start action
  const struct {
    std::optional<bool> sel;
    Extended a;
  } selects[] = {{std::nullopt, 2}, {false, 1}, {true, 2}};
  for (const auto& s : selects) {
    s.sel ? two.SetDigital(2, *s.sel) : two.Open(2);
    two.Step();
    EXPECT_EQ(two.Out(0), s.a);
  }

  TComponentBench split(QStringLiteral("TBTRelais_2"));
  split.Set(0, 3);
  split.Start();
  const struct {
    std::optional<bool> sel;
    Extended a1, a0;
  } routes[] = {{false, 0, 3}, {std::nullopt, 3, 0}, {true, 3, 0}};
  for (const auto& r : routes) {
    r.sel ? split.SetDigital(1, *r.sel) : split.Open(1);
    split.Step();
    EXPECT_EQ(split.Out(0), r.a1);
    EXPECT_EQ(split.Out(1), r.a0);
  }
}

TEST_F(SwitchingTest, RecordsRoundTripAndRefuseOtherPinCounts) {
  for (const char* cls : {"TBT_2_Punkt_Regler", "TBT_Spiel", "TBT_Totzone", "TBTAnalogVgl",
                          "TBTTrigger", "TBTSample", "TBTRelais", "TBTRelais_2"}) {
    SCOPED_TRACE(cls);
    TComponentBench bench(QString::fromLatin1(cls));
    TIOBauteil& comp = bench.Component();
    // Input 0 is inverted and a user text is set, so the round trip has non-default values to
    // carry.
    comp.Inputs[0].Inverted = true;
    comp.SetUserText(QStringLiteral("mine"));
    auto back = bench.RoundTrip();
    auto& copy = dynamic_cast<TIOBauteil&>(*back);
    EXPECT_TRUE(copy.Inputs[0].Inverted);
    EXPECT_EQ(copy.GetUserText(), QStringLiteral("mine"));
    EXPECT_EQ(copy.Inputs[0].Name(), comp.Inputs[0].Name());

    // The same record with one input more cannot be stepped.
    // Data version, X, Y, then the input count at byte 9 and the flags from byte 13 on.
    QByteArray record = bench.Record();
    // This checks that byte 9 really holds the input count before it is changed.
    ASSERT_EQ(record[9], char(comp.InputCount));
    record[9] = char(comp.InputCount + 1);
    record.insert(13, '\x08');  // the extra input's inversion flag
    TMemoryStream stream(record);
    TReader reader(stream);
    EXPECT_THROW(CreateBauteil(QString::fromLatin1(cls))->ReadData(stream, reader, 42),
                 EReadError);
  }
}

// Every class in the list must paint its body.
TEST_F(SwitchingTest, BodiesPaint) {
  ExpectBodiesPaint({"TBT_2_Punkt_Regler", "TBT_Spiel", "TBT_Totzone", "TBTAnalogVgl",
                     "TBTTrigger", "TBTSample", "TBTRelais", "TBTRelais_2"},
                    {false});
}

}  // namespace
