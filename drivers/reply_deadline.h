#pragma once
// One rule for request/answer protocols: a request armed and not answered within its time (two
// seconds unless the device's answers are known to come sooner) has expired, so that one byte
// lost on the line costs the run a retry, never a stall. Measured on the tick count with an
// unsigned difference, so the counter's wrap changes nothing. And, where answers carry no sign
// of their request, which answers are still owed.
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

// The requests whose answers are owed, for a device whose answers carry no sign of their request
// but come in the order of the requests. A request given up is asked again in the same form, so
// that every answer owed belongs to that same request, however late it comes; only once none is
// owed may the device ask something else. When an answer comes while more are owed, these are
// on their way, each expected within the time that answer took since the oldest request owed
// went out: they are waited for twice as long (longestMs at most) after the last answer, and only
// then count as lost.
// Part of an answer come when its request is given up, or while the answer to a request given up
// is owed, leaves the answers in doubt: that answer may have been cut short, its rest lost, or
// its rest may still be on its way, and the bytes after it cannot tell which. Kept, the part would
// join the next answer into a reading never sent; dropped, its rest would be read as the start
// of the next. So what has come is kept, to keep the order if the rest comes, and the answers
// taken are read but not shown (not trusted) until the device asks afresh, none owed any more and
// what waited dropped.
class TOwedAnswers {
 public:
  explicit TOwedAnswers(uint32_t longestMs) : FLongestMs(longestMs) {}

  uint32_t Count() const { return FCount; }
  void Asked() {
    if (FCount++ == 0) {
      FSince = GetTickCount();
      FDoubted = false;
    }
    FWait.Disarm();
  }
  void Answered() {
    if (FCount > 0) --FCount;
    const uint32_t took = GetTickCount() - FSince;
    FWait = TReplyDeadline(took < FLongestMs / 2 ? 2 * took : FLongestMs);
    FWait.Arm();
  }
  // True when none is owed any more, the ones whose wait has passed forgotten as lost.
  bool Settled() {
    if (FCount > 0 && FWait.Expired()) FCount = 0;
    return FCount == 0;
  }
  // Part of an answer has come, when its request is given up or while one given up is owed.
  void PartCame() { FDoubted = true; }
  // Whether an answer taken now may be shown.
  bool Trusted() const { return !FDoubted; }
  // Forgets every request, as at a start.
  void Clear() {
    FCount = 0;
    FWait.Disarm();
    FDoubted = false;
  }

 private:
  uint32_t FLongestMs;
  uint32_t FCount = 0, FSince = 0;
  bool FDoubted = false;
  TReplyDeadline FWait;
};
