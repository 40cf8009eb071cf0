/*
 * Tests the sampled transfer elements PT1, PT2 and DT1 against reference values, closed forms and
 * clamps. Each test sets the pins by the indexes below, starts the bench, and then either steps it
 * by hand or calls Run(bench, steps, ticks). A tick is 1 ms: Run(bench, 1000, 1) covers one
 * second. With the "Max" interval a component computes on every step; with a set interval it
 * updates only at those instants. Further tests cover the states retained across Stop and Start,
 * the exact record layout, and how interval indexes from old records are read.
 */
#include "components/analog/transfer_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/stream.h"
#include "platform/ini_file.h"
#include "tests/components/analog/control_test_util.h"
#include "tests/support/component_bench.h"

namespace {

// Input pin indexes per class, in the order of the pin names in the table below. PT1_A and PT2_A
// are the reciprocal time pins "1/T1" and "1/T".
enum : int32_t { X = 0 };
enum : int32_t { PT1_P = 1, PT1_A = 2, PT1_RST = 3 };
enum : int32_t { PT2_P = 1, PT2_A = 2, PT2_D = 3, PT2_RST = 4 };
enum : int32_t { DT1_KD = 1, DT1_T1 = 2 };

using TransferTest = ControlTest;

TEST_F(TransferTest, FixedSettingsPerClass) {
  ExpectFixedSettings({
      {"TBTPT1", {"PT1-", "PT1-", "PT1-"}, {"X", "P", "1/T1", "/RST"}, {"Y"}, 18838, true,
       {"PT1", "PT1", "PT1"}},
      {"TBTPT2", {"PT2-", "PT2-", "PT2-"}, {"X", "P", "1/T", "D", "/RST"}, {"Y"}, 18841, true,
       {"PT2", "PT2", "PT2"}},
      {"TBTDT1", {"DT1-", "DT1-", "DT1-"}, {"X", "KD", "T1"}, {"Y"}, 18842, true,
       {"DT1", "DT1", "DT1"}},
  });
}

// With 1/T1 = 1, one second of 1 ms steps should come close to 1 - e⁻¹ ≈ 0.632. The tolerance of
// 2e-4 allows for the step size.
TEST_F(TransferTest, PT1MaxApproachesItsInputWithTheTimeConstant) {
  TComponentBench bench(QStringLiteral("TBTPT1"));
  bench.Set(X, 1).Set(PT1_P, 1).Set(PT1_A, 1);
  bench.Start();
  Run(bench, 1000, 1);
  EXPECT_NEAR(double(bench.Out(0)), Reference(QStringLiteral("pt1_max_1000")), 1e-12);
  EXPECT_NEAR(double(bench.Out(0)), 1 - std::exp(-1.0), 2e-4);
}

TEST_F(TransferTest, PT1IntervalComputesAtTheInstants) {
  TComponentBench bench(QStringLiteral("TBTPT1"));
  auto& pt1 = bench.As<TBTPT1>();
  pt1.Interval = SampleIntervalSeconds(10);  // 1 s
  bench.Set(X, 1).Set(PT1_P, 2).Set(PT1_A, 0.5);
  bench.Start();
  // Gain 2 on the lag state 0.5, 0.75, 0.875 at the one-second instants.
  ExpectOutputsEvery(bench, 250, {0, 0, 0, 1, 1, 1, 1, 1.5, 1.5, 1.5, 1.5, 1.75});
}

TEST_F(TransferTest, PT1MaxUnstableIsBoundedByItsClamp) {
  TComponentBench bench(QStringLiteral("TBTPT1"));
  bench.Set(X, 1).Set(PT1_P, 2).Set(PT1_A, 3);
  bench.Start();
  // One step of 1000 ticks gives k = 3·1 s = 3, which is above 2, so each update overshoots and
  // changes sign.
  Run(bench, 1, 1000);
  EXPECT_EQ(bench.Out(0), 6);  // 3, then 3 - 2 * 3 = -3 ...
  Run(bench, 1, 1000);
  EXPECT_EQ(bench.Out(0), -6);
  Run(bench, 100, 1000);
  // The state stops at ±1e12 and the output is the gain times that value, 2e12.
  EXPECT_EQ(std::fabs(bench.As<TBTPT1>().LagState), 1e12L);
  EXPECT_EQ(std::fabs(bench.Out(0)), 2e12L);
}

TEST_F(TransferTest, PT2MaxStepResponses) {
  // Damping 1 and 0.1 are checked against references at six instants. The peak is tracked over 20
  // s.
  for (const auto& [name, d] : {std::pair{"pt2_d1", 1.0}, std::pair{"pt2_d01", 0.1}}) {
    SCOPED_TRACE(name);
    TComponentBench bench(QStringLiteral("TBTPT2"));
    bench.Set(X, 1).Set(PT2_P, 1).Set(PT2_A, 1).Set(PT2_D, d);
    bench.Start();
    Extended peak = 0;
    for (int n = 1; n <= 20000; ++n) {
      TComponentBench::Advance(1);
      bench.Step();
      peak = std::max(peak, bench.Out(0));
      if (n == 1000 || n == 2000 || n == 3000 || n == 5000 || n == 10000 || n == 20000) {
        const double ref = Reference(QStringLiteral("%1_%2").arg(name).arg(n));
        EXPECT_NEAR(double(bench.Out(0)), ref, 1e-9) << n;
      }
    }
    EXPECT_NEAR(double(peak), Reference(QStringLiteral("%1_peak").arg(name)), 1e-9);
    if (d == 1.0) {
      EXPECT_LE(peak, 1.0L);  // aperiodic: no overshoot
    }
    else EXPECT_NEAR(double(peak), 1.73, 0.005);
  }
}

TEST_F(TransferTest, PT2IntervalUnstableIsBoundedByItsClamp) {
  TComponentBench bench(QStringLiteral("TBTPT2"));
  auto& pt2 = bench.As<TBTPT2>();
  // Row 7 is 100 ms. Negative damping makes the response grow, and 2000 steps of 100 ticks cover
  // 200 s.
  pt2.Interval = SampleIntervalSeconds(7);
  bench.Set(X, 1).Set(PT2_P, 1).Set(PT2_A, 10).Set(PT2_D, -1);
  bench.Start();
  Run(bench, 2000, 100);
  EXPECT_LE(std::fabs(pt2.RateState), 1e20L);
  EXPECT_LE(std::fabs(pt2.LagState), 1e20L);
  // The lag state does not stop short of the bound: it reaches exactly 1e20.
  EXPECT_EQ(std::fabs(pt2.LagState), 1e20L);
}

TEST_F(TransferTest, ResetHoldsTheOutputAtZero) {
  // Pins 1 and 2 are the gain and the reciprocal time in both classes, so one loop sets both.
  for (const auto& [cls, rst] : {std::pair{"TBTPT1", int(PT1_RST)}, std::pair{"TBTPT2", int(PT2_RST)}}) {
    SCOPED_TRACE(cls);
    TComponentBench bench(QString::fromLatin1(cls));
    bench.Set(X, 1).Set(1, 1).Set(2, 1);
    bench.Start();
    Run(bench, 500, 1);
    EXPECT_GT(bench.Out(0), 0);
    // A low /RST forces the output to 0 on the next step and keeps it there while it stays low.
    bench.SetDigital(rst, false);
    Run(bench, 1, 1);
    EXPECT_EQ(bench.Out(0), 0);
    Run(bench, 300, 1);
    EXPECT_EQ(bench.Out(0), 0);
  }
}

TEST_F(TransferTest, DT1WithoutLagIsTheDifferenceQuotient) {
  TComponentBench bench(QStringLiteral("TBTDT1"));
  bench.Set(X, 0).Set(DT1_KD, 1).Set(DT1_T1, 0);
  bench.Start();
  for (int n = 1; n <= 20; ++n) {
    TComponentBench::Advance(10);
    // x rises by 0.03 every 10 ticks, that is 3 per second, so with KD = 1 and no lag the output
    // is 3.
    bench.Set(X, 3 * 0.01L * n);
    bench.Step();
    EXPECT_NEAR(double(bench.Out(0)), 3.0, 1e-9) << n;
  }
  // Within one counter tick there is nothing to divide by: the output stays.
  bench.Set(X, 100);
  bench.Step();
  EXPECT_NEAR(double(bench.Out(0)), 3.0, 1e-9);
}

TEST_F(TransferTest, DT1JumpResponse) {
  TComponentBench bench(QStringLiteral("TBTDT1"));
  bench.Set(X, 1).Set(DT1_KD, 1).Set(DT1_T1, 1);
  bench.Start();
  for (int n = 1; n <= 1000; ++n) {
    TComponentBench::Advance(1);
    bench.Step();
    if (n == 1 || n == 100 || n == 1000) {
      EXPECT_NEAR(double(bench.Out(0)), Reference(QStringLiteral("dt1_jump_%1").arg(n)), 1e-9);
    }
  }
  // With T1 = 1 the step response decays as e^(−t), so it is close to e⁻¹ ≈ 0.368 after one
  // second.
  EXPECT_NEAR(double(bench.Out(0)), std::exp(-1.0), 1e-3);
}

TEST_F(TransferTest, RetainedStatesComeBackAtRunStart) {
  TComponentBench pt2(QStringLiteral("TBTPT2"));
  pt2.Set(X, 1).Set(PT2_P, 1).Set(PT2_A, 1).Set(PT2_D, 0.1);
  pt2.Start();
  Run(pt2, 1500, 1);
  const Extended rate = pt2.As<TBTPT2>().RateState;
  const Extended lag = pt2.As<TBTPT2>().LagState;
  pt2.Stop();
  EXPECT_EQ(pt2.Out(0), 0);  // stopping resets as a start does
  TIniFile ini(pt2.StateFile());
  // PT2 stores the rate state as "Value1" and the lag state as "Value2".
  EXPECT_DOUBLE_EQ(ini.ReadFloat(pt2.Section(), QStringLiteral("Value1"), 0), double(rate));
  EXPECT_DOUBLE_EQ(ini.ReadFloat(pt2.Section(), QStringLiteral("Value2"), 0), double(lag));
  pt2.Start();
  EXPECT_DOUBLE_EQ(double(pt2.As<TBTPT2>().RateState), double(rate));
  EXPECT_DOUBLE_EQ(double(pt2.Out(0)), double(lag));
  // The run goes on from there: the next 1.5 s reach the 3 s value of one run.
  Run(pt2, 1500, 1);
  EXPECT_NEAR(double(pt2.Out(0)), Reference(QStringLiteral("pt2_d01_3000")), 1e-9);

  // PT1 shows its state without the gain, DT1 its output.
  TComponentBench pt1(QStringLiteral("TBTPT1"));
  pt1.Set(X, 1).Set(PT1_P, 4).Set(PT1_A, 1);
  pt1.Start();
  Run(pt1, 100, 1);
  const Extended state = pt1.As<TBTPT1>().LagState;
  pt1.Stop();
  pt1.Start();
  // The gain is 4, so an output equal to the bare state shows that the gain was not applied at
  // Start.
  EXPECT_DOUBLE_EQ(double(pt1.Out(0)), double(state));

  TComponentBench dt1(QStringLiteral("TBTDT1"));
  dt1.Set(X, 1).Set(DT1_KD, 1).Set(DT1_T1, 1);
  dt1.Start();
  Run(dt1, 10, 1);
  const Extended out = dt1.Out(0);
  dt1.Stop();
  dt1.Start();
  EXPECT_DOUBLE_EQ(double(dt1.Out(0)), double(out));
}

TEST_F(TransferTest, PT1RecordLayout) {
  TComponentBench bench(QStringLiteral("TBTPT1"));
  auto& pt1 = bench.As<TBTPT1>();
  pt1.IntervalIndex = 10;
  pt1.Interval = 1.0;
  pt1.Inputs[PT1_RST].Inverted = true;
  pt1.RuntimeAdjustable = true;
  static const char kBytes[] =
      "\x02\x00"                      // DataVersion
      "\x03\x2C\x01\x03\x2C\x01"      // X, Y = 300
      "\x02\x04\x02\x01"              // 4 inputs, 1 output
      "\x08"                          // not mirrored
      "\x08\x08\x08\x09\x08"          // "/RST" inverted
      "\x09"                          // adjustable at run time
      "\x06\x03PT1"                   // user text
      "\x81\x00\x00\x00\x00\x00\x0A\x00";  // 1 s, index 10
  // Hex strings make a mismatch readable byte by byte.
  EXPECT_EQ(bench.Record().toHex(' '), QByteArray(kBytes, sizeof kBytes - 1).toHex(' '));
}

TEST_F(TransferTest, RecordsRoundTripAndOldIndexesMoveUp) {
  for (const char* cls : {"TBTPT1", "TBTPT2", "TBTDT1"}) {
    SCOPED_TRACE(cls);
    TComponentBench bench(QString::fromLatin1(cls));
    auto& c = dynamic_cast<TBTSampled&>(bench.Component());
    c.IntervalIndex = 13;
    c.Interval = SampleIntervalSeconds(13);
    auto back = bench.RoundTrip();
    auto& b = dynamic_cast<TBTSampled&>(*back);
    EXPECT_EQ(b.IntervalIndex, 13);
    // Row 13 is 10 s, which the six-byte format holds exactly.
    EXPECT_EQ(b.Interval, 10.0);

    // Index 3 of an old file is entry 10; the stored seconds are used as read.
    const int inputs = bench.Component().InputCount;
    auto old = TComponentBench::ReadRecord(QString::fromLatin1(cls),
                                           OldRecord(inputs, IntervalBytes(3)), 2);
    auto& o = dynamic_cast<TBTSampled&>(*old);
    EXPECT_EQ(o.IntervalIndex, 10);
    EXPECT_EQ(o.Interval, SampleIntervalSeconds(3));
  }
  // The DT1 record has no filter settings: a DT1 read back has the default filter.
  TComponentBench dt1(QStringLiteral("TBTDT1"));
  // These filter settings are not written, so the copy that is read back has the TFilter defaults.
  dt1.As<TBTDT1>().Filter.Enabled = true;
  dt1.As<TBTDT1>().Filter.Omega = 1;
  auto back = dt1.RoundTrip();
  EXPECT_FALSE(dynamic_cast<TBTDT1&>(*back).Filter.Enabled);
  EXPECT_EQ(dynamic_cast<TBTDT1&>(*back).Filter.Omega, TFilter().Omega);
}

}  // namespace
