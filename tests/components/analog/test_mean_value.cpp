/*
 * Checks the mean-value component, which samples its input once every TicksPerSample timer ticks
 * into a ring of SampleCount entries and outputs the mean of the samples held. A run starts with
 * the output equal to the input, and the first tick takes a sample. While the ring fills, the mean
 * covers only the samples taken so far; after that, each new sample replaces the oldest. Tests
 * drive the component through TimerTick directly and also cover record bytes, a clamped sample
 * count from a damaged record, the property dialog that restarts the averaging, and painting.
 */
#include "components/analog/mean_value.h"
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>


#include "core/real48.h"
#include "core/stream.h"
#include "tests/components/analog/control_test_util.h"
#include "tests/support/class_library_test.h"
#include "tests/support/component_bench.h"
#include "tests/support/locales.h"
#include "tests/support/painted.h"

namespace {

// The fixture registers the mean-value classes so benches can build them by name.
class MeanValueTest : public TClassLibraryTest<RegisterMeanValueClasses> {
 protected:
  // Ticks the component `ticks` times with the input at x.
  static void Tick(TComponentBench& bench, Extended x, int ticks = 1) {
    // The input is set once, then TimerTick is called directly, without the bench's clock.
    bench.Set(0, x);
    for (int n = 0; n < ticks; ++n) bench.Component().TimerTick();
  }
};

TEST_F(MeanValueTest, FixedSettings) {
  const char* prefixes[] = {"MW", "MV", "VM"};
  const char* captions[] = {"Mittelwert", "Mean value", "Valeur moyenne"};
  for (uint8_t lang : {0, 1, 2}) {
    Language = lang;
    TComponentBench bench(QStringLiteral("TBTMittelwert"));
    auto& mean = bench.As<TBTMittelwert>();
    EXPECT_EQ(mean.Prefix, QString::fromLatin1(prefixes[lang]));
    EXPECT_EQ(mean.GetTypeCaption(), QString::fromLatin1(captions[lang]));
    EXPECT_EQ(mean.Inputs[0].Name(), QStringLiteral("E"));
    EXPECT_EQ(mean.Outputs[0].Name(), QStringLiteral("A"));
    EXPECT_EQ(mean.HelpContext, 18435);
    EXPECT_TRUE(mean.Editable);
    EXPECT_TRUE(mean.TimeDriven);
    EXPECT_EQ(mean.IntervalIndex, 0);
    // Interval holds 0.1 after a trip through the six-byte real format, so it is compared with
    // that converted value rather than with 0.1.
    EXPECT_EQ(mean.Interval, Real48ToDouble(DoubleToReal48(0.1).data()));
    EXPECT_EQ(mean.TicksPerSample, 2);
    EXPECT_EQ(mean.SampleCount, 2);
  }
}

TEST_F(MeanValueTest, DefaultAveragesTheLastTwoSamples) {
  TComponentBench bench(QStringLiteral("TBTMittelwert"));
  bench.Set(0, 7);
  bench.Start();
  EXPECT_EQ(bench.Out(0), 7);  // the input at run start, before any tick
  // Input per tick and "A" after it: a sample on the first tick, then on every second one.
  const struct {
    Extended x, a;
  } ticks[] = {{1, 1}, {9, 1}, {3, 2}, {9, 2}, {5, 4}, {0, 4}, {10, 7.5L}, {0, 7.5L}, {2, 6}};
  for (const auto& t : ticks) {
    Tick(bench, t.x);
    EXPECT_EQ(bench.Out(0), t.a) << "input " << double(t.x);
  }
}

TEST_F(MeanValueTest, FillsTheRingThenSlidesOverIt) {
  TComponentBench bench(QStringLiteral("TBTMittelwert"));
  auto& mean = bench.As<TBTMittelwert>();
  mean.SampleCount = 5;
  mean.SetInterval(MeanIntervalSeconds(3));  // 1 s: 20 ticks
  ASSERT_EQ(mean.TicksPerSample, 20);
  bench.Start();
  // Constant input: the mean is that value from the first sample on.
  Tick(bench, 4);
  EXPECT_EQ(bench.Out(0), 4);
  // Eighty more ticks at 20 per sample give four samples, filling the five-entry ring with 4s.
  Tick(bench, 4, 20 * 4);  // four more samples fill the ring
  EXPECT_EQ(bench.Out(0), 4);
  // Then 6 samples of 1 .. 6 (one every 20 ticks): the mean of the last five.
  const Extended expected[] = {3.4L, 3.0L, 2.8L, 2.8L, 3.0L, 4.0L};
  for (int k = 1; k <= 6; ++k) {
    // Input 100 on the 19 ticks between samples must not reach the mean.
    Tick(bench, 100, 19);  // between samples the input is not looked at
    Tick(bench, k);
    EXPECT_NEAR(double(bench.Out(0)), double(expected[k - 1]), 1e-15) << "sample " << k;
  }
}

TEST_F(MeanValueTest, ThirtyMinutesSampleEvery36000Ticks) {
  TComponentBench bench(QStringLiteral("TBTMittelwert"));
  auto& mean = bench.As<TBTMittelwert>();
  mean.SetInterval(MeanIntervalSeconds(13));
  // A second is 20 ticks, so 1800 s is 36000.
  EXPECT_EQ(mean.TicksPerSample, 36000);
  bench.Start();
  Tick(bench, 2);
  EXPECT_EQ(bench.Out(0), 2);
  Tick(bench, 8, 35999);
  EXPECT_EQ(bench.Out(0), 2);
  Tick(bench, 8);
  // The sample on tick 36001 averages 2 and 8 to 5.
  EXPECT_EQ(bench.Out(0), 5);
  // A new run starts over: the first tick samples.
  bench.Stop();
  bench.Start();
  Tick(bench, 3);
  EXPECT_EQ(bench.Out(0), 3);
}

TEST_F(MeanValueTest, RecordLayoutAndRoundTrip) {
  TComponentBench bench(QStringLiteral("TBTMittelwert"));
  auto& mean = bench.As<TBTMittelwert>();
  mean.IntervalIndex = 3;
  mean.SetInterval(MeanIntervalSeconds(3));
  mean.SampleCount = 5;
  static const char kBytes[] =
      "\x02\x00\x03\x2C\x01\x03\x2C\x01\x02\x01\x02\x01\x08"  // position, 1 in, 1 out
      "\x08\x08"                                              // inversion flags
      "\x08\x06\x0AMittelwert"                                // not adjustable, user text
      "\x81\x00\x00\x00\x00\x00"                              // 1 s as a six-byte real
      "\x03\x00"                                              // index 3
      "\x02\x05";                                             // N = 5
  const QByteArray expected(kBytes, sizeof kBytes - 1);
  EXPECT_EQ(bench.Record().toHex(' '), expected.toHex(' '));

  auto back = TComponentBench::ReadRecord(QStringLiteral("TBTMittelwert"), expected);
  auto& copy = dynamic_cast<TBTMittelwert&>(*back);
  EXPECT_EQ(copy.IntervalIndex, 3);
  EXPECT_EQ(copy.Interval, 1.0);
  EXPECT_EQ(copy.TicksPerSample, 20);
  // After reading, TickCount is one below TicksPerSample: 19 for 20.
  EXPECT_EQ(copy.TickCount, 19);
  EXPECT_EQ(copy.SampleCount, 5);
  // Old files carry the same fields.
  auto old = TComponentBench::ReadRecord(QStringLiteral("TBTMittelwert"),
                                         OldRecord(1, expected.right(10)), 2);
  EXPECT_EQ(dynamic_cast<TBTMittelwert&>(*old).TicksPerSample, 20);
}

TEST_F(MeanValueTest, DamagedRecordCannotOverrunTheRing) {
  TComponentBench source(QStringLiteral("TBTMittelwert"));
  QByteArray record = source.Record();
  // The default record ends in the two bytes for N = 2. They are replaced by 5000 written with
  // TWriter.
  ASSERT_EQ(record.right(2), QByteArray("\x02\x02", 2));
  record.chop(2);
  TMemoryStream stream;
  TWriter writer(stream);
  writer.WriteInteger(5000);
  TComponentBench bench(
      TComponentBench::ReadRecord(QStringLiteral("TBTMittelwert"), record + stream.Data()));
  auto& mean = bench.As<TBTMittelwert>();
  EXPECT_EQ(mean.SampleCount, TBTMittelwert::RingSize);
  bench.Start();
  // At two ticks per sample this takes 2 × RingSize samples, wrapping the ring twice. A constant
  // input must still average to 1.
  for (int k = 0; k < 2 * 2 * TBTMittelwert::RingSize; ++k) Tick(bench, 1);
  EXPECT_EQ(bench.Out(0), 1);
}

TEST_F(MeanValueTest, DialogSetsRateAndCountAndRestarts) {
  UnderGermanAndC([] {
    TComponentBench bench(QStringLiteral("TBTMittelwert"));
    auto& mean = bench.As<TBTMittelwert>();
    bench.Set(0, 6);
    bench.Start();
    Tick(bench, 2);
    ASSERT_EQ(bench.Out(0), 2);
    bench.Set(0, 6);
    SimRunning = false;  // the design rows are offered outside a run only
    const int result = RunPropertyDialog(mean, [](TDefault_Dlg* dlg) {
      EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Mittelwert"));
      auto* rate = FindRow<TComboProp>(dlg, QStringLiteral("Abtastrate"));
      auto* count = FindRow<TSpinProp>(
          dlg, QStringLiteral("Anzahl der Messwerte zur Bildung des Mittelwertes"));
      ASSERT_TRUE(rate && count);
      ASSERT_EQ(rate->Ed()->Combo->count(), 14);
      EXPECT_EQ(rate->Ed()->Combo->itemText(0), QStringLiteral("0.1 s"));
      EXPECT_EQ(rate->Ed()->Combo->itemText(13), QStringLiteral("30 min"));
      EXPECT_EQ(count->Ed()->Spin->minimum(), 2);
      EXPECT_EQ(count->Ed()->Spin->maximum(), 1000);
      EXPECT_TRUE(FindRow<TCaptionProp>(dlg, QStringLiteral("Optionen")));
      rate->Ed()->Combo->setCurrentIndex(8);
      count->Ed()->Spin->setValue(10);
      dlg->OKBtn->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(mean.IntervalIndex, 8);
    EXPECT_EQ(mean.Interval, 60.0);
    // Sixty seconds at 20 ticks per second gives 1200.
    EXPECT_EQ(mean.TicksPerSample, 1200);
    EXPECT_EQ(mean.SampleCount, 10);
    // OK restarts the averaging with the present input, so the output shows 6, not the last mean
    // of 2.
    EXPECT_EQ(bench.Out(0), 6);  // restarted with the present input
    EXPECT_TRUE(mean.Filling);
    // A cancelled dialog keeps the settings but restarts the averaging as well.
    Tick(bench, 1);
    ASSERT_EQ(bench.Out(0), 1);
    bench.Set(0, 6);
    RunPropertyDialog(mean, [](TDefault_Dlg* dlg) {
      // The rate change is discarded by Button1, yet the output still restarts at 6.
      FindRow<TComboProp>(dlg, QStringLiteral("Abtastrate"))->Ed()->Combo->setCurrentIndex(0);
      dlg->Button1->click();
    });
    EXPECT_EQ(mean.IntervalIndex, 8);
    EXPECT_EQ(mean.SampleCount, 10);
    EXPECT_EQ(bench.Out(0), 6);
  });
}

TEST_F(MeanValueTest, BodyPaints) {
  TestApp();
  TComponentBench bench(QStringLiteral("TBTMittelwert"));
  EXPECT_NE(PaintedBody(bench.Component()), BlankImage());
}

}  // namespace
