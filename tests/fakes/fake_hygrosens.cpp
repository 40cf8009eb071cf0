// The HYGROSENS card libraries "USB8IOADD.DLL" (HT_8841), "USB32IO.DLL" (HT_32IO) and
// "USB8IO.DLL" (HT_8IO), from their call tables. "OpenDevice" answers from its script, one
// answer per call, so a test gives each device index of a search its card (number plus family
// marker), or from "OpenDevice.<index>" at that index whatever the order of the calls; buffers are logged as hexadecimal bytes and read ones filled byte by byte from the
// call's integer script.
#include <cstdint>
#include <string>

#include "tests/fakes/fake_library.h"

namespace {

void Fill(const char* name, uint8_t* buffer, int32_t count) {
  for (int32_t i = 0; buffer && i < count; ++i) fake::FakeOut(name, buffer + i);
}

}  // namespace

extern "C" int32_t OpenDevice(int32_t index, const char* kind, int32_t a, int32_t b) {
  FAKE_LOG("OpenDevice", index, kind, a, b);
  const std::string at = "OpenDevice." + std::to_string(index);
  if (fake::Script<long long>().count(at)) return int32_t(fake::FakeAnswer(at, 0xFFFF));
  return int32_t(fake::FakeAnswer("OpenDevice", 0xFFFF));
}
extern "C" int32_t CloseDevice(int32_t index) { return fake::Logged("CloseDevice", index); }
extern "C" int32_t SetDeviceEnabled(int32_t index, int32_t enabled) {
  return fake::Logged("SetDeviceEnabled", index, enabled);
}
extern "C" int32_t SetDeviceDisabled(int32_t index) {
  return fake::Logged("SetDeviceDisabled", index);
}
extern "C" int32_t GetDeviceError(int32_t index) {
  FAKE_LOG("GetDeviceError", index);
  return int32_t(fake::FakeAnswer("GetDeviceError", 0));
}

#if defined(HT_8841) || defined(HT_8IO)
extern "C" int32_t PB_ReadByte(int32_t index, int32_t output) {
  FAKE_LOG("PB_ReadByte", index, output);
  return int32_t(fake::FakeAnswer("PB_ReadByte", 0));
}
#endif

#ifdef HT_8841
extern "C" int32_t I2C_ReadBlock(int32_t index, int32_t address, uint8_t* buffer, int32_t count) {
  FAKE_LOG("I2C_ReadBlock", index, address, count);
  Fill("I2C_ReadBlock", buffer, count);
  return 0;
}
extern "C" int32_t I2C_WriteBlock(int32_t index, int32_t address, const uint8_t* buffer,
                                  int32_t count) {
  return fake::Logged("I2C_WriteBlock", index, address,
                      fake::LoggedBuffer(buffer, count).c_str(), count);
}
#endif

#ifdef HT_32IO
extern "C" int32_t PB_WriteBlockInc(int32_t index, int32_t start, const uint8_t* buffer,
                                    int32_t count) {
  return fake::Logged("PB_WriteBlockInc", index, start, fake::LoggedBuffer(buffer, count).c_str(),
           count);
}
extern "C" int32_t PB_ReadBlockInc(int32_t index, int32_t start, uint8_t* buffer, int32_t count) {
  FAKE_LOG("PB_ReadBlockInc", index, start, count);
  Fill("PB_ReadBlockInc", buffer, count);
  return 0;
}
#endif

KAL_FAKE_CONTROL_EXPORTS
