/*
 * Runs the U3's buzzer, DAC and CIO/FIO/EIO ports on the UD library's batched requests. Create
 * builds the timer port and five TU3FlexiblePort instances in the order of the port enum. At a run
 * start ModuleStart sets each line's analog or DAC enable; then each cycle AddRequests queues
 * reads and due writes, and MachEsJetzt takes the results of that same batch back into the pins. A
 * line's function comes from its pin record, edited by EditPinSettings, except that CIO outputs
 * always run digital.
 */
#include "drivers/usb_daq/labjack/labjack_u3.h"

#include <QComboBox>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"

namespace {

// The negative channel of an analog input as the library codes it: "V ref" 30, "0 - 3.6" 32,
// FIO0..EIO7 0..15; 0 for a single-ended input (or a setting outside the list).
int32_t NegativeChannelCode(int32_t setting) {
  // Settings index the dialog's negative-channel list: 0 is single-ended, 1..16 are FIO0..EIO7,
  // and 17 and 18 are the two last items. E.g. setting 9 (EIO0) gives 8. A setting of 0, or any
  // value outside 1..18, gives -1, which the callers take as single-ended.
  if (setting == 17) return 30;
  if (setting == 18) return 32;
  return setting >= 1 && setting <= 16 ? setting - 1 : -1;
}

// The flexible lines FIO0..FIO7, EIO0..EIO7.
QStringList FlexibleLines() {
  // Sixteen names, FIO0 first, so an index into this list equals the line's channel; the
  // pin-offset combo and the negative-channel list rely on this.
  return NumberedItems(QStringLiteral("FIO"), QString(), 0, 7) +
         NumberedItems(QStringLiteral("EIO"), QString(), 0, 7);
}

// Indexed by Settings.ClockBase; the entries from index 3 on are the divisor bases that
// ConfigureModule checks.
constexpr const char* kU3ClockBases[] = {
    "2 MHz",           "6 MHz",           "24 MHz", "500 kHz / Divisor", "2 MHz / Divisor",
    "6 MHz / Divisor", "24 MHz / Divisor"};
// Every record keeps the address; timers in the PWM and frequency modes take values.
constexpr TLJModel kU3Model{ljud::kU3, "Local ID", std::numeric_limits<int32_t>::min(),
                            1u << 0 | 1u << 1 | 1u << 6 | 1u << 7, kU3ClockBases,
                            FlexibleLines};

// The function a line runs with. A CIO output runs as a digital output whatever function its
// record holds (its direction may have been set in the pin list, not in its own dialog); the
// run reads it so and leaves the record as the project has it.
int32_t RunFunction(char kind, const TPin& pin) {
  // A CIO input falls back to its record, which EditPinSettings sets equal to the direction (0 is
  // kU3DigitalIn).
  return kind == 'C' && pin.Direction == 1 ? kU3DigitalOut : pin.Params[kU3Function];
}

}  // namespace

void TU3FlexiblePort::Configure(char kind) {
  Kind = kind;
  SetInputPort(true);
  switch (kind) {
    case 'B': {
      Name = QStringLiteral("Buzzer");
      // One output pin valued 0..100; AddRequests rounds the value and multiplies it by ten for
      // the buzzer.
      TPin& pin = AddPin(QStringLiteral("Buzzer noise (0..10)"), QStringLiteral("/BUZ"), 0, 100,
                         false);
      pin.Params[kU3Function] = kU3Buzzer;
      pin.Direction = 1;
      break;
    }
    case 'D':
      Name = QStringLiteral("DAC");
      // DAC pins get line kind 2, so EditPinSettings offers them only the disable switch.
      // ChannelOffset stays 0 here, so DAC0 and DAC1 use channels 0 and 1.
      for (int n = 0; n < 2; ++n) {
        TPin& pin = AddPin(QStringLiteral("DAC %1").arg(n), QStringLiteral("DAC%1").arg(n), 0.01L,
                           4.86L, true);
        pin.Params[kU3LineKind] = 2;
        pin.Params[kU3Function] = kU3AnalogOut;
        pin.Direction = 1;
      }
      break;
    default: {
      const TLJLineGroup* group = LJLineGroup(kind);
      // A letter without a line group leaves the port with no name and no pins.
      if (!group) return;
      Name = QString(QLatin1Char(kind)) + QStringLiteral("IO");
      // FirstChannel turns a pin index into a module channel, e.g. EIO3 is channel 8 + 3 = 11.
      ChannelOffset = group->FirstChannel;
      // The CIO lines are digital only.
      const bool flexible = kind != 'C';
      const QString description =
          (flexible ? QStringLiteral("Flexible ") : QStringLiteral("Digital ")) + Name +
          QLatin1Char(' ');
      for (int32_t n = 0; n < group->Lines; ++n) {
        TPin& pin = AddPin(description + QString::number(n), Name + QString::number(n), 0, 5, true);
        // Line kind 0 selects the flexible-mode dialog in EditPinSettings and 1 the plain
        // direction dialog. Option2 starts at 1, the value EditPinSettings gives every non-analog
        // function.
        pin.Params[kU3LineKind] = flexible ? 0 : 1;
        pin.Option2 = 1;
      }
    }
  }
}

