/*
 * Runs the oscilloscope and logic-analyser components on linked benches, each with its instrument
 * window created. The tests cover trigger sources, edges and the trigger memory the sources share,
 * the sampling rate for each time base or clock, and the end of a 100-sample sweep. They also
 * check what the window shows, and how records of several versions read, default, write back byte
 * for byte and reject truncation. Fixture runs a Python script for the record bytes, and
 * ReadFixture fails the test rather than return the wrong class. Clock time moves only through
 * Advance, so sample timing follows the milliseconds given to each Cycle.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "components/panel_link/instrument_components.h"
#include "core/stream.h"
#include "panel_instruments/register_instruments.h"
#include "tests/components/panel_link/linked_bench.h"
#include "tests/support/python_script.h"
#include "tests/support/source_path.h"

namespace {

// Input indices of the scope: channel A, channel B and the trigger input.
constexpr int kA = 0, kB = 1, kTrg = 2;
// Analyser inputs 0 to 7 carry the data bits; 8 and 9 are the trigger input and the external
// clock.
constexpr int kAnTrg = 8, kAnExt = 9;

// A scope linked to its element, with its window made and docked as a loaded project has it.
struct Scope : TLinkedBench {
  Scope() : TLinkedBench("TBT_Scope") { C().CreateInstrumentWindow(false); }
  TBT_Scope& C() { return Bench.As<TBT_Scope>(); }
  TOscillograph& W() { return *C().Window(); }
  // One cycle, after the clock moved on by ms.
  void Cycle(int64_t ms = 1) {
    // The clock moves before the step, so a step sees ms of elapsed time; Cycle(0) steps with no
    // time passing.
    TComponentBench::Advance(ms);
    Bench.Step();
  }
  // Cycles until the running capture ends; false when it does not end within the limit.
  bool FinishCapture(int limit = 100000) {
    // The loop stops as soon as Aufnahme falls. The limit keeps a sweep that never ends from
    // hanging the test.
    for (int i = 0; i < limit && W().Aufnahme; ++i) Cycle();
    return !W().Aufnahme;
  }
};

struct Analyser : TLinkedBench {
  Analyser() : TLinkedBench("TBT_Analyser") { C().CreateInstrumentWindow(false); }
  TBT_Analyser& C() { return Bench.As<TBT_Analyser>(); }
  TMyAnalyser& W() { return *C().Window(); }
  void Start() {
    // All ten inputs, data, trigger and clock, are driven low before the run so the first step
    // sees a defined level on each.
    for (int i = 0; i < 10; ++i) Bench.SetDigital(i, false);
    Bench.Start();
  }
};

// A failed script run gives an empty array, which ReadFixture reports as a missing fixture.
QByteArray Fixture(const char* kind, int version) {
  return RunPython({SourcePath("tests/components/panel_link/instrument_records.py"),
                    QString::fromLatin1(kind), QString::number(version)})
      .value_or(QByteArray());
}

// The record fixture of the kind in that version, its bytes left in `bytes`, read into a new
// object of the class; nullptr (the test failed) when there is no fixture or it reads into
// another class.
template <class T>
std::unique_ptr<T> ReadFixture(const char* kind, int version, const char* className,
                               QByteArray& bytes) {
  bytes = Fixture(kind, version);
  if (bytes.isEmpty()) {
    ADD_FAILURE() << "no " << kind << " fixture of version " << version;
    return nullptr;
  }
  auto read = TComponentBench::ReadRecord(TLinkedBench::Registered(className), bytes,
                                          uint8_t(version));
  // The class is checked before ownership moves to the typed pointer, so the static_cast below is
  // reached only for a matching object.
  if (!dynamic_cast<T*>(read.get())) {
    ADD_FAILURE() << "the " << kind << " fixture reads into another class";
    return nullptr;
  }
  return std::unique_ptr<T>(static_cast<T*>(read.release()));
}

}  // namespace

// ================= oscilloscope =================

TEST(ScopeComponent, RunStartClearsAllSlotsAndStopsTheSweep) {
  Scope s;
  EXPECT_EQ(s.C().Inputs.Count(), 3);
  // Every slot is filled with 7 and Aufnahme is set before Start, so the checks below show that
  // Start itself zeroes the slots and drops Aufnahme.
  for (auto& channel : s.W().Samples) channel.fill(7.0f);
  s.W().SetAufnahme(true);
  s.Bench.Start();
  EXPECT_FALSE(s.W().Aufnahme);
  for (const auto& channel : s.W().Samples)
    EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float v) { return v == 0; }));
}

TEST(ScopeComponent, TriggersOnTheChosenEdgeAndLevel) {
  // Each case feeds one value per cycle and expects the index of the first cycle with Aufnahme
  // true. Reaching the level counts as crossing it: case 1 fires at 2.5 (index 2), and case 3
  // falls from 2.6 to exactly 2.5 (index 3).
  const struct {
    int source;  // 2 A, 3 B, 4 TRG
    bool positive;
    double level;
    std::vector<double> wave;  // the source's value, one per cycle
    int fires;                 // the cycle in which the sweep starts
  } cases[] = {
      {2, true, 2.5, {0, 1, 2.5, 5}, 2},
      {2, true, 4.0, {0, 0, 5, 0, 5}, 2},
      {2, false, 2.5, {5, 5, 2.6, 2.5, 0}, 3},
      {3, false, 0.0, {3, 3, -1}, 2},
      {4, true, 1.0, {0, 5, 0, 5}, 1},
  };
  for (const auto& c : cases) {
    Scope s;
    s.W().CB_TimeBase->setCurrentIndex(12);  // 10 s/div: no sample ends the sweep here
    s.W().SetTriggerIndex(c.source);
    s.W().SetTriggerPositiv(c.positive);
    s.W().TriggerVoltage = c.level;
    // The two channels the trigger does not watch carry a level that would fire.
    for (int input : {kA, kB, kTrg}) s.Bench.Set(input, 10);
    s.Bench.Start();
    int fired = -1;
    for (int i = 0; i < int(c.wave.size()) && fired < 0; ++i) {
      // Subtracting 2 maps the trigger index to an input: 2 to kA, 3 to kB, 4 to kTrg.
      s.Bench.Set(c.source - 2, c.wave[size_t(i)]);
      s.Cycle();
      // Only the first cycle with Aufnahme true is kept, and the loop condition then ends the
      // loop.
      if (s.W().Aufnahme) fired = i;
    }
    EXPECT_EQ(fired, c.fires) << "source " << c.source << " level " << c.level;
  }
}

TEST(ScopeComponent, OffFiresAtOnceAndManualWaitsForTheButton) {
  Scope s;
  s.Bench.Set(kA, 1);
  // Index 1 waits for SB_StartClick, and index 0, set later, starts a sweep by itself, as the test
  // name and the checks show.
  s.W().SetTriggerIndex(1);
  s.Bench.Start();
  s.Cycle();
  s.Cycle();
  EXPECT_FALSE(s.W().Aufnahme);
  // The click only sets ManualTrigger; the sweep starts in the next cycle, which clears it.
  s.W().SB_StartClick();
  s.Cycle();
  EXPECT_TRUE(s.W().Aufnahme);
  EXPECT_FALSE(s.W().ManualTrigger) << "the sweep takes the request";
  s.W().SetTriggerIndex(0);
  ASSERT_TRUE(s.FinishCapture());
  s.Cycle();
  EXPECT_TRUE(s.W().Aufnahme) << "OFF starts the next sweep in the next cycle";
}

TEST(ScopeComponent, TheThreeSourcesShareOneTriggerMemory) {
  Scope s;
  // Sources 2 and 3 compare against one stored previous value. Switching the source can therefore
  // hide an edge until the new source passes through the level again.
  s.W().SetTriggerIndex(2);
  s.W().TriggerVoltage = 2.5;
  s.Bench.Set(kA, 5).Set(kB, 5);
  s.Bench.Start();
  s.Cycle();
  ASSERT_TRUE(s.W().Aufnahme) << "A rises through the level from the memory's 0";
  ASSERT_TRUE(s.FinishCapture());
  // B stands at 5, but the memory holds A's 5: no rising edge.
  s.W().SetTriggerIndex(3);
  s.Cycle();
  EXPECT_FALSE(s.W().Aufnahme);
  // B drops to 0, so the memory holds 0 and the rise to 5 in the next cycle crosses 2.5.
  s.Bench.Set(kB, 0);
  s.Cycle();
  s.Bench.Set(kB, 5);
  s.Cycle();
  EXPECT_TRUE(s.W().Aufnahme);
}

TEST(ScopeComponent, HundredSamplesSpanTenDivisionsOnePerCycleAtMost) {
  Scope s;
  // A sweep of 100 samples every 5 ms takes 500 ms, which at 1 ms per cycle is 500 cycles.
  s.W().CB_TimeBase->setCurrentIndex(5);  // 50 ms/div: a sample every 5 ms
  s.Bench.Set(kA, 1);
  s.Bench.Start();
  s.Cycle();
  ASSERT_TRUE(s.W().Aufnahme);
  EXPECT_EQ(s.C().SampleIndex(), 0);
  // The interval counts from the last cycle without a sweep: here the run start.
  for (int i = 0; i < 3; ++i) s.Cycle();
  EXPECT_EQ(s.C().SampleIndex(), 0);
  // This cycle is the fifth 1 ms cycle since the run started, so the first 5 ms interval has
  // passed and index 1 is taken.
  s.Cycle();
  EXPECT_EQ(s.C().SampleIndex(), 1);
  // A slow cycle of 20 ms takes one sample; the next cycles catch up one by one.
  s.Cycle(20);
  EXPECT_EQ(s.C().SampleIndex(), 2);
  // The 20 ms cycle left the clock at 25 ms, with samples 3 to 5 due by then. Each 0 ms cycle
  // takes at most one, so three cycles catch up and the last two take none.
  for (int i = 0; i < 5; ++i) s.Cycle(0);
  EXPECT_EQ(s.C().SampleIndex(), 5);
  // 100 samples in all: the sweep ends after 500 ms.
  int cycles = 0;
  while (s.W().Aufnahme && cycles < 1000) {
    s.Cycle();
    ++cycles;
  }
  // The clock stands at 1 + 3 + 1 + 20 = 25 ms. The 475 further 1 ms cycles bring it to 500 ms,
  // where the sweep ends and the index returns to 0.
  EXPECT_EQ(cycles, (100 - 5) * 5);
  EXPECT_EQ(s.C().SampleIndex(), 0);
}

TEST(ScopeComponent, OnlyWiredChannelsAreShownAndSampled) {
  Scope s;
  // Open leaves B unwired. B is hidden and its samples stay 0, while A's last slot, 99, holds 1.5.
  s.Bench.Set(kA, 1.5).Open(kB);
  s.Bench.Start();
  s.Cycle();
  ASSERT_TRUE(s.FinishCapture());
  EXPECT_TRUE(s.W().ChannelAVisible);
  EXPECT_FALSE(s.W().ChannelBVisible);
  EXPECT_FLOAT_EQ(s.W().Samples[0][99], 1.5f);
  EXPECT_FLOAT_EQ(s.W().Samples[1][99], 0.0f);
}

TEST(ScopeComponent, SlowTimeBasesDrawEachSampleFastOnesRepaintAtTheEnd) {
  // After 60 cycles only time base 5 has drawn the trace near the left edge; time base 4 shows it
  // only after the sweep ends.
  for (const int index : {4, 5}) {  // 20 ms/div, 50 ms/div
    Scope s;
    s.Element->show();
    s.W().CB_TimeBase->setCurrentIndex(index);
    s.W().SetRangeA(1);
    s.Bench.Set(kA, 2);
    s.Bench.Start();
    s.W().Screen();
    for (int i = 0; i < 60; ++i) s.Cycle();
    const QImage during = s.W().Screen();
    // The trace of 2 V at 1 V/div lies two divisions above the centre line.
    const int h = during.height();
    // The screen has ten vertical divisions. For h = 300 the trace row is 150 - 60 = 90.
    const int y = int(std::rint(h / 2 - 2 * h / 10.0));
    const QRgb trace = qRgb(0, 255, 255);
    bool drawn = false;
    // During the sweep only the left tenth, where the first samples fall, is searched; after the
    // end, the left half.
    for (int x = 0; x < during.width() / 10; ++x) drawn |= during.pixel(x, y) == trace;
    EXPECT_EQ(drawn, index == 5) << "time base " << index;
    ASSERT_TRUE(s.FinishCapture());
    const QImage after = s.W().Screen();
    drawn = false;
    for (int x = 0; x < after.width() / 2; ++x) drawn |= after.pixel(x, y) == trace;
    EXPECT_TRUE(drawn) << "time base " << index;
  }
}

namespace {

// The window settings the record tests look at, besides the one or two each adds.
struct TScopeWindow {
  int32_t Left, TimebaseIndex, TriggerIndex;
  bool TriggerPositiv;
  Extended TriggerLevel;
  int32_t RangeAIndex, FarbStil;
};

// Compares only the fields of TScopeWindow; each test checks the rest of the settings itself.
void ExpectScopeWindow(const TScopeSettings& s, const TScopeWindow& e) {
  EXPECT_EQ(s.Left, e.Left);
  EXPECT_EQ(s.TimebaseIndex, e.TimebaseIndex);
  EXPECT_EQ(s.TriggerIndex, e.TriggerIndex);
  EXPECT_EQ(s.TriggerPositiv, e.TriggerPositiv);
  EXPECT_EQ(s.TriggerLevel, e.TriggerLevel);
  EXPECT_EQ(s.RangeAIndex, e.RangeAIndex);
  EXPECT_EQ(s.FarbStil, e.FarbStil);
}

}  // namespace

TEST(ScopeComponent, RecordFixturesBeforeAndWithPrintSettings) {
  // Both versions carry the same window fields and Height. Version 39 reads the stored print
  // defaults, while version 40 holds its own print settings and must write back identical bytes.
  for (const int version : {39, 40}) {
    QByteArray bytes;
    auto scope = ReadFixture<TBT_Scope>("scope", version, "TBT_Scope", bytes);
    ASSERT_NE(scope, nullptr);
    const TBT_Scope::TSettings& s = scope->Settings;
    ExpectScopeWindow(s, {.Left = 5, .TimebaseIndex = 6, .TriggerIndex = 3, .TriggerPositiv = false,
                          .TriggerLevel = 1.25L, .RangeAIndex = 18, .FarbStil = 2});
    EXPECT_EQ(s.Height, 200);
    if (version == 39) {
      EXPECT_TRUE(s.Print == StoredPrintDefaults());
    } else {
      EXPECT_EQ(s.Print.Headline, "Kopf");
      EXPECT_EQ(s.Print.Comments, QStringList({"eins", "zwei"}));
      EXPECT_EQ(s.Print.PaperOffset, (TPoint{13, 14}));
      EXPECT_EQ(s.Print.PrinterIndex, 7);
      // Written back byte for byte.
      TComponentBench again(std::move(scope));
      EXPECT_EQ(again.Record(), bytes);
    }
  }
}

TEST(ScopeComponent, WindowTakesTheStoredSettingsAndTheRecordTakesTheWindows) {
  const QByteArray bytes = Fixture("scope", 40);
  auto read = TComponentBench::ReadRecord(TLinkedBench::Registered("TBT_Scope"), bytes, 40);
  auto& scope = dynamic_cast<TBT_Scope&>(*read);
  // Creating the window after the read hands it the stored settings; time base index 6 reads back
  // as 100 ms.
  scope.CreateInstrumentWindow(true);
  TOscillograph& w = *scope.Window();
  EXPECT_EQ(w.CB_TimeBase->currentIndex(), 6);
  EXPECT_EQ(w.TimebaseMs(), 100);
  EXPECT_EQ(w.GetTriggerIndex(), 3);
  EXPECT_FALSE(w.TriggerPositiv);
  EXPECT_DOUBLE_EQ(w.TriggerVoltage, 1.25);
  EXPECT_DOUBLE_EQ(w.RangeA, 1.0);
  EXPECT_DOUBLE_EQ(w.RangeB, 5.0);
  EXPECT_EQ(w.FarbStil, 2);
  EXPECT_EQ(w.PrintSettings.Headline, "Kopf");
  // The zoom follows the stored position, not the stored scale.
  EXPECT_DOUBLE_EQ(w.PrintSettings.Zoom, TPrintSettings::ZoomOf(80));

  // Operator changes in the window travel in the record.
  w.RangeBCombo->setCurrentIndex(30);
  w.SetTriggerIndex(4);
  w.PrintSettings.Comments = {"neu"};
  // The bench takes ownership of the component whose window was changed, so the record written
  // holds those changes.
  TComponentBench bench(std::move(read));
  auto back = bench.RoundTrip();
  const auto& s = dynamic_cast<TBT_Scope&>(*back).Settings;
  EXPECT_EQ(s.RangeBIndex, 30);
  EXPECT_EQ(s.TriggerIndex, 4);
  EXPECT_EQ(s.Print.Comments, QStringList({"neu"}));
}

TEST(ScopeComponent, WithoutWindowTheRecordHoldsTheDefaults) {
  TComponentBench bench(TLinkedBench::Registered("TBT_Scope"));
  auto back = bench.RoundTrip();
  const auto& s = dynamic_cast<TBT_Scope&>(*back).Settings;
  // The defaults differ from the fixture in every field compared here, so a stray read of the
  // fixture would show.
  ExpectScopeWindow(s, {.Left = 10, .TimebaseIndex = 5, .TriggerIndex = 5, .TriggerPositiv = true,
                        .TriggerLevel = 0.0001L, .RangeAIndex = 21, .FarbStil = 0});
  EXPECT_EQ(s.Width, 100);
  EXPECT_EQ(s.Print.ZoomPosition, 120);
  EXPECT_EQ(s.Print.Zoom, 0.5);
  EXPECT_TRUE(s.Print.Centred);
  EXPECT_EQ(s.Print.PrinterIndex, -1);
}

TEST(ScopeComponent, TruncatedRecordChangesNothing) {
  QByteArray bytes = Fixture("scope", 40);
  // Three bytes short, the read must throw EReadError. TimebaseIndex then keeps its default 5
  // instead of the record's 6.
  bytes.chop(3);
  auto c = CreateBauteil(TLinkedBench::Registered("TBT_Scope"));
  auto& scope = dynamic_cast<TBT_Scope&>(*c);
  TMemoryStream stream(bytes);
  TReader reader(stream);
  EXPECT_THROW(scope.ReadData(stream, reader, 40), EReadError);
  EXPECT_EQ(scope.Settings.TimebaseIndex, 5);
}

// ================= logic analyser =================

TEST(AnalyserComponent, SystemClockSamplesEveryDividerPlusOneCycles) {
  // Clock index 0 samples every cycle and index 3 every tenth. The run of 3 * every cycles holds
  // exactly three samples, whose gaps must equal every.
  for (const auto& [index, every] : {std::pair{0, 1}, std::pair{3, 10}}) {
    Analyser a;
    a.W().CB_Systemtakt->setCurrentIndex(index);
    a.W().SetTriggerIndex(1);  // loop
    a.Start();
    std::vector<int> sampledAt;
    for (int cycle = 0; cycle < 3 * every; ++cycle) {
      const int before = a.C().SampleIndex();
      a.Bench.Step();
      if (a.C().SampleIndex() != before) sampledAt.push_back(cycle);
    }
    ASSERT_EQ(sampledAt.size(), 3u) << "index " << index;
    EXPECT_EQ(sampledAt[1] - sampledAt[0], every);
    EXPECT_EQ(sampledAt[2] - sampledAt[1], every);
  }
}

TEST(AnalyserComponent, ExternalClockSamplesOnFallingEdgesAndStoresTheBits) {
  Analyser a;
  a.W().RB_Ext->setChecked(true);
  a.W().SetTriggerIndex(1);
  a.Start();
  a.Bench.SetBits(0, 8, 0xA5);
  // The first step starts the loop recording without a sample. SampleIndex moves only on a falling
  // edge of the external clock, and Samples[0] then holds the bits of 0xA5, channel i getting bit
  // i.
  a.Bench.Step();
  EXPECT_TRUE(a.W().Aufnahme);
  EXPECT_EQ(a.C().SampleIndex(), 0);
  a.Bench.SetDigital(kAnExt, true).Step();
  EXPECT_EQ(a.C().SampleIndex(), 0) << "a rising edge takes no sample";
  a.Bench.SetDigital(kAnExt, false).Step();
  EXPECT_EQ(a.C().SampleIndex(), 1);
  for (int bit = 0; bit < 8; ++bit)
    EXPECT_EQ(a.W().Channels[size_t(bit)]->Samples[0], (0xA5 >> bit) & 1) << bit;
}

TEST(AnalyserComponent, HundredSamplesEndTheRecordingAndLoopStartsTheNext) {
  Analyser a;
  a.W().SetTriggerIndex(1);
  a.Start();
  // The 100 steps fill all 100 samples. The recording ends, Progress is cleared, and the loop
  // source starts a new one in the next step.
  a.Bench.Step(100);
  EXPECT_FALSE(a.W().Aufnahme);
  EXPECT_EQ(a.W().Progress, 0) << "the progress bar is cleared";
  a.Bench.Step();
  EXPECT_TRUE(a.W().Aufnahme);
}

TEST(AnalyserComponent, ARecordingShowsAsItGrowsAndARestartShowsNothingOld) {
  Analyser a;
  a.W().SetTriggerIndex(1);
  a.Start();
  a.Bench.Step(40);
  ASSERT_TRUE(a.W().Aufnahme);
  a.C().TimerTick();  // the display tick shows what is there
  for (const TKanalDisplay* c : a.W().Channels) EXPECT_EQ(c->Count, 40);
  EXPECT_FALSE(a.W().SamplesWaiting);
  // 40 + 70 = 110 steps: the first recording ends at 100 and the next holds 10, which the channels
  // count without a tick.
  a.Bench.Step(70);  // the first recording ends, the next one starts afresh
  for (const TKanalDisplay* c : a.W().Channels) EXPECT_EQ(c->Count, 10);
  a.Bench.Stop();
  for (const TKanalDisplay* c : a.W().Channels) EXPECT_EQ(c->Count, 10) << "kept for a look";
  a.Start();  // prepared anew
  for (const TKanalDisplay* c : a.W().Channels) EXPECT_EQ(c->Count, 0);
  EXPECT_FALSE(a.W().SamplesWaiting) << "cleared and repainted at the start";
}

TEST(AnalyserComponent, TimeClockCountsTicksOnlyWhileRecording) {
  Analyser a;
  a.W().RB_Time->setChecked(true);
  // The time clock counts TimerTick calls only while Aufnahme is true. The tick before the trigger
  // leaves the counter at 0, three ticks take no sample and the fourth does.
  a.W().CB_TimeBase->setCurrentIndex(2);  // 0.2 s: four ticks
  a.Start();
  a.C().TimerTick();
  EXPECT_EQ(a.C().TimeClockCounter(), 0);
  a.W().SetTriggerIndex(1);
  a.Bench.Step();
  ASSERT_TRUE(a.W().Aufnahme);
  for (int i = 0; i < 3; ++i) a.C().TimerTick();
  a.Bench.Step();
  EXPECT_EQ(a.C().SampleIndex(), 0);
  a.C().TimerTick();
  a.Bench.Step();
  EXPECT_EQ(a.C().SampleIndex(), 1);
}

TEST(AnalyserComponent, ClockCountersAreNotResetByATrigger) {
  Analyser a;
  a.W().CB_Systemtakt->setCurrentIndex(3);  // a sample every tenth cycle
  a.W().SetTriggerIndex(0);
  a.Start();
  a.W().SB_StartClick();
  a.Bench.Step(5);
  ASSERT_TRUE(a.W().Aufnahme);
  // RB_SystemClick and the new start leave this count at 5, so the first sample comes after 5 more
  // steps rather than 10.
  EXPECT_EQ(a.C().SysClockCounter(), 5);
  a.W().RB_SystemClick();  // changing the clock kind abandons the recording
  EXPECT_FALSE(a.W().Aufnahme);
  a.W().SB_StartClick();
  int cycles = 0;
  // The limit of 20 ends the loop if no sample ever comes.
  while (a.C().SampleIndex() == 0 && cycles < 20) {
    a.Bench.Step();
    ++cycles;
  }
  EXPECT_EQ(cycles, 5) << "the counter went on from 5";
}

TEST(AnalyserComponent, TriggerMemoryFollowsOnlyTheEdgeSources) {
  Analyser a;
  // Source 2 and the channel sources 3 + n update TriggerMemory, while manual and loop do not.
  // After those, a high trigger input still equals the memory and gives no rising edge.
  a.W().SetTriggerIndex(2);
  a.Start();
  a.Bench.SetDigital(kAnTrg, true).Step();
  ASSERT_TRUE(a.W().Aufnahme);
  EXPECT_TRUE(a.C().TriggerMemory());
  // RB_SystemClick ends the recording so the next source can trigger again.
  a.W().RB_SystemClick();
  // Manual and loop leave the memory alone.
  for (int source : {0, 1}) {
    a.W().SetTriggerIndex(source);
    a.Bench.SetDigital(kAnTrg, false).Step();
    EXPECT_TRUE(a.C().TriggerMemory()) << source;
    a.W().RB_SystemClick();
  }
  a.W().SetTriggerIndex(2);
  a.Bench.SetDigital(kAnTrg, true).Step();
  EXPECT_FALSE(a.W().Aufnahme) << "no edge: the memory still holds high";
  // A channel source: falling edge of D5.
  a.W().SetTriggerIndex(3 + 5);
  a.W().SetTriggerPositiv(false);
  a.Bench.SetDigital(5, true).Step();
  EXPECT_FALSE(a.W().Aufnahme);
  a.Bench.SetDigital(5, false).Step();
  EXPECT_TRUE(a.W().Aufnahme);
}

TEST(AnalyserComponent, RecordFixturesOfThreeVersions) {
  // Below version 3 the record reads trigger index 0, a 300 by 165 size, no fill and one colour
  // for every channel. Below 40 it reads the stored print defaults, and only version 40 is written
  // back.
  for (const int version : {2, 3, 40}) {
    QByteArray bytes;
    auto an = ReadFixture<TBT_Analyser>("analyser", version, "TBT_Analyser", bytes);
    ASSERT_NE(an, nullptr);
    const TBT_Analyser::TSettings& s = an->Settings;
    EXPECT_EQ(s.Names[0], "Kanal0");
    EXPECT_EQ(s.Names[7], "Kanal7");
    EXPECT_FALSE(s.SysClock);
    EXPECT_TRUE(s.TimeClock);
    EXPECT_EQ(s.SysClockIndex, 3);
    EXPECT_EQ(s.TimeClockIndex, 4);
    EXPECT_EQ(s.Left, 70);
    EXPECT_EQ(s.Top, 80);
    if (version < 3) {
      EXPECT_EQ(s.TriggerIndex, 0);
      EXPECT_EQ(s.Width, 300);
      EXPECT_EQ(s.Height, 165);
      EXPECT_FALSE(s.Fill);
      for (TColor c : s.Colours) EXPECT_EQ(c, 0x00FF00u);
    } else {
      EXPECT_EQ(s.TriggerIndex, 5);
      EXPECT_EQ(s.Width, 350);
      EXPECT_TRUE(s.Fill);
      EXPECT_EQ(s.Colours[3], 0x0000FFu + 3);
    }
    if (version < 40) {
      EXPECT_TRUE(s.Print == StoredPrintDefaults());
    } else {
      EXPECT_EQ(s.Print.Headline, "Kopf");
      EXPECT_EQ(s.Print.PageOrigin, (TPoint{11, 12}));
      TComponentBench again(std::move(an));
      EXPECT_EQ(again.Record(), bytes) << "written back byte for byte";
    }
  }
}

TEST(AnalyserComponent, WindowTakesTheStoredSettingsAndDefaultsWithoutWindow) {
  auto read = TComponentBench::ReadRecord(TLinkedBench::Registered("TBT_Analyser"),
                                          Fixture("analyser", 40), 40);
  auto& an = dynamic_cast<TBT_Analyser&>(*read);
  // The window built from the version 40 record carries names into the labels and the trigger
  // list, colours into the channels and labels, and the clock choice as ClockMode 1 with 20
  // TimeClockTicks.
  an.CreateInstrumentWindow(true);
  TMyAnalyser& w = *an.Window();
  EXPECT_EQ(w.Labels[2]->text(), "Kanal2");
  EXPECT_EQ(w.Channels[3]->Farbe, 0x0000FFu + 3);
  EXPECT_EQ(w.Labels[3]->FontColor(), 0x0000FFu + 3);
  EXPECT_TRUE(w.RB_Time->isChecked());
  EXPECT_EQ(w.ClockMode(), 1);
  EXPECT_EQ(w.TimeClockTicks(), 20);
  EXPECT_EQ(w.GetTriggerIndex(), 5);
  EXPECT_EQ(w.TriggerCombo->itemText(5), "Kanal2") << "the trigger list names the channels";
  EXPECT_TRUE(w.Channels[0]->Fill);
  EXPECT_EQ(w.PrintSettings.Comments, QStringList({"eins", "zwei"}));

  // A component without a window writes its own defaults, which the round trip shows.
  TComponentBench fresh(TLinkedBench::Registered("TBT_Analyser"));
  auto back = fresh.RoundTrip();
  const auto& s = dynamic_cast<TBT_Analyser&>(*back).Settings;
  EXPECT_EQ(s.Names[4], "Data 4");
  EXPECT_TRUE(s.SysClock);
  EXPECT_FALSE(s.ExtClock);
  EXPECT_EQ(s.Left, 40);
  EXPECT_EQ(s.Width, 400);
  EXPECT_EQ(s.Height, 310);
  EXPECT_EQ(s.Colours[7], 0x00FF00u);
  EXPECT_EQ(s.Print.ZoomPosition, 120);
}

TEST(AnalyserComponent, CaptionCarriesTheNumber) {
  Analyser a;
  // Language chooses the caption text, and the number appears in brackets in both languages.
  // Language is global, so it is set back to 0.
  Language = 1;
  a.C().SetNumber(4);
  a.C().SetWindowCaption();
  EXPECT_EQ(a.W().windowTitle(), "Logic analyser [4]");
  Language = 0;
  a.C().SetWindowCaption();
  EXPECT_EQ(a.W().windowTitle(), "8-Kanal-Analyser [4]");
}
