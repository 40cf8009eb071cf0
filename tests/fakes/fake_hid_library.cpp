// The HID system library ("libhidapi-hidraw.so.0") with scripted devices: every function of the
// hidapi table logs its call. Built with HID_PARTIAL it lacks "hid_write", as a damaged or
// foreign library of that name would.
//
// Scripts (texts through Fake_ScriptText, integers through Fake_Script):
//   "hid_init"             answer of hid_init (0 = ready)
//   "hid_device"           one listed device each: "path|vendor|product|manufacturer|product
//                          string", IDs in hexadecimal; the list is the whole script, in order
//   "hid_read:<path>"      the device's input reports in arrival order, bytes in hexadecimal
//                          ("F3 31 32 33"); "gone" stands for an unplugged device and stays;
//                          with none queued a read returns 0 (nothing waiting)
//   "hid_write", "hid_send_feature_report"   the answers (default: the length, all written)
// Output and feature reports are logged as their bytes in hexadecimal.
#include <hidapi/hidapi.h>

#include <cstdlib>
#include <cwchar>

#include "tests/fakes/fake_library.h"

struct hid_device_ {
  std::string Path;
};

namespace {

const std::deque<std::string>& Listed() {
  static const std::deque<std::string> none;
  auto it = fake::Script<std::string>().find("hid_device");
  return it == fake::Script<std::string>().end() ? none : it->second;
}

bool IsListed(const std::string& path) {
  for (const std::string& device : Listed())
    if (fake::Fields(device, 5)[0] == path) return true;
  return false;
}

wchar_t* Wide(const std::string& text) {
  auto* wide = static_cast<wchar_t*>(std::calloc(text.size() + 1, sizeof(wchar_t)));
  for (size_t i = 0; i < text.size(); ++i) wide[i] = wchar_t(uint8_t(text[i]));
  return wide;
}

}  // namespace

extern "C" {

int hid_init() {
  FAKE_LOG("hid_init");
  return int(fake::FakeAnswer("hid_init", 0));
}

int hid_exit() {
  FAKE_LOG("hid_exit");
  return 0;
}

hid_device_info* hid_enumerate(unsigned short vendor, unsigned short product) {
  FAKE_LOG("hid_enumerate", vendor, product);
  hid_device_info* first = nullptr;
  hid_device_info** tail = &first;
  for (const std::string& device : Listed()) {
    const std::vector<std::string> f = fake::Fields(device, 5);
    auto* info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
    info->path = strdup(f[0].c_str());
    info->vendor_id = uint16_t(std::strtoul(f[1].c_str(), nullptr, 16));
    info->product_id = uint16_t(std::strtoul(f[2].c_str(), nullptr, 16));
    info->manufacturer_string = Wide(f[3]);
    info->product_string = Wide(f[4]);
    info->serial_number = Wide("");
    *tail = info;
    tail = &info->next;
  }
  return first;
}

void hid_free_enumeration(hid_device_info* devices) {
  FAKE_LOG("hid_free_enumeration");
  while (devices) {
    hid_device_info* next = devices->next;
    std::free(devices->path);
    std::free(devices->manufacturer_string);
    std::free(devices->product_string);
    std::free(devices->serial_number);
    std::free(devices);
    devices = next;
  }
}

hid_device* hid_open_path(const char* path) {
  FAKE_LOG("hid_open_path", path);
  return path && IsListed(path) ? new hid_device_{path} : nullptr;
}

void hid_close(hid_device* device) {
  FAKE_LOG("hid_close", device ? device->Path.c_str() : nullptr);
  delete device;
}

int hid_read_timeout(hid_device* device, unsigned char* data, size_t length, int milliseconds) {
  FAKE_LOG("hid_read_timeout", device->Path.c_str(), (long long)length, milliseconds);
  return fake::ReadScriptedBytes("hid_read:" + device->Path, data, length);
}

#ifndef HID_PARTIAL
int hid_write(hid_device* device, const unsigned char* data, size_t length) {
  FAKE_LOG("hid_write", device->Path.c_str(), fake::HexBytes(data, length).c_str());
  return int(fake::FakeAnswer("hid_write", (long long)length));
}
#endif

int hid_send_feature_report(hid_device* device, const unsigned char* data, size_t length) {
  FAKE_LOG("hid_send_feature_report", device->Path.c_str(), fake::HexBytes(data, length).c_str());
  return int(fake::FakeAnswer("hid_send_feature_report", (long long)length));
}

int hid_get_product_string(hid_device*, wchar_t*, size_t maxlen) {
  FAKE_LOG("hid_get_product_string", (long long)maxlen);
  return -1;
}

}  // extern "C"

KAL_FAKE_CONTROL_EXPORTS
