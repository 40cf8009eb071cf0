// "B32E.drv" of the EASYBUS sensor bus, from its call table, with its one bus: "EBOpenCom" opens
// it on a port and answers 0, or "EBOpenCom.<port>" when scripted (not 0: the port does not
// open; there is no port 0); "EBCloseCom" closes it. "EBTransmit" runs on the driver's
// transmission thread: it logs its call, fills the three variables from its scripts (priority
// and integer value from "EBTransmit" and "EBTransmit.int", the value from "EBTransmit.<port>"
// of the open port when scripted, else from "EBTransmit"), on a failure too, as a library may,
// and answers -1 on a closed bus, else "EBTransmit.result.<address>" when scripted, else 0.
// While "EBTransmit.block" is scripted 1 it waits on a latch that Fake_Release opens.
// Fake_Entered counts the calls that have been logged, so a test reads the log only once the
// call is in.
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
std::atomic<int32_t> BusPort{0};  // 0: closed
}  // namespace

extern "C" int32_t EBOpenCom(int32_t com, int32_t baud, int32_t converter) {
  FAKE_LOG("EBOpenCom", com, baud, converter);
  const auto result = int32_t(com > 0 ? fake::FakeAnswer(fake::OwnKey("EBOpenCom", com), 0) : -1);
  BusPort = result == 0 ? com : 0;
  return result;
}
extern "C" int32_t EBCloseCom() {
  BusPort = 0;
  return fake::Logged("EBCloseCom");
}
extern "C" int32_t EBTransmit(int32_t address, int32_t function, int32_t* priority,
                              double* value, int32_t* intValue) {
  FAKE_LOG("EBTransmit", address, function, priority ? *priority : -1, value ? *value : -1.0,
           intValue ? *intValue : -1);
  const int32_t port = BusPort;
  const bool block = fake::FakeAnswer("EBTransmit.block", 0) != 0;
  fake::FakeOut("EBTransmit", priority);
  fake::FakeOut(fake::OwnKey("EBTransmit", port), value);
  fake::FakeOut("EBTransmit.int", intValue);
  const auto result =
      int32_t(port ? fake::FakeAnswer(fake::OwnKey("EBTransmit.result", address), 0) : -1);
  std::unique_lock lock(Latch);
  const int ticket = Releases;
  Entered.fetch_add(1);
  if (block) Opened.wait(lock, [ticket] { return Releases > ticket; });
  return result;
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
