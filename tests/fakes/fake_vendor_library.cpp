// "FakeVendor.dll": a maker's library in three releases, for the vendor-binding tests.
//   current (libFakeVendor.so): exports the device count under its new and its old name;
//   VENDOR_OLD (libFakeVendorOld.so): only the old name;
//   VENDOR_PARTIAL (libFakeVendorPartial.so): lacks "Vendor_Read".
// Every release also has one call per kind of value beyond integers.
#include "tests/fakes/fake_library.h"

extern "C" int Vendor_Init() {
  FAKE_LOG("Vendor_Init");
  return int(fake::FakeAnswer("Vendor_Init", 0));
}

#ifndef VENDOR_OLD
extern "C" int Vendor_DeviceCountNew() {
  FAKE_LOG("Vendor_DeviceCountNew");
  return int(fake::FakeAnswer("Vendor_DeviceCountNew", 2));
}
#endif

#ifndef VENDOR_PARTIAL
extern "C" int Vendor_DeviceCountOld() {
  FAKE_LOG("Vendor_DeviceCountOld");
  return int(fake::FakeAnswer("Vendor_DeviceCountOld", 1));
}

extern "C" int Vendor_Read(int channel) {
  FAKE_LOG("Vendor_Read", channel);
  return int(fake::FakeAnswer("Vendor_Read", 0));
}
#endif

extern "C" int Vendor_Configure(float gain, double offset, const char* label) {
  return fake::Logged("Vendor_Configure", gain, offset, label);
}

extern "C" int Vendor_ReadVolts(int channel, double* volts) {
  FAKE_LOG("Vendor_ReadVolts", channel);
  fake::FakeOut("Vendor_ReadVolts", volts);
  return 0;
}

extern "C" const char* Vendor_ErrorText(int code) {
  FAKE_LOG("Vendor_ErrorText", code);
  static std::string text;
  text = fake::FakeAnswerText("Vendor_ErrorText", "no error");
  return text.c_str();
}

extern "C" int Vendor_SerialNumber(char* buffer, int size) {
  FAKE_LOG("Vendor_SerialNumber", size);
  fake::FakeOut("Vendor_SerialNumber", buffer, size > 0 ? size_t(size) : 0);
  return 0;
}

KAL_FAKE_CONTROL_EXPORTS
