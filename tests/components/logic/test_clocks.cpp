/*
 * Tests the four clock components on a component bench: their pins, captions and settings, the
 * slow clocks that count display-timer ticks, the VCO and fast clock that follow the bench clock,
 * the record tail they append, and their settings dialogs. Ticks and TicksToToggle drive the
 * tick-counted classes one timer tick at a time. Toggles steps the time-driven classes while it
 * moves the bench clock counter forward by hand, and returns the instants of each output edge.
 */
#include "components/logic/clocks.h"

#include <QSpinBox>

#include "core/stream.h"
#include "tests/components/logic/registers_test_util.h"

namespace {

class Clocks : public LogicTest {};
class ClocksDialog : public LogicDialogTest {};

// Ticks of the display timer, each followed by one step.
void Ticks(TComponentBench& b, int n) {
  for (int k = 0; k < n; ++k) {
    b.Component().TimerTick();
    b.Step();
  }
}

// The number of ticks until the output changes, at most `limit`.
int TicksToToggle(TComponentBench& b, int limit) {
  // Compares against the level before the first tick, so the result counts ticks to the next edge
  // in either direction; -1 means no edge within limit, and a failed EXPECT then shows -1.
  const bool before = b.High(0);
  for (int k = 1; k <= limit; ++k) {
    Ticks(b, 1);
    if (b.High(0) != before) return k;
  }
  return -1;
}

TEST_F(Clocks, ClassesHaveTheirPinsAndSettings) {
  struct Row {
    const char* Cls;
    int32_t Inputs;
    const char* Output;
    const char* Prefix;
    int32_t Help;
    bool Editable;
    const char* En;
  };
  // Only the two adjustable classes have an input, named f, and only the two fixed ones are
  // editable; all four are time driven.
  const Row rows[] = {
      {"TBTTaktgeber", 0, "", "G", 18270, true, "Pulse generator\r0,1s...1000s"},
      {"TBTHiTakt", 0, "", "G", 18275, true, "Pulse generator\r1Hz...1kHz"},
      {"TBTTaktgeber_ES", 1, "CLK", "G", 18285, false, "Pulse, adjustable\r0,1s...1000s"},
      {"TBTVCO", 1, "CLK", "VCO", 18290, false, "Pulse, adjustable\r0.01Hz...1kHz"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Cls);
    auto c = CreateBauteil(QString::fromLatin1(r.Cls));
    auto* io = dynamic_cast<TIOBauteil*>(c.get());
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->InputCount, r.Inputs);
    if (r.Inputs) {
      EXPECT_EQ(io->Inputs[0].Name(), QStringLiteral("f"));
    }
    ASSERT_EQ(io->OutputCount, 1);
    EXPECT_EQ(io->Outputs[0].Name(), QString::fromLatin1(r.Output));
    EXPECT_EQ(io->Prefix, QString::fromLatin1(r.Prefix));
    EXPECT_EQ(io->HelpContext, r.Help);
    EXPECT_EQ(io->Editable, r.Editable);
    EXPECT_TRUE(io->TimeDriven);
    // English is language 1 here; the guard holds for the rest of this loop pass only.
    TLanguageGuard english(1);
    EXPECT_EQ(io->GetTypeCaption(), QString::fromLatin1(r.En));
  }
}

TEST_F(Clocks, SlowClockTogglesEveryIntervalTicksAndKeepsItsLevelAcrossRuns) {
  TComponentBench b("TBTTaktgeber");
  auto& c = b.As<TBTTaktgeber>();
  b.Start();
  b.Step();
  EXPECT_FALSE(b.High(0));  // a new clock starts low
  // The default interval of 1 toggles on every tick, so each half period takes one tick.
  EXPECT_EQ(TicksToToggle(b, 5), 1);  // interval 1: every tick
  EXPECT_EQ(TicksToToggle(b, 5), 1);

  c.Interval = 20;
  // The hint shows the interval in steps of 100 ms: 20 gives 2000 ms.
  EXPECT_TRUE(c.GetHint().endsWith(QStringLiteral("\rT = 2000 ms")));
  Ticks(b, 1);
  const bool level = b.High(0);
  Ticks(b, 7);  // part of a half period
  b.Stop();
  b.Start();  // the count restarts, the level stays
  b.Step();
  EXPECT_EQ(b.High(0), level);
  // Seven of 20 ticks were counted before the stop, yet the next edge comes after a full 20 ticks,
  // not 13, because Start clears the count.
  EXPECT_EQ(TicksToToggle(b, 40), 20);
  EXPECT_EQ(TicksToToggle(b, 40), 20);
}

