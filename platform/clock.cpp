/*
 * Answers the tick count, the performance counter and the date either from the steady and system
 * clocks or from a manual clock installed through an atomic pointer, which device threads may
 * read. TStampScope keeps a per-thread held reading so that values stamped inside a scope share
 * one counter value. A manual clock moves through Step, where the tick and the date follow only
 * the whole milliseconds the counter crosses. AdvanceNanoseconds interleaves those steps with
 * firing the due clock timers in order, while HoldManualClock steps without timers. Guards install
 * a clock and its thread and put back the previous ones.
 */
#include "platform/clock.h"

#include "platform/clock_timer.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Read from any thread (device threads time-stamp their data); installed only by tests.
std::atomic<TManualClock*> Manual{nullptr};

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr double kMsPerDay = 86400000.0;

}  // namespace

uint32_t GetTickCount() {
  if (TManualClock* m = Manual.load(std::memory_order_relaxed)) return m->TickCount;
  // The nanosecond count is cut to whole milliseconds, and the cast to 32 bits wraps it.
  return uint32_t(SteadyNanoseconds() / 1000000);
}

int64_t QueryPerformanceCounter() {
  if (TManualClock* m = Manual.load(std::memory_order_relaxed)) return m->Counter;
  return SteadyNanoseconds();
}

int64_t QueryPerformanceFrequency() { return 1000000000; }

namespace {
thread_local TStampScope::THeld Held;
}  // namespace

// Saves the enclosing scope's state and opens one with no reading yet, so the first Now inside
// takes a fresh one.
TStampScope::TStampScope() : FOuter(Held) { Held = {true, false, 0}; }
TStampScope::~TStampScope() { Held = FOuter; }

int64_t TStampScope::Now() {
  if (!Held.Open) return QueryPerformanceCounter();
  // The first call after opening or after ReadAgain takes the reading that later calls return.
  if (!Held.Read) Held = {true, true, QueryPerformanceCounter()};
  return Held.Stamp;
}

void TStampScope::ReadAgain() { Held.Read = false; }

double Now() {
  if (TManualClock* m = Manual.load(std::memory_order_relaxed)) return m->DateTime;
  QDateTime now = QDateTime::currentDateTime();
  // For example, 1900-01-01 at 06:00 gives 2 days plus 21,600,000 / 86,400,000, which is 2.25.
  qint64 days = QDate(1899, 12, 30).daysTo(now.date());
  return double(days) + now.time().msecsSinceStartOfDay() / kMsPerDay;
}

namespace {

constexpr int64_t kNsPerMs = 1000000;

// The millisecond boundary at or below a counter reading.
int64_t FloorMs(int64_t ns) { return ns >= 0 ? ns / kNsPerMs : -((kNsPerMs - 1 - ns) / kNsPerMs); }

void Step(TManualClock& clock, int64_t nanoseconds) {
  // For example, a counter of 1,500,000 stepped by 700,000 crosses one boundary (2 - 1), so the
  // tick gains 1 and the date gains 1/86,400,000.
  const int64_t milliseconds = FloorMs(clock.Counter + nanoseconds) - FloorMs(clock.Counter);
  clock.Counter += nanoseconds;
  clock.TickCount += uint32_t(milliseconds);
  clock.DateTime += milliseconds / kMsPerDay;
}

// The thread that installed the manual clock: only it may move the clock while holding itself.
std::atomic<std::thread::id> ManualThread{};

}  // namespace

bool ManualClockInstalled() { return Manual.load(std::memory_order_relaxed) != nullptr; }

void TManualClock::Advance(int64_t milliseconds) { AdvanceNanoseconds(milliseconds * kNsPerMs); }

void TManualClock::AdvanceNanoseconds(int64_t nanoseconds) {
  // Timers fire only for the installed clock moving forward; otherwise the whole step is taken at
  // once.
  if (Manual.load(std::memory_order_relaxed) == this && nanoseconds >= 0) {
    const int64_t end = Counter + nanoseconds;
    const uint32_t target = TickCount + uint32_t(FloorMs(end) - FloorMs(Counter));
    uint32_t due = 0;
    while (NextClockTimerDue(target, due)) {
      // A timer that fell due while the clock was held fires where the clock stands.
      if (const int32_t ahead = int32_t(due - TickCount); ahead > 0)
        Step(*this, (FloorMs(Counter) + ahead) * kNsPerMs - Counter);
      // The clock now stands at the due tick, or later if it was held, when the handler runs.
      FireNextClockTimer(due);
    }
    // A handler that moved the clock itself may have passed the end.
    nanoseconds = std::max<int64_t>(end - Counter, 0);
  }
  Step(*this, nanoseconds);
}

bool HoldManualClock(int64_t nanoseconds) {
  TManualClock* m = Manual.load(std::memory_order_relaxed);
  if (!m || ManualThread.load(std::memory_order_relaxed) != std::this_thread::get_id())
    return false;
  Step(*m, nanoseconds);
  return true;
}

void Sleep(uint32_t ms) {
  // False means no manual clock is installed by this thread, so it waits for real.
  if (!HoldManualClock(int64_t(ms) * kNsPerMs))
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // Time has passed, so the next stamp in an open scope must read the counter again.
  TStampScope::ReadAgain();
}

// exchange returns what was installed before, so guards can nest and unwind in reverse order.
TManualClockGuard::TManualClockGuard(TManualClock& clock)
    : Previous_(Manual.exchange(&clock)),
      PreviousThread_(ManualThread.exchange(std::this_thread::get_id())) {}

TManualClockGuard::~TManualClockGuard() {
  ManualThread.store(PreviousThread_);
  Manual.store(Previous_);
}
