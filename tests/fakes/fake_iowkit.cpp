// "iowkit.dll" of the IO-Warrior modules, from its call table. Handles are pointer-wide, as a
// 64-bit library's pointers are; the scripts may give handles beyond 32 bits. A module's lines
// come from "IowKitReadImmediate.<handle>" when that is scripted.
#include <cstdint>
#include <string>

#include "tests/fakes/fake_library.h"

extern "C" intptr_t IowKitOpenDevice() {
  FAKE_LOG("IowKitOpenDevice");
  return intptr_t(fake::FakeAnswer("IowKitOpenDevice", 77));
}
extern "C" int32_t IowKitGetNumDevs() {
  FAKE_LOG("IowKitGetNumDevs");
  return int32_t(fake::FakeAnswer("IowKitGetNumDevs", 1));
}
extern "C" int32_t IowKitCloseDevice(intptr_t handle) {
  return fake::Logged("IowKitCloseDevice", handle);
}
extern "C" intptr_t IowKitGetDeviceHandle(int32_t number) {
  FAKE_LOG("IowKitGetDeviceHandle", number);
  return intptr_t(fake::FakeAnswer("IowKitGetDeviceHandle", 100 + number));
}
extern "C" int32_t IowKitGetProductId(intptr_t handle) {
  FAKE_LOG("IowKitGetProductId", handle);
  return int32_t(fake::FakeAnswer("IowKitGetProductId", 0x1500));
}
// The report as bytes in hexadecimal.
extern "C" int32_t IowKitWrite(intptr_t handle, int32_t pipe, const uint8_t* report,
                               int32_t length) {
  FAKE_LOG("IowKitWrite", handle, pipe, fake::LoggedBuffer(report, length).c_str(), length);
  return length;
}
extern "C" int32_t IowKitReadImmediate(intptr_t handle, uint32_t* value) {
  FAKE_LOG("IowKitReadImmediate", handle);
  fake::FakeOut(fake::OwnKey("IowKitReadImmediate", handle), value);
  return int32_t(fake::FakeAnswer("IowKitReadImmediate.result", 1));
}

KAL_FAKE_CONTROL_EXPORTS
