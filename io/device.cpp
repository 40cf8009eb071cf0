/*
 * Holds the device model: a TIOInterface owns ports (TIOPort), each owning pins (TPin), and keeps
 * a flat Pins list of proxies, outputs first, that route each call by port and pin index. Devices
 * and ports write a record whose first string ends in a caret and version; reading a device reads
 * its own part, then each port's, translates stock pin descriptions and rebuilds the proxies. The
 * configuration dialog path snapshots the record in getKonfigData and reads it back on cancel. The
 * run path saves pre-run pin values in StartRun, swaps them in around every record write and
 * restores them in EndRun, while RestartIfChanged compares noted settings to restart a device
 * changed during a run.
 */
#include "io/device.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QToolButton>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <unordered_set>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/run_failure.h"
#include "editor/main_window_hooks.h"
#include "editor/palette.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/dynlib.h"
#include "platform/ini_file.h"
#include "platform/port_io.h"

namespace {

// Devices whose stored name is the user's choice of instrument or MIDI device.
const QStringList kStoredNameClasses = {
    QStringLiteral("TDMMInterface"),     QStringLiteral("THygrotecInterface"),
    QStringLiteral("THID_DMM"),          QStringLiteral("TSartoriusInterface"),
    QStringLiteral("TMIDIInterface"),    QStringLiteral("TMIDIReceiveInterface"),
    QStringLiteral("TMIDIThruInterface"),
};

// The smallest pin record: two one-character-length strings, two byte Integers, three floats,
// a Boolean and two byte Integers.
constexpr qint64 kMinPinRecord = 2 + 2 + 2 + 2 + 11 + 11 + 1 + 11 + 2 + 2;

QString CaretFree(const QString& text) {
  QString t = text;
  // The record marks its version after the first caret, so a caret inside a name or description
  // would be read as the start of the version.
  t.replace(QLatin1Char('^'), QLatin1Char(' '));
  return t;
}

// Splits a stored "text^version" at its first caret; no caret is version 0.
int32_t SplitVersion(const QString& stored, QString& text) {
  const qsizetype caret = stored.indexOf(QLatin1Char('^'));
  if (caret < 0) {
    text = stored;
    return 0;
  }
  text = stored.left(caret);
  bool ok = false;
  // E.g. "Digital outputs^1" gives text "Digital outputs" and version 1, "Bits" gives version 0,
  // and "Bits^x" throws EDeviceRecordError.
  const int32_t version = stored.mid(caret + 1).toInt(&ok, 10);
  if (!ok)
    throw EDeviceRecordError(Lang3("Ungültige Versionsangabe in \"%1\"",
                                   "Invalid version mark in \"%1\"",
                                   "Indication de version invalide dans « %1 »")
                                 .arg(stored));
  return version;
}

std::unordered_set<std::type_index>& StockValueHookClasses() {
  // The stock port classes; NoteStockValueHooks adds more as the program runs.
  static std::unordered_set<std::type_index> classes = {
      typeid(TIOPort), typeid(TDOutPort), typeid(TDInPort), typeid(TAOutPort), typeid(TAInPort)};
  return classes;
}

}  // namespace

void NoteStockValueHooks(std::type_index type) { StockValueHookClasses().insert(type); }

static_assert(KeepsStockValueHooks<TDOutPort>() && KeepsStockValueHooks<TDInPort>() &&
              KeepsStockValueHooks<TAOutPort>() && KeepsStockValueHooks<TAInPort>());

bool HasStockValueHooks(const TIOPort& object) {
  // Compares the exact dynamic type, so a subclass not noted is not counted even when it inherits
  // the stock hooks.
  return StockValueHookClasses().contains(std::type_index(typeid(object)));
}

// E.g. 0x3F8 gives "03F8" and 0 gives "0000".
QString Hex4(uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); }

EDeviceRecordError InvalidPinCount(int32_t count, const QString& portName) {
  return EDeviceRecordError(Lang3("Ungültige Pinanzahl %1 in \"%2\"",
                                  "Invalid pin count %1 in \"%2\"",
                                  "Nombre de broches invalide %1 dans « %2 »")
                                .arg(count)
                                .arg(portName));
}

EDeviceRecordError::EDeviceRecordError(const QString& message)
    : FMessage(message.toStdString()) {}

// --- pins ---

void TPin::CopyFrom(const TPin& o) {
  // Copies the settings only: Value, Timestamp and the port and pin indexes stay, and
  // RebuildPinList sets the indexes itself.
  Description = o.Description;
  Name = o.Name;
  Min = o.Min;
  Max = o.Max;
  RangeAdjustable = o.RangeAdjustable;
  RawMin = o.RawMin;
  RawMax = o.RawMax;
  Factor = o.Factor;
  Offset = o.Offset;
  Direction = o.Direction;
  Mode = o.Mode;
  Option1 = o.Option1;
  Option2 = o.Option2;
  Params = o.Params;
}

bool TPin::SameSource(const TPin& o) const {
  // Adds the range, scaling, mode, option and parameter settings to SameShape; a pin that passes
  // can take over the run state of the other (TakeBackPinsAtDialog, RestartIfChanged).
  return SameShape(o) && Min == o.Min && Max == o.Max && RangeAdjustable == o.RangeAdjustable &&
         RawMin == o.RawMin && RawMax == o.RawMax && Factor == o.Factor && Offset == o.Offset &&
         Mode == o.Mode && Option1 == o.Option1 && Option2 == o.Option2 && Params == o.Params;
}

void TPin::CopyRunState(const TPin& o) {
  // Only what a run builds up is copied, none of the settings.
  Value = o.Value;
  LastValue = o.LastValue;
  Timestamp = o.Timestamp;
  LastLevel = o.LastLevel;
  Written = o.Written;
  StringValue = o.StringValue;
}

