// "FakeIO.dll": the call table of a small vendor I/O library, as the reference fake device
// uses it: open a unit by number, read an analog channel (0..1023), write a digital byte.
#include "tests/fakes/fake_library.h"

namespace {
int OpenUnit = -1;
}

extern "C" int FakeIO_Open(int unit) {
  FAKE_LOG("FakeIO_Open", unit);
  const int result = int(fake::FakeAnswer("FakeIO_Open", 0));
  if (result == 0) OpenUnit = unit;
  return result;
}

extern "C" void FakeIO_Close() {
  FAKE_LOG("FakeIO_Close");
  OpenUnit = -1;
}

extern "C" int FakeIO_ReadAnalog(int channel) {
  FAKE_LOG("FakeIO_ReadAnalog", channel);
  return OpenUnit < 0 ? -1 : int(fake::FakeAnswer("FakeIO_ReadAnalog", 0));
}

extern "C" void FakeIO_WriteDigital(int value) { FAKE_LOG("FakeIO_WriteDigital", value); }

KAL_FAKE_CONTROL_EXPORTS
