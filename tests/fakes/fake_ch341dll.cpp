// "CH341DLL.dll" of the CH341A chip, from its call table. Reads fill the caller's buffer from
// the call's text script (bytes as given, zeros included, at most the count asked for) and set
// the count from its integer script; results answer 1 (success) unless scripted under
// "<name>.result". The status and input words and the I2C byte read of one chip come from
// "<name>.<device>" when that is scripted, so that chips tell apart.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "tests/fakes/fake_library.h"

namespace {

// Reads the answer scripted under "<name>.result", or 1 when none is scripted, and narrows it to
// int32_t; every entry point shares this one key per call name, so a per-device result is not
// possible.
int32_t Result(const std::string& name) {
  return int32_t(fake::FakeAnswer(name + ".result", 1));
}
// Copies at most `size` bytes and zero bytes included. A shorter script leaves the rest of the
// buffer as it was: with the script "AB" and size 4, bytes 0 and 1 are set and bytes 2 and 3 keep
// their old values. A null buffer or a size of 0 or less writes nothing.
void Fill(const std::string& name, uint8_t* buffer, int64_t size) {
  if (!buffer || size <= 0) return;
  const std::string bytes = fake::FakeAnswerText(name);
  std::memcpy(buffer, bytes.data(), std::min<size_t>(bytes.size(), size_t(size)));
}
// Logs the text and the count given (-1 when the count pointer is null) and leaves *count
// unchanged.
int32_t Write(const char* name, int32_t device, const char* text, int32_t* count) {
  FAKE_LOG(name, device, text, count ? *count : -1);
  return Result(name);
}
// The count asked for is logged and used for the fill before FakeOut overwrites it from the
// integer script, so this order must stay. A null count fills nothing.
int32_t Read(const char* name, int32_t device, uint8_t* buffer, int32_t* count) {
  FAKE_LOG(name, device, count ? *count : -1);
  Fill(name, buffer, count ? *count : 0);
  fake::FakeOut(name, count);
  return Result(name);
}

}  // namespace

