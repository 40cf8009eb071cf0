#pragma once
// Time as the program reads it: a millisecond tick count, a nanosecond performance counter and
// the wall-clock date and time. Tests install a manual clock so that time-driven code runs
// without sleeping.
#include <cstdint>
#include <thread>

// Milliseconds since an arbitrary start; wraps after 49.7 days like the Windows counter.
uint32_t GetTickCount();
// Nanoseconds of a monotonic clock.
int64_t QueryPerformanceCounter();
// Counts per second of QueryPerformanceCounter: 1,000,000,000.
int64_t QueryPerformanceFrequency();
// Local date and time: days since 1899-12-30, the fraction being the time of day.
double Now();

// Values stamped while a scope is open carry one counter reading, taken when the first of them
// is stamped: a cycle sets many device pins, and a reading per pin would cost more than the
// pins themselves. ReadAgain, called when a wait ends, makes the next value stamped take a new
// reading. Scopes nest; closing one brings the enclosing one's reading back.
class TStampScope {
 public:
  TStampScope();
  ~TStampScope();
  TStampScope(const TStampScope&) = delete;
  TStampScope& operator=(const TStampScope&) = delete;
  // The reading a value set now carries: a fresh one outside every scope.
  static int64_t Now();
  static void ReadAgain();

  struct THeld {
    bool Open = false;
    bool Read = false;
    int64_t Stamp = 0;
  };

 private:
  THeld FOuter;
};

// Holds the calling thread for ms milliseconds. Under a manual clock installed by this thread it
// moves that clock by ms at once instead (see HoldManualClock).
void Sleep(uint32_t ms);

// A clock that only moves when told. All four functions above answer from it while a
// TManualClockGuard has it installed.
struct TManualClock {
  uint32_t TickCount = 0;
  int64_t Counter = 0;  // nanoseconds
  double DateTime = 0;  // days since 1899-12-30
  // Moves all three readings forward together. While installed, the clock timers that fall due
  // on the way fire, each with the clock at its due time; one that fell due while the clock was
  // held fires first, once, at the current time (the clock never goes back).
  void Advance(int64_t milliseconds);
  // Moves the counter; the tick and the date move by the millisecond boundaries of the counter
  // it crosses, so that many moves shorter than a millisecond keep all three in step. Timers as
  // with Advance.
  void AdvanceNanoseconds(int64_t nanoseconds);
};

// Code that holds its thread (Sleep, a busy wait) runs no timer and no message meanwhile. Under
// a manual clock installed by the calling thread, this moves that clock by the held time as
// AdvanceNanoseconds does but fires no timer (those fall due and fire at the next advance), and
// returns true; otherwise it returns false and the caller really waits.
bool HoldManualClock(int64_t nanoseconds);

class TManualClockGuard {
 public:
  explicit TManualClockGuard(TManualClock& clock);
  ~TManualClockGuard();
  TManualClockGuard(const TManualClockGuard&) = delete;
  TManualClockGuard& operator=(const TManualClockGuard&) = delete;

 private:
  TManualClock* Previous_;
  std::thread::id PreviousThread_;
};
