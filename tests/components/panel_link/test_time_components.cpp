/*
 * Tests the time-related panel-link components against one manual clock. At sets the wall time,
 * and Wait advances the performance counter by kMs ticks per millisecond. System time and date, a
 * frequency counter, a stopwatch with retained state, an alarm clock and week and day timers are
 * driven through Step or through Ticks, which calls TimerTick as the display timer does. Some
 * tests stop and restart a bench to check what Stop saves to the state file and what Start
 * restores.
 */
#include <gtest/gtest.h>

#include "components/panel_link/time_components.h"
#include "linked_bench.h"
#include "panel_instruments/register_instruments.h"
#include "panel_instruments/wall_clock.h"
#include "tests/support/clock_at.h"

namespace test_time_components {

namespace {

// So kMs / 2 is half a millisecond.
constexpr int64_t kMs = 1'000'000;  // performance-counter ticks

struct TTimeBench : TLinkedBench {
  explicit TTimeBench(const char* className) : TLinkedBench(className) {}
};

// Every bench shares this one clock, so At and Wait affect all benches in a test.
TManualClock& Clock() { return TComponentBench::Clock(); }

// Sets only the wall time; the performance counter stays where it is.
void At(const QDate& date, const QTime& time) { SetClock(Clock(), date, time); }

// Moves only the performance counter.
void Wait(int64_t ticks) { Clock().Counter += ticks; }

// Calls the component's display tick n times, as the 50 ms timer does.
void Ticks(TIOBauteil& c, int n) {
  for (int i = 0; i < n; ++i) c.TimerTick();
}

}  // namespace

TEST(SystemTimeAndDate, OutputsFromTheClock) {
  TComponentBench time(TLinkedBench::Registered("TBTSysTime"));
  TComponentBench date("TBTSysDate");
  ASSERT_EQ(time.Component().Outputs.Count(), 5);
  EXPECT_EQ(time.Component().Outputs[4].Name(), QStringLiteral("$"));
  EXPECT_EQ(date.Component().Outputs[0].Name(), QStringLiteral("DOW"));
  time.Start();
  date.Start();
  const struct {
    QDate date;
    QTime time;
    // DOW counts Sunday as 1 and Saturday as 7, as the first and last cases show.
    int dow;
  } cases[] = {{QDate(2024, 1, 7), QTime(0, 0, 0, 0), 1},  // a Sunday
               {QDate(2024, 1, 8), QTime(7, 30, 5, 250), 2},
               {QDate(2023, 12, 30), QTime(23, 59, 59, 999), 7}};
  for (const auto& c : cases) {
    At(c.date, c.time);
    time.Step();
    date.Step();
    // Outputs 0 to 3 are the milliseconds, seconds, minutes and hours; output 4 is the time text
    // without milliseconds.
    EXPECT_EQ(time.Out(0), c.time.msec());
    EXPECT_EQ(time.Out(1), c.time.second());
    EXPECT_EQ(time.Out(2), c.time.minute());
    EXPECT_EQ(time.Out(3), c.time.hour());
    EXPECT_EQ(time.Text(4), LongTimeText(QTime(c.time.hour(), c.time.minute(), c.time.second())));
    EXPECT_EQ(date.Out(0), c.dow);
    EXPECT_EQ(date.Out(1), c.date.day());
    EXPECT_EQ(date.Out(2), c.date.month());
    EXPECT_EQ(date.Out(3), c.date.year());
    EXPECT_EQ(date.Text(4), ShortDateText(c.date));
  }
  EXPECT_TRUE(time.Component().GetHint().endsWith(LongTimeText(QTime(23, 59, 59))));

  // With four outputs (older records) nothing is written past output 3.
  time.Component().SetOutputCount(4);
  At(QDate(2024, 1, 8), QTime(8, 0, 0));
  time.Step();
  EXPECT_EQ(time.Out(3), 8);
}

TEST(FrequencyCounter, EdgesPerWindowAboveAndPeriodBelow100Hz) {
  TComponentBench b(TLinkedBench::Registered("TBTFreqCount"));
  auto& c = b.As<TBTFreqCount>();
  b.SetDigital(0, false);
  b.Start();
  // 1 kHz: a step every 0.5 ms, for a little over two seconds.
  for (int i = 0; i < 4200; ++i) {
    b.SetDigital(0, i % 2 == 1);
    b.Step();
    Wait(kMs / 2);
  }
  EXPECT_NEAR(double(b.Out(0)), 1000, 1);

  // 10 Hz: the estimate from the period, converging to exactly 10.
  b.Start();
  for (int i = 0; i < 60; ++i) {
    b.SetDigital(0, i % 2 == 1);
    b.Step();
    Wait(50 * kMs);
  }
  EXPECT_NEAR(double(c.Estimate), 10.0, 1e-12);
  EXPECT_NEAR(double(b.Out(0)), 10.0, 1e-3);
  // The signal stops: the output keeps its estimate.
  for (int i = 0; i < 10; ++i) {
    b.Step();
    Wait(500 * kMs);
  }
  EXPECT_NEAR(double(b.Out(0)), 10.0, 1e-3);

  // Two rising edges within one counter tick: both counted, the second leaves the estimate.
  b.SetDigital(0, false);
  b.Step();
  b.SetDigital(0, true);
  b.Step();
  const Extended after = c.Estimate;
  const int32_t edges = c.EdgeCount;
  b.SetDigital(0, false);
  b.Step();
  b.SetDigital(0, true);
  b.Step();
  EXPECT_EQ(c.EdgeCount, edges + 1);
  EXPECT_EQ(c.Estimate, after);
}

TEST(StopwatchComponent, StartStopContinueAndReset) {
  TTimeBench l("TBTStopUhr");
  TComponentBench& b = l.Bench;
  auto& watch = l.As<TStopUhr>();
  // Inputs 0, 1 and 2 are RUN, STP and RST; they start high so that each later low is a falling
  // edge.
  b.SetDigital(0, true).SetDigital(1, true).SetDigital(2, true);
  b.Start();
  EXPECT_EQ(b.Out(0), 0);
  EXPECT_EQ(b.Text(1), QStringLiteral("00:00:00:000"));
  b.Step();
  b.SetDigital(0, false);  // falling RUN
  b.Step();
  EXPECT_TRUE(watch.Running);
  Wait(1234 * kMs + kMs * 6 / 10);  // 1.2346 s
  b.Step();
  EXPECT_NEAR(double(b.Out(0)), 1.2346, 1e-9) << "unrounded while running";
  // While running, 1.2346 s shows as 01:200; once stopped, the text shows the whole milliseconds
  // 01:234 and Out gives 1.235.
  EXPECT_EQ(b.Text(1), QStringLiteral("00:00:01:200"));
  b.SetDigital(1, false);  // falling STP
  b.Step();
  EXPECT_FALSE(watch.Running);
  EXPECT_EQ(b.Out(0), 1.235L) << "whole milliseconds when stopped";
  EXPECT_EQ(b.Text(1), QStringLiteral("00:00:01:234"));

  Wait(5000 * kMs);  // stopped: the time does not move
  b.SetDigital(0, true).SetDigital(1, true);
  b.Step();
  b.SetDigital(0, false);
  b.Step();
  Wait(1000 * kMs);
  b.SetDigital(1, false);
  b.Step();
  // After five stopped seconds and one running second the total is 2.234 s, so the stopped time
  // was not counted.
  EXPECT_EQ(b.Text(1), QStringLiteral("00:00:02:234")) << "a restart continues";

  // The element's menu reaches the component.
  watch.MenuClick(3);
  EXPECT_EQ(b.Out(0), 0);
  watch.MenuClick(1);
  EXPECT_TRUE(watch.Running);
  b.SetDigital(2, false);  // falling RST
  b.Step();
  EXPECT_FALSE(watch.Running);
  EXPECT_EQ(b.Text(1), QStringLiteral("00:00:00:000"));
}

TEST(StopwatchComponent, RetainedTimeHalvesAreUnsigned) {
  TTimeBench l("TBTStopUhr");
  TComponentBench& b = l.Bench;
  auto& watch = l.As<TStopUhr>();
  b.SetDigital(0, true).SetDigital(1, true).SetDigital(2, true);
  b.Start();
  watch.MenuClick(1);
  // TimeL reads back as a negative signed integer and TimeH as 0, so the low half is saved with
  // its top bit set.
  Wait(int64_t(3000) * kMs + 7 * kMs);  // 3.007 s: the low half has its top bit set
  b.Step();
  b.Stop();
  {
    TIniFile ini(b.StateFile());
    EXPECT_LT(ini.ReadInteger(b.Section(), QStringLiteral("TimeL"), 0), 0);
    EXPECT_EQ(ini.ReadInteger(b.Section(), QStringLiteral("TimeH"), -1), 0);
    EXPECT_TRUE(ini.ReadBool(b.Section(), QStringLiteral("Running"), false));
  }
  EXPECT_EQ(b.Out(0), 0) << "the stop resets";
  b.Start();
  EXPECT_EQ(b.Out(0), 3.007L);
  EXPECT_TRUE(watch.Running);
  Wait(int64_t(5) * 3600 * 1000 * kMs);  // five hours: the high half is used too
  b.Step();
  b.Stop();
  b.Start();
  // The restored text starts 05:00:03: five hours on top of the retained 3.007 s.
  EXPECT_EQ(b.Text(1).left(8), QStringLiteral("05:00:03"));
}

TEST(AlarmClockComponent, FiresAcrossMidnightOnItsDayAndResets) {
  TTimeBench l("TBTSchaltUhr");
  TComponentBench& b = l.Bench;
  auto& c = b.As<TBTSchaltUhr>();
  auto& clock = l.As<TSchaltUhr>();
  // The alarm is at 23:59:59 and the clock starts one second earlier, so the first check at the
  // 20th tick finds the time not yet reached.
  clock.AlarmTime = TimeOfDayValue(23, 59, 59);
  b.SetDigital(0, true);
  At(WeekDate(2), QTime(23, 59, 58));
  b.Start();
  Ticks(c, 20);
  EXPECT_FALSE(b.High(0));
  At(WeekDate(3), QTime(0, 0, 0));
  Ticks(c, 19);
  EXPECT_FALSE(b.High(0)) << "checked only every 20th tick";
  Ticks(c, 1);
  EXPECT_TRUE(b.High(0)) << "alarm time after the last check, before midnight";
  At(WeekDate(3), QTime(0, 0, 5));
  Ticks(c, 20);
  EXPECT_TRUE(b.High(0)) << "stays high until a reset";
  b.Stop();
  b.Start();
  EXPECT_TRUE(b.High(0)) << "the triggered flag is retained";
  b.Step();
  b.SetDigital(0, false);  // falling RST
  b.Step();
  EXPECT_FALSE(b.High(0));

  // A hotkey of the element resets through the callback.
  At(WeekDate(3), QTime(23, 59, 50));
  b.SetDigital(0, true);
  b.Step();
  c.SimStart();  // armed again (a run start would restore the retained flag)
  At(WeekDate(3), QTime(23, 59, 59));
  Ticks(c, 20);
  ASSERT_TRUE(b.High(0));
  // With Aktion 1 on the first hotkey, HotkeyPressed resets the output.
  clock.Hotkeys[0]->Aktion = 1;
  clock.HotkeyPressed(clock.Hotkeys[0].get());
  EXPECT_FALSE(b.High(0));

  // Monday only: not on Tuesday.
  clock.AlarmDay = 2;
  At(WeekDate(3), QTime(7, 0, 0));
  clock.AlarmTime = TimeOfDayValue(7, 0, 1);
  c.SimStart();
  At(WeekDate(3), QTime(7, 0, 2));
  Ticks(c, 20);
  EXPECT_FALSE(b.High(0));
  At(WeekDate(2), QTime(7, 0, 0));
  c.SimStart();
  At(WeekDate(2), QTime(7, 0, 2));
  Ticks(c, 20);
  EXPECT_TRUE(b.High(0));
}

TEST(TimerComponents, ResyncAtStartAndEvaluateOnceASecond) {
  TTimeBench week("TBTWochenSchaltuhr");
  auto& sw = week.As<TWochenSchaltuhr>();
  // Builds a TSchaltZeit from a day, an hour and an on or off action.
  auto entry = [](int day, int h, bool on) {
    auto e = std::make_unique<TSchaltZeit>();
    e->Day = uint16_t(day);
    e->Hour = uint16_t(h);
    e->Action = on;
    return e;
  };
  // The week timer switches on at 8 and off at 17 on day 2; a start at 9 on that day resyncs the
  // output high at once.
  sw.Zeiten.push_back(entry(2, 8, true));
  sw.Zeiten.push_back(entry(2, 17, false));
  At(WeekDate(2), QTime(9, 0, 0));
  week.Bench.Start();
  EXPECT_TRUE(week.Bench.High(0));
  At(WeekDate(2), QTime(17, 0, 1));
  // The switch to low waits for the 20th tick, since 20 ticks of 50 ms are one second.
  Ticks(week.Bench.Component(), 19);
  EXPECT_TRUE(week.Bench.High(0));
  Ticks(week.Bench.Component(), 1);
  EXPECT_FALSE(week.Bench.High(0));

  TTimeBench day("TBTTagesSchaltuhr");
  auto& daily = day.As<TTagesSchaltuhr>();
  // The daily timer's entries use day 0 and still switch on WeekDate(5).
  daily.Zeiten.push_back(entry(0, 8, true));
  daily.Zeiten.push_back(entry(0, 17, false));
  At(WeekDate(5), QTime(6, 0, 0));
  day.Bench.Start();
  EXPECT_FALSE(day.Bench.High(0));
  At(WeekDate(5), QTime(8, 0, 1));
  Ticks(day.Bench.Component(), 20);
  EXPECT_TRUE(day.Bench.High(0));
}

}  // namespace test_time_components
