/*
 * Loads the board maker's library, binds its functions by name into one table, and drives the
 * board's ports through it. Each port cycle returns at once while the library is not loaded, then
 * makes one library call covering the whole port at the board's address. Input ports pause after
 * every cycle; output ports remember the raw values they last wrote, call the library only on a
 * change and pause only then (the analog port pauses every cycle). SimStart resets that memory so
 * the first cycle of a run writes.
 */
#include "drivers/ports_hid/k8061.h"

#include <array>

#include "drivers/pin_access.h"
#include "platform/dynlib.h"

namespace {

// Passed to WaitMs, giving 2 ms after a library call.
constexpr double K8061Pause = 2;

// The pointers are filled in when the library loads and are nullptr before that, which is why
// every port checks Loaded() first.
struct {
  int32_t (*OpenDevice)() = nullptr;
  int32_t (*CloseDevices)() = nullptr;
  void (*ReadAllAnalog)(int32_t address, int32_t* values) = nullptr;
  int32_t (*ReadAllDigital)(int32_t address) = nullptr;
  void (*OutputAllAnalog)(int32_t address, const int32_t* values) = nullptr;
  void (*OutputAllDigital)(int32_t address, int32_t mask) = nullptr;
  void (*OutputPWM)(int32_t address, int32_t raw) = nullptr;
} K8061;

bool Loaded() { return K8061Library().Loaded(); }

// Outputs start with a raw value no pin gives, so the first exchange writes them.
void ForgetWritten(TIOPort& port) {
  for (auto& pin : port.Pins) pin->LastValue = -1;
}

}  // namespace

TVendorLibrary& K8061Library() {
  // A function-local static is built on the first call and shared by the device and every port.
  static TVendorLibrary library(QStringLiteral("K8061.dll"),
                                {{"OpenDevice", &K8061.OpenDevice},
                                 {"CloseDevices", &K8061.CloseDevices},
                                 {"ReadAllAnalog", &K8061.ReadAllAnalog},
                                 {"ReadAllDigital", &K8061.ReadAllDigital},
                                 {"OutputAllAnalog", &K8061.OutputAllAnalog},
                                 {"OutputAllDigital", &K8061.OutputAllDigital},
                                 {"OutputPWM", &K8061.OutputPWM}});
  return library;
}

void TK8061::Create() {
  TDeviceKeyInterface::Create();
  Name = QStringLiteral("Velleman K8061");
  ReplacePorts<TK8061_AInPort, TK8061_DInPort, TK8061_AOutPort, TK8061_DOutPort, TK8061_PWMPort>(
      *this);
}

TVendorLibrary& TK8061::Library() { return K8061Library(); }

// The library's open is for every board connected.
void TK8061::OpenBoard(bool first) {
  if (first)
    for (int i = 0; i < 8; ++i) K8061.OpenDevice();
}

void TK8061::CloseBoard() {
  // CloseDevices closes every board the library opened before the library itself is freed.
  K8061.CloseDevices();
  K8061Library().Unload();
}

void TK8061_AInPort::Create() {
  TIOPort::Create();
  MakeKindPort(*this, TPortKind::AnalogueInputs, QStringLiteral("AI"), 1, 8, 0, 10, true);
  // 10-bit raw values: 1023 is the top of 0 .. 10.
  for (auto& pin : Pins) pin->RawMax = 1023;
}

void TK8061_AInPort::MachEsJetzt() {
  if (!Loaded()) return;
  // The buffer is zeroed before the library fills it.
  std::array<int32_t, 8> values{};
  K8061.ReadAllAnalog(BaseAddress, values.data());
  for (size_t i = 0; i < 8; ++i)
    if (TPin* pin = PinAt(*this, i)) pin->SetFromRaw(uint16_t(values[i]));
  WaitMs(K8061Pause);
}

void TK8061_DInPort::Create() {
  TIOPort::Create();
  MakeKindPort(*this, TPortKind::DigitalInputs, QStringLiteral("DI"), 1, 8);
}

void TK8061_DInPort::MachEsJetzt() {
  if (!Loaded()) return;
  // The library returns all inputs as one integer, and its low 16 bits are spread over the pins.
  SetBits16(uint16_t(K8061.ReadAllDigital(BaseAddress)));
  WaitMs(K8061Pause);
}

void TK8061_AOutPort::Create() {
  TIOPort::Create();
  MakeKindPort(*this, TPortKind::AnalogueOutputs, QStringLiteral("AO"), 1, 8, 0, 10, true);
}

void TK8061_AOutPort::SimStart() {
  TIOPort::SimStart();
  ForgetWritten(*this);
}

void TK8061_AOutPort::MachEsJetzt() {
  if (!Loaded()) return;
  std::array<int32_t, 8> values{};
  bool changed = false;
  for (size_t i = 0; i < 8; ++i) {
    TPin* pin = PinAt(*this, i);
    if (!pin) continue;
    // All eight raw values are gathered even when only one changed, because the library writes all
    // eight at once.
    values[i] = pin->ValueToRaw();
    if (Extended(values[i]) != pin->LastValue) {
      pin->LastValue = values[i];
      changed = true;
    }
  }
  if (changed) K8061.OutputAllAnalog(BaseAddress, values.data());
  WaitMs(K8061Pause);
}

void TK8061_DOutPort::Create() {
  TIOPort::Create();
  MakeKindPort(*this, TPortKind::DigitalOutputs, QStringLiteral("DO"), 1, 8);
}

void TK8061_DOutPort::SimStart() {
  TIOPort::SimStart();
  // Any mask other than 65535 is then written on the first cycle.
  LastWritten = 65535;
}

void TK8061_DOutPort::MachEsJetzt() {
  if (!Loaded()) return;
  const uint16_t mask = GetBits16();
  // An unchanged mask costs neither a call nor a pause.
  if (mask == LastWritten) return;
  K8061.OutputAllDigital(BaseAddress, mask);
  LastWritten = mask;
  WaitMs(K8061Pause);
}

void TK8061_PWMPort::Create() {
  TIOPort::Create();
  Name = QStringLiteral("PWM");
  // 0 .. 100 % maps onto raw 0 .. 1023.
  AddPin(QStringLiteral("Pulse width [%]"), QStringLiteral("PWM"), 0, 100, false).RawMax = 1023;
  SetInputPort(false);
}

void TK8061_PWMPort::SimStart() {
  TIOPort::SimStart();
  ForgetWritten(*this);
}

void TK8061_PWMPort::MachEsJetzt() {
  if (!Loaded()) return;
  TPin* pin = PinAt(*this, 0);
  if (!pin) return;
  const uint16_t raw = pin->ValueToRaw();
  if (Extended(raw) == pin->LastValue) return;
  pin->LastValue = raw;
  K8061.OutputPWM(BaseAddress, raw);
  WaitMs(K8061Pause);
}
