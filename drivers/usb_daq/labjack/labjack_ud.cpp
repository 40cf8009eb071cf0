/*
 * Shared runtime of the UD-library LabJack modules: it loads the vendor library, opens the unit,
 * sets up timers and counters, and runs one batched exchange per cycle. In each cycle every
 * TLJPort queues requests, the timer port adds its own, one GoOne executes them all, and the ports
 * read their results back. SimStart opens the unit, lets the module configure itself, marks the
 * timer lines and then lets the ports set their line modes. All ports share the handle from Open,
 * and the address and timer settings are saved and read in one fixed order.
 */
#include "drivers/usb_daq/labjack/labjack_ud.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/pin_access.h"
#include "drivers/device_building.h"
#include "drivers/pin_configure_hook.h"
#include "drivers/table_texts.h"
#include "io/pin_editor.h"
#include "platform/dynlib.h"
#include "platform/ini_file.h"

namespace ljud {
namespace {

// Loaded on first use and kept for the process. Each named export is bound to the ljud entry of
// the same name.
TVendorLibrary& LabJackLibrary() {
  static TVendorLibrary library(QStringLiteral("LabJackUD.dll"),
                                {{"OpenLabJack", &OpenLabJack},
                                 {"eGet", &eGet},
                                 {"ePut", &ePut},
                                 {"AddRequest", &AddRequest},
                                 {"GoOne", &GoOne},
                                 {"GetResult", &GetResult}});
  return library;
}

}  // namespace

bool Load() { return LabJackLibrary().Load(); }
bool Loaded() { return LabJackLibrary().Loaded(); }
void Unload() { LabJackLibrary().Unload(); }

}  // namespace ljud

const TLJLineGroup* LJLineGroup(char letter) {
  // Channel ranges: FIO 0..7, EIO 8..15, CIO 16..19, M 20..22. The array is static, so the
  // returned pointer stays valid; letters with no group, such as 'B' or 'D', give nullptr.
  static constexpr TLJLineGroup kGroups[] = {{'F', 0, 8}, {'E', 8, 8}, {'C', 16, 4}, {'M', 20, 3}};
  for (const TLJLineGroup& group : kGroups)
    if (group.Letter == letter) return &group;
  return nullptr;
}

Extended LJCount(double value) {
  // Beyond 2^63 no rounding to an integer exists; such a value is no count.
  if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
  // The rounded value wraps to 32 bits, e.g. -1 gives 4294967295 and 2^32 gives 0.
  return Extended(uint32_t(uint64_t(int64_t(std::nearbyint(value)))));
}


bool RunLJPinDialog(TPin& pin, const std::function<void(TPropScrollbox&)>& rows,
                    const std::function<void(bool disabled)>& update) {
  bool disabled = pin.Params[kLJDisabled] != 0;
  // The caller's rows come first, then the disable check. Every row, the caller's included, gets
  // an OnChange that passes the check's state to update, and update runs once here so the rows
  // start in the matching enabled state.
  if (!RunPinDialog(pin, [&](TPropScrollbox& props) {
        rows(props);
        TCheckProp* check = props.AddCheckProp(Translate(QStringLiteral("Kanal deaktivieren")),
                                               disabled);
        for (auto& prop : props.Props) prop->OnChange = [=](TProp*) { update(check->Checked()); };
        update(disabled);
      }))
    return false;
  // The disable flag is stored only when the dialog is confirmed.
  pin.Params[kLJDisabled] = disabled ? 1 : 0;
  return true;
}

bool EditLJLineDirection(const TIOInterface& device, TPin& pin) {
  // Any direction other than 1 shows as 0, and only 1 is written back as an output.
  int32_t direction = pin.Direction == 1 ? 1 : 0;
  if (!RunLJPinDialog(
          pin,
          [&](TPropScrollbox& rows) {
            device.PinsRow(rows.AddComboProp(Translate(QStringLiteral("Richtung")), direction,
                                             150, DirectionItems()));
          },
          [](bool) {}))
    return false;
  pin.Direction = uint8_t(direction == 1 ? 1 : 0);
  return true;
}

void TLJPort::SetTimerPin(size_t index, bool flag) {
  // Does nothing when PinAt yields no pin for the index.
  if (TPin* pin = PinAt(*this, index)) pin->Params[kLJTimerMark] = flag ? 1 : 0;
}

void TLJPort::Request(int32_t ioType, int32_t channel, double value, int32_t extra) const {
  // Only queues the request; nothing reaches the unit until GoOne.
  ljud::AddRequest(Handle, ioType, channel, value, extra, 0.0);
}

