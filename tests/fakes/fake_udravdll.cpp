// "UDRAVDLL.dll" of the nine-output USB module, from its call table.
#include <cstdint>

#include "tests/fakes/fake_library.h"

extern "C" int32_t CH341OpenDevice(int32_t number) {
  return fake::Logged("CH341OpenDevice", number);
}
extern "C" void CH341CloseDevice(int32_t number) { FAKE_LOG("CH341CloseDevice", number); }
extern "C" int32_t CH341SetOutput(int32_t number, uint32_t enable, uint32_t direction,
                                  uint32_t data) {
  FAKE_LOG("CH341SetOutput", number, enable, direction, data);
  return 1;
}

KAL_FAKE_CONTROL_EXPORTS