extern "C" int32_t CH341OpenDevice(int32_t device) {
  return fake::Logged("CH341OpenDevice", device);
}
extern "C" void CH341CloseDevice(int32_t device) { FAKE_LOG("CH341CloseDevice", device); }
extern "C" int32_t CH341MemWriteAddr0(int32_t d, const char* w, int32_t* n) {
  return Write("CH341MemWriteAddr0", d, w, n);
}
extern "C" int32_t CH341MemWriteAddr1(int32_t d, const char* w, int32_t* n) {
  return Write("CH341MemWriteAddr1", d, w, n);
}
extern "C" int32_t CH341MemReadAddr0(int32_t d, uint8_t* b, int32_t* n) {
  return Read("CH341MemReadAddr0", d, b, n);
}
extern "C" int32_t CH341MemReadAddr1(int32_t d, uint8_t* b, int32_t* n) {
  return Read("CH341MemReadAddr1", d, b, n);
}
extern "C" int32_t CH341EppReadData(int32_t d, uint8_t* b, int32_t* n) {
  return Read("CH341EppReadData", d, b, n);
}
extern "C" int32_t CH341EppWriteData(int32_t d, const char* w, int32_t* n) {
  return Write("CH341EppWriteData", d, w, n);
}
extern "C" int32_t CH341EppReadAddr(int32_t d, uint8_t* b, int32_t* n) {
  return Read("CH341EppReadAddr", d, b, n);
}
extern "C" int32_t CH341EppWriteAddr(int32_t d, const char* w, int32_t* n) {
  return Write("CH341EppWriteAddr", d, w, n);
}
extern "C" int32_t CH341EppSetAddr(int32_t d, int32_t a) {
  FAKE_LOG("CH341EppSetAddr", d, a);
  return Result("CH341EppSetAddr");
}
// The status word is looked up under the per-device key, so two devices can report different
// words. The result still comes from the shared "CH341GetStatus.result".
extern "C" int32_t CH341GetStatus(int32_t d, uint32_t* s) {
  FAKE_LOG("CH341GetStatus", d);
  fake::FakeOut(fake::OwnKey("CH341GetStatus", d), s);
  return Result("CH341GetStatus");
}
extern "C" int32_t CH341GetInput(int32_t d, uint32_t* s) {
  FAKE_LOG("CH341GetInput", d);
  fake::FakeOut(fake::OwnKey("CH341GetInput", d), s);
  return Result("CH341GetInput");
}
extern "C" int32_t CH341SetOutput(int32_t d, int32_t enable, int32_t direction, int32_t data) {
  FAKE_LOG("CH341SetOutput", d, enable, direction, data);
  return Result("CH341SetOutput");
}
extern "C" int32_t CH341Set_D5_D0(int32_t d, int32_t direction, int32_t data) {
  FAKE_LOG("CH341Set_D5_D0", d, direction, data);
  return Result("CH341Set_D5_D0");
}
// Only `readCount` limits the fill. `writeCount` and the written bytes are only logged and never
// choose the answer.
extern "C" int32_t CH341StreamI2C(int32_t d, int32_t writeCount, const char* w, int32_t readCount,
                                  uint8_t* b) {
  FAKE_LOG("CH341StreamI2C", d, writeCount, w, readCount);
  Fill("CH341StreamI2C", b, readCount);
  return Result("CH341StreamI2C");
}
// Exactly one byte comes from the per-device key. `chip` and `address` are logged but select
// nothing, so every address of a device reads the same byte.
extern "C" int32_t CH341ReadI2C(int32_t d, int32_t chip, int32_t address, uint8_t* b) {
  FAKE_LOG("CH341ReadI2C", d, chip, address);
  fake::FakeOut(fake::OwnKey("CH341ReadI2C", d), b);
  return Result("CH341ReadI2C");
}
extern "C" int32_t CH341WriteI2C(int32_t d, int32_t chip, int32_t address, int32_t byte) {
  FAKE_LOG("CH341WriteI2C", d, chip, address, byte);
  return Result("CH341WriteI2C");
}
extern "C" int32_t CH341ReadEEPROM(int32_t d, int32_t type, int32_t address, int32_t length,
                                   uint8_t* b) {
  // `type` and `address` only reach the log. The bytes come from the single "CH341ReadEEPROM" text
  // whatever part of the memory is asked for.
  FAKE_LOG("CH341ReadEEPROM", d, type, address, length);
  Fill("CH341ReadEEPROM", b, length);
  return Result("CH341ReadEEPROM");
}
extern "C" int32_t CH341WriteEEPROM(int32_t d, int32_t type, int32_t address, int32_t length,
                                    const char* w) {
  FAKE_LOG("CH341WriteEEPROM", d, type, address, length, w);
  return Result("CH341WriteEEPROM");
}
extern "C" int32_t CH341SetStream(int32_t d, int32_t mode) {
  FAKE_LOG("CH341SetStream", d, mode);
  return Result("CH341SetStream");
}
// The bytes sent, as text, before the answer replaces them.
extern "C" int32_t CH341BitStreamSPI(int32_t d, int32_t length, uint8_t* b) {
  FAKE_LOG("CH341BitStreamSPI", d, length, reinterpret_cast<const char*>(b));
  // The answer overwrites the sent bytes in place. When the script is shorter than `length`, the
  // tail keeps the bytes that were sent.
  Fill("CH341BitStreamSPI", b, length);
  return Result("CH341BitStreamSPI");
}
extern "C" int32_t CH341StreamSPI4(int32_t d, int32_t select, int32_t length, uint8_t* b) {
  // `select` is only logged. The buffer is logged before it is filled, so the log keeps what was
  // sent even after the answer replaces it.
  FAKE_LOG("CH341StreamSPI4", d, select, length, reinterpret_cast<const char*>(b));
  Fill("CH341StreamSPI4", b, length);
  return Result("CH341StreamSPI4");
}
extern "C" int32_t CH341StreamSPI3(int32_t d, int32_t select, int32_t length, uint8_t* b) {
  FAKE_LOG("CH341StreamSPI3", d, select, length, reinterpret_cast<const char*>(b));
  Fill("CH341StreamSPI3", b, length);
  return Result("CH341StreamSPI3");
}

KAL_FAKE_CONTROL_EXPORTS