double TLJPort::Result(int32_t ioType, int32_t channel) const {
  // value starts at 0 and the call's status is discarded, so a result the library does not write
  // reads as 0.
  double value = 0;
  ljud::GetResult(Handle, ioType, channel, &value);
  return value;
}

void TLJTimerCounterPort::Create() {
  TLJPort::Create();
  IsInputPort = true;
  // Pin layout that AddTimerRequests and TakeTimerResults index: counter reads are pins 0 and 1,
  // counter resets 2 and 3, timer reads start at 4, timer values at 4 + Timers. With two timers
  // the values are pins 6 and 7.
  for (int k = 0; k < 2; ++k)
    AddPin(QStringLiteral("Counter %1 Read").arg(k), QStringLiteral("CNT%1").arg(k), 0, 5, false);
  for (int k = 0; k < 2; ++k)
    AddPin(QStringLiteral("Counter %1 Reset").arg(k), QStringLiteral("|RST%1").arg(k), 0, 5, false)
        .Direction = 1;
  for (int k = 0; k < Timers; ++k)
    AddPin(QStringLiteral("Timer %1 Read").arg(k), QStringLiteral("T%1R").arg(k), 0, 5, false);
  for (int k = 0; k < Timers; ++k)
    AddPin(QStringLiteral("Timer %1 Value").arg(k), QStringLiteral("T%1V").arg(k), 0, 255, false)
        .Direction = 1;
}

// A mode's position in this list is the number sent with kPutTimerMode and tested by
// TimerTakesValue.
QStringList TLabJackUD::TimerModeList() {
  return {QStringLiteral("16-bit PWM output"),
          QStringLiteral("8-bit PWM output"),
          QStringLiteral("Period input (32-bit, rising edges)"),
          QStringLiteral("Period input (32-bit, falling edges)"),
          QStringLiteral("Duty cycle input"),
          QStringLiteral("Firmware counter input"),
          QStringLiteral("Firmware counter input (with debounce)"),
          QStringLiteral("Frequency output"),
          QStringLiteral("Quadrature input"),
          QStringLiteral("Timer stop input (odd timers only)"),
          QStringLiteral("System timer low read (default mode)"),
          QStringLiteral("System timer high read"),
          QStringLiteral("Period input (16-bit, rising edges)"),
          QStringLiteral("Period input (16-bit, falling edges)")};
}

void TLabJackUD::Create() {
  TIOInterface::Create();
  // The load result is ignored here; EnsureLibrary reports a missing library when a run or the
  // dialog needs it.
  ljud::Load();
}

bool TLabJackUD::EnsureLibrary() {
  if (ljud::Load()) return true;
  ShowDriverMissing(Name);
  return false;
}

void TLabJackUD::SimStart() {
  // ConfigureModule runs only on an opened unit, but MarkTimerLines always runs. It runs before
  // ModuleStart so the ports skip the timer lines.
  if (Open()) ConfigureModule();
  MarkTimerLines();
  TIOInterface::SimStart();
  if (FActive)
    for (auto& port : Ports) static_cast<TLJPort&>(*port).ModuleStart();
}

bool TLabJackUD::Open() {
  FActive = false;
  FResetLast = {};
  PropagateBaseAddress();
  // Without the library the module stays inactive for the run: nothing is called.
  if (!EnsureLibrary()) return false;
  const QByteArray address = Address.toLatin1();
  Handle = 0;
  // An address containing a dot selects the Ethernet connection; any other address selects USB.
  const int32_t connection = Address.contains(QLatin1Char('.')) ? ljud::kEthernet : ljud::kUSB;
  // Handle is zeroed first and the open call's status is discarded; the module counts as active
  // once the library is loaded.
  ljud::OpenLabJack(Model().DeviceType, connection, address.constData(), 0, &Handle);
  // All ports queue and read on this one handle.
  for (auto& port : Ports) static_cast<TLJPort&>(*port).Handle = Handle;
  // Resets the pin configuration before any timer or line setup is sent.
  ljud::ePut(Handle, ljud::kPinConfigurationReset, 0, 0.0, 0);
  FActive = true;
  return true;
}