void TPin::SetValue(Extended x) {
  Timestamp = TStampScope::Now();
  Value = x;
}

// rint rounds halves to even under the default rounding mode: 2.5 gives 2, 3.5 gives 4.
int64_t TPin::RoundValue() const { return int64_t(std::rint(Value)); }

Extended TPin::RawStep() const { return (Max - Min) / (Extended(RawMax) - Extended(RawMin)); }

uint16_t TPin::ValueToRaw() const {
  // Scaled in one step, not through RawStep: a value halfway between two codes (2.5 of 0 .. 5
  // over 0 .. 255) must land on the half, which the rounded step misses.
  const Extended r =
      (Value - Min) * (Extended(RawMax) - Extended(RawMin)) / (Max - Min) + RawMin;
  if (r > RawMax) return RawMax;
  if (!(r >= RawMin)) return RawMin;  // below, or not a number
  return uint16_t(std::rint(r));
}

void TPin::SetFromRaw(uint16_t raw) {
  Timestamp = TStampScope::Now();
  // Inverse of ValueToRaw: raw 128 over 0 .. 255 for 0 .. 5 gives about 2.51.
  Value = RawStep() * (Extended(raw) - Extended(RawMin)) + Min;
}

void TPin::WriteRecord(TWriter& w) {
  // The caret-free description is kept in the pin as well, not only in the record.
  Description = CaretFree(Description);
  // The version after the caret tells ReadRecord whether Factor to Params follow.
  w.WriteString(Description + QLatin1Char('^') + QString::number(RecordVersion));
  w.WriteString(Name);
  w.WriteInteger(PortIndex);
  w.WriteInteger(PinIndex);
  w.WriteFloat(Min);
  w.WriteFloat(Max);
  w.WriteBoolean(RangeAdjustable);
  w.WriteFloat(Value);
  w.WriteInteger(RawMin);
  w.WriteInteger(RawMax);
  w.WriteFloat(Factor);
  w.WriteFloat(Offset);
  for (uint8_t b : {Direction, Mode, Option1, Option2}) w.WriteInteger(b);
  for (int32_t p : Params) w.WriteInteger(p);
}

void TPin::ReadRecord(TReader& r, bool takeTexts) {
  QString description;
  const int32_t version = SplitVersion(r.ReadString(), description);
  // takeTexts false keeps the pin's own texts, used when the existing pins are read over.
  if (takeTexts) Description = description;
  const QString name = r.ReadString();
  if (takeTexts) Name = name;
  PortIndex = r.ReadInteger();
  PinIndex = r.ReadInteger();
  Min = r.ReadFloat();
  Max = r.ReadFloat();
  RangeAdjustable = r.ReadBoolean();
  // SetValue also stamps the read value with the current time.
  SetValue(r.ReadFloat());
  // RawMin and RawMax are stored as integers and cut to 16 bits on reading.
  RawMin = uint16_t(r.ReadInteger());
  RawMax = uint16_t(r.ReadInteger());
  // A record before version 1 ends after RawMax; the later fields take factor 1, offset 0 and zero
  // for everything else.
  if (version < 1) {
    Factor = 1;
    Offset = 0;
    Direction = Mode = Option1 = Option2 = 0;
    Params.fill(0);
    return;
  }
  Factor = r.ReadFloat();
  Offset = r.ReadFloat();
  Direction = uint8_t(r.ReadInteger());
  Mode = uint8_t(r.ReadInteger());
  Option1 = uint8_t(r.ReadInteger());
  Option2 = uint8_t(r.ReadInteger());
  for (int32_t& p : Params) p = r.ReadInteger();
}

// --- ports ---

TIOPort::~TIOPort() { TIOPort::ClearPins(); }

void TIOPort::Create() {
  // Resets the port to an empty, non-input port at record version 1; subclasses call this first
  // and then add pins.
  StreamVersion = 1;
  BaseAddress = 0;
  Pins.clear();
  InfoLines.clear();
  Running = false;
  NoMessagePump = false;
  SetInputPort(false);
}

int32_t TIOPort::PinCount() const { return int32_t(Pins.size()); }

void TIOPort::MachEsJetzt() {}

// The index must lie within Pins; unlike the input getters below, it is not checked.
void TIOPort::SetOutputValue(int32_t index, Extended value) { Pins[size_t(index)]->SetValue(value); }

void TIOPort::SetOutputString(int32_t index, const QString& text) {
  Pins[size_t(index)]->StringValue = text;
}

Extended TIOPort::GetOutputValue(int32_t index) { return Pins[size_t(index)]->Value; }

Extended TIOPort::GetInputValue(int32_t index) {
  // An index outside the pins reads 0, as do the string and timestamp getters with empty and 0.
  return index >= 0 && index < PinCount() ? Pins[size_t(index)]->Value : 0.0L;
}

QString TIOPort::GetInputString(int32_t index) {
  return index >= 0 && index < PinCount() ? Pins[size_t(index)]->StringValue : QString();
}

int64_t TIOPort::GetInputTimestamp(int32_t index) {
  return index >= 0 && index < PinCount() ? Pins[size_t(index)]->Timestamp : 0;
}

void TIOPort::ResetOutputs() {
  for (int32_t i = 0; i < PinCount(); ++i) SetOutputValue(i, 0.0L);
}

void TIOPort::SetKonfigData() { BuildInfoLines(); }
void TIOPort::getKonfigData() {}

