/*
 * Tests the P, PI, PD and PID controller components through a TComponentBench, which creates a
 * component by class name, feeds its input pins with Set, starts and stops runs, and computes one
 * cycle per Step. The clock is shared and static: Advance, or a raw change to Clock().Counter
 * (1'000'000 units per ms, going by the 1.2 ms comment below), moves time for every bench, so
 * elapsed time between Steps drives the integral and derivative parts. The tests check the pin
 * settings, limits, reset, interval timing, derivative timing, state retained across runs, the
 * record bytes and round trips, and the property dialog rows.
 */
#include "components/analog/controllers.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <numbers>

#include "core/routines.h"
#include "core/stream.h"
#include "platform/ini_file.h"
#include "tests/components/analog/control_test_util.h"
#include "tests/support/component_bench.h"
#include "tests/support/locales.h"

namespace {

// Input pin indexes. X+, X- and KP are 0 .. 2 in every controller; the rest follow each class's
// pin list in FixedSettingsPerClass, e.g. the PI pins X+, X-, KP, KI, /RST put KI at 3 and /RST at
// 4.
enum : int32_t { XP, XM, KP };
enum : int32_t { PI_KI = 3, PI_RST = 4 };
enum : int32_t { PD_KD = 3 };
enum : int32_t { PID_KI = 3, PID_KD = 4, PID_RST = 5 };

using ControllerTest = ControlTest;

// `steps` steps, the clock advanced by ms before each; output 0 is `held` after every one.
void ExpectOutputHeld(TComponentBench& bench, int steps, int64_t ms, Extended held) {
  for (int n = 0; n < steps; ++n) {
    TComponentBench::Advance(ms);
    bench.Step();
    EXPECT_EQ(bench.Out(0), held);
  }
}

TEST_F(ControllerTest, FixedSettingsPerClass) {
  // Each row gives the class, its prefix per language, its input and output pin names, its help
  // context, a flag, and its captions in language order 0 .. 2 (German, English, French, as the
  // strings show).
  ExpectFixedSettings({
      {"TBT_P_Regler", {"P-", "P-", "P-"}, {"X+", "X-", "KP"}, {"Y"}, 18844, false,
       {"P-Regler", "P controller", "Contrôleur-P"}},
      {"TBT_PI_Regler", {"PI-", "PI-", "PI-"}, {"X+", "X-", "KP", "KI", "/RST"}, {"Y"}, 18847,
       true, {"PI-Regler", "PI controller", "Contrôleur-PI"}},
      {"TBT_PD_Regler", {"PD-", "PD-", "PD-"}, {"X+", "X-", "KP", "KD"}, {"Y"}, 18850, true,
       {"PD-Regler", "PD controller", "Contrôleur-PD"}},
      {"TBT_PID_Regler", {"PID-", "PID-", "PID-"}, {"X+", "X-", "KP", "KI", "KD", "/RST"}, {"Y"},
       18853, true, {"PID-Regler", "PID controller", "Contrôleur-PID"}},
  });
  // A language index outside 0 .. 2 has no caption.
  for (const char* cls : {"TBT_P_Regler", "TBT_PI_Regler", "TBT_PD_Regler", "TBT_PID_Regler"}) {
    TComponentBench bench(QString::fromLatin1(cls));
    // Language is global, so it goes back to 0 straight after the check; otherwise later benches
    // would be built without captions.
    Language = 3;
    EXPECT_EQ(bench.Component().GetTypeCaption(), QString()) << cls;
    Language = 0;
  }
}

// The output is KP times the error between X+ and X-: 2 * (3 - 1) = 4.
TEST_F(ControllerTest, PIsGainTimesError) {
  TComponentBench bench(QStringLiteral("TBT_P_Regler"));
  bench.Start();
  bench.Step();
  EXPECT_EQ(bench.Out(0), 0);  // nothing connected
  bench.Set(XP, 3).Set(XM, 1).Set(KP, 2);
  bench.Step();
  EXPECT_EQ(bench.Out(0), 4);
}

// With KP 0 and KI 1, only the integral of the error drives the output. An error of 1 over 400 ms
// gives 0.4; 200 ms more would give 0.6, so the output stops at UpperLimit 0.5.
TEST_F(ControllerTest, PIMaxIntegratesElapsedTimeAndStopsAtTheLimit) {
  TComponentBench bench(QStringLiteral("TBT_PI_Regler"));
  auto& pi = bench.As<TBT_PI_Regler>();
  pi.UpperLimit = 0.5L;
  bench.Set(XP, 1).Set(KP, 0).Set(PI_KI, 1);
  bench.Start();
  Run(bench, 400, 1);
  EXPECT_NEAR(double(bench.Out(0)), 0.4, 1e-12);
  Run(bench, 200, 1);
  EXPECT_EQ(bench.Out(0), 0.5L);
  EXPECT_EQ(pi.Integral, 0.5L);  // held at the limit too, so a sign change acts at once
  bench.Set(XP, -1);
  TComponentBench::Advance(1);
  bench.Step();
  // One ms of error -1 takes 0.5 down to 0.499. An integral left at 0.6 would have given 0.599,
  // and the output would have stayed at the limit.
  EXPECT_NEAR(double(bench.Out(0)), 0.499, 1e-12);
}

TEST_F(ControllerTest, PIResetHoldsTheInitialValue) {
  TComponentBench bench(QStringLiteral("TBT_PI_Regler"));
  auto& pi = bench.As<TBT_PI_Regler>();
  pi.InitValue = 2;
  bench.Set(XP, 3).Set(XM, 1).Set(KP, 5).Set(PI_KI, 1).SetDigital(PI_RST, false);
  bench.Start();
  // Holding /RST low keeps the output at 5 * (3 - 1) + 2 = 12 on every step.
  ExpectOutputHeld(bench, 5, 10, 12);  // KP * e + InitValue
  // With an interval nothing is computed while the reset is held.
  pi.Interval = SampleIntervalSeconds(4);
  // A computation with X+ at 10 would give 5 * (10 - 1) + 2 = 47, so an output that stays at 12
  // shows no computation took place.
  bench.Set(XP, 10);
  ExpectOutputHeld(bench, 1, 50, 12);
}

// A late step must not make the integral grow with the lag of the grid.
TEST_F(ControllerTest, IntervalPIIntegratesOneIntervalPerComputation) {
  TComponentBench bench(QStringLiteral("TBT_PI_Regler"));
  auto& pi = bench.As<TBT_PI_Regler>();
  pi.IntervalIndex = 1;
  pi.Interval = SampleIntervalSeconds(1);  // 1 ms
  bench.Set(XP, 1).Set(KP, 0).Set(PI_KI, 1);
  bench.Start();
  int steps = 0;
  // t counts µs of simulated time; 833 steps of 1200 µs fit into a second (833 * 1200 = 999'600,
  // while 834 would pass 1'000'000).
  for (int64_t t = 0; t + 1200 <= 1'000'000; t += 1200) {  // 1.2 ms cycles for a second
    // The raw counter is used because Advance only takes whole milliseconds.
    TComponentBench::Clock().Counter += 1'200'000;
    bench.Step();
    ++steps;
  }
  EXPECT_EQ(steps, 833);
  // Every step computes (the grid lags behind), each adding one interval.
  EXPECT_NEAR(double(pi.Integral), 833 * pi.Interval, 1e-12);
  EXPECT_LE(pi.Integral, 1.0L);
}

TEST_F(ControllerTest, IntervalPIKeepsAFixedGrid) {
  TComponentBench bench(QStringLiteral("TBT_PI_Regler"));
  auto& pi = bench.As<TBT_PI_Regler>();
  pi.Interval = SampleIntervalSeconds(7);  // 100 ms
  bench.Set(XP, 1).Set(KP, 0).Set(PI_KI, 1);
  bench.Start();
  const int64_t start = pi.TimeRef;
  int changes = 0;
  Extended last = bench.Out(0);
  for (int n = 1; n <= 1000; ++n) {
    TComponentBench::Advance(1);
    // 142 of the 1000 steps get 0.3 ms extra, so about 1.0426 s pass in all; that is enough for 10
    // or 11 computations on the 100 ms grid.
    if (n % 7 == 0) TComponentBench::Clock().Counter += 300'000;  // jitter
    bench.Step();
    if (bench.Out(0) != last) ++changes;
    last = bench.Out(0);
  }
  EXPECT_GE(changes, 10);
  EXPECT_LE(changes, 11);
  // TimeRef moves in whole intervals of 100'000'000 counter units, so jitter never shifts the
  // grid.
  EXPECT_EQ((pi.TimeRef - start) % 100'000'000, 0);  // still on the 100 ms grid
  // Each computation adds one full interval of 0.1 s at error 1, so the integral is the number of
  // output changes times 0.1.
  EXPECT_NEAR(double(pi.Integral), changes * 0.1, 1e-12);
}

// Unlike the PI interval case above, the PID adds the real 1.2 ms that passed on each of the 833
// steps: 833 * 0.0012 = 0.9996.
TEST_F(ControllerTest, PIDIntervalIntegratesTheRealTimeSinceItsLastComputation) {
  TComponentBench bench(QStringLiteral("TBT_PID_Regler"));
  auto& pid = bench.As<TBT_PID_Regler>();
  pid.Interval = SampleIntervalSeconds(1);
  bench.Set(XP, 1).Set(KP, 0).Set(PID_KI, 1);
  bench.Start();
  for (int n = 0; n < 833; ++n) {
    TComponentBench::Clock().Counter += 1'200'000;
    bench.Step();
  }
  EXPECT_NEAR(double(pid.Integral), 833 * 0.0012, 1e-12);
}

// X+ rises by 0.02 every 20 ms, a slope of 0.02 / 0.02 s = 1; with KP and KI at 0 and KD at 1 the
// output is that slope.
TEST_F(ControllerTest, PIDDerivativeOfARampIsItsSlope) {
  TComponentBench bench(QStringLiteral("TBT_PID_Regler"));
  bench.Set(KP, 0).Set(PID_KI, 0).Set(PID_KD, 1).Set(XP, 0);
  bench.Start();
  for (int n = 1; n <= 50; ++n) {
    TComponentBench::Advance(20);
    bench.Set(XP, n * 0.02L);
    bench.Step();
    if (n > 1) {
      EXPECT_NEAR(double(bench.Out(0)), 1.0, 1e-9) << n;
    }
  }
}

// The first computation of a run measures from the run's start, not from the last run.
TEST_F(ControllerTest, ControllersRestartTheirTimeAtRunStart) {
  for (const char* cls : {"TBT_PI_Regler", "TBT_PID_Regler"}) {
    SCOPED_TRACE(cls);
    TComponentBench bench(QString::fromLatin1(cls));
    // PI_KI serves both classes, since the PID's KI also sits at index 3.
    bench.Set(XP, 1).Set(KP, 0).Set(PI_KI, 1);
    bench.Start();
    TComponentBench::Advance(100);
    bench.Step();
    EXPECT_NEAR(double(bench.Out(0)), 0.1, 1e-12);
    bench.Stop();
    TComponentBench::Advance(60'000);  // a minute between the runs
    bench.Start();                     // the integral comes back from the retained state
    TComponentBench::Advance(100);
    bench.Step();
    // The retained 0.1 plus 100 ms of error 1 gives 0.2; timing from the previous run's last
    // computation would have added about 60 s instead.
    EXPECT_NEAR(double(bench.Out(0)), 0.2, 1e-12);
  }
}

TEST_F(ControllerTest, DerivativeWithinOneCounterTickKeepsTheOutput) {
  for (const char* cls : {"TBT_PD_Regler", "TBT_PID_Regler"}) {
    SCOPED_TRACE(cls);
    TComponentBench bench(QString::fromLatin1(cls));
    // KD sits at 3 in the PD and at 4 in the PID.
    const int32_t kd =
        QString::fromLatin1(cls) == QStringLiteral("TBT_PD_Regler") ? int32_t(PD_KD) : PID_KD;
    bench.Set(KP, 1).Set(kd, 1).Set(XP, 0);
    bench.Start();
    TComponentBench::Advance(10);
    bench.Set(XP, 0.5);
    bench.Step();
    const Extended before = bench.Out(0);
    // KP * 0.5 plus KD * 0.5 / 0.01 s gives 0.5 + 50 = 50.5.
    EXPECT_NEAR(double(before), 0.5 + 0.5 / 0.01, 1e-9);
    bench.Set(XP, 0.7);
    bench.Step();  // same counter reading
    // With no time elapsed the step leaves the output as it was, rather than dividing by a zero
    // interval.
    EXPECT_EQ(bench.Out(0), before);
    TComponentBench::Advance(10);
    bench.Step();  // the change is taken over the real time since the last computation
    // The difference is taken from the last computed value 0.5, not from the skipped 0.7: 0.7 +
    // 0.2 / 0.01 = 20.7.
    EXPECT_NEAR(double(bench.Out(0)), 0.7 + 0.2 / 0.01, 1e-9);
  }
}

TEST_F(ControllerTest, CrossedLimitsGiveTheLowerOne) {
  for (const char* cls : {"TBT_PI_Regler", "TBT_PD_Regler", "TBT_PID_Regler"}) {
    SCOPED_TRACE(cls);
    TComponentBench bench(QString::fromLatin1(cls));
    // The three classes share TBTLimitedController; a class that did not would throw std::bad_cast
    // here and fail.
    auto& c = dynamic_cast<TBTLimitedController&>(bench.Component());
    c.LowerLimit = 10;
    c.UpperLimit = 0;
    bench.Set(XP, 3).Set(KP, 100);
    bench.Start();
    // KP 100 * 3 = 300 lies above both limits; with LowerLimit 10 above UpperLimit 0, the output
    // is 10.
    ExpectOutputHeld(bench, 3, 5, 10);
  }
}

TEST_F(ControllerTest, RetainedIntegralIsBackWithoutWritingTheOutput) {
  TComponentBench bench(QStringLiteral("TBT_PID_Regler"));
  auto& pid = bench.As<TBT_PID_Regler>();
  bench.Set(XP, 2).Set(PID_KI, 1);
  bench.Start();
  TComponentBench::Advance(1500);
  bench.Step();
  bench.Stop();
  TIniFile ini(bench.StateFile());
  // An error of 2 at KI 1 over 1.5 s gives an integral of 3, and Stop writes it to the state file
  // under "Value".
  EXPECT_DOUBLE_EQ(ini.ReadFloat(bench.Section(), QStringLiteral("Value"), -1), 3.0);
  bench.Component().Outputs[0].Value = -7;
  bench.Start();
  EXPECT_DOUBLE_EQ(double(pid.Integral), 3.0);
  // Start restores the integral but does not compute, so the -7 written by hand stays on the
  // output until the next Step.
  EXPECT_EQ(bench.Out(0), -7);
}

// The PID record as the sheet writes it, byte by byte.
TEST_F(ControllerTest, PIDRecordLayout) {
  TComponentBench bench(QStringLiteral("TBT_PID_Regler"));
  auto& pid = bench.As<TBT_PID_Regler>();
  pid.IntervalIndex = 1;
  pid.Interval = SampleIntervalSeconds(1);
  pid.LowerLimit = -1;
  pid.UpperLimit = 1;
  pid.InitValue = 0.5L;
  // Every field is set away from its default so that each one shows up in the bytes.
  pid.Filter.Enabled = true;
  pid.Filter.Omega = 2;
  pid.SetUserText(QStringLiteral("PID"));
  static const char kBytes[] =
      "\x02\x00"                        // DataVersion
      "\x03\x2C\x01\x03\x2C\x01"        // X, Y = 300
      "\x02\x06\x02\x01"                // 6 inputs, 1 output
      "\x08"                            // not mirrored
      "\x08\x08\x08\x08\x08\x08\x08"    // inversion flags
      "\x08"                            // not adjustable at run time
      "\x06\x03PID"                     // user text
      "\x77\x8D\x97\x6E\x12\x03\x01\x00"                  // interval 1 ms, index 1
      "\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFF\xBF"      // LowerLimit -1
      "\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFF\x3F"      // UpperLimit 1
      "\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFE\x3F"      // InitValue 0.5
      "\x02\x01\x09"                                      // filter kind, enabled
      "\x05\x00\x00\x00\x00\x00\x00\x00\x80\x00\x40"      // w = 2
      "\x02\x00\x02\x04";                                 // spare, stage count
  // sizeof minus 1 drops the literal's terminating zero; strlen cannot be used because the bytes
  // contain zeros.
  const QByteArray expected(kBytes, sizeof kBytes - 1);
  // Comparing hex strings makes a failure print the bytes that differ.
  EXPECT_EQ(bench.Record().toHex(' '), expected.toHex(' '));
}

TEST_F(ControllerTest, RecordsRoundTrip) {
  {
    TComponentBench bench(QStringLiteral("TBT_PI_Regler"));
    auto& pi = bench.As<TBT_PI_Regler>();
    pi.IntervalIndex = 20;
    pi.Interval = SampleIntervalSeconds(20);
    pi.LowerLimit = -3;
    pi.UpperLimit = 4.5L;
    pi.InitValue = 1.25L;
    auto back = bench.RoundTrip();
    auto& b = dynamic_cast<TBT_PI_Regler&>(*back);
    EXPECT_EQ(b.IntervalIndex, 20);
    EXPECT_EQ(b.Interval, 1800.0);
    EXPECT_EQ(b.LowerLimit, -3);
    EXPECT_EQ(b.UpperLimit, 4.5L);
    EXPECT_EQ(b.InitValue, 1.25L);
  }
  {
    TComponentBench bench(QStringLiteral("TBT_PD_Regler"));
    auto& pd = bench.As<TBT_PD_Regler>();
    pd.IntervalIndex = 5;
    pd.Interval = SampleIntervalSeconds(5);
    pd.LowerLimit = -8;
    pd.UpperLimit = 9;
    pd.Filter.Enabled = true;
    pd.Filter.Omega = 3;
    pd.Filter.StageCount = 2;
    auto back = bench.RoundTrip();
    auto& b = dynamic_cast<TBT_PD_Regler&>(*back);
    EXPECT_EQ(b.IntervalIndex, 5);
    EXPECT_EQ(b.Interval, SampleIntervalSeconds(5));
    EXPECT_EQ(b.LowerLimit, -8);
    EXPECT_EQ(b.UpperLimit, 9);
    EXPECT_TRUE(b.Filter.Enabled);
    EXPECT_EQ(b.Filter.Omega, 3);
    EXPECT_EQ(b.Filter.StageCount, 2);
  }
  {
    TComponentBench bench(QStringLiteral("TBT_PID_Regler"));
    auto& pid = bench.As<TBT_PID_Regler>();
    pid.InitValue = -2;
    pid.Filter.Kind = 9;
    auto back = bench.RoundTrip();
    auto& b = dynamic_cast<TBT_PID_Regler&>(*back);
    EXPECT_EQ(b.InitValue, -2);
    EXPECT_EQ(b.Filter.Kind, 9);
    // Limits left untouched come back as the defaults ±1e12, the same values the dialog shows.
    EXPECT_EQ(b.LowerLimit, -1e12L);
    EXPECT_EQ(b.UpperLimit, 1e12L);
  }
  TComponentBench p(QStringLiteral("TBT_P_Regler"));
  // The position X belongs to every component, so the P controller's record round trip covers it
  // too.
  p.Component().X = 120;
  EXPECT_EQ(p.RoundTrip()->X, 120);
}

// Files before version 3 numbered the list the same way for the controllers.
TEST_F(ControllerTest, OldRecordsKeepTheIntervalIndex) {
  const QByteArray record = OldRecord(5, IntervalBytes(2) + Float(0) + Float(1) + Float(0));
  auto back = TComponentBench::ReadRecord(QStringLiteral("TBT_PI_Regler"), record, 2);
  EXPECT_EQ(dynamic_cast<TBT_PI_Regler&>(*back).IntervalIndex, 2);
}

TEST_F(ControllerTest, RecordWithOtherPinCountsIsRefused) {
  TComponentBench pd(QStringLiteral("TBT_PD_Regler"));
  const QByteArray record = pd.Record();
  auto pid = CreateBauteil(QStringLiteral("TBT_PID_Regler"));
  TMemoryStream stream(record);
  TReader reader(stream);
  // A PD record has four inputs where the PID has six; reading it into a PID throws EReadError
  // rather than taking the pins over.
  EXPECT_THROW(pid->ReadData(stream, reader, 42), EReadError);
}

// Under the German locale numbers show and are typed with a decimal comma.
TEST_F(ControllerTest, DialogRowsForLimitsInitAndFilter) {
  UnderGermanAndC([] {
    TComponentBench bench(QStringLiteral("TBT_PID_Regler"));
    auto& pid = bench.As<TBT_PID_Regler>();
    pid.InitValue = 1.5L;
    const int result = RunPropertyDialog(pid, [](TDefault_Dlg* dlg) {
      auto* range = FindRow<TRangeProp>(dlg, QStringLiteral("Grenze [min/max]"));
      auto* init = FindRow<TEditProp>(dlg, QStringLiteral("Init"));
      auto* fo = FindRow<TEditProp>(dlg, QStringLiteral("Filter fo [Hz]"));
      ASSERT_TRUE(range && init && fo);
      EXPECT_TRUE(FindRow<TCaptionProp>(dlg, QStringLiteral("Ausgang")));
      EXPECT_TRUE(FindRow<TCaptionProp>(dlg, QStringLiteral("Integration")));
      EXPECT_TRUE(FindRow<TCaptionProp>(dlg, QStringLiteral("Optionen")));
      EXPECT_EQ(range->Ed()->MinEdit->text(), ValueToText(-1e12L));
      EXPECT_EQ(range->Ed()->MaxEdit->text(), ValueToText(1e12L));
      EXPECT_EQ(init->Ed()->Edit->text(), QStringLiteral("1,5"));
      range->Ed()->MinEdit->setText(QStringLiteral("-2,5"));
      range->Ed()->MaxEdit->setText(QStringLiteral("7"));
      init->Ed()->Edit->setText(QStringLiteral("-0,5"));
      fo->Ed()->Edit->setText(QStringLiteral("1"));
      dlg->OKBtn->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(pid.LowerLimit, -2.5L);
    EXPECT_EQ(pid.UpperLimit, 7);
    EXPECT_EQ(pid.InitValue, -0.5L);
    // The filter row takes a frequency in Hz and stores ω = 2π·f, so 1 Hz becomes 2π.
    EXPECT_NEAR(double(pid.Filter.Omega), 2 * std::numbers::pi, 1e-12);
  });
}

}  // namespace
