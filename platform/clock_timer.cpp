/*
 * Tracks the enabled timers that run under a manual clock in a static list, and drives the others
 * through a QTimer whose timeout calls Fire. Whether a timer uses the manual clock is decided each
 * time it is enabled. The manual clock asks NextClockTimerDue for the earliest due tick and then
 * calls FireNextClockTimer, which moves that timer's due tick on before running its handler.
 */
#include "platform/clock_timer.h"

#include <algorithm>
#include <vector>

#include "platform/clock.h"

namespace {

std::vector<TClockTimer*>& ManualTimers() {
  static std::vector<TClockTimer*> timers;
  return timers;
}

}  // namespace

TClockTimer::TClockTimer() = default;

TClockTimer::~TClockTimer() { SetEnabled(false); }

void TClockTimer::SetEnabled(bool enabled) {
  auto& manual = ManualTimers();
  // Removing the timer first keeps re-enabling from adding it twice and takes a disabled timer off
  // the list.
  manual.erase(std::remove(manual.begin(), manual.end(), this), manual.end());
  if (FTimer) FTimer->stop();
  FEnabled = enabled;
  if (!enabled) return;
  FManual = ManualClockInstalled();
  if (FManual) {
    // For example, a tick of 500 with an interval of 1000 gives a due tick of 1500.
    FDue = GetTickCount() + FInterval;
    manual.push_back(this);
    return;
  }
  if (!FTimer) {
    FTimer = std::make_unique<QTimer>();
    FTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Fire(); });
  }
  FTimer->start(int(FInterval));
}

void TClockTimer::SetInterval(uint32_t milliseconds) {
  if (milliseconds == FInterval) return;
  FInterval = milliseconds;
  if (FEnabled) SetEnabled(true);
}

void TClockTimer::Fire() {
  if (!FEnabled) return;
  // A copy: the handler may switch this timer or others.
  const std::function<void()> handler = OnTimer;
  if (handler) handler();
}

bool NextClockTimerDue(uint32_t upTo, uint32_t& due) {
  bool found = false;
  for (TClockTimer* t : ManualTimers())
    if (int32_t(upTo - t->FDue) >= 0 && (!found || int32_t(due - t->FDue) > 0)) {
      due = t->FDue;
      found = true;
    }
  return found;
}

void FireNextClockTimer(uint32_t due) {
  for (TClockTimer* t : ManualTimers())
    if (t->FDue == due) {
      // Periods missed while the clock was held are skipped, as a real timer skips them.
      const uint32_t period = std::max<uint32_t>(t->FInterval, 1);
      t->FDue += period;
      // A due tick still at or behind the clock, as after a hold, restarts the period from now.
      if (int32_t(t->FDue - GetTickCount()) <= 0) t->FDue = GetTickCount() + period;
      t->Fire();
      return;
    }
}