void TIOPort::writeToStream(TStream&, TWriter& w) {
  // Name loses its carets in the object too, not only in the record.
  Name = CaretFree(Name);
  w.WriteString(Name + QLatin1Char('^') + QString::number(StreamVersion));
  w.WriteInteger(BaseAddress);
  w.WriteBoolean(IsInputPort);
  w.WriteInteger(PinCount());
  // Only a whole record carries the pins; the NoPins and NoPorts records that Settings takes stop
  // after the pin count.
  if (RecordPart == TRecordPart::Whole)
    for (auto& pin : Pins) pin->WriteRecord(w);
}

void TIOPort::readFromStream(TStream&, TReader& r) {
  QString name;
  LoadedVersion = SplitVersion(r.ReadString(), name);
  // Only the classes in kStoredNameClasses take the stored name; others keep the one their Create
  // gave.
  if (kStoredNameClasses.contains(DeviceClassName(*this))) Name = name;
  BaseAddress = uint16_t(r.ReadInteger());
  SetInputPort(r.ReadBoolean());
  const int32_t n = r.ReadInteger();
  // Each pin record takes at least 46 bytes, so a count above Remaining / 46 cannot be there: with
  // 460 bytes left, 11 pins are refused.
  if (n < 0 || n > r.Remaining() / kMinPinRecord) throw InvalidPinCount(n, name);
  // While the I/O ports library loads, an unchanged pin count reads over the existing pins and
  // keeps their texts; otherwise the pins are rebuilt from the record.
  if (n == PinCount() && IoPortsLibraryLoading) {
    for (auto& pin : Pins) pin->ReadRecord(r, false);
  } else {
    ClearPins();
    for (int32_t i = 0; i < n; ++i) {
      Pins.push_back(std::make_unique<TPin>());
      Pins.back()->ReadRecord(r, true);
    }
  }
  // Records before version 1 hold no direction, so it follows the port's input flag.
  if (LoadedVersion < 1)
    for (auto& pin : Pins) pin->Direction = IsInputPort ? 0 : 1;
}

void TIOPort::ClearPins() { Pins.clear(); }

void TIOPort::SimStart() { Running = true; }
void TIOPort::SimStop() { Running = false; }
void TIOPort::LocateDevice() {}

void TIOPort::BuildInfoLines() {
  InfoLines.clear();
  // A base address up to 254 is shown as keine, a higher one as four hex digits.
  if (BaseAddress > 254)
    InfoLines << Name + QStringLiteral(": ") + Hex4(BaseAddress);
  else
    InfoLines << Name + QStringLiteral(": keine");
}

void TIOPort::Trigger() {}
int32_t TIOPort::RequestPortAccess() { return 0; }

void TIOPort::ForgetWrites() {
  // Starts counts the run starts; each pin is then marked as not yet written in this run.
  ++Starts;
  for (auto& pin : Pins) pin->Written = false;
}

void TIOPort::WarnOnce(const QString& text) {
  // Only the first warning of a run is kept and announced; StartRun clears it for the next run.
  if (!RunWarning.isEmpty()) return;
  RunWarning = text;
  if (MainWindowHooks.DeviceWarned) MainWindowHooks.DeviceWarned();
}

void TIOPort::SetInputPort(bool flag) {
  IsInputPort = flag;
  // Direction 0 is input and 1 output; only pins already present are set, so MakeBitPort calls
  // this after adding its pins.
  for (auto& pin : Pins) pin->Direction = flag ? 0 : 1;
}

TPin& TIOPort::AddPin(const QString& description, const QString& name, Extended min,
                      Extended max, bool rangeAdjustable) {
  auto pin = std::make_unique<TPin>();
  pin->Description = description;
  pin->Name = name;
  pin->Min = min;
  pin->Max = max;
  pin->RangeAdjustable = rangeAdjustable;
  pin->SetValue(0);
  // New pins take raw range 0 .. 255 and value 0.
  pin->RawMin = 0;
  pin->RawMax = 255;
  Pins.push_back(std::move(pin));
  return *Pins.back();
}

// The 16-bit mask widens to 32 bits with the upper half zero.
void TIOPort::SetBits16(uint16_t mask) { SetBits32(mask); }

// Pin i takes bit i mod 32, so a 16-bit mask leaves pins 16 to 31 low.
void TIOPort::SetBits32(uint32_t mask) {
  // Ports of digital lines do little else: the levels are copied as stored.
  static const Extended levels[2] = {0.0L, 5.0L};
  const int64_t stamp = TStampScope::Now();
  for (size_t i = 0; i < Pins.size(); ++i) {
    // Bit i mod 32 picks level 0 or 5 for pin i; all pins share one timestamp.
    CopyExtended(Pins[i]->Value, levels[(mask >> (i % 32)) & 1]);
    Pins[i]->Timestamp = stamp;
  }
}

uint16_t TIOPort::GetBits16() const {
  uint16_t mask = 0;
  // Only the first 16 pins count, each by IsHigh.
  for (size_t i = 0; i < Pins.size() && i < 16; ++i)
    if (Pins[i]->IsHigh()) mask |= uint16_t(1u << i);
  return mask;
}

uint32_t TIOPort::GetBits32() const {
  uint32_t mask = 0;
  for (size_t i = 0; i < Pins.size() && i < 32; ++i)
    if (Pins[i]->IsHigh()) mask |= 1u << i;
  return mask;
}

