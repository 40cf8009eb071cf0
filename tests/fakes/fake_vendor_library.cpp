// "FakeVendor.dll": a maker's library in three releases, for the vendor-binding tests.
//   current (libFakeVendor.so): exports the device count under its new and its old name;
//   VENDOR_OLD (libFakeVendorOld.so): only the old name;
//   VENDOR_PARTIAL (libFakeVendorPartial.so): lacks "Vendor_Read".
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

KAL_FAKE_CONTROL_EXPORTS
