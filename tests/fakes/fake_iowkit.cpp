// "iowkit.dll" of the IO-Warrior modules, from its call table.
#include <cstdint>
#include <string>

#include "tests/fakes/fake_library.h"

extern "C" int32_t IowKitOpenDevice() {
  FAKE_LOG("IowKitOpenDevice");
  return int32_t(fake::FakeAnswer("IowKitOpenDevice", 77));
}
extern "C" int32_t IowKitGetNumDevs() {
  FAKE_LOG("IowKitGetNumDevs");
  return int32_t(fake::FakeAnswer("IowKitGetNumDevs", 1));
}
extern "C" int32_t IowKitCloseDevice(int32_t handle) {
  return fake::Logged("IowKitCloseDevice", handle);
}
extern "C" int32_t IowKitGetDeviceHandle(int32_t number) {
  FAKE_LOG("IowKitGetDeviceHandle", number);
  return int32_t(fake::FakeAnswer("IowKitGetDeviceHandle", 100 + number));
}
extern "C" int32_t IowKitGetProductId(int32_t handle) {
  FAKE_LOG("IowKitGetProductId", handle);
  return int32_t(fake::FakeAnswer("IowKitGetProductId", 0x1500));
}
// The report as bytes in hexadecimal.
extern "C" int32_t IowKitWrite(int32_t handle, int32_t pipe, const uint8_t* report,
                               int32_t length) {
  FAKE_LOG("IowKitWrite", handle, pipe, fake::LoggedBuffer(report, length).c_str(), length);
  return length;
}
extern "C" int32_t IowKitReadImmediate(int32_t handle, uint32_t* value) {
  FAKE_LOG("IowKitReadImmediate", handle);
  fake::FakeOut("IowKitReadImmediate", value);
  return int32_t(fake::FakeAnswer("IowKitReadImmediate.result", 1));
}

KAL_FAKE_CONTROL_EXPORTS