void TIOPort::WaitMs(double ms) {
  // Over on every way out: a cycle run meanwhile may end the run with what a device met.
  struct TWaiting {
    bool& Flag;
    explicit TWaiting(bool& flag) : Flag(flag) { Flag = true; }
    ~TWaiting() {
      TStampScope::ReadAgain();
      Flag = false;
    }
  } waiting(Waiting);
  // A copy, so that a callback cleared by code the callback runs stays alive until it returns.
  const std::function<void()> callback = ms > 0 ? OnWait : nullptr;
  // A positive ms waits that long while running the wait callback and, unless NoMessagePump, the
  // event loop; a negative ms is a busy wait of its absolute value without either. Both end early
  // when the run stops or a stop is requested.
  const double limit = std::fabs(ms);
  const double frequency = double(QueryPerformanceFrequency());
  const int64_t start = QueryPerformanceCounter();
  int64_t now = start;
  while (Running && !(StopRequest && *StopRequest)) {
    // Elapsed ticks over frequency give seconds, times 1000 milliseconds: 5000 ticks at 1000000
    // per second are 5 ms.
    if (double(now - start) / frequency * 1000.0 >= limit) break;
    if (ms > 0) {
      if (callback) callback();
      if (!NoMessagePump) QCoreApplication::processEvents();
    } else if (HoldManualClock(std::llround(limit * 1e6))) {
      break;  // a test's clock: the busy wait moves it by its length at once
    }
    now = QueryPerformanceCounter();
  }
}

// --- devices ---

TIOInterface::~TIOInterface() { TIOInterface::FreePorts(); }

void TIOInterface::Create() {
  TIOPort::Create();
  Waiting = false;
  Ports.clear();
  // OutputPinCount holds 8 until RebuildPinList counts the outputs.
  OutputPinCount = 8;
  HelpContext = 35500;
}

int32_t TIOInterface::PinCount() const {
  // A device's pin count is the sum over its ports, not the length of its proxy list.
  int32_t n = 0;
  for (const auto& port : Ports) n += port->PinCount();
  return n;
}

void TIOInterface::MachEsJetzt() {
  for (auto& port : Ports) {
    // Stops before the next port once the device or any of its ports is waiting inside WaitMs.
    if (IsWaiting()) return;
    port->MachEsJetzt();
  }
}

bool TIOInterface::IsWaiting() const {
  if (Waiting) return true;
  for (const auto& port : Ports)
    if (port->Waiting) return true;
  return false;
}

void TIOInterface::SetOutputValue(int32_t index, Extended value) {
  const TPin& proxy = *Pins[size_t(index)];
  // The flat index picks a proxy, whose PortIndex and PinIndex route the call to the real pin.
  Ports[size_t(proxy.PortIndex)]->SetOutputValue(proxy.PinIndex, value);
}

void TIOInterface::SetOutputString(int32_t index, const QString& text) {
  const TPin& proxy = *Pins[size_t(index)];
  Ports[size_t(proxy.PortIndex)]->SetOutputString(proxy.PinIndex, text);
}

Extended TIOInterface::GetOutputValue(int32_t index) {
  const TPin& proxy = *Pins[size_t(index)];
  return Ports[size_t(proxy.PortIndex)]->GetOutputValue(proxy.PinIndex);
}

// None outside the device's pins: a damaged record or a dialog that changed the pins may leave a
// caller with an index beyond them.
const TPin* TIOInterface::Proxy(int32_t first, int32_t index) const {
  // Summed in 64 bits so that first plus index cannot overflow; inputs pass OutputPinCount as
  // first, outputs 0.
  const int64_t at = int64_t(index) + first;
  if (index < 0 || at >= int64_t(Pins.size())) return nullptr;
  return Pins[size_t(at)].get();
}

Extended TIOInterface::GetInputValue(int32_t index) {
  const TPin* proxy = Proxy(OutputPinCount, index);
  return proxy ? Ports[size_t(proxy->PortIndex)]->GetInputValue(proxy->PinIndex) : 0.0L;
}

QString TIOInterface::GetInputString(int32_t index) {
  const TPin* proxy = Proxy(OutputPinCount, index);
  return proxy ? Ports[size_t(proxy->PortIndex)]->GetInputString(proxy->PinIndex) : QString();
}

int64_t TIOInterface::GetInputTimestamp(int32_t index) {
  const TPin* proxy = Proxy(OutputPinCount, index);
  return proxy ? Ports[size_t(proxy->PortIndex)]->GetInputTimestamp(proxy->PinIndex) : 0;
}

void TIOInterface::ResetOutputs() {
  for (auto& port : Ports) port->ResetOutputs();
}

// Dropping the snapshot leaves a later RestoreKonfigData with no record to take back.
void TIOInterface::SetKonfigData() { ConfigSnapshot.reset(); }

void TIOInterface::ConfirmKonfigData() {
  // Keeps the settings as changed and hands running values back to pins whose source stayed the
  // same.
  SetKonfigData();
  TakeBackPinsAtDialog();
}

void TIOInterface::getKonfigData() {
  // Taken as the dialog opens: the record for a cancel, copies of every port's pins for carrying
  // run state over, and the base address as value and as text.
  ConfigSnapshot = std::make_unique<TMemoryStream>();
  TWriter writer(*ConfigSnapshot);
  writeToStream(*ConfigSnapshot, writer);
  FPinsAtDialog.clear();
  for (const auto& port : Ports) {
    std::vector<TPin>& pins = FPinsAtDialog.emplace_back();
    for (const auto& pin : port->Pins) pins.push_back(*pin);
  }
  BaseAddressValue = BaseAddress;
  BaseAddressText = Hex4(BaseAddress);
  // BoardList is filled once, with Board #0 to Board #127.
  if (BoardList.isEmpty())
    for (int i = 0; i < 128; ++i) BoardList << QStringLiteral("Board #%1").arg(i);
}

