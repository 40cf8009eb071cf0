#pragma once
// One rule for request/answer protocols: a request armed and not answered within its time (two
// seconds unless the device's answers are known to come sooner) has expired, so that one byte
// lost on the line costs the run a retry, never a stall. Measured on the tick count with an
// unsigned difference, so the counter's wrap changes nothing.
#include <cstdint>

#include "platform/clock.h"

class TReplyDeadline {
 public:
  static constexpr uint32_t TimeoutMs = 2000;

  explicit TReplyDeadline(uint32_t timeoutMs = TimeoutMs) : FTimeoutMs(timeoutMs) {}
  // Arming again restarts the time.
  void Arm() {
    FArmed = true;
    FStart = GetTickCount();
  }
  void Disarm() { FArmed = false; }
  bool Armed() const { return FArmed; }
  bool Expired() const { return FArmed && GetTickCount() - FStart >= FTimeoutMs; }

 private:
  uint32_t FTimeoutMs;
  bool FArmed = false;
  uint32_t FStart = 0;
};
