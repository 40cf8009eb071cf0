#pragma once
// Drivers address a port's pins by position, but the pin list comes from the project record,
// which may be damaged or stem from another version. Every driver goes through these two: a pin
// that is not there reads 0 and is never written.
#include "io/device.h"

inline Extended PinValue(const TIOPort& port, size_t index) {
  return index < port.Pins.size() ? port.Pins[index]->Value : 0.0L;
}
// The pin's own level test on the stored bits, never an 80-bit compare.
inline bool PinHigh(const TIOPort& port, size_t index) {
  return index < port.Pins.size() && port.Pins[index]->IsHigh();
}
inline TPin* PinAt(TIOPort& port, size_t index) {
  return index < port.Pins.size() ? port.Pins[index].get() : nullptr;
}
inline void SetPinValue(TIOPort& port, size_t index, Extended value) {
  if (TPin* pin = PinAt(port, index)) pin->SetValue(value);
}
inline void SetPinDigital(TIOPort& port, size_t index, bool high) {
  SetPinValue(port, index, high ? 5.0L : 0.0L);
}