void TIOInterface::RestoreKonfigData() {
  if (ConfigSnapshot) {
    std::unique_ptr<TMemoryStream> snapshot = std::move(ConfigSnapshot);
    // A device left as the dialog found it takes nothing back: read anew, a device that builds
    // its ports as it reads would be left running on ports that never started.
    TMemoryStream now;
    TWriter writer(now);
    writeToStream(now, writer);
    // Compares the record bytes, so only a dialog that changed the record leads to a read.
    if (now.Data() != snapshot->Data()) {
      snapshot->SetPosition(0);
      TReader reader(*snapshot);
      // A run under way keeps the values of before it: the snapshot holds them too.
      std::vector<std::vector<Extended>> beforeRun = std::move(FValuesBeforeRun);
      readFromStream(*snapshot, reader);
      FValuesBeforeRun = std::move(beforeRun);
    }
    TakeBackPinsAtDialog();
  }
  FPinsAtDialog.clear();
  RebuildPinList();
}

// The pins go on with what they held: a device that sets an input only when an answer comes
// would show the record's value, or none, until the next one.
void TIOInterface::TakeBackPinsAtDialog() {
  // Ports beyond either list are skipped. A port whose pin count or any pin's shape changed keeps
  // the state it has; within a matching port, only pins with an unchanged source get their run
  // state back.
  for (size_t p = 0; p < Ports.size() && p < FPinsAtDialog.size(); ++p) {
    const std::vector<TPin>& kept = FPinsAtDialog[p];
    auto& pins = Ports[p]->Pins;
    bool same = pins.size() == kept.size();
    for (size_t i = 0; same && i < pins.size(); ++i) same = pins[i]->SameShape(kept[i]);
    if (!same) continue;
    for (size_t i = 0; i < pins.size(); ++i)
      if (pins[i]->SameSource(kept[i])) pins[i]->CopyRunState(kept[i]);
  }
  FPinsAtDialog.clear();
}

void TIOInterface::writeToStream(TStream& stream, TWriter& w) {
  // Since a run started, the record holds the values the pins had before it: a run alone is
  // no change to save. The pins keep the run's values.
  SwapValuesBeforeRun();
  TIOPort::writeToStream(stream, w);
  // A NoPorts record holds the device's own part only.
  if (RecordPart != TRecordPart::NoPorts)
    for (auto& port : Ports) port->writeToStream(stream, w);
  SwapValuesBeforeRun();
}

namespace {

// Name and description of every pin, port by port.
using TPinText = std::pair<QString, QString>;
using TPinTexts = std::vector<std::vector<TPinText>>;

TPinTexts PinTextsOf(const std::vector<std::unique_ptr<TIOPort>>& ports) {
  TPinTexts texts;
  for (const auto& port : ports) {
    auto& pins = texts.emplace_back();
    for (const auto& pin : port->Pins) pins.emplace_back(pin->Name, pin->Description);
  }
  return texts;
}

// Pin i of port p in `texts`; null when there is none.
const TPinText* PinTextAt(const TPinTexts& texts, size_t p, size_t i) {
  return p < texts.size() && i < texts[p].size() ? &texts[p][i] : nullptr;
}

// The pin texts the device's class gives in `language`; none for a class not registered.
std::optional<TPinTexts> StockPinTexts(const TIOInterface& device, uint8_t language) {
  // Language is switched only while the stock device is created and restored when the scope ends,
  // since a class builds its pin texts in the current language.
  const QScopedValueRollback inLanguage(Language, language);
  const std::unique_ptr<TIOInterface> stock = DeviceClasses().TryCreate(device.ClassName());
  if (!stock) return std::nullopt;
  return PinTextsOf(stock->Ports);
}

// A project made in another language holds the descriptions the device's class gives its pins
// in that language; each of those becomes the one the class gives the same pin in the current
// language. Descriptions the user wrote stay as they are. `before` are the texts the pins had
// before the read: when the file holds those, there is nothing to look up.
void TranslateStockDescriptions(TIOInterface& device, const TPinTexts& before) {
  const auto forEachPin = [&](const std::function<void(TPin&, size_t, size_t)>& visit) {
    for (size_t p = 0; p < device.Ports.size(); ++p)
      for (size_t i = 0; i < device.Ports[p]->Pins.size(); ++i)
        visit(*device.Ports[p]->Pins[i], p, i);
  };
  const auto describedAs = [&](const TPinTexts& texts) {
    bool same = true;
    forEachPin([&](TPin& pin, size_t p, size_t i) {
      const TPinText* text = PinTextAt(texts, p, i);
      same = same && text && text->second == pin.Description;
    });
    return same;
  };
  // Every pin still carrying the description it had before the read means the record brought
  // nothing new.
  if (describedAs(before)) return;
  const std::optional<TPinTexts> own = StockPinTexts(device, Language);
  // No registered class, or pins already described in the current language's stock texts: nothing
  // to do.
  if (!own || describedAs(*own)) return;
  // Tries each of the three languages except the current one: a pin whose name and description
  // match that language's stock pin at the same port and index takes the current language's
  // description.
  for (uint8_t language = 0; language < 3; ++language) {
    if (language == Language) continue;
    const std::optional<TPinTexts> theirs = StockPinTexts(device, language);
    // A class that cannot be created ends the search.
    if (!theirs) return;
    forEachPin([&](TPin& pin, size_t p, size_t i) {
      const TPinText* mine = PinTextAt(*own, p, i);
      const TPinText* stock = PinTextAt(*theirs, p, i);
      if (mine && stock && pin.Name == stock->first && pin.Description == stock->second)
        pin.Description = mine->second;
    });
  }
}

}  // namespace

void TIOInterface::readFromStream(TStream& stream, TReader& r) {
  // A read ends any before-run values: the pins now hold the record's.
  FValuesBeforeRun.clear();
  TIOPort::readFromStream(stream, r);
  // Taken after the device's own part and before the ports read, so it holds the texts the ports
  // had before this record.
  const TPinTexts before = PinTextsOf(Ports);
  for (auto& port : Ports) port->readFromStream(stream, r);
  TranslateStockDescriptions(*this, before);
  RebuildPinList();
}

