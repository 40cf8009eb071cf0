#include "platform/clock.h"

#include "platform/clock_timer.h"

#include <QDate>
#include <QDateTime>
#include <atomic>
#include <chrono>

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

TStampScope::TStampScope() : FOuter(Held) { Held = {true, false, 0}; }
TStampScope::~TStampScope() { Held = FOuter; }

int64_t TStampScope::Now() {
  if (!Held.Open) return QueryPerformanceCounter();
  if (!Held.Read) Held = {true, true, QueryPerformanceCounter()};
  return Held.Stamp;
}

void TStampScope::ReadAgain() { Held.Read = false; }

double Now() {
  if (TManualClock* m = Manual.load(std::memory_order_relaxed)) return m->DateTime;
  QDateTime now = QDateTime::currentDateTime();
  qint64 days = QDate(1899, 12, 30).daysTo(now.date());
  return double(days) + now.time().msecsSinceStartOfDay() / kMsPerDay;
}

namespace {

void Step(TManualClock& clock, int64_t milliseconds) {
  clock.TickCount += uint32_t(milliseconds);
  clock.Counter += milliseconds * 1000000;
  clock.DateTime += milliseconds / kMsPerDay;
}

}  // namespace

bool ManualClockInstalled() { return Manual.load(std::memory_order_relaxed) != nullptr; }

void TManualClock::Advance(int64_t milliseconds) {
  // Timers fire on the way, each with the clock at its due time.
  if (Manual.load(std::memory_order_relaxed) == this && milliseconds > 0) {
    const uint32_t target = TickCount + uint32_t(milliseconds);
    uint32_t due = 0;
    while (NextClockTimerDue(target, due)) {
      Step(*this, int32_t(due - TickCount));
      FireNextClockTimer(due);
    }
    milliseconds = int32_t(target - TickCount);
  }
  Step(*this, milliseconds);
}

TManualClockGuard::TManualClockGuard(TManualClock& clock) : Previous_(Manual.exchange(&clock)) {}

TManualClockGuard::~TManualClockGuard() { Manual.store(Previous_); }
