// "B32E.drv" of the EASYBUS sensor bus, from its call table. "EBTransmit" runs on the driver's
// transmission thread: it logs its call, answers from its scripts (priority and integer value
// from "EBTransmit" and "EBTransmit.int", the value from the double script) and, while
// "EBTransmit.block" is scripted 1, waits on a latch that Fake_Release opens. Fake_Entered
// counts the calls that have been logged, so a test reads the log only once the call is in.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "tests/fakes/fake_library.h"

namespace {
std::mutex Latch;
std::condition_variable Opened;
int Releases = 0;
std::atomic<int> Entered{0};
}  // namespace

extern "C" int32_t EBOpenCom(int32_t com, int32_t baud, int32_t converter) {
  return fake::Logged("EBOpenCom", com, baud, converter);
}
extern "C" int32_t EBCloseCom() { return fake::Logged("EBCloseCom"); }
extern "C" int32_t EBTransmit(int32_t address, int32_t function, int32_t* priority,
                              double* value, int32_t* intValue) {
  FAKE_LOG("EBTransmit", address, function, priority ? *priority : -1, value ? *value : -1.0,
           intValue ? *intValue : -1);
  const bool block = fake::FakeAnswer("EBTransmit.block", 0) != 0;
  fake::FakeOut("EBTransmit", priority);
  fake::FakeOut("EBTransmit", value);
  fake::FakeOut("EBTransmit.int", intValue);
  std::unique_lock lock(Latch);
  const int ticket = Releases;
  Entered.fetch_add(1);
  if (block) Opened.wait(lock, [ticket] { return Releases > ticket; });
  return 0;
}
extern "C" int32_t GetType(int32_t address) { return fake::Logged("GetType", address); }
extern "C" int32_t GetUnit(int32_t address) { return fake::Logged("GetUnit", address); }
extern "C" int Fake_Entered() { return Entered.load(); }
extern "C" int Fake_Release() {
  std::lock_guard lock(Latch);
  ++Releases;
  Opened.notify_all();
  return Releases;
}

KAL_FAKE_CONTROL_EXPORTS