void TIOInterface::ClearPins() {
  Pins.clear();
  PinListChanged();
}

uint64_t TIOInterface::NextPinListVersion() {
  static uint64_t counter = 0;
  // One counter shared by all devices: each call gives a new number.
  return ++counter;
}

void TIOInterface::SimStart() {
  TNT40& driver = PortAccessDriver();
  const int32_t opened = driver.OpenDevice();
  const uint32_t asked = driver.RangeRequests();
  const int32_t refused = RequestPortAccess();
  const int32_t activated = driver.ActivatePermissionMap();
  // A device at I/O ports that this run does not reach (real ports off, or refused) runs on
  // the simulated register map, with nothing connected.
  if (driver.RangeRequests() != asked && (!RealPortsEnabled || opened || refused || activated))
    OpenFailed = true;
  Running = true;
  for (auto& port : Ports) port->SimStart();
}

std::vector<std::vector<std::unique_ptr<TPin>>*> TIOInterface::PinLists() {
  std::vector<std::vector<std::unique_ptr<TPin>>*> lists{&Pins};
  for (auto& port : Ports) lists.push_back(&port->Pins);
  return lists;
}

void TIOInterface::StartRun(const std::function<void()>& preset) {
  // Kept from the first start only, so a restart within a run keeps the values of before the whole
  // run.
  if (FValuesBeforeRun.empty())
    for (const auto* list : PinLists()) {
      std::vector<Extended>& values = FValuesBeforeRun.emplace_back();
      for (const auto& pin : *list) values.push_back(pin->Value);
    }
  ForgetWrites();
  preset();
  OpenFailed = false;
  RunWarning.clear();
  for (auto& port : Ports) port->RunWarning.clear();
  // A vendor library that fails to load during SimStart raises FailedLoads, which marks the start
  // as failed.
  const uint32_t failedLoads = TVendorLibrary::FailedLoads;
  SimStart();
  if (TVendorLibrary::FailedLoads != failedLoads) OpenFailed = true;
}

QStringList TIOInterface::RunWarnings() const {
  QStringList said;
  if (!RunWarning.isEmpty()) said << RunWarning;
  for (const auto& port : Ports)
    if (!port->RunWarning.isEmpty()) said << port->RunWarning;
  return said;
}

TIOInterface::TNotedSettings TIOInterface::Settings() {
  const auto recordOf = [](TIOPort& object, TRecordPart part) {
    // RecordPart is set for this write only and restored afterwards; NoPorts gives the device
    // part, NoPins a port without its pins.
    const QScopedValueRollback writing(RecordPart, part);
    TMemoryStream stream;
    TWriter writer(stream);
    object.writeToStream(stream, writer);
    return stream.Data();
  };
  TNotedSettings s;
  s.Own = recordOf(*this, TRecordPart::NoPorts);
  for (auto& port : Ports) {
    s.Identities.push_back(port->Identity);
    s.Ports.push_back(recordOf(*port, TRecordPart::NoPins));
    std::vector<TPin>& pins = s.Pins.emplace_back();
    for (const auto& pin : port->Pins) pins.push_back(*pin);
  }
  return s;
}

void TIOInterface::NoteSettings() { FNoted = Settings(); }

bool TIOInterface::RestartIfChanged(const std::function<void()>& preset) {
  // FNoted is taken and emptied, so each noting serves one comparison.
  const TNotedSettings noted = std::exchange(FNoted, {});
  const TNotedSettings now = Settings();
  // Whether pin i of port p reads or writes what it did.
  const auto sourceKept = [&](size_t p, size_t i) {
    // Pin i keeps its source only when the device part, its port's record and pin count are as
    // noted and the pin has the same source; a port beyond the noted ones never does.
    return noted.Own == now.Own && p < noted.Ports.size() && noted.Ports[p] == now.Ports[p] &&
           noted.Pins[p].size() == now.Pins[p].size() &&
           now.Pins[p][i].SameSource(noted.Pins[p][i]);
  };
  // Port identities count too: the same settings on another port object are a change.
  bool changed =
      noted.Own != now.Own || noted.Ports != now.Ports || noted.Identities != now.Identities;
  for (size_t p = 0; p < now.Pins.size(); ++p)
    for (size_t i = 0; i < now.Pins[p].size(); ++i) changed = changed || !sourceKept(p, i);
  if (!changed) return false;
  // A pin whose source changed shows nothing of the old one; the start may give it a value.
  std::vector<std::vector<bool>> kept;
  for (size_t p = 0; p < Ports.size(); ++p) {
    std::vector<bool>& keeps = kept.emplace_back();
    for (size_t i = 0; i < Ports[p]->Pins.size(); ++i) {
      keeps.push_back(sourceKept(p, i));
      if (keeps.back()) continue;
      TPin& pin = *Ports[p]->Pins[i];
      pin.Value = 0;
      pin.StringValue.clear();
    }
  }
  // SimStop clears the wait callback and the stop flag; they are kept here and set again, since
  // the restart happens inside the same run.
  const std::function<void()> wait = OnWait;
  const bool* stop = StopRequest;
  SimStop();
  SetWaitCallback(wait, stop);
  // The device is found again as at the run's start: the settings may name another one.
  LocateDevice();
  StartRun(preset);
  // The readings of an unchanged source go on as they were, whatever the start gave them.
  for (size_t p = 0; p < Ports.size(); ++p)
    for (size_t i = 0; i < Ports[p]->Pins.size(); ++i) {
      TPin& pin = *Ports[p]->Pins[i];
      // A start that built its ports anew keeps nothing of before.
      if (p >= kept.size() || i >= kept[p].size() || !kept[p][i] || pin.Direction == 1) continue;
      const TPin& was = now.Pins[p][i];
      pin.Value = was.Value;
      pin.StringValue = was.StringValue;
      pin.LastLevel = was.LastLevel;
      pin.Timestamp = was.Timestamp;
    }
  return true;
}

