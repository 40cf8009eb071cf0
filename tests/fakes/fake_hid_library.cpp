// The HID system library ("libhidapi-hidraw.so.0") with no device attached: every function of
// the hidapi table logs its call; "hid_init" answers from the script (0 = ready). Built with
// HID_PARTIAL it lacks "hid_write", as a damaged or foreign library of that name would.
#include <hidapi/hidapi.h>

#include "tests/fakes/fake_library.h"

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
  return nullptr;
}

void hid_free_enumeration(hid_device_info*) { FAKE_LOG("hid_free_enumeration"); }

hid_device* hid_open_path(const char*) {
  FAKE_LOG("hid_open_path");
  return nullptr;
}

void hid_close(hid_device*) { FAKE_LOG("hid_close"); }

int hid_read_timeout(hid_device*, unsigned char*, size_t length, int milliseconds) {
  FAKE_LOG("hid_read_timeout", (long long)length, milliseconds);
  return -1;
}

#ifndef HID_PARTIAL
int hid_write(hid_device*, const unsigned char*, size_t length) {
  FAKE_LOG("hid_write", (long long)length);
  return -1;
}
#endif

int hid_send_feature_report(hid_device*, const unsigned char*, size_t length) {
  FAKE_LOG("hid_send_feature_report", (long long)length);
  return -1;
}

int hid_get_product_string(hid_device*, wchar_t*, size_t maxlen) {
  FAKE_LOG("hid_get_product_string", (long long)maxlen);
  return -1;
}

}  // extern "C"

KAL_FAKE_CONTROL_EXPORTS