// Lowering the interval below the ticks already counted ends the half period at the next tick
// instead of stalling the clock.
TEST_F(Clocks, LoweredIntervalEndsTheHalfPeriodAtTheNextTick) {
  TComponentBench slow("TBTTaktgeber");
  slow.As<TBTTaktgeber>().Interval = 100;
  slow.Start();
  Ticks(slow, 50);
  slow.As<TBTTaktgeber>().Interval = 10;
  // With 50 ticks counted and the interval cut to 10, the count is already past the new limit, so
  // the next tick toggles (1) and the following half period is the full 10.
  EXPECT_EQ(TicksToToggle(slow, 200), 1);
  EXPECT_EQ(TicksToToggle(slow, 200), 10);

  TComponentBench es("TBTTaktgeber_ES");
  es.Set(0, 10.0);  // 100 ticks per half period
  es.Start();
  Ticks(es, 50);
  es.Set(0, 0.1).Step();  // interval 1 from this step on
  EXPECT_EQ(TicksToToggle(es, 200), 1);
}

TEST_F(Clocks, AdjustableSlowClockTakesItsPeriodFromTheInput) {
  // The input times 10 gives the interval: 1.0 gives 10 and 999.94 gives 9999; zero and negatives
  // give 1; 5000 gives 10000; halves go to the even neighbour, 2.5 to 2, 7.5 to 8 and 12.5 to 12.
  const struct {
    Extended F;
    int32_t Interval;
  } cases[] = {{1.0, 10}, {0, 1}, {-3, 1}, {5000, 10000}, {0.25, 2}, {0.75, 8}, {1.25, 12}, {999.94, 9999}};
  for (const auto& k : cases) {
    SCOPED_TRACE(double(k.F));
    TComponentBench b("TBTTaktgeber_ES");
    b.Set(0, k.F);
    b.Start();
    b.Step();
    EXPECT_EQ(b.As<TBTTaktgeber_ES>().Interval, k.Interval);
  }
  TComponentBench b("TBTTaktgeber_ES");
  b.Set(0, 1.0);
  b.Start();
  b.Step();
  // f = 1.0 is interval 10, seen as an edge every 10 ticks.
  EXPECT_EQ(TicksToToggle(b, 50), 10);
  EXPECT_EQ(TicksToToggle(b, 50), 10);
}

// Steps every `stepUs` microseconds for `ms` milliseconds; the instants (in microseconds since
// the start) at which the output changed.
std::vector<int64_t> Toggles(TComponentBench& b, int64_t stepUs, int64_t ms) {
  std::vector<int64_t> at;
  bool level = b.High(0);
  // The loop includes t = ms × 1000, so 100 ms at 5000 us makes 21 steps, the first at t = 0.
  for (int64_t t = 0; t <= ms * 1000; t += stepUs) {
    b.Step();
    if (b.High(0) != level) {
      level = b.High(0);
      at.push_back(t);
    }
    // The counter moves by stepUs × 1000 per step, so the step at instant t sees the counter at t
    // × 1000.
    TComponentBench::Clock().Counter += stepUs * 1000;
  }
  return at;
}

