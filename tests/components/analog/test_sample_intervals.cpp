/*
 * Tests the sample-interval table and its record format, the apply helper, the TFilter stage
 * filter and the dialog rows that edit both. The table tests take the captions and seconds from
 * SampleIntervalCaptions and SampleIntervalSeconds and check them against the six-byte real
 * encoding. FilterTest drives TFilter through a manual clock, so every Process call sees exactly
 * the elapsed ticks that the test advanced. The dialog tests open the property dialog of real
 * components, change the rows, and check what OK and Cancel leave in the component.
 */
#include "components/analog/sample_intervals.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <numbers>

#include "core/real48.h"
#include "core/stream.h"
#include "platform/clock.h"
#include "tests/components/analog/control_test_util.h"
#include "tests/support/class_library_test.h"
#include "tests/support/component_bench.h"
#include "tests/support/locales.h"

namespace test_sample_intervals {

namespace {

// Omega is compared exactly below, so pi is taken at Extended precision rather than as a double.
constexpr Extended kPi = std::numbers::pi_v<Extended>;

// Only a sample of the 21 rows is checked: row 0 "Max" stands for -1 seconds, and every other row
// holds a positive number of seconds.
TEST(SampleIntervals, ListHoldsTheTwentyOneEntriesInOrder) {
  const struct {
    int index;
    const char* caption;
    double seconds;
  } cases[] = {{0, "Max", -1.0},    {1, "1 ms", 0.001},  {6, "50 ms", 0.05}, {10, "1 s", 1},
               {14, "30 s", 30},    {15, "1 min", 60},   {20, "30 min", 1800}};
  const QStringList captions = SampleIntervalCaptions();
  ASSERT_EQ(captions.size(), 21);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(captions[c.index], QString::fromLatin1(c.caption));
    // The run uses the six-byte value nearest to the entry.
    const TReal48Bytes bytes = DoubleToReal48(c.seconds);
    // Exact equality here means the table already holds values that pass through the six-byte
    // format unchanged. For example, 0.001 comes back as the nearest six-byte value, not as the
    // double literal.
    EXPECT_EQ(SampleIntervalSeconds(c.index), Real48ToDouble(bytes.data()));
    // The relative tolerance of 1e-11 allows for the precision lost in the six-byte format. For
    // 1800 s the tolerance is 1.8e-8.
    EXPECT_NEAR(SampleIntervalSeconds(c.index), c.seconds, std::fabs(c.seconds) * 1e-11);
  }
  // Indexes past the end of the table and negative indexes do not fail; they give the "Max" value
  // of -1.
  EXPECT_EQ(SampleIntervalSeconds(21), -1.0);
  EXPECT_EQ(SampleIntervalSeconds(-1), -1.0);
}

// The record is eight bytes: six for the interval and then the 16-bit index. Reading it back must
// give both values exactly.
TEST(SampleIntervals, RecordFieldsAreSixRealBytesThenTheIndex) {
  TMemoryStream stream;
  TWriter writer(stream);
  WriteSampleInterval(writer, SampleIntervalSeconds(1), 1);
  EXPECT_EQ(stream.Data(), QByteArray("\x77\x8D\x97\x6E\x12\x03\x01\x00", 8));

  // The writer left the position at the end of the data, so the stream is rewound before it is
  // read.
  stream.SetPosition(0);
  TReader reader(stream);
  double interval = 0;
  int16_t index = 0;
  ReadSampleInterval(reader, interval, index);
  EXPECT_EQ(interval, SampleIntervalSeconds(1));
  EXPECT_EQ(index, 1);
}

// Row 10 is 1 s, so both outputs change together.
TEST(SampleIntervals, ApplyingTheRowStoresIndexAndSeconds) {
  int16_t index = 0;
  double interval = -1;
  ApplySampleInterval(10, index, interval);
  EXPECT_EQ(index, 10);
  EXPECT_EQ(interval, 1.0);
  ApplySampleInterval(-1, index, interval);  // nothing chosen
  // Index 21 is one past the table. Like -1 it is ignored, so the earlier choice of row 10 and 1 s
  // stays.
  ApplySampleInterval(21, index, interval);
  EXPECT_EQ(index, 10);
  EXPECT_EQ(interval, 1.0);
}

class FilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.Counter = 7'000'000'000'000'000;
    PerfFrequency = QueryPerformanceFrequency();
  }
  // The guard is declared after clock, so it is built after it and destroyed before it. The filter
  // is declared last.
  TManualClock clock;
  TManualClockGuard guard{clock};
  TFilter filter;
};

