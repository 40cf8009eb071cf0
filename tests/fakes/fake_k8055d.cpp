// "K8055D.dll" of the Velleman K8055 board, from its call table. The calls name no board: they
// reach the one the last open found, whose inputs come from "<name>.<address>" when that is
// scripted.
#include <cstdint>
#include <string>

#include "tests/fakes/fake_library.h"

namespace {

int32_t Current = 0;  // the board the calls reach

}  // namespace

extern "C" int32_t OpenDevice(int32_t address) {
  FAKE_LOG("OpenDevice", address);
  const auto found = int32_t(fake::FakeAnswer("OpenDevice", address));
  if (found >= 0) Current = found;
  return found;
}
extern "C" void CloseDevice() { FAKE_LOG("CloseDevice"); }
extern "C" void ReadAllAnalog(int32_t* channel1, int32_t* channel2) {
  FAKE_LOG("ReadAllAnalog");
  const std::string key = fake::OwnKey("ReadAllAnalog", Current);
  fake::FakeOut(key, channel1);
  fake::FakeOut(key, channel2);
}
extern "C" int32_t ReadAllDigital() {
  FAKE_LOG("ReadAllDigital");
  return int32_t(fake::FakeAnswer(fake::OwnKey("ReadAllDigital", Current), 0));
}
extern "C" void OutputAllAnalog(int32_t raw1, int32_t raw2) {
  FAKE_LOG("OutputAllAnalog", raw1, raw2);
}
extern "C" void WriteAllDigital(int32_t mask) { FAKE_LOG("WriteAllDigital", mask); }
extern "C" int32_t ReadCounter(int32_t counter) {
  FAKE_LOG("ReadCounter", counter);
  return int32_t(fake::FakeAnswer(fake::OwnKey("ReadCounter", Current), 0));
}
extern "C" void ResetCounter(int32_t counter) { FAKE_LOG("ResetCounter", counter); }
extern "C" void SetCounterDebounceTime(int32_t counter, int32_t ms) {
  FAKE_LOG("SetCounterDebounceTime", counter, ms);
}

KAL_FAKE_CONTROL_EXPORTS