void TLabJackUD::ConfigureTimers(int32_t clockBaseCode, const std::function<void()>& before) {
  const auto queue = [this](int32_t ioType, int32_t channel, double value) {
    ljud::AddRequest(Handle, ioType, channel, value, 0, 0.0);
  };
  // Queued first so the model's own requests lead the setup batch.
  before();
  // Snapshot that SimStop uses to switch off the counters it enabled.
  FCountersEnabled = Settings.Counters;
  for (int32_t k = 0; k < 2; ++k)
    if (FCountersEnabled[size_t(k)]) queue(ljud::kPutCounter, k, 1.0);
  // Modes are sent only for timers the port has, so Modes is read only at the port's timer
  // indices.
  const int32_t timers = std::min(Settings.Timers, FTimerPort ? FTimerPort->Timers : 0);
  for (int32_t k = 0; k < timers; ++k) queue(ljud::kPutTimerMode, k, Settings.Modes[size_t(k)]);
  queue(ljud::kPutConfig, ljud::kTimerClockDivisor, Settings.Divisor);
  queue(ljud::kPutConfig, ljud::kTimerClockBase, clockBaseCode);
  queue(ljud::kPutConfig, ljud::kNumberTimersEnabled, Settings.Timers);
  queue(ljud::kPutDacEnable, 1, 1.0);
  // One GoOne executes the whole setup batch.
  ljud::GoOne(Handle);
}

void TLabJackUD::MachEsJetzt() {
  if (!FActive || IsWaiting()) return;
  // Every port of a UD module is a TLJPort.
  for (auto& port : Ports) static_cast<TLJPort&>(*port).AddRequests();
  // Requests of all ports and the timer port go out in one GoOne, so results are read only after
  // it.
  if (FTimerPort) AddTimerRequests();
  ljud::GoOne(Handle);
  if (FTimerPort) TakeTimerResults();
  for (auto& port : Ports) port->MachEsJetzt();
  WaitMs(0.3);
}

void TLabJackUD::AddTimerRequests() {
  TLJTimerCounterPort& port = *FTimerPort;
  for (size_t k = 0; k < 2; ++k) {
    if (!Settings.Counters[k]) continue;
    port.Request(ljud::kGetCounter, int32_t(k), 0.0);
    // A reset is queued when the reset pin falls from high to low. FResetLast starts false at
    // Open, so a pin held low sends nothing, and a pin that goes high and then low resets once.
    const bool high = PinHigh(port, 2 + k);
    if (high != FResetLast[k]) {
      FResetLast[k] = high;
      if (!high) port.Request(ljud::kPutCounterReset, int32_t(k), 1.0);
    }
  }
  const int32_t timers = std::min(Settings.Timers, port.Timers);
  for (int32_t k = 0; k < timers; ++k) {
    if (TimerTakesValue(Settings.Modes[size_t(k)]))
      port.Request(ljud::kPutTimerValue, k, double(PinValue(port, size_t(4 + port.Timers + k))));
    port.Request(ljud::kGetTimer, k, 0.0);
  }
}

void TLabJackUD::TakeTimerResults() {
  TLJTimerCounterPort& port = *FTimerPort;
  const int32_t timers = std::min(Settings.Timers, port.Timers);
  for (int32_t k = 0; k < port.Timers; ++k)
    SetPinValue(port, size_t(4 + k), k < timers ? LJCount(port.Result(ljud::kGetTimer, k)) : 0);
  for (size_t k = 0; k < 2; ++k)
    SetPinValue(port, k,
                Settings.Counters[k] ? LJCount(port.Result(ljud::kGetCounter, int32_t(k))) : 0);
}

bool TLabJackUD::TimerTakesValue(int32_t mode) const {
  // Modes from a file may be anything.
  return mode >= 0 && mode < 32 && (Model().ValueModes >> mode & 1u) != 0;
}

void TLabJackUD::CompleteModule() {
  RebuildPinList();
  // Default address "0", the same default LoadFromIni uses.
  BaseAddress = 0;
  Address = QStringLiteral("0");
  PropagateBaseAddress();
}

void TLabJackUD::SimStop() {
  FActive = false;
  TIOInterface::SimStop();
}

int32_t TLabJackUD::ShowConfigDialog() {
  // Returns 2 without opening the dialog when the library is missing.
  if (!EnsureLibrary()) return 2;
  return TIOInterface::ShowConfigDialog();
}

void TLabJackUD::getKonfigData() {
  TIOInterface::getKonfigData();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  // The hook discards EditPinSettings' result.
  InstallPinConfigureHook([this](TPin& pin) { EditPinSettings(pin); });
  TDefault_Dlg* dialog = PropDialog();
  // The hook is installed even when no property dialog exists; only the rows are skipped.
  if (!dialog) return;
  TPropScrollbox& rows = *dialog->Props;
  rows.AddCaptionProp(QString::fromLatin1(Model().AddressCaption));
  rows.AddEditProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" (->LJControlPanel)"),
                   Address, 120, 15);
  if (FTimerPort) AddTimerRows(rows);
}

