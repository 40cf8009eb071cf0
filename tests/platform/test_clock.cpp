/*
 * Checks the clock readings against real time and against a manual clock put in place by a scoped
 * guard. While a guard lives, the tick count, performance counter and date all read from its
 * TManualClock. Nested guards stack, and each restores the outer one when it ends. Advancing the
 * manual clock moves all three readings in step and fires clock timers on the exact millisecond
 * they fall due.
 */
#include "platform/clock.h"

#include "platform/clock_timer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <thread>
#include <vector>

TEST(Clock, RealClockIsMonotonicAndCurrent) {
  int64_t c1 = QueryPerformanceCounter();
  uint32_t t1 = GetTickCount();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  // The counter runs at one tick per nanosecond, so 3 ms must add at least 3,000,000.
  EXPECT_GE(QueryPerformanceCounter() - c1, 3 * QueryPerformanceFrequency() / 1000);
  EXPECT_GE(GetTickCount() - t1, 3u);
  EXPECT_EQ(QueryPerformanceFrequency(), 1000000000);

  // Days since 1899-12-30 with the time of day as fraction, in local time.
  QDateTime now = QDateTime::currentDateTime();
  double expected = QDate(1899, 12, 30).daysTo(now.date()) +
                    now.time().msecsSinceStartOfDay() / 86400000.0;
  // Allows two seconds of difference, given as a fraction of a day.
  EXPECT_NEAR(Now(), expected, 2.0 / 86400);
}

TEST(Clock, ManualClockReplacesEveryReadingWhileInstalled) {
  TManualClock manual;
  manual.TickCount = 0xFFFFFFF0u;  // about to wrap, as the Windows counter does
  manual.Counter = 5;
  manual.DateTime = 45000.5;  // 2023-03-15 12:00
  {
    TManualClockGuard guard(manual);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(QueryPerformanceCounter(), 5);
    EXPECT_EQ(Now(), 45000.5);
    manual.Advance(1500);
    // Unsigned arithmetic wraps: 0xFFFFFFF0 plus 1500 comes out at 1484.
    EXPECT_EQ(GetTickCount(), uint32_t(0xFFFFFFF0u + 1500u));
    // Advance takes milliseconds, and each one is a million counter ticks at the nanosecond
    // frequency.
    EXPECT_EQ(QueryPerformanceCounter(), 5 + 1500 * int64_t(1000000));
    EXPECT_DOUBLE_EQ(Now(), 45000.5 + 1.5 / 86400);
    {
      TManualClock inner;
      TManualClockGuard innerGuard(inner);
      EXPECT_EQ(QueryPerformanceCounter(), 0);
    }
    EXPECT_EQ(QueryPerformanceCounter(), 5 + 1500 * int64_t(1000000));  // outer one back
  }
  EXPECT_GT(Now(), 45000.0 + 365);  // the real clock again
}

TEST(Clock, ShortMovesOfTheManualClockKeepTickAndDateInStepAndFireTimersOnTheirMillisecond) {
  TManualClock manual;
  manual.TickCount = 100;
  manual.DateTime = 45000.5;
  TManualClockGuard guard(manual);
  TClockTimer timer;
  timer.SetInterval(2);
  std::vector<int64_t> fired;  // the counter at each event
  timer.OnTimer = [&] { fired.push_back(QueryPerformanceCounter()); };
  timer.SetEnabled(true);
  // Seven steps of 0.4 ms add up to 2.8 ms and pass the 2 ms interval once, so exactly one event
  // is expected.
  for (int k = 0; k < 7; ++k) manual.AdvanceNanoseconds(400'000);
  EXPECT_EQ(manual.Counter, 2'800'000);
  EXPECT_EQ(manual.TickCount, 102u);  // 2.8 ms: two millisecond boundaries crossed
  // The date moves by the 2 ms the tick count crossed, not by 2.8 ms; the tolerance is far below
  // the 0.8 ms difference.
  EXPECT_NEAR(manual.DateTime, 45000.5 + 2.0 / 86'400'000, 1e-10);
  EXPECT_EQ(fired, std::vector<int64_t>{2'000'000});  // at the boundary, not at 2.4 ms
}