// The default corner is 10 Hz, stored as the angular frequency 2π·10 ≈ 62.83.
TEST_F(FilterTest, DefaultsAreTenHertzDisabled) {
  EXPECT_EQ(filter.Kind, 1);
  EXPECT_FALSE(filter.Enabled);
  EXPECT_EQ(filter.Omega, 2 * kPi * 10);
  EXPECT_EQ(filter.StageCount, 4);
  EXPECT_EQ(filter.Spare, 0);
}

// While disabled, Process returns its input unchanged and touches neither LastCount nor the
// stages, even though 5 ticks have passed.
TEST_F(FilterTest, DisabledFilterPassesItsInputAndKeepsItsTime) {
  filter.LastCount = 123;
  clock.Advance(5);
  EXPECT_EQ(filter.Process(3.25L), 3.25L);
  EXPECT_EQ(filter.LastCount, 123);
  EXPECT_EQ(filter.Stages[0], 0);
}

// Reset sets LastCount to the current counter, so the first Process sees exactly one tick. The
// tolerance is 1e-12 absolute plus 1e-9 relative to the reference.
TEST_F(FilterTest, StepResponseFollowsTheFourStageRecurrence) {
  filter.Enabled = true;
  filter.Reset();
  Extended out = 0;
  for (int n = 1; n <= 5000; ++n) {
    clock.Advance(1);
    out = filter.Process(1.0L);
    if (n == 1 || n == 10 || n == 100 || n == 1000 || n == 5000) {
      SCOPED_TRACE(n);
      const double expected = Reference(QStringLiteral("filter_10Hz_1ms_%1").arg(n));
      EXPECT_NEAR(double(out), expected, 1e-12 + expected * 1e-9);
    }
  }
  // After 5000 ticks at 10 Hz, all four stages have settled on the step input of 1.
  EXPECT_NEAR(double(out), 1.0, 1e-12);
}

// With k = 10000, each stage moves from 0 to k times its input. The first stage gets 1e6·1e4 =
// 1e10, then 1e14 and 1e18. The fourth stage would be 1e22, so it alone is held at the bound of
// 1e20.
TEST_F(FilterTest, StagesAreClampedOneByOne) {
  filter.Enabled = true;
  filter.Omega = 10000;  // one second later k = 10000
  filter.Reset();
  clock.Advance(1000);
  EXPECT_EQ(filter.Process(1e6L), 1e20L);
  EXPECT_EQ(filter.Stages[0], 1e10L);
  EXPECT_EQ(filter.Stages[1], 1e14L);
  EXPECT_EQ(filter.Stages[2], 1e18L);
  EXPECT_EQ(filter.Stages[3], 1e20L);

  filter.Reset();
  clock.Advance(1000);
  // The lower bound is symmetric, at -1e20.
  EXPECT_EQ(filter.Process(-1e6L), -1e20L);
  filter.Reset();
  clock.Advance(1);
  EXPECT_EQ(filter.Process(std::nanl("")), 1e20L);  // not a number: the upper clamp
}