void TU3FlexiblePort::ModuleStart() {
  // The buzzer port has no enable bits, so only the line and DAC ports are set up.
  const bool lines = Kind == 'C' || Kind == 'D' || Kind == 'E' || Kind == 'F';
  for (size_t i = 0; i < Pins.size(); ++i) {
    TPin& pin = *Pins[i];
    // Lines marked as taken by a timer or counter keep their enable state. SimStart runs
    // MarkTimerLines before this.
    if (lines && pin.Params[kLJTimerMark] == 0) {
      const int32_t channel = ChannelOffset + int32_t(i);
      switch (RunFunction(Kind, pin)) {
        case kU3DigitalIn:
        case kU3DigitalOut:
          ljud::ePut(Handle, ljud::kPutAnalogEnableBit, channel, 0.0, 0);
          break;
        case kU3AnalogIn:
          ljud::ePut(Handle, ljud::kPutAnalogEnableBit, channel, 1.0, 0);
          break;
        case kU3AnalogOut:
          // A disabled DAC is switched off, not merely left unwritten.
          ljud::ePut(Handle, ljud::kPutDacEnable, channel, pin.Params[kLJDisabled] ? 0.0 : 1.0, 0);
          break;
      }
    }
  }
}

void TU3FlexiblePort::AddRequests() {
  for (size_t i = 0; i < Pins.size(); ++i) {
    TPin& pin = *Pins[i];
    if (LJPinSkipped(pin)) continue;
    const int32_t channel = ChannelOffset + int32_t(i);
    switch (RunFunction(Kind, pin)) {
      case kU3DigitalIn:
        Request(ljud::kGetDigitalBit, channel, 0.0);
        break;
      case kU3DigitalOut:
        // An output is queued only when WriteDue holds for its level. TakeWritten records that
        // level before the request is queued.
        if (const bool high = pin.IsHigh(); pin.WriteDue(high)) {
          pin.TakeWritten(high);
          Request(ljud::kPutDigitalBit, channel, high ? 1.0 : 0.0);
        }
        break;
      case kU3AnalogIn:
        // A negative channel picks the differential request, with its code as the extra argument.
        // MachEsJetzt recomputes the same choice so it asks for the result under the same request
        // type.
        if (const int32_t code = NegativeChannelCode(pin.Params[kU3NegativeChannel]); code >= 0)
          Request(ljud::kGetAInDiff, channel, 0.0, code);
        else
          Request(ljud::kGetAIn, channel, 0.0);
        break;
      case kU3AnalogOut:
        if (pin.WriteDue(pin.Value)) {
          pin.TakeWritten(pin.Value);
          Request(ljud::kPutDac, channel, double(pin.Value));
        }
        break;
      case kU3Buzzer:
        if (pin.WriteDue(pin.Value)) {
          pin.TakeWritten(pin.Value);
          // 5 is the buzzer's own tone; any other value a frequency, 0 the lowest.
          const double f = std::nearbyint(double(pin.Value)) * 10;
          if (f == 50) Request(ljud::kBuzzer, 0, 0.0);
          else Request(ljud::kBuzzer, 1, f == 0 ? 50.0 : f);
        }
        break;
    }
  }
}

void TU3FlexiblePort::MachEsJetzt() {
  for (size_t i = 0; i < Pins.size(); ++i) {
    TPin& pin = *Pins[i];
    const int32_t channel = ChannelOffset + int32_t(i);
    if (LJPinSkipped(pin)) {
      pin.SetValue(0.0);
    } else if (RunFunction(Kind, pin) == kU3DigitalIn) {
      pin.SetDigital(Result(ljud::kGetDigitalBit, channel) > 0.5);
    } else if (RunFunction(Kind, pin) == kU3AnalogIn) {
      const bool differential = NegativeChannelCode(pin.Params[kU3NegativeChannel]) >= 0;
      pin.SetValue(Result(differential ? ljud::kGetAInDiff : ljud::kGetAIn, channel));
    }
  }
}

void TLabJack_U3::Create() {
  TLabJackUD::Create();
  // Default clock base is index 2, the 24 MHz entry.
  Settings.ClockBase = 2;
  Name = QStringLiteral("LabJack U3");
  auto timers = std::make_unique<TLJTimerCounterPort>(2);
  timers->Create();
  timers->Name = QStringLiteral("Timer/Counter");
  // Every timer and counter pin carries the timer/counter function.
  for (auto& pin : timers->Pins) pin->Params[kU3Function] = kU3TimerCounter;
  FTimerPort = timers.get();
  Ports.push_back(std::move(timers));
  // Ports are pushed in enum order (timers 0, buzzer 1, DAC 2, CIO 3, FIO 4, EIO 5).
  // MarkTimerLines indexes Ports by these values.
  for (char kind : {'B', 'D', 'C', 'F', 'E'}) {
    auto port = std::make_unique<TU3FlexiblePort>();
    port->Create();
    port->Configure(kind);
    Ports.push_back(std::move(port));
  }
  // Runs only after every port exists, so the pin list is built from all of them.
  CompleteModule();
}

