#pragma once
// A periodic timer whose event runs on the main thread. Under the real clock it is a precise
// QTimer; while a test's manual clock is installed (when the timer is enabled) it fires only as
// the manual clock is advanced, at the due times in order, so time-driven code runs without
// sleeping.
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

class TClockTimer {
 public:
  TClockTimer();
  ~TClockTimer();
  TClockTimer(const TClockTimer&) = delete;
  TClockTimer& operator=(const TClockTimer&) = delete;

  // Enabling (again) starts a new period from now.
  void SetEnabled(bool enabled);
  bool Enabled() const { return FEnabled; }
  // A new interval restarts the period when enabled.
  void SetInterval(uint32_t milliseconds);
  uint32_t Interval() const { return FInterval; }

  std::function<void()> OnTimer;

 private:
  friend bool NextClockTimerDue(uint32_t upTo, uint32_t& due);
  friend void FireNextClockTimer(uint32_t due);
  void Fire();
  bool FEnabled = false;
  bool FManual = false;
  uint32_t FInterval = 1000;
  uint32_t FDue = 0;  // manual clock tick of the next event
  std::unique_ptr<QTimer> FTimer;
};

// Defined with the clock: true while a manual clock is installed.
bool ManualClockInstalled();
// Used by the manual clock as it moves: the earliest due time up to a tick, and firing the
// timer due then (the clock standing at that time, or later where it was held).
bool NextClockTimerDue(uint32_t upTo, uint32_t& due);
void FireNextClockTimer(uint32_t due);
