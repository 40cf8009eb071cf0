// "K8055D.dll" of the Velleman K8055 board, from its call table.
#include <cstdint>

#include "tests/fakes/fake_library.h"

extern "C" int32_t OpenDevice(int32_t address) {
  FAKE_LOG("OpenDevice", address);
  return int32_t(fake::FakeAnswer("OpenDevice", address));
}
extern "C" void CloseDevice() { FAKE_LOG("CloseDevice"); }
extern "C" void ReadAllAnalog(int32_t* channel1, int32_t* channel2) {
  FAKE_LOG("ReadAllAnalog");
  fake::FakeOut("ReadAllAnalog", channel1);
  fake::FakeOut("ReadAllAnalog", channel2);
}
extern "C" int32_t ReadAllDigital() {
  FAKE_LOG("ReadAllDigital");
  return int32_t(fake::FakeAnswer("ReadAllDigital", 0));
}
extern "C" void OutputAllAnalog(int32_t raw1, int32_t raw2) {
  FAKE_LOG("OutputAllAnalog", raw1, raw2);
}
extern "C" void WriteAllDigital(int32_t mask) { FAKE_LOG("WriteAllDigital", mask); }
extern "C" int32_t ReadCounter(int32_t counter) {
  FAKE_LOG("ReadCounter", counter);
  return int32_t(fake::FakeAnswer("ReadCounter", 0));
}
extern "C" void ResetCounter(int32_t counter) { FAKE_LOG("ResetCounter", counter); }
extern "C" void SetCounterDebounceTime(int32_t counter, int32_t ms) {
  FAKE_LOG("SetCounterDebounceTime", counter, ms);
}

KAL_FAKE_CONTROL_EXPORTS
