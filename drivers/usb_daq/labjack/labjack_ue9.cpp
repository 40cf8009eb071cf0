/*
 * Builds the UE9's ports on the shared UD exchange. At run start the analog port hands each
 * channel's range code to the library. At every exchange each port queues its requests in
 * AddRequests and, after the GoOne, reads its results back in MachEsJetzt. Analog inputs are read
 * unless disabled, the two DACs are written only when a value is due, and digital lines are
 * written or read by direction, skipping lines a timer or counter takes. The timer variant puts a
 * six-timer port in front of the others and rebuilds the pin list.
 */
#include "drivers/usb_daq/labjack/labjack_ue9.h"

#include <QComboBox>
#include <QStringList>
#include <algorithm>

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"

namespace {

// The top of each range index's span in volts; EditPinSettings sets a unipolar input's Max from
// it, e.g. index 2 gives 0..1.25 V.
constexpr Extended kRangeMax[4] = {5, 2.5L, 1.25L, 0.625L};

constexpr const char* kUE9ClockBases[] = {"750 kHz", "48 MHz"};
// The first records kept the local ID as the base address; timers in the PWM and frequency
// modes take values.
constexpr TLJModel kUE9Model{ljud::kUE9, "(@USB: Local ID)   (@Ethernet: IP)", 2,
                             1u << 0 | 1u << 1 | 1u << 7, kUE9ClockBases, nullptr};

}  // namespace

void TLabJack_UE9AINPort::Create() {
  TLJPort::Create();
  MakeNumberedPort(*this, QStringLiteral("AIN 0..13"), true, QStringLiteral("AIN "),
                   QStringLiteral("AI"), 0, 13, 0, 5, true);
}

int32_t TLabJack_UE9AINPort::RangeCode(const TPin& pin) {
  // A bipolar input gets code 3 whatever its range index.
  if (pin.Option1 == 1) return 3;
  // Unipolar codes step by two: index 0 gives 103, index 3 gives 109.
  const int32_t index = pin.Params[kUE9RangeIndex];
  // An index outside the list reads as a new pin's.
  return 103 + 2 * (index >= 0 && index < 4 ? index : 0);
}

void TLabJack_UE9AINPort::ModuleStart() {
  // Pin i is channel i; each code goes to the library through eGet with kAInRange before the first
  // exchange.
  for (size_t i = 0; i < Pins.size(); ++i) {
    double code = RangeCode(*Pins[i]);
    ljud::eGet(Handle, ljud::kAInRange, int32_t(i), &code, 0);
  }
}

void TLabJack_UE9AINPort::AddRequests() {
  // Disabled channels get no request, and MachEsJetzt gives them 0 instead of a result.
  for (size_t i = 0; i < Pins.size(); ++i)
    if (Pins[i]->Params[kLJDisabled] == 0) Request(ljud::kGetAIn, int32_t(i), 0.0);
}

void TLabJack_UE9AINPort::MachEsJetzt() {
  for (size_t i = 0; i < Pins.size(); ++i)
    Pins[i]->SetValue(Pins[i]->Params[kLJDisabled] ? 0.0 : Result(ljud::kGetAIn, int32_t(i)));
}

void TLabJack_UE9AOutPort::Create() {
  TLJPort::Create();
  MakeNumberedPort(*this, QStringLiteral("DAC 0..1"), false, QStringLiteral("DAC "),
                   QStringLiteral("DA"), 0, 1, 0.01L, 4.86L);
}

void TLabJack_UE9AOutPort::AddRequests() {
  // Only channels 0 and 1 are requested, whatever the pin count.
  for (size_t i = 0; i < std::min<size_t>(Pins.size(), 2); ++i) {
    TPin& pin = *Pins[i];
    // Only a value WriteDue accepts is queued, and it is marked written as it is queued.
    if (!pin.WriteDue(pin.Value)) continue;
    pin.TakeWritten(pin.Value);
    Request(ljud::kPutDac, int32_t(i), double(pin.Value));
  }
}

void TLJDigitalPort::Configure(char letter) {
  Name = QStringLiteral("Port ") + QLatin1Char(letter);
  const TLJLineGroup* group = LJLineGroup(letter);
  // An unknown letter leaves the port named but with no lines and a channel offset of 0.
  if (!group) return;
  ChannelOffset = group->FirstChannel;
  const QString name = QString(QLatin1Char(letter)) + QStringLiteral("IO");
  // Lines are named like "FIO 3" with the short name "FIO3"; Option2 1 marks them as digital
  // lines, which EditPinSettings sends to the direction dialog.
  for (int n = 0; n < group->Lines; ++n)
    AddPin(name + QLatin1Char(' ') + QString::number(n), name + QString::number(n), 0, 5, true)
        .Option2 = 1;
  SetInputPort(true);
}

void TLJDigitalPort::AddRequests() {
  for (size_t i = 0; i < Pins.size(); ++i) {
    const TPin& pin = *Pins[i];
    // Disabled lines and lines a timer or counter took are neither written nor read.
    if (LJPinSkipped(pin)) continue;
    const int32_t channel = ChannelOffset + int32_t(i);
    // Direction 1 writes the line's level; any other direction reads it.
    if (pin.Direction == 1)
      Request(ljud::kPutDigitalBit, channel, pin.IsHigh() ? 1.0 : 0.0);
    else
      Request(ljud::kGetDigitalBit, channel, 0.0);
  }
}