const TLJModel& TLabJack_U3::Model() const { return kU3Model; }

void TLabJack_U3::ConfigureModule() {
  // A divisor base leaves no room for counter 0; the setting itself goes.
  if (Settings.ClockBase >= 3) Settings.Counters[0] = false;
  // The base code is the list index plus 10, e.g. 24 MHz (index 2) is sent as 12. The pin offset
  // is queued first, ahead of the counters and timers in the same batch.
  ConfigureTimers(Settings.ClockBase + 10, [this] {
    ljud::AddRequest(Handle, ljud::kPutConfig, ljud::kTimerCounterPinOffset, PinOffset, 0, 0.0);
  });
}

void TLabJack_U3::MarkTimerLines() {
  // Settings from a file may be anything: the lines are worked out without overflow.
  const int64_t timers = std::clamp(Settings.Timers, 0, 2);
  const int64_t counter0 = int64_t(PinOffset) + Settings.Timers;
  const int64_t counter1 = counter0 + (Settings.Counters[0] ? 1 : 0);
  const auto taken = [&](int64_t line) {
    return (line >= PinOffset && line < PinOffset + timers) ||
           (Settings.Counters[0] && line == counter0) || (Settings.Counters[1] && line == counter1);
  };
  for (const auto& [port, first] : {std::pair{FioPort, 0}, std::pair{EioPort, 8}}) {
    auto& lines = static_cast<TLJPort&>(*Ports[port]);
    for (size_t j = 0; j < lines.Pins.size(); ++j)
      lines.SetTimerPin(j, taken(first + int64_t(j)));
  }
}

void TLabJack_U3::SimStop() {
  // Only a unit that opened stops its counters and timers, and this must run before
  // TLabJackUD::SimStop clears FActive. FCountersEnabled holds what ConfigureTimers switched on at
  // start, not the current settings.
  if (FActive) {
    for (int32_t k = 0; k < 2; ++k)
      if (FCountersEnabled[size_t(k)]) ljud::ePut(Handle, ljud::kPutCounter, k, 0.0, 0);
    ljud::ePut(Handle, ljud::kPutConfig, ljud::kNumberTimersEnabled, 0.0, 0);
  }
  TLabJackUD::SimStop();
}

bool TLabJack_U3::EditPinSettings(TPin& pin) {
  switch (pin.Params[kU3LineKind]) {
    case 0: {
      // Clamping keeps the combo indices valid. The rows edit these locals, which reach the pin
      // only when the dialog is confirmed.
      int32_t function = std::clamp(pin.Params[kU3Function], 0, 2);
      int32_t negative = std::clamp(pin.Params[kU3NegativeChannel], 0, 18);
      TComboProp* mode = nullptr;
      TComboProp* channel = nullptr;
      QStringList channels{QStringLiteral("Single ended")};
      channels << FlexibleLines() << QStringLiteral("V ref") << QStringLiteral("0 - 3.6");
      if (!RunLJPinDialog(
              pin,
              [&](TPropScrollbox& rows) {
                // Only "Digital OUT" makes the line an output.
                mode = PinsRow(rows.AddComboProp(QStringLiteral("Flexible mode"), function, 150,
                                                 {QStringLiteral("Digital IN"),
                                                  QStringLiteral("Digital OUT"),
                                                  QStringLiteral("Analog. IN")}),
                               [output = pin.Direction == 1](int32_t f) {
                                 // True for modes whose being an output matches the pin's current
                                 // direction.
                                 return (f == kU3DigitalOut) == output;
                               });
                channel = rows.AddComboProp(QStringLiteral("Neg. Channel"), negative, 150,
                                            channels);
              },
              [&](bool disabled) {
                mode->SetEnabled(!disabled);
                // The negative channel is editable only in Analog IN mode; a digital mode resets
                // it to Single ended (index 0).
                const bool analog = mode->ItemIndex() == kU3AnalogIn;
                channel->SetEnabled(!disabled && analog);
                if (!disabled && !analog) channel->Ed()->Combo->setCurrentIndex(0);
              }))
        return false;
      pin.Params[kU3Function] = function;
      pin.Params[kU3NegativeChannel] = negative;
      // Only Digital OUT makes the line an output, and Option2 is 0 only for Analog IN.
      pin.Direction = function == kU3DigitalOut ? 1 : 0;
      pin.Option2 = function != kU3AnalogIn ? 1 : 0;
      return true;
    }
    case 1:
      if (!EditLJLineDirection(*this, pin)) return false;
      // The function equals the direction: 0 is kU3DigitalIn and 1 is kU3DigitalOut.
      pin.Params[kU3Function] = pin.Direction;
      return true;
    case 2:
      // DAC pins get only the disable switch.
      return RunLJPinDialog(pin, [](TPropScrollbox&) {}, [](bool) {});
  }
  // Any other line kind opens no dialog.
  return false;
}
