#pragma once
// The HID system library, bound by name when the main window starts and released when it
// closes: hidapi over the kernel's hidraw devices, in place of the system's device-enumeration
// and HID functions. When the library or any of its functions is missing, none is bound and
// HID devices count as not available (their device lists hold only the "none" entry).
#include <hidapi/hidapi.h>

// The functions the HID devices call: enumeration (path, vendor and product ID, texts), open
// and close by path, input and output reports, feature reports.
struct THidFunctions {
  decltype(&hid_init) Init = nullptr;
  decltype(&hid_exit) Exit = nullptr;
  decltype(&hid_enumerate) Enumerate = nullptr;
  decltype(&hid_free_enumeration) FreeEnumeration = nullptr;
  decltype(&hid_open_path) OpenPath = nullptr;
  decltype(&hid_close) Close = nullptr;
  decltype(&hid_read_timeout) ReadTimeout = nullptr;
  decltype(&hid_write) Write = nullptr;
  decltype(&hid_send_feature_report) SendFeatureReport = nullptr;
  decltype(&hid_get_product_string) GetProductString = nullptr;
};

// The bound functions; every one null while the library is not available.
const THidFunctions& Hid();
bool HidAvailable();
// Loads and initialises the library unless it is bound already; a library that does not load,
// lacks a function or fails to initialise is released again.
void BindHidLibrary();
// Ends the library's use and releases it.
void UnbindHidLibrary();