void TLJDigitalPort::MachEsJetzt() {
  for (size_t i = 0; i < Pins.size(); ++i) {
    TPin& pin = *Pins[i];
    // A bit result above 0.5 reads high; an unanswered request reads 0, so low.
    if (pin.Direction != 1 && !LJPinSkipped(pin))
      pin.SetDigital(Result(ljud::kGetDigitalBit, ChannelOffset + int32_t(i)) > 0.5);
  }
}

void TLabJack_UE9::Create() {
  TLabJackUD::Create();
  // Version 2 records keep the address itself; older ones kept the local ID as the base address
  // (the model's AddressSince).
  StreamVersion = 2;
  Name = QStringLiteral("LabJack UE9");
  // Each port is created before it joins Ports; the returned reference lets the loop configure a
  // digital port after adding it.
  const auto add = [this](std::unique_ptr<TLJPort> port) -> TLJPort& {
    port->Create();
    Ports.push_back(std::move(port));
    return static_cast<TLJPort&>(*Ports.back());
  };
  // The order is AIN, DAC, F, E, C, M; the timer variant counts on it when it turns ports from
  // index 4 into outputs.
  add(std::make_unique<TLabJack_UE9AINPort>());
  add(std::make_unique<TLabJack_UE9AOutPort>());
  for (char letter : {'F', 'E', 'C', 'M'}) {
    auto& port = static_cast<TLJDigitalPort&>(add(std::make_unique<TLJDigitalPort>()));
    port.Configure(letter);
    // The FIO port is kept because the timers and counters take its lines.
    if (letter == 'F') FFio = &port;
  }
  CompleteModule();
}

const TLJModel& TLabJack_UE9::Model() const { return kUE9Model; }

void TLabJack_UE9::ConfigureModule() {
  // The clock base code is the setting's index as it stands, and nothing is queued before the
  // timer settings.
  ConfigureTimers(Settings.ClockBase, [] {});
}

void TLabJack_UE9::MarkTimerLines() {
  // Counters take the FIO lines right after the timers, with counter 1 after counter 0 only when
  // counter 0 is on. For example, 2 timers with both counters mark FIO0..1 for the timers, FIO2
  // for counter 0 and FIO3 for counter 1; with only counter 1, it takes FIO2.
  const int64_t counter0 = Settings.Timers;
  const int64_t counter1 = counter0 + (Settings.Counters[0] ? 1 : 0);
  // Every line is set, so a line no longer taken loses its mark.
  for (int64_t j = 0; j < int64_t(FFio->Pins.size()); ++j)
    FFio->SetTimerPin(size_t(j), j < Settings.Timers ||
                                     (Settings.Counters[0] && j == counter0) ||
                                     (Settings.Counters[1] && j == counter1));
}

bool TLabJack_UE9::EditPinSettings(TPin& pin) {
  // Pins with Option2 0 get the polarity and range dialog; the digital lines, which Configure
  // marks with Option2 1, get the direction dialog below.
  if (pin.Option2 == 0) {
    int32_t polarity = pin.Option1 == 1 ? 1 : 0;
    // A stored index outside 0..3 opens as the nearest range.
    int32_t range = std::clamp(pin.Params[kUE9RangeIndex], 0, 3);
    TComboProp* polarityRow = nullptr;
    TComboProp* rangeRow = nullptr;
    if (!RunLJPinDialog(
            pin,
            [&](TPropScrollbox& rows) {
              polarityRow = rows.AddComboProp(Translate(QStringLiteral("Polarität")), polarity,
                                              150,
                                              {QStringLiteral("Unipolar"),
                                               QStringLiteral("Bipolar")});
              rangeRow = rows.AddComboProp(Translate(QStringLiteral("Bereich")), range, 150,
                                           {QStringLiteral("5,000 V"), QStringLiteral("2,500 V"),
                                            QStringLiteral("1,250 V"),
                                            QStringLiteral("0,625 V")});
            },
            [&](bool disabled) {
              polarityRow->SetEnabled(!disabled);
              const bool bipolar = polarityRow->ItemIndex() == 1;
              // Bipolar has a single range here: the range row is locked and set back to 5 V.
              rangeRow->SetEnabled(!disabled && !bipolar);
              if (!disabled && bipolar) rangeRow->Ed()->Combo->setCurrentIndex(0);
            }))
      return false;
    // Clamped again before it indexes kRangeMax.
    range = std::clamp(range, 0, 3);
    pin.Option1 = uint8_t(polarity == 1 ? 1 : 0);
    pin.Params[kUE9RangeIndex] = range;
    // Example: bipolar gives -5..5 V; unipolar at index 1 gives 0..2.5 V.
    pin.Min = pin.Option1 == 1 ? -5 : 0;
    pin.Max = kRangeMax[range];
    return true;
  }
  return EditLJLineDirection(*this, pin);
}

void TLabJack_UE9_Timer_Counter::Create() {
  TLabJack_UE9::Create();
  // Six timers, inserted at the front, so every port index of the base shifts by one.
  auto timers = std::make_unique<TLJTimerCounterPort>(6);
  timers->Create();
  FTimerPort = timers.get();
  Ports.insert(Ports.begin(), std::move(timers));
  // Ports E, C and M (after the new port, AIN, DAC and F) become outputs.
  for (size_t p = 4; p < Ports.size(); ++p) Ports[p]->SetInputPort(false);
  // The base Create built the pin list before this port existed, so it is built again.
  RebuildPinList();
}
