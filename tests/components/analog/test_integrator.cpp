/*
 * Exercises the integrator and differentiator components on a component bench, which builds a
 * component by class name, drives its input pins and moves a simulated clock. Run and Step advance
 * time and evaluate the component. Start and Stop bracket a run, and Stop writes retained state to
 * the bench's state file. The tests cover the per-language fixed settings, the continuous and
 * interval-sampled output, the sum kept across a stop, the differentiator's slope and reset, the
 * stored record bytes, reading earlier record versions, and that both bodies draw text.
 */
#include "components/analog/integrator.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/stream.h"
#include "platform/canvas.h"
#include "platform/ini_file.h"
#include "tests/components/analog/control_test_util.h"
#include "tests/support/component_bench.h"

namespace {

// Pin indices for the analog input ("E" or "X") and "/RST". The tests clear the output by driving
// RST false, so the reset acts while the pin is low.
enum : int32_t { IN = 0, RST = 1 };

using IntegratorTest = ControlTest;

TEST_F(IntegratorTest, FixedSettings) {
  ExpectFixedSettings({
      {"TBTIntegrierer", {"INT", "INT", "INT"}, {"E", "/RST"}, {"A"}, 18485, true,
       {"Integrierer", "Integral", "Intégrale"}},
      {"TBTDifferenzierer", {"DIF", "DIF", "DIF"}, {"X", "/RST"}, {"Y"}, 18490, true,
       {"Differenzierer", "Differential", "Différentiel"}},
  });
}

TEST_F(IntegratorTest, MaxTracksTheSecondsSinceRunStart) {
  TComponentBench bench(QStringLiteral("TBTIntegrierer"));
  bench.Set(IN, 1);
  bench.Start();
  // The expected sums read Run's arguments as a step count, then milliseconds per step. 1000 steps
  // of 1 ms at input 1 give 1.0, and 10 steps of 350 ms add 3.5, for 4.5.
  Run(bench, 1000, 1);
  EXPECT_NEAR(double(bench.Out(0)), 1.0, 1e-12);
  Run(bench, 10, 350);
  EXPECT_NEAR(double(bench.Out(0)), 4.5, 1e-12);
  bench.SetDigital(RST, false);
  Run(bench, 5, 100);
  EXPECT_EQ(bench.Out(0), 0);
}

TEST_F(IntegratorTest, IntervalAddsOneIntervalPerInstant) {
  TComponentBench bench(QStringLiteral("TBTIntegrierer"));
  bench.As<TBTIntegrierer>().Interval = SampleIntervalSeconds(10);  // 1 s
  bench.Set(IN, 2);
  bench.Start();
  // Cycles of 300 ms: the instants 1, 2, 3 s are met at 1.2, 2.1, 3.0 s.
  ExpectOutputsEvery(bench, 300, {0, 0, 0, 2, 2, 2, 4, 4, 4, 6, 6});
}

TEST_F(IntegratorTest, ResumesFromTheRetainedSum) {
  TComponentBench bench(QStringLiteral("TBTIntegrierer"));
  bench.Set(IN, 1);
  bench.Start();
  // Three 500 ms steps at input 1 leave a sum of 1.5. Stop stores it under "Value", while the
  // output itself reads 0.
  Run(bench, 3, 500);
  bench.Stop();
  EXPECT_EQ(bench.Out(0), 0);
  TIniFile ini(bench.StateFile());
  EXPECT_DOUBLE_EQ(ini.ReadFloat(bench.Section(), QStringLiteral("Value"), 0), 1.5);
  // A minute passes while stopped. The restored output of 1.5 shows that this time is not
  // integrated.
  TComponentBench::Advance(60'000);
  bench.Start();
  EXPECT_DOUBLE_EQ(double(bench.Out(0)), 1.5);  // shown at once
  Run(bench, 1, 500);
  EXPECT_DOUBLE_EQ(double(bench.Out(0)), 2.0);
}

TEST_F(IntegratorTest, DifferentiatorMaxSlopeAndFirstComputation) {
  TComponentBench bench(QStringLiteral("TBTDifferenzierer"));
  bench.Set(IN, 1);
  bench.Start();
  // The first step sees a jump from the run-start value 0 to 1 over 20 ms, a slope of 1 / 0.02 =
  // 50. The second step sees no change and gives 0.
  Run(bench, 1, 20);
  EXPECT_NEAR(double(bench.Out(0)), 1 / 0.02, 1e-9);  // from 0 at run start
  Run(bench, 1, 20);
  EXPECT_EQ(bench.Out(0), 0);
  for (int n = 1; n <= 10; ++n) {
    TComponentBench::Advance(7);
    // Every 7 ms the input rises by 3 × 0.007, so each step measures a slope of 3.
    bench.Set(IN, 1 + 3 * 0.007L * n);
    bench.Step();
    EXPECT_NEAR(double(bench.Out(0)), 3.0, 1e-9);
  }
  // Within one counter tick the output stays.
  bench.Set(IN, 50);
  // No Advance comes before this Step, so no clock time has passed and the jump to 50 is not
  // measured.
  bench.Step();
  EXPECT_NEAR(double(bench.Out(0)), 3.0, 1e-9);
  // The reset clears the output.
  bench.SetDigital(RST, false);
  Run(bench, 1, 1);
  EXPECT_EQ(bench.Out(0), 0);
}

TEST_F(IntegratorTest, DifferentiatorIntervalSamplesEveryInstantAcrossTheThousandth) {
  TComponentBench bench(QStringLiteral("TBTDifferenzierer"));
  auto& dif = bench.As<TBTDifferenzierer>();
  dif.Interval = SampleIntervalSeconds(7);  // 100 ms
  bench.Set(IN, 0);
  bench.Start();
  // Steps half a millisecond off the grid, so that each sample falls on one step.
  TComponentBench::Clock().Counter += 500'000;
  // Samples are counted as changes of LastFiltered. 250 000 ms at one sample per 100 ms gives
  // exactly 2500.
  int samples = 0;
  Extended previous = 0;
  for (int ms = 1; ms <= 250'000; ++ms) {
    TComponentBench::Advance(1);
    // The ramp 3 × 0.001 × ms rises by 3 per second, the slope every sample must show.
    bench.Set(IN, 3 * 0.001L * ms);
    bench.Step();
    if (dif.LastFiltered != previous) {
      ++samples;
      previous = dif.LastFiltered;
      // Any skipped or early sample would show as a value away from the slope.
      ASSERT_NEAR(double(bench.Out(0)), 3.0, 1e-6) << "at " << ms << " ms";
    }
  }
  EXPECT_EQ(samples, 2500);

  // A constant from run start: 1 / T first, then 0.
  TComponentBench constant(QStringLiteral("TBTDifferenzierer"));
  constant.As<TBTDifferenzierer>().Interval = SampleIntervalSeconds(7);
  constant.Set(IN, 1);
  constant.Start();
  Run(constant, 100, 1);
  EXPECT_EQ(constant.Out(0), 0);  // the stored 0.1 s is a little more than 100 ms
  Run(constant, 1, 1);
  // On the 101st millisecond the first sample sees the step from 0 to 1 over 0.1 s, giving 1 / 0.1
  // = 10.
  EXPECT_NEAR(double(constant.Out(0)), 10.0, 1e-9);
  Run(constant, 100, 1);
  EXPECT_EQ(constant.Out(0), 0);
}

TEST_F(IntegratorTest, DifferentiatorRecordLayout) {
  TComponentBench bench(QStringLiteral("TBTDifferenzierer"));
  auto& dif = bench.As<TBTDifferenzierer>();
  dif.IntervalIndex = 7;
  dif.Interval = SampleIntervalSeconds(7);
  dif.SetUserText(QStringLiteral("d"));
  static const char kBytes[] =
      "\x02\x00\x03\x2C\x01\x03\x2C\x01\x02\x02\x02\x01\x08"  // position, 2 in, 1 out
      "\x08\x08\x08"                                          // inversion flags
      "\x08\x06\x01"                                          // not adjustable, user text
      "d"
      "\x7D\xCD\xCC\xCC\xCC\x4C\x07\x00"                      // 0.1 s, index 7
      "\x02\x01\x08";                                         // filter kind, disabled
  static const char kTail[] = "\x02\x00\x02\x04";                // spare, stage count
  // The expected record is the fixed prefix, then the default filter's Omega in the form Float
  // writes, then the tail. Comparing spaced hex makes a mismatch point at the bytes that differ.
  const QByteArray expected = QByteArray(kBytes, sizeof kBytes - 1) + Float(TFilter().Omega) +
                              QByteArray(kTail, sizeof kTail - 1);
  EXPECT_EQ(bench.Record().toHex(' '), expected.toHex(' '));
}

TEST_F(IntegratorTest, RecordsRoundTripWithTheOldFileRules) {
  TComponentBench integ(QStringLiteral("TBTIntegrierer"));
  integ.As<TBTIntegrierer>().IntervalIndex = 4;
  integ.As<TBTIntegrierer>().Interval = SampleIntervalSeconds(4);
  auto back = integ.RoundTrip();
  EXPECT_EQ(dynamic_cast<TBTIntegrierer&>(*back).IntervalIndex, 4);
  EXPECT_EQ(dynamic_cast<TBTIntegrierer&>(*back).Interval, SampleIntervalSeconds(4));
  // A version-2 record built with IntervalBytes(0) comes back with IntervalIndex 7, so the reader
  // does not take the stored index as it stands.
  auto old = TComponentBench::ReadRecord(QStringLiteral("TBTIntegrierer"),
                                         OldRecord(2, IntervalBytes(0)), 2);
  EXPECT_EQ(dynamic_cast<TBTIntegrierer&>(*old).IntervalIndex, 7);

  TComponentBench dif(QStringLiteral("TBTDifferenzierer"));
  auto& d = dif.As<TBTDifferenzierer>();
  d.Filter.Enabled = true;
  d.Filter.Omega = 4;
  d.Filter.StageCount = 3;
  auto backDif = dif.RoundTrip();
  auto& bd = dynamic_cast<TBTDifferenzierer&>(*backDif);
  EXPECT_TRUE(bd.Filter.Enabled);
  EXPECT_EQ(bd.Filter.Omega, 4);
  EXPECT_EQ(bd.Filter.StageCount, 3);

  // Version 39 carries no filter settings: the filter stays off at 10 Hz.
  TMemoryStream stream;
  TWriter writer(stream);
  // The version-39 record is built by hand: five integers and four booleans from the writer, then
  // the interval bytes for index 5, with no filter fields after them.
  writer.WriteInteger(0);
  writer.WriteInteger(300);
  writer.WriteInteger(300);
  writer.WriteInteger(2);
  writer.WriteInteger(1);
  for (int i = 0; i < 4; ++i) writer.WriteBoolean(false);  // mirrored, three inversion flags
  auto v39 = TComponentBench::ReadRecord(QStringLiteral("TBTDifferenzierer"),
                                         stream.Data() + IntervalBytes(5), 39);
  auto& f = dynamic_cast<TBTDifferenzierer&>(*v39);
  EXPECT_EQ(f.IntervalIndex, 5);
  EXPECT_FALSE(f.Filter.Enabled);
  EXPECT_EQ(f.Filter.Omega, TFilter().Omega);
}

// The body text is drawn on top of the standard body.
TEST_F(IntegratorTest, BodiesPaint) {
  TestApp();
  for (const char* cls : {"TBTIntegrierer", "TBTDifferenzierer"}) {
    SCOPED_TRACE(cls);
    TComponentBench bench(QString::fromLatin1(cls));
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TCanvas canvas(&image);
      bench.Component().Paint(canvas);
    }
    const TRect body = bench.Component().BodyRect;
    int dark = 0;
    // Only the body interior is scanned: 10 pixels in from the sides and top, leaving out the
    // bottom 40 rows. More than 20 pixels darker than gray 100 show that text was drawn.
    for (int y = body.Top + 10; y < body.Bottom - 40; ++y)
      for (int x = body.Left + 10; x < body.Right - 10; ++x)
        if (qGray(image.pixel(x, y)) < 100) ++dark;
    EXPECT_GT(dark, 20);
  }
}

}  // namespace
