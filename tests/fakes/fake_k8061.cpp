// "K8061.dll" of the Velleman K8061 board, from its call table. A board's digital and analog
// inputs come from "ReadAllDigital.<address>" and "ReadAllAnalog.<address>" when that is
// scripted.
#include <cstdint>
#include <string>

#include "tests/fakes/fake_library.h"

extern "C" int32_t OpenDevice() { return fake::Logged("OpenDevice"); }
extern "C" int32_t CloseDevices() { return fake::Logged("CloseDevices"); }
extern "C" void ReadAllAnalog(int32_t address, int32_t* values) {
  FAKE_LOG("ReadAllAnalog", address);
  const std::string key = fake::OwnKey("ReadAllAnalog", address);
  for (int i = 0; values && i < 8; ++i) fake::FakeOut(key, values + i);
}
extern "C" int32_t ReadAllDigital(int32_t address) {
  FAKE_LOG("ReadAllDigital", address);
  return int32_t(fake::FakeAnswer(fake::OwnKey("ReadAllDigital", address), 0));
}
extern "C" void OutputAllAnalog(int32_t address, const int32_t* v) {
  if (v)
    FAKE_LOG("OutputAllAnalog", address, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  else
    FAKE_LOG("OutputAllAnalog", address);
}
extern "C" void OutputAllDigital(int32_t address, int32_t mask) {
  FAKE_LOG("OutputAllDigital", address, mask);
}
extern "C" void OutputPWM(int32_t address, int32_t raw) { FAKE_LOG("OutputPWM", address, raw); }

KAL_FAKE_CONTROL_EXPORTS