void TIOInterface::EndRun() {
  SwapValuesBeforeRun();
  FValuesBeforeRun.clear();
}

void TIOInterface::SwapValuesBeforeRun() {
  // A list that the run rebuilt to another length has no values of before.
  const auto lists = PinLists();
  // The lists come in PinLists order, the device's proxies first and then each port, matching how
  // StartRun stored them.
  for (size_t l = 0; l < lists.size() && l < FValuesBeforeRun.size(); ++l) {
    std::vector<Extended>& values = FValuesBeforeRun[l];
    if (lists[l]->size() != values.size()) continue;
    for (size_t i = 0; i < values.size(); ++i) std::swap((*lists[l])[i]->Value, values[i]);
  }
}

void TIOInterface::SimStop() {
  PortAccessDriver().CloseDevice();
  Running = false;
  OnWait = nullptr;
  StopRequest = nullptr;
  LineLoss = nullptr;
  for (auto& port : Ports) {
    // Whatever one port's stop throws, the others stop, and the device's own stop goes on to
    // let go of what it holds; the run's end says it (TakeFailure).
    try {
      port->SimStop();
    } catch (...) {
      // Only the first stop failure is kept.
      if (FStopFailure.isEmpty()) FStopFailure = CaughtText();
    }
    port->Running = false;
    port->OnWait = nullptr;
    port->StopRequest = nullptr;
  }
}

// Hands out the first stop failure once and clears it.
QString TIOInterface::TakeFailure() { return std::exchange(FStopFailure, {}); }

void TIOInterface::LetGo() {
  // Unlike SimStop, no port's SimStop is called: the driver is closed and everything is marked as
  // not running.
  PortAccessDriver().CloseDevice();
  Running = false;
  LineLoss = nullptr;
  SetWaitCallback({}, nullptr);
  for (auto& port : Ports) port->Running = false;
}

void TIOInterface::SetWaitCallback(const std::function<void()>& callback,
                                   const bool* stopRequest) {
  OnWait = callback;
  StopRequest = stopRequest;
  for (auto& port : Ports) {
    port->OnWait = callback;
    port->StopRequest = stopRequest;
  }
}

void TIOInterface::BuildInfoLines() {
  InfoLines.clear();
  for (auto& port : Ports) {
    port->BuildInfoLines();
    InfoLines << port->InfoLines;
  }
}

void TIOInterface::Trigger() {
  for (auto& port : Ports) port->Trigger();
}

void TIOInterface::ForgetWrites() {
  TIOPort::ForgetWrites();
  for (auto& port : Ports) port->ForgetWrites();
}

QString MissingPinText() { return QStringLiteral("Pin nicht vorhanden!"); }

namespace {
QString ProxyText(const TPin* proxy, QString TPin::*text) {
  return proxy ? proxy->*text : MissingPinText();
}
}  // namespace

QString TIOInterface::GetInputPinDescription(int32_t index) {
  return ProxyText(Proxy(OutputPinCount, index), &TPin::Description);
}

QString TIOInterface::GetOutputPinDescription(int32_t index) {
  return ProxyText(Proxy(0, index), &TPin::Description);
}

QString TIOInterface::GetInputPinName(int32_t index) {
  return ProxyText(Proxy(OutputPinCount, index), &TPin::Name);
}

QString TIOInterface::GetOutputPinName(int32_t index) {
  return ProxyText(Proxy(0, index), &TPin::Name);
}

void TIOInterface::RebuildPinList() {
  ClearPins();
  OutputPinCount = 0;
  // Outputs (Direction 1) first, then inputs, each in port and pin order; a pin with any other
  // direction gets no proxy. E.g. a port of 8 outputs and one of 8 inputs gives proxies 0 to 7 for
  // outputs and 8 to 15 for inputs, with OutputPinCount 8.
  for (uint8_t direction : {uint8_t(1), uint8_t(0)}) {
    for (size_t p = 0; p < Ports.size(); ++p) {
      const auto& pins = Ports[p]->Pins;
      for (size_t i = 0; i < pins.size(); ++i) {
        if (pins[i]->Direction != direction) continue;
        auto proxy = std::make_unique<TPin>();
        proxy->CopyFrom(*pins[i]);
        proxy->PortIndex = int32_t(p);
        proxy->PinIndex = int32_t(i);
        Pins.push_back(std::move(proxy));
        if (direction == 1) ++OutputPinCount;
      }
    }
  }
  PinListChanged();
}

int32_t TIOInterface::InputPinCount() {
  // Rebuilt first, so the count follows the ports' current directions.
  RebuildPinList();
  return int32_t(Pins.size()) - OutputPinCount;
}

int32_t TIOInterface::ShowConfigDialog() {
  const int32_t result = ConfigDialog->exec();
  // Any result other than 1 (OK) reads the record snapshot back.
  if (result != 1) RestoreKonfigData();
  return result;
}

QDialog* TIOInterface::CreateConfigDialog() {
  auto* dialog = new TDefault_Dlg();
  dialog->HelpContext = 0;
  dialog->setWindowTitle(Name);
  dialog->PinBtn->setVisible(true);
  return dialog;
}

