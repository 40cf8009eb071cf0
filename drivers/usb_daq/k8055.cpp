/*
 * Drives K8055 boards through K8055D.dll, whose entry points are bound once into a module-wide
 * table. TK8055 hands the library and the open and close steps to its board base. Each port does
 * nothing when the library is not loaded, exchanges through whole-board calls and pauses 10 ms
 * after its calls. Output ports remember what they last sent and write only on a change; their
 * start values make the first exchange of a run write.
 */
#include "drivers/usb_daq/k8055.h"

#include "core/language.h"
#include "drivers/pin_access.h"
#include "platform/dynlib.h"

namespace {

constexpr double kPauseMs = 10;

struct {
  int32_t (*OpenDevice)(int32_t address) = nullptr;
  void (*CloseDevice)() = nullptr;
  void (*ReadAllAnalog)(int32_t* channel1, int32_t* channel2) = nullptr;
  int32_t (*ReadAllDigital)() = nullptr;
  void (*OutputAllAnalog)(int32_t raw1, int32_t raw2) = nullptr;
  void (*WriteAllDigital)(int32_t mask) = nullptr;
  int32_t (*ReadCounter)(int32_t counter) = nullptr;
  void (*ResetCounter)(int32_t counter) = nullptr;
} K8055;

bool K8055Loaded() { return K8055Library().Loaded(); }

}  // namespace

TVendorLibrary& K8055Library() {
  static TVendorLibrary library(QStringLiteral("K8055D.dll"),
                                {{"OpenDevice", &K8055.OpenDevice},
                                 {"CloseDevice", &K8055.CloseDevice},
                                 {"ReadAllAnalog", &K8055.ReadAllAnalog},
                                 {"ReadAllDigital", &K8055.ReadAllDigital},
                                 {"OutputAllAnalog", &K8055.OutputAllAnalog},
                                 {"WriteAllDigital", &K8055.WriteAllDigital},
                                 {"ReadCounter", &K8055.ReadCounter},
                                 {"ResetCounter", &K8055.ResetCounter}});
  return library;
}

void TK8055::Create() {
  TDeviceKeyInterface::Create();
  Name = QStringLiteral("Velleman K8055");
  ReplacePorts<TK8055_AInPort, TK8055_DInPort, TK8055_AOutPort, TK8055_DOutPort, TK8055_CInPort,
               TK8055_CCPort>(*this);
}

TVendorLibrary& TK8055::Library() { return K8055Library(); }

// Each board is opened by its address; the library's close is for all of them.
void TK8055::OpenBoard(bool) { K8055.OpenDevice(BaseAddress); }

void TK8055::CloseBoard() { K8055.CloseDevice(); }

void TK8055_AInPort::Create() {
  TIOPort::Create();
  MakeKindPort(*this, TPortKind::AnalogueInputs, QStringLiteral("AI"), 1, 2, 0, 5, true);
}

void TK8055_AInPort::MachEsJetzt() {
  if (!K8055Loaded()) return;
  int32_t channel1 = 0, channel2 = 0;
  // One call reads both channels; a reading whose pin is missing goes unused.
  K8055.ReadAllAnalog(&channel1, &channel2);
  if (TPin* pin = PinAt(*this, 0)) pin->SetFromRaw(uint16_t(channel1));
  if (TPin* pin = PinAt(*this, 1)) pin->SetFromRaw(uint16_t(channel2));
  WaitMs(kPauseMs);
}

void TK8055_DInPort::Create() {
  TIOPort::Create();
  MakeKindPort(*this, TPortKind::DigitalInputs, QStringLiteral("DI"), 1, 5);
}

void TK8055_DInPort::MachEsJetzt() {
  if (!K8055Loaded()) return;
  // One call returns all inputs as a bitmask, which becomes the port's bits.
  SetBits16(uint16_t(K8055.ReadAllDigital()));
  WaitMs(kPauseMs);
}

void TK8055_AOutPort::Create() {
  TIOPort::Create();
  MakeKindPort(*this, TPortKind::AnalogueOutputs, QStringLiteral("AO"), 1, 2, 0, 5, true);
}

void TK8055_AOutPort::SimStart() {
  TIOPort::SimStart();
  LastRaw = {65535, 65535};  // a pair no pin gives, so the first exchange writes both
}

void TK8055_AOutPort::MachEsJetzt() {
  if (!K8055Loaded()) return;
  const TPin* a = PinAt(*this, 0);
  const TPin* b = PinAt(*this, 1);
  const std::array<uint16_t, 2> raw{a ? a->ValueToRaw() : uint16_t(0),
                                    b ? b->ValueToRaw() : uint16_t(0)};
  // An unchanged pair makes no call and no pause; a change writes both channels together.
  if (raw == LastRaw) return;
  K8055.OutputAllAnalog(raw[0], raw[1]);
  LastRaw = raw;
  WaitMs(kPauseMs);
}

void TK8055_DOutPort::Create() {
  TIOPort::Create();
  MakeKindPort(*this, TPortKind::DigitalOutputs, QStringLiteral("DO"), 1, 8);
}

void TK8055_DOutPort::SimStart() {
  TIOPort::SimStart();
  // A mask the eight output pins cannot form, so the first exchange of a run writes.
  LastMask = 65535;
}

void TK8055_DOutPort::MachEsJetzt() {
  if (!K8055Loaded()) return;
  const uint16_t mask = GetBits16();
  if (mask == LastMask) return;
  K8055.WriteAllDigital(mask);
  LastMask = mask;
  WaitMs(kPauseMs);
}

void TK8055_CInPort::Create() {
  TIOPort::Create();
  MakeNumberedPort(*this, Lang3("Zähler", "Counter", "Compteur"), true,
                   Lang3("Zähler ", "Counter ", "Compteur "), QStringLiteral("C"), 1, 2, 0, 65535,
                   true);
}

void TK8055_CInPort::MachEsJetzt() {
  if (!K8055Loaded()) return;
  // The library numbers counters 1 and 2, so pin k takes counter k + 1; the pause comes once,
  // after both reads.
  for (size_t k = 0; k < 2; ++k) SetPinValue(*this, k, K8055.ReadCounter(int32_t(k + 1)));
  WaitMs(kPauseMs);
}

void TK8055_CCPort::Create() {
  TIOPort::Create();
  MakeNumberedPort(*this, Lang3("Zähler Reset", "Counter control", "Compteur reset"), false,
                   Lang3("Reset Zähler", "Reset counter ", "Compteur reset "),
                   QStringLiteral("/RC"), 1, 2);
}

void TK8055_CCPort::SimStart() {
  TIOPort::SimStart();
  // Cleared at start, so a line that is already active then resets its counter at the first
  // exchange.
  WasActive = {false, false};
}

void TK8055_CCPort::MachEsJetzt() {
  if (!K8055Loaded()) return;
  for (size_t k = 0; k < 2; ++k) {
    // Exactly 2.5 is inactive, as is a missing pin.
    const TPin* pin = PinAt(*this, k);
    const bool active = pin && pin->Value < 2.5L;
    // Only a change of state acts: going active calls ResetCounter, going inactive only records
    // it, and either change costs one pause. For example, a line held low over many exchanges
    // resets its counter once.
    if (active == WasActive[k]) continue;
    if (active) K8055.ResetCounter(int32_t(k + 1));
    WasActive[k] = active;
    WaitMs(kPauseMs);
  }
}
