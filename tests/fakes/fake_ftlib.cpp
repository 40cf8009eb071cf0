// "FTLib.dll" of the fischertechnik ROBO Interface, from its call table: the device count and
// the distance-sensor mode under their newer names, and a transfer area of its own that the
// interface would fill (a test pokes it through the address the driver was handed). Scripting
// "GetFtTransferAreaAddress" or "GetFtLongNameStrg" with 0 makes the call answer null; with 2
// the long name comes without its terminating zero, its last character right before memory
// that may not be read (a read past it ends the test). Handles are pointer-wide, as a 64-bit
// library's are: 1000 + the list index, or the script's, which may go beyond 32 bits; a handle
// from 1000 up opens.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "tests/fakes/fake_library.h"

namespace {
// The transfer areas by handle; an area stays where it is for the program's life.
std::map<intptr_t, std::array<uint8_t, 0x100>>& Areas() {
  static std::map<intptr_t, std::array<uint8_t, 0x100>> areas;
  return areas;
}
}  // namespace

extern "C" int32_t InitFtLib() { return fake::Logged("InitFtLib"); }
extern "C" int32_t CloseFtLib() { return fake::Logged("CloseFtLib"); }
extern "C" int32_t InitFtUsbDeviceList() { return fake::Logged("InitFtUsbDeviceList"); }
extern "C" int32_t GetAnzFtUsbDevice() {
  FAKE_LOG("GetAnzFtUsbDevice");
  return int32_t(fake::FakeAnswer("GetAnzFtUsbDevice", 1));
}
extern "C" intptr_t GetFtUsbDeviceHandle(int32_t index) {
  FAKE_LOG("GetFtUsbDeviceHandle", index);
  return intptr_t(fake::FakeAnswer("GetFtUsbDeviceHandle", 1000 + index));
}
extern "C" int32_t OpenFtUsbDevice(intptr_t handle) {
  FAKE_LOG("OpenFtUsbDevice", handle);
  return int32_t(fake::FakeAnswer("OpenFtUsbDevice", handle >= 1000 ? 0 : -1));
}
extern "C" int32_t CloseFtDevice(intptr_t handle) { return fake::Logged("CloseFtDevice", handle); }
extern "C" int32_t StartFtTransferArea(intptr_t handle, int32_t notify) {
  return fake::Logged("StartFtTransferArea", handle, notify);
}
extern "C" int32_t StopFtTransferArea(intptr_t handle) {
  return fake::Logged("StopFtTransferArea", handle);
}
extern "C" uint8_t* GetFtTransferAreaAddress(intptr_t handle) {
  FAKE_LOG("GetFtTransferAreaAddress", handle);
  return fake::FakeAnswer("GetFtTransferAreaAddress", 1) ? Areas()[handle].data() : nullptr;
}
extern "C" int32_t SetDistanceSensorMode(intptr_t handle, int32_t mode, int32_t t1, int32_t t2,
                                         int32_t s1, int32_t s2, int32_t r1, int32_t r2) {
  return fake::Logged("SetDistanceSensorMode", handle, mode, t1, t2, s1, s2, r1, r2);
}
extern "C" const char* GetFtShortNameStrg(intptr_t handle) {
  FAKE_LOG("GetFtShortNameStrg", handle);
  return "ROBO";
}
namespace {
// The text's characters, without a zero, at the end of a readable page that a page no access is
// allowed to follows.
const char* BeforeGuardPage(const std::string& text) {
  static char* pages = nullptr;
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  if (!pages) {
    void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                        -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    pages = static_cast<char*>(mapped);
    mprotect(pages + page, page, PROT_NONE);
  }
  const size_t n = std::min(text.size(), page);
  char* start = pages + page - n;
  std::memcpy(start, text.data(), n);
  return start;
}
}  // namespace

extern "C" const char* GetFtLongNameStrg(intptr_t handle) {
  FAKE_LOG("GetFtLongNameStrg", handle);
  static std::string name;
  const long long form = fake::FakeAnswer("GetFtLongNameStrg", 1);
  if (!form) return nullptr;
  name = fake::FakeAnswerText("GetFtLongNameStrg", "ROBO Interface");
  return form == 2 ? BeforeGuardPage(name) : name.c_str();
}

KAL_FAKE_CONTROL_EXPORTS