void TIOInterface::HoldRow(TProp& row) {
  // Disables the row and every control inside its editor panel.
  row.SetEnabled(false);
  for (QWidget* control : row.Editor->PropPanel->findChildren<QWidget*>())
    control->setEnabled(false);
}

TComboProp* TIOInterface::PinsRow(TComboProp* row,
                                  const std::function<bool(int32_t)>& keepsPins) const {
  // Acts only while pins are held: items whose index keepsPins rejects are greyed out; a combo
  // without a standard item model is left as it is.
  if (!PinsHeld()) return row;
  if (auto* model = qobject_cast<QStandardItemModel*>(row->Ed()->Combo->model()))
    for (int32_t i = 0; i < model->rowCount(); ++i)
      if (QStandardItem* item = model->item(i); item && !keepsPins(i)) item->setEnabled(false);
  return row;
}

// Null when the configuration dialog is no TDefault_Dlg, and AddRuntimeAdjustable then adds
// nothing.
TDefault_Dlg* TIOInterface::PropDialog() const { return dynamic_cast<TDefault_Dlg*>(ConfigDialog); }

void TIOInterface::AddRuntimeAdjustable(bool& runtimeAdjustable) {
  if (TDefault_Dlg* dialog = PropDialog())
    dialog->Props->AddCheckProp(Translate(QStringLiteral("Zur Laufzeit einstellbar")),
                                runtimeAdjustable);
}

void TIOInterface::PropagateBaseAddress() {
  for (auto& port : Ports) port->BaseAddress = BaseAddress;
}

void TIOInterface::FreePorts() {
  ClearPins();
  while (!Ports.empty()) Ports.pop_back();
}

void TIOInterface::SaveToIni(TIniFile& ini, const QString& section) {
  ini.WriteString(section, QStringLiteral("Name"), Name);
  ini.WriteString(section, QStringLiteral("Basisadresse"), Hex4(BaseAddress));
}

void TIOInterface::LoadFromIni(TIniFile& ini, const QString& section) {
  // A section without Basisadresse reads as 0000; the address is then handed to every port.
  BaseAddress = HexToWord(ini.ReadString(section, QStringLiteral("Basisadresse"),
                                         QStringLiteral("0000")));
  PropagateBaseAddress();
}

QString TIOInterface::Praefix() { return QStringLiteral("HW"); }
QString TIOInterface::BiboName() { return QStringLiteral("Hardware"); }
QString TIOInterface::Beschriftung() { return QStringLiteral("Interface"); }

QString TIOInterface::ClassName() const { return DeviceClassName(*this); }

// --- stock ports ---

void TIOPort::MakeBitPort(const QString& name, bool input) {
  Name = name;
  const QString prefix = input ? QStringLiteral("DI") : QStringLiteral("DO");
  // Eight pins, Bit 0 to Bit 7, named DI0 to DI7 or DO0 to DO7, over 0 to 5 with a fixed range.
  for (int i = 0; i < 8; ++i)
    AddPin(QStringLiteral("Bit %1").arg(i), prefix + QString::number(i), 0, 5, false);
  // Set after adding the pins, so that all eight take the direction.
  SetInputPort(input);
}

void TDOutPort::Create() {
  TIOPort::Create();
  MakeBitPort(Lang3("Digitalausgänge", "Digital outputs", "Sorties digitales"), false);
}

void TDInPort::Create() {
  TIOPort::Create();
  MakeBitPort(Lang3("Digitaleingänge", "Digital inputs", "Entrées digitales"), true);
}

void TAOutPort::Create() {
  TIOPort::Create();
  Name = Lang3("Analogausgänge", "Analogue outputs", "Sorties analogiques");
  SetInputPort(false);
}

void TAInPort::Create() {
  TIOPort::Create();
  Name = Lang3("Analogeingänge", "Analogue inputs", "Entrées analogiques");
  SetInputPort(true);
}

// --- registry and helpers ---

TClassRegistry<TIOInterface>& DeviceClasses() {
  static TClassRegistry<TIOInterface> registry;
  return registry;
}

// Only devices are registered; a port has no class name of its own.
QString DeviceClassName(const TIOPort& object) {
  const auto* device = dynamic_cast<const TIOInterface*>(&object);
  // A port is no device and gives an empty name.
  return device ? DeviceClasses().NameOf(*device) : QString();
}

Extended RoundSignificant(int32_t n, Extended x) {
  // n outside 1 .. 11, zero, infinities and NaN return x unchanged.
  if (n < 1 || n > 11 || x == 0 || !std::isfinite(x)) return x;
  // E.g. n 3 and x 1234.5: normalised to 1.2345 with exponent 3, scaled by 100 to 123.45, rounded
  // to 123, back to 1.23, then times 1000 gives 1230.
  int32_t exponent = 0;
  while (std::fabs(x) >= 10) {
    x /= 10;
    ++exponent;
  }
  while (std::fabs(x) < 1) {
    x *= 10;
    --exponent;
  }
  Extended scale = 1;
  for (int32_t i = 1; i < n; ++i) scale *= 10;
  // With n at most 11, x times scale stays below 1e11, well within int64.
  x = Extended(int64_t(std::rint(x * scale))) / scale;
  for (; exponent > 0; --exponent) x *= 10;
  for (; exponent < 0; ++exponent) x /= 10;
  return x;
}

void ShowDriverMissing(const QString& caption) {
  MessageBox(Lang3("Für dieses Gerät ist der Treiber des Herstellers erforderlich.\r"
                   "Installieren Sie die Software des Geräteherstellers",
                   "This device needs a device driver.\r"
                   "Install the software delivered from the device manufacturer.",
                   "Installez le logiciel depuis le CD livré avec le module."),
             caption, TMsgType::Warning, TMsgButtons::OK);
}