void TLabJackUD::SetKonfigData() {
  TIOInterface::SetKonfigData();
  // The pin list and timer marks are rebuilt so they match the confirmed settings.
  RebuildPinList();
  PropagateBaseAddress();
  MarkTimerLines();
}

void TLabJackUD::writeToStream(TStream& stream, TWriter& writer) {
  TIOInterface::writeToStream(stream, writer);
  writer.WriteString(Address);
  if (FTimerPort) WriteTimerSettings(writer);
}

void TLabJackUD::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  // Streams older than AddressSince carry no address string; the address is then formed from
  // BaseAddress.
  Address = LoadedVersion >= Model().AddressSince ? reader.ReadString()
                                                   : QString::number(BaseAddress);
  if (FTimerPort) ReadTimerSettings(reader);
  PropagateBaseAddress();
  // The lines the timers and counters take are marked as the settings say, as a run marks
  // them: a run then leaves the record as it was read.
  MarkTimerLines();
}

void TLabJackUD::SaveToIni(TIniFile& ini, const QString& section) {
  ini.WriteString(section, QStringLiteral("Name"), Name);
  // Only ADDRESS is read back by LoadFromIni.
  ini.WriteString(section, QStringLiteral("ADDRESS"), Address);
}

void TLabJackUD::LoadFromIni(TIniFile& ini, const QString& section) {
  Address = ini.ReadString(section, QStringLiteral("ADDRESS"), QStringLiteral("0"));
}

void TLabJackUD::AddTimerRows(TPropScrollbox& rows) {
  const int32_t maxTimers = FTimerPort->Timers;
  rows.AddCaptionProp(QStringLiteral("Timers"));
  rows.AddSpinProp(QStringLiteral("Number of timers enabled"), Settings.Timers, 60, maxTimers, 0);
  // The pin-offset row appears only for models with a line list.
  if (Model().PinOffsetLines)
    rows.AddComboProp(QStringLiteral("Pin offset"), PinOffset, 60, Model().PinOffsetLines());
  rows.AddCaptionProp(QStringLiteral("Timer clock"));
  rows.AddComboProp(QStringLiteral("Base"), Settings.ClockBase, 120,
                    LatinTexts(Model().ClockBases));
  rows.AddSpinProp(QStringLiteral("Divisor"), Settings.Divisor, 60, 255, 1);
  rows.AddCaptionProp(QStringLiteral("Timer mode"));
  const QStringList modes = TimerModeList();
  // A mode combo is shown for every timer of the port, enabled or not.
  for (int32_t k = 0; k < maxTimers; ++k)
    rows.AddComboProp(QStringLiteral("Timer %1").arg(k), Settings.Modes[size_t(k)], 220, modes);
  rows.AddCaptionProp(QStringLiteral("Counter"));
  rows.AddCheckProp(QStringLiteral("Counter 0 enabled"), Settings.Counters[0]);
  rows.AddCheckProp(QStringLiteral("Counter 1 enabled"), Settings.Counters[1]);
}

void TLabJackUD::WriteTimerSettings(TWriter& writer) const {
  writer.WriteInteger(Settings.Timers);
  // Stream layout: timers, pin offset (only with a line list), clock base, divisor, one mode per
  // port timer, then the two counter flags. ReadTimerSettings reads them in the same order.
  if (Model().PinOffsetLines) writer.WriteInteger(PinOffset);
  writer.WriteInteger(Settings.ClockBase);
  writer.WriteInteger(Settings.Divisor);
  for (int32_t k = 0; k < FTimerPort->Timers; ++k) writer.WriteInteger(Settings.Modes[size_t(k)]);
  writer.WriteBoolean(Settings.Counters[0]);
  writer.WriteBoolean(Settings.Counters[1]);
}

void TLabJackUD::ReadTimerSettings(TReader& reader) {
  Settings.Timers = reader.ReadInteger();
  if (Model().PinOffsetLines) PinOffset = reader.ReadInteger();
  Settings.ClockBase = reader.ReadInteger();
  Settings.Divisor = reader.ReadInteger();
  // The number of modes read depends on FTimerPort->Timers, exactly as in WriteTimerSettings.
  for (int32_t k = 0; k < FTimerPort->Timers; ++k) Settings.Modes[size_t(k)] = reader.ReadInteger();
  Settings.Counters[0] = reader.ReadBoolean();
  Settings.Counters[1] = reader.ReadBoolean();
}