// Reset zeroes only the first StageCount stages, with the count clamped to 0..8. A count of -3
// clears none and 99 clears all eight. LastCount takes the counter every time.
TEST_F(FilterTest, ResetClearsOnlyItsStageCount) {
  for (int count : {4, 1, 0, -3, 8, 99}) {
    SCOPED_TRACE(count);
    filter.Stages.fill(7);
    filter.StageCount = count;
    clock.Advance(3);
    filter.Reset();
    EXPECT_EQ(filter.LastCount, clock.Counter);
    const int cleared = std::clamp(count, 0, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(filter.Stages[size_t(i)], i < cleared ? 0 : 7) << i;
  }
}

// The stages are runtime state and are not part of the written record.
TEST_F(FilterTest, SettingsRecordLayoutAndReadBack) {
  filter.Kind = 2;
  filter.Enabled = true;
  filter.Omega = 0.5L;
  filter.Spare = 7;
  filter.StageCount = 5;
  TMemoryStream stream;
  TWriter writer(stream);
  filter.WriteData(writer);
  const QByteArray expected("\x02\x02"                                  // Kind
                            "\x09"                                      // Enabled
                            "\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFE\x3F"  // Omega 0.5
                            "\x02\x07"                                  // Spare
                            "\x02\x05",                                 // StageCount
                            18);
  EXPECT_EQ(stream.Data(), expected);

  // A spare value beyond a byte is cut to its low byte; the stages are left alone.
  TMemoryStream record;
  TWriter w(record);
  w.WriteInteger(3);
  w.WriteBoolean(true);
  // Omega for 5 Hz, written as a float value.
  w.WriteFloat(2 * kPi * 5);
  w.WriteInteger(0x1234);
  w.WriteInteger(6);
  record.SetPosition(0);
  TReader reader(record);
  TFilter back;
  back.Stages[0] = 42;
  // Stages[0] is preset to show that ReadData leaves the stages alone.
  back.ReadData(reader);
  EXPECT_EQ(back.Kind, 3);
  EXPECT_TRUE(back.Enabled);
  EXPECT_EQ(back.Omega, 2 * kPi * 5);
  EXPECT_EQ(back.Spare, 0x34);
  EXPECT_EQ(back.StageCount, 6);
  EXPECT_EQ(back.Stages[0], 42);
  // ReadData takes exactly the five values that were written and no more.
  EXPECT_EQ(reader.Remaining(), 0);
}

// The sample-rate and filter rows through a component that has both.
class IntervalDialogTest : public TClassLibraryTest<RegisterControlClasses> {
 protected:
  void SetUp() override {
    TClassLibraryTest::SetUp();
    StandAlone = false;
  }
};

// The row labels are German in both runs. Both runs accept "2,5" with a comma for 2.5 Hz.
TEST_F(IntervalDialogTest, RowsShowAndStoreIntervalAndCornerFrequency) {
  UnderGermanAndC([] {
    TComponentBench bench(QStringLiteral("TBTDT1"));
    auto& dt1 = bench.As<TBTDT1>();
    const int result = RunPropertyDialog(dt1, [](TDefault_Dlg* dlg) {
      auto* rate = FindRow<TComboProp>(dlg, QStringLiteral("Abtastrate"));
      auto* enable = FindRow<TCheckProp>(dlg, QStringLiteral("Aktivieren"));
      auto* fo = FindRow<TEditProp>(dlg, QStringLiteral("Filter fo [Hz]"));
      ASSERT_TRUE(rate && enable && fo);
      EXPECT_EQ(rate->Ed()->Combo->count(), 21);
      EXPECT_EQ(rate->Ed()->Combo->currentIndex(), 0);
      // The edit row shows the corner in Hz, Omega / 2π, so the default shows as 10.
      EXPECT_EQ(fo->Ed()->Edit->text(), QStringLiteral("10"));
      rate->Ed()->Combo->setCurrentIndex(7);  // 100 ms
      enable->Ed()->Check->click();
      fo->Ed()->Edit->setText(QStringLiteral("2,5"));
      // OK returns 1 and writes the rows back into the component.
      dlg->OKBtn->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dt1.IntervalIndex, 7);
    EXPECT_EQ(dt1.Interval, SampleIntervalSeconds(7));
    EXPECT_TRUE(dt1.Filter.Enabled);
    // 2.5 Hz as an angular frequency is 2π·2.5 = 5π. The check uses a tolerance because the value
    // comes from parsing text.
    EXPECT_NEAR(double(dt1.Filter.Omega), double(5 * kPi), 1e-12);
  });
}

TEST_F(IntervalDialogTest, CancelKeepsIntervalAndTheWholeFrequency) {
  TComponentBench bench(QStringLiteral("TBTDifferenzierer"));
  auto& dif = bench.As<TBTDifferenzierer>();
  dif.IntervalIndex = 3;
  dif.Interval = SampleIntervalSeconds(3);
  // The edit row would show this frequency rounded.
  dif.Filter.Omega = 2 * kPi * 0.1234567891L;  // more digits than eight
  const int result = RunPropertyDialog(dif, [](TDefault_Dlg* dlg) {
    auto* rate = FindRow<TComboProp>(dlg, QStringLiteral("Abtastrate"));
    auto* enable = FindRow<TCheckProp>(dlg, QStringLiteral("Aktivieren"));
    ASSERT_TRUE(rate && enable);
    rate->Ed()->Combo->setCurrentIndex(12);
    enable->Ed()->Check->click();
    // Button1 cancels the dialog, which returns 2. No row is written back: the combo change, the
    // checkbox and the rounded frequency are all dropped.
    dlg->Button1->click();
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(dif.IntervalIndex, 3);
  EXPECT_EQ(dif.Interval, SampleIntervalSeconds(3));
  EXPECT_FALSE(dif.Filter.Enabled);
  EXPECT_EQ(dif.Filter.Omega, 2 * kPi * 0.1234567891L);
}

}  // namespace

}  // namespace test_sample_intervals