TEST_F(Clocks, VcoHalfPeriodFollowsTheInputWithinLimits) {
  // Half periods in microseconds: 250 Hz gives 2000 and 100 Hz gives 5000, while both 1000 and
  // 5000 give 500, the 1 kHz limit.
  const struct {
    Extended F;
    int64_t HalfUs;
  } cases[] = {{250, 2000}, {5000, 500}, {1000, 500}, {100, 5000}};
  for (const auto& k : cases) {
    SCOPED_TRACE(double(k.F));
    TComponentBench b("TBTVCO");
    b.Set(0, k.F);
    b.Start();
    EXPECT_FALSE(b.High(0));
    const std::vector<int64_t> at = Toggles(b, 100, 30);
    // 30 ms gives even the slowest case, 5000 us, six edges, more than the five required.
    ASSERT_GE(at.size(), 5u);
    // Edge n falls exactly n half periods after the start, so the half periods do not drift.
    for (size_t n = 0; n < at.size(); ++n) EXPECT_EQ(at[n], int64_t(n + 1) * k.HalfUs);
  }
  // f = 0 runs at 0.01 Hz: 50 s half periods.
  TComponentBench b("TBTVCO");
  b.Set(0, 0);
  b.Start();
  b.Step();
  // 49 999 after the first step the output is still low, and one more raises it: 50 000 in all,
  // the 50 s half period.
  TComponentBench::Advance(49'999);
  b.Step();
  EXPECT_FALSE(b.High(0));
  TComponentBench::Advance(1);
  b.Step();
  EXPECT_TRUE(b.High(0));
  EXPECT_DOUBLE_EQ(b.As<TBTVCO>().Frequency, 0.01);
}

TEST_F(Clocks, FastClockKeepsToItsGridOverManyHalfPeriods) {
  TComponentBench b("TBTHiTakt");
  b.Start();
  EXPECT_FALSE(b.High(0));
  // 1000 Hz stepped every 100 us: toggle n exactly n half periods (500 us) after the start,
  // across the rebasing after 999 half periods.
  const std::vector<int64_t> at = Toggles(b, 100, 1200);
  // 1200 ms at 500 us per half period gives 2400 edges.
  ASSERT_EQ(at.size(), 2400u);
  for (size_t n = 0; n < at.size(); ++n) ASSERT_EQ(at[n], int64_t(n + 1) * 500) << n;
}

TEST_F(Clocks, FastClockSteppedSlowerThanItsHalfPeriodTogglesEveryStep) {
  TComponentBench b("TBTHiTakt");
  b.Start();
  // Steps of 5000 us are ten times the 500 us half period, so the clock can toggle only once per
  // step.
  const std::vector<int64_t> at = Toggles(b, 5000, 100);
  EXPECT_EQ(at.size(), 20u);  // every step but the first at t = 0
  for (size_t n = 0; n < at.size(); ++n) EXPECT_EQ(at[n], int64_t(n + 1) * 5000);

  TComponentBench slow("TBTHiTakt");
  slow.As<TBTHiTakt>().Frequency = 4;
  EXPECT_TRUE(slow.Component().GetHint().endsWith(QStringLiteral("\rf = 4 Hz")));
  slow.Start();
  // At 4 Hz the half period is 125 000 us, an exact multiple of the 1000 us step, so 1000 ms give
  // eight edges.
  const std::vector<int64_t> q = Toggles(slow, 1000, 1000);
  EXPECT_EQ(q, (std::vector<int64_t>{125000, 250000, 375000, 500000, 625000, 750000, 875000,
                                     1000000}));
}

TEST_F(Clocks, FixedClocksAppendTheirSettingToTheRecord) {
  TComponentBench slow("TBTTaktgeber");
  slow.As<TBTTaktgeber>().Interval = 20;
  // The setting is written at the end of the record; RoundTrip reads the record back into a new
  // object of the same class.
  EXPECT_TRUE(slow.Record().endsWith(Bytes({2, 20})));  // Integer 20
  auto copy = slow.RoundTrip();
  EXPECT_EQ(dynamic_cast<TBTTaktgeber&>(*copy).Interval, 20);

  TComponentBench fast("TBTHiTakt");
  fast.As<TBTHiTakt>().Frequency = 750;
  EXPECT_TRUE(fast.Record().endsWith(Bytes({3, 0xEE, 0x02})));  // Integer 750
  EXPECT_EQ(dynamic_cast<TBTHiTakt&>(*fast.RoundTrip()).Frequency, 750);
}

TEST_F(ClocksDialog, FixedClockDialogsHaveTheSpinAndTheDesignRows) {
  TComponentBench slow("TBTTaktgeber");
  int32_t result = RunDialog(slow.Component(), [&](TDefault_Dlg* d) {
    EXPECT_EQ(d->HelpContext, 18270);
    // A fixed clock outside a run has four rows, the spin row first.
    ASSERT_EQ(d->Props->Props.size(), 4u);
    auto* spin = Row<TSpinProp>(d, 0);
    ExpectSpinRow(*spin, QStringLiteral("Intervall [x100ms]"), 1, 9999);
    spin->Ed()->Spin->setValue(25);
    Ok(d);
  });
  EXPECT_EQ(result, 1);
  // OK returns 1 and stores the spin value in Interval.
  EXPECT_EQ(slow.As<TBTTaktgeber>().Interval, 25);

  TComponentBench fast("TBTHiTakt");
  SimRunning = true;  // during a run only the spin row
  result = RunDialog(fast.Component(), [&](TDefault_Dlg* d) {
    ASSERT_EQ(d->Props->Props.size(), 1u);
    auto* spin = Row<TSpinProp>(d, 0);
    EXPECT_EQ(spin->Caption, QStringLiteral("Frequenz [Hz]"));
    EXPECT_EQ(spin->Ed()->Spin->maximum(), 1000);
    spin->Ed()->Spin->setValue(3);
    Cancel(d);
  });
  // Cancel returns 2 and leaves Frequency at its default of 1000, although the spin was set to 3.
  EXPECT_EQ(result, 2);
  EXPECT_EQ(fast.As<TBTHiTakt>().Frequency, 1000);
}

}  // namespace
