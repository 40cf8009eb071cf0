/*
 * Binds the Open Layers library, loaded at run time, and builds its devices on a shared base.
 * Boards are listed by name in one shared list whose entry 0 is "Kein". The device stores the
 * chosen index in BaseAddress and the board's name beside it. At each start it opens the board by
 * that name, then one subsystem with the number in Element, and it releases both at stop. The
 * counter/timer, digital and analog subclasses supply the pins, the rows and the per-cycle
 * exchange. A port builds its pins from a template pin, so SetPinCount can grow or shrink the port
 * to the chosen channel count.
 */
#include "drivers/ports_hid/open_layers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"
#include "platform/codec.h"
#include "platform/dynlib.h"

namespace open_layers {
namespace {

// The object is built on first use. Each entry pairs an exported name with the function-pointer
// variable this file calls under that name.
TVendorLibrary& OpenLayersLibrary() {
  static TVendorLibrary library(
      QStringLiteral("Oldaapi32.dll"),
      {{"olDaEnumBoards", &olDaEnumBoards},
       {"olDaInitialize", &olDaInitialize},
       {"olDaTerminate", &olDaTerminate},
       {"olDaGetDASS", &olDaGetDASS},
       {"olDaReleaseDASS", &olDaReleaseDASS},
       {"olDaGetSingleValue", &olDaGetSingleValue},
       {"olDaPutSingleValue", &olDaPutSingleValue},
       {"olDaSetDataFlow", &olDaSetDataFlow},
       {"olDaConfig", &olDaConfig},
       {"olDaSetRange", &olDaSetRange},
       {"olDaGetRange", &olDaGetRange},
       {"olDaSetChannelRange", &olDaSetChannelRange},
       {"olDaGetChannelRange", &olDaGetChannelRange},
       {"olDaGetEncoding", &olDaGetEncoding},
       {"olDaGetResolution", &olDaGetResolution},
       {"olDaSetCTMode", &olDaSetCTMode},
       {"olDaSetClockSource", &olDaSetClockSource},
       {"olDaSetGateType", &olDaSetGateType},
       {"olDaSetCascadeMode", &olDaSetCascadeMode},
       {"olDaSetPulseType", &olDaSetPulseType},
       {"olDaSetMeasureStartEdge", &olDaSetMeasureStartEdge},
       {"olDaSetMeasureStopEdge", &olDaSetMeasureStopEdge},
       {"olDaSetClockFrequency", &olDaSetClockFrequency},
       {"olDaSetPulseWidth", &olDaSetPulseWidth},
       {"olDaReadEvents", &olDaReadEvents},
       {"olDaStart", &olDaStart},
       {"olDaStop", &olDaStop}});
  return library;
}

// What the enumeration hands the callback: the names of the board last reported.
struct TBoardRecord {
  char BoardName[256];
  char DriverName[256];
};

// A name from the library, read no further than the record can hold.
void CopyName(char (&target)[256], const char* name) {
  // At most 255 characters are copied, so the terminator always fits; a null name gives an empty
  // string.
  const size_t n = name ? strnlen(name, sizeof target - 1) : 0;
  std::memcpy(target, name ? name : "", n);
  target[n] = '\0';
}

int32_t BoardEnumerator(const char* boardName, const char* driverName, void* record) {
  // Names are appended to the shared list, which RefreshBoardList has just reset to its single
  // "Kein" entry.
  QStringList& list = Boards();
  // A library that goes on reporting boards after it was asked to stop adds nothing more.
  if (list.size() > kMaxBoards) return 0;
  auto& names = *static_cast<TBoardRecord*>(record);
  CopyName(names.BoardName, boardName);
  CopyName(names.DriverName, driverName);
  list << FromAnsi(names.BoardName, qsizetype(std::strlen(names.BoardName)));
  return list.size() <= kMaxBoards ? 1 : 0;
}

}  // namespace

bool Load() { return OpenLayersLibrary().Load(); }
bool Loaded() { return OpenLayersLibrary().Loaded(); }
void Unload() { OpenLayersLibrary().Unload(); }

QStringList& Boards() {
  static QStringList list;
  return list;
}

void RefreshBoardList() {
  // Entry 0 is always "Kein", so boards are numbered from 1; without the library only that entry
  // remains.
  Boards() = QStringList{Translate(QStringLiteral("Kein"))};
  if (!Loaded()) return;
  // A zeroed record is passed to every callback as its context.
  TBoardRecord record{};
  olDaEnumBoards(BoardEnumerator, &record);
}

}  // namespace open_layers

using namespace open_layers;

// --- the port ---

void TOpenLayerPort::Create() {
  TIOPort::Create();
  TemplatePin.Name = QStringLiteral("DO");
  TemplatePin.Description = Translate(QStringLiteral("Ausgang")) + QLatin1Char(' ');
  TemplatePin.Min = 0;
  TemplatePin.Max = 5;
}

void TOpenLayerPort::SetPinCount(int32_t n) {
  // New pins are numbered by the current pin count; for example, growing from 2 pins to 4 adds DO2
  // and DO3.
  while (int32_t(Pins.size()) < n) {
    const QString index = QString::number(Pins.size());
    TPin& pin = AddPin(TemplatePin.Description + index, TemplatePin.Name + index,
                       TemplatePin.Min, TemplatePin.Max, TemplatePin.RangeAdjustable);
    // AddPin takes neither direction nor Option2, so both are copied from the template.
    pin.Direction = TemplatePin.Direction;
    pin.Option2 = TemplatePin.Option2;
  }
  while (int32_t(Pins.size()) > std::max(n, 0)) Pins.pop_back();
}

// --- the base ---

void TOpenLayerDevice::Create() {
  TIOInterface::Create();
  // The load result is not checked here; CheckLibrary tries the load again before a dialog opens
  // and at each start.
  open_layers::Load();
  Name = QStringLiteral("Data Translation Open Layers");
  RefreshBoardList();
  // The device has exactly one port, and the subclass's BuildPort fills it.
  DataPort = &AddPort<TOpenLayerPort>(*this);
  BuildPort(*DataPort);
  ChannelCount = DataPort->PinCount();
  RebuildPinList();
}

void TOpenLayerDevice::OpenSubsystem() {
  olDaGetDASS(BoardHandle, SubsystemType(), uint32_t(Element), &SubsystemHandle);
  // The subsystem is set to single-value data flow and then configured.
  olDaSetDataFlow(SubsystemHandle, kSingleValues);
  olDaConfig(SubsystemHandle);
}

bool TOpenLayerDevice::CheckLibrary() {
  if (open_layers::Load()) return true;
  ShowDriverMissing(QStringLiteral("Data Translation"));
  return false;
}

// The board is found by its name: the list's order may have changed since it was chosen.
void TOpenLayerDevice::PrepareRows() {
  CheckLibrary();
  RefreshBoardList();
  const QStringList& boards = Boards();
  // BaseAddress 0 means no board. The search starts at index 1, so "Kein" never matches a board
  // name, and a name not found gives one past the end of the list.
  const qsizetype found = BaseAddress == 0 ? 0 : boards.indexOf(BoardName, 1);
  Choice.Prepare(boards, int32_t(found >= 0 ? found : boards.size()),
                 BoardName.isEmpty() ? QStringLiteral("Board #%1").arg(BaseAddress) : BoardName);
  // The channel row starts from the port's actual pin count.
  ChannelCount = DataPort->PinCount();
}

void TOpenLayerDevice::AddRows(TPropScrollbox& props) {
  props.AddComboProp(Translate(QStringLiteral("Gerät")), Choice.Index, 130, Choice.Items);
}

void TOpenLayerDevice::AddSubsystemRows(TPropScrollbox& props, const QString& heading) {
  TOpenLayerDevice::AddRows(props);
  props.AddCaptionProp(heading);
  props.AddSpinProp(QStringLiteral("Subsystem #"), Element, 60, 255, 0);
}

void TOpenLayerDevice::TakeRows() {
  // The channel count is applied even when no board choice is taken.
  DataPort->SetPinCount(ChannelCount);
  const std::optional<int32_t> chosen = Choice.Taken();
  if (!chosen) return;
  // The index is stored together with the board's name, and the next PrepareRows finds the board
  // by that name.
  BaseAddress = uint16_t(*chosen);
  // "Kein" is no board's name: no board chosen keeps none.
  BoardName = *chosen > 0 ? Boards()[*chosen] : QString();
}

void TOpenLayerDevice::SimStart() {
  if (!CheckLibrary()) return;
  if (BaseAddress != 0) {
    // The board is opened only when one is chosen, and the subsystem only when the library
    // returned a handle.
    InitResult = olDaInitialize(ToAnsi(BoardName).constData(), &BoardHandle);
    if (BoardHandle != 0) OpenSubsystem();
  }
  // Every pin is zeroed at each start, even with no board.
  for (auto& pin : DataPort->Pins) pin->SetValue(0.0L);
  TIOInterface::SimStart();
}

void TOpenLayerDevice::SimStop() {
  // Nothing is stopped or released when the library is not loaded.
  if (!Loaded()) return;
  TIOInterface::SimStop();
  // What the start opened, whatever board the dialog has chosen since ("Kein" included).
  if (BoardHandle != 0) {
    olDaReleaseDASS(SubsystemHandle);
    olDaTerminate(BoardHandle);
    // The handles are zeroed so that a second stop releases nothing.
    SubsystemHandle = 0;
    BoardHandle = 0;
  }
}

// Element, BoardName and Reserved must be written in the same order readFromStream reads them.
void TOpenLayerDevice::writeToStream(TStream& stream, TWriter& writer) {
  TIOInterface::writeToStream(stream, writer);
  writer.WriteInteger(Element);
  writer.WriteString(BoardName);
  for (int32_t value : Reserved) writer.WriteInteger(value);
}

void TOpenLayerDevice::readFromStream(TStream& stream, TReader& reader) {
  TIOInterface::readFromStream(stream, reader);
  Element = reader.ReadInteger();
  BoardName = reader.ReadString();
  for (int32_t& value : Reserved) value = reader.ReadInteger();
}

// --- counter/timer ---

namespace {

// A counter/timer row: caption, items, the base added to the chosen index.
struct TCTRow {
  const char* Caption;
  QStringList (*Items)();
  uint32_t Base;
  // This holds a pointer to the function-pointer variable, so the pointer is read at call time,
  // after the library has loaded.
  int32_t (**Call)(uint32_t, uint32_t);
};

QStringList Edges() {
  return {QStringLiteral("Gate rising"), QStringLiteral("Gate falling"),
          QStringLiteral("Clock rising"), QStringLiteral("Clock falling")};
}

// Row k edits Settings[k], and the library receives the index plus Base; for example, Mode
// "One-Shot" (index 2) sends 702.
const std::array<TCTRow, 7>& CTRows() {
  static const std::array<TCTRow, 7> rows = {{
      {"Mode",
       [] {
         return QStringList{QStringLiteral("Event counting"),
                            QStringLiteral("Continuous pulse output"),
                            QStringLiteral("One-Shot"),
                            QStringLiteral("Repetitive one-shot"),
                            QStringLiteral("Up/down counting"),
                            QStringLiteral("Edge-to-edge measurement"),
                            QStringLiteral("Cont. Edge-to-edge measurement")};
       },
       700, &olDaSetCTMode},
      {"Clock Source",
       [] {
         QStringList items{QStringLiteral("Internal"), QStringLiteral("External")};
         for (int n = 1; n <= 16; ++n) items << QStringLiteral("Extra %1").arg(n);
         return items;
       },
       400, &olDaSetClockSource},
      {"Gate Type",
       [] {
         return QStringList{
             QStringLiteral("Software"),           QStringLiteral("High-Level"),
             QStringLiteral("Low-Level"),          QStringLiteral("High-Edge"),
             QStringLiteral("Low-Edge"),           QStringLiteral("Any level"),
             QStringLiteral("High-Level debounced"), QStringLiteral("Low-Level debounced"),
             QStringLiteral("High-Edge debounced"),  QStringLiteral("Low-Edge debounced"),
             QStringLiteral("Level debounced")};
       },
       500, &olDaSetGateType},
      {"Cascade", [] { return QStringList{QStringLiteral("Enabled"), QStringLiteral("Disabled")}; },
       900, &olDaSetCascadeMode},
      {"Pulse Type",
       [] { return QStringList{QStringLiteral("High-to-Low"), QStringLiteral("Low-to-High")}; },
       600, &olDaSetPulseType},
      {"Start Edge", Edges, 750, &olDaSetMeasureStartEdge},
      {"Stop Edge", Edges, 750, &olDaSetMeasureStopEdge},
  }};
  return rows;
}

// These indexes follow the pin order in BuildPort.
constexpr size_t kFRQ = 0, kPW = 1, kCNT = 2;

// The counter's outputs and the calls that set them.
const std::array<std::pair<size_t, int32_t (**)(uint32_t, double)>, 2> kCTOutputs = {{
    {kFRQ, &olDaSetClockFrequency},
    {kPW, &olDaSetPulseWidth},
}};

}  // namespace

void TOpenLayer_CT::BuildPort(TOpenLayerPort& port) {
  port.Name = QStringLiteral("Counter/Timer Subsystem");
  port.AddPin(QStringLiteral("Output frequency [Hz]"), QStringLiteral("FRQ"), 0, 1e12L, false)
      .Direction = 1;
  port.AddPin(QStringLiteral("Pulse width [%]"), QStringLiteral("PW"), 0, 100, false).Direction =
      1;
  port.AddPin(QStringLiteral("Count"), QStringLiteral("CNT"), 0, 1, false);
}

void TOpenLayer_CT::AddRows(TPropScrollbox& props) {
  AddSubsystemRows(props, QStringLiteral("Counter/Timer Subsystem"));
  for (size_t k = 0; k < CTRows().size(); ++k) {
    // The caption goes before row 5 and groups the start and stop edge rows.
    if (k == 5) props.AddCaptionProp(QStringLiteral("Edge-to-edge measurement"));
    props.AddComboProp(QString::fromLatin1(CTRows()[k].Caption), Settings[k], 180,
                       CTRows()[k].Items());
  }
}

void TOpenLayer_CT::OpenSubsystem() {
  olDaGetDASS(BoardHandle, SubsystemType(), uint32_t(Element), &SubsystemHandle);
  for (size_t k = 0; k < CTRows().size(); ++k)
    (*CTRows()[k].Call)(SubsystemHandle, uint32_t(Settings[k]) + CTRows()[k].Base);
  // The counter starts with the frequency and pulse width the circuit gives at the start, so
  // that the first exchange need not restart it.
  for (const auto& [index, set] : kCTOutputs)
    if (TPin* pin = PinAt(*DataPort, index)) {
      (*set)(SubsystemHandle, double(pin->Value));
      // Noting the value as written keeps the first cycle from seeing a change.
      pin->TakeWritten(pin->Value);
    }
  // The subsystem is configured and started only after every setting has been sent.
  olDaConfig(SubsystemHandle);
  olDaStart(SubsystemHandle);
}

void TOpenLayer_CT::MachEsJetzt() {
  if (!Exchanging()) return;
  // A changed frequency or pulse width stops, reconfigures and restarts the counter.
  for (const auto& [index, set] : kCTOutputs) {
    TPin* pin = PinAt(*DataPort, index);
    // Only changed outputs are sent, each with its own restart, so two changes in one cycle
    // restart the counter twice.
    if (!pin || !pin->WriteDue(pin->Value)) continue;
    pin->TakeWritten(pin->Value);
    olDaStop(SubsystemHandle);
    (*set)(SubsystemHandle, double(pin->Value));
    olDaConfig(SubsystemHandle);
    olDaStart(SubsystemHandle);
    Pause();
  }
  uint32_t count = 0;
  olDaReadEvents(SubsystemHandle, &count);
  // The counter's event count goes to the CNT pin every cycle.
  SetPinValue(*DataPort, kCNT, Extended(count));
  Pause();
}

void TOpenLayer_CT::SimStop() {
  // The counter is stopped before the base class releases the subsystem and the board.
  if (Loaded() && SubsystemHandle != 0) olDaStop(SubsystemHandle);
  TOpenLayerDevice::SimStop();
}

// --- digital input and output ---

void BuildSubsystemPort(TOpenLayerPort& port, const TOpenLayerSubsystem& subsystem) {
  port.Name = QString::fromLatin1(subsystem.PortName);
  TPin& t = port.TemplatePin;
  t.Name = QString::fromLatin1(subsystem.PinName);
  t.Description = QString::fromLatin1(subsystem.Description);
  t.Min = subsystem.Min;
  t.Max = subsystem.Max;
  t.RangeAdjustable = subsystem.Adjustable;
  t.Direction = subsystem.Direction;
  t.Option2 = subsystem.Option2;
  // Only missing pins take the template's texts and range; pins that already exist keep theirs.
  port.SetPinCount(subsystem.Count);
}

void TOpenLayerDigital::AddRows(TPropScrollbox& props) {
  AddSubsystemRows(props, DataPort->Name);
  QStringList ports;
  // The six items A..F give PortIndex 0..5, which is passed to the library as the channel.
  for (char c = 'A'; c <= 'F'; ++c) ports << QStringLiteral("Port ") + QChar(c);
  props.AddComboProp(QStringLiteral("Port"), PortIndex, 60, ports);
  PinsRow(props.AddSpinProp(Translate(QStringLiteral("Kanäle")), ChannelCount, 60, 16, 1));
}

void TOpenLayer_DIN::MachEsJetzt() {
  if (!Exchanging()) return;
  uint32_t value = 0;
  // The port's channel is read with gain 1.0, and its low 16 bits set the pins.
  olDaGetSingleValue(SubsystemHandle, &value, uint32_t(PortIndex), 1.0);
  DataPort->SetBits16(uint16_t(value));
  Pause();
}

void TOpenLayer_DOUT::MachEsJetzt() {
  if (!Exchanging()) return;
  const uint16_t mask = DataPort->GetBits16();
  // The mask is written only when LastMask reports it due.
  if (!LastMask.Due(mask)) return;
  LastMask.Take(mask);
  olDaPutSingleValue(SubsystemHandle, mask, uint32_t(PortIndex), 1.0);
  Pause();
}

// --- analog output and input ---

bool EditOpenLayersChannel(TPin& pin) {
  // The texts start from the pin's current values and are parsed back only when the dialog is
  // confirmed.
  QString minText = TNumberLimits().Shown(pin.Min);
  QString maxText = TNumberLimits().Shown(pin.Max);
  QString gainText = TNumberLimits().Shown(pin.Factor);
  // A cancelled dialog changes nothing and returns false.
  if (!RunPinDialog(pin, [&](TPropScrollbox& rows) {
        rows.AddNumberRangeProp(
            Translate(QStringLiteral("Bereich")) + QStringLiteral(" [min/max]"), minText,
            maxText);
        rows.AddNumberProp(Translate(QStringLiteral("Verstärkung")), gainText, 60);
      }))
    return false;
  // The rows took numbers; a text left as shown that is none (a stored NAN) keeps its value.
  pin.Min = TypedNumber(minText).value_or(pin.Min);
  pin.Max = TypedNumber(maxText).value_or(pin.Max);
  pin.Factor = TypedNumber(gainText).value_or(pin.Factor);
  return true;
}

void TOpenLayerAnalog::InstallPinHook() {
  PinPortDlg().PinEdit->OnConfigure = [this](TPinEdit* sender) {
    TPin* pin = sender->CurrentPin();
    if (!pin) return;
    EditOpenLayersChannel(*pin);
    sender->ShowPin(pin);
    // Freeing the pin dialog cleared the pin editor's hooks.
    InstallPinHook();
  };
}

void TOpenLayerAnalog::AddRows(TPropScrollbox& props) {
  AddSubsystemRows(props, DataPort->Name);
  PinsRow(props.AddSpinProp(Translate(QStringLiteral("Kanäle")), ChannelCount, 60, 32, 1));
  InstallPinHook();
}

uint16_t TOpenLayerAnalog::FullScale() const {
  // The resolution is clamped to 1..32 bits; 12 bits give 4095, and 16 bits or more give 65535.
  const int bits = std::clamp(Resolution, 1, 32);
  return uint16_t((uint64_t(1) << bits) - 1);
}

uint32_t TOpenLayerAnalog::SignBit() const {
  // For example, 12 bits give 800h.
  return uint32_t(1) << (std::clamp(Resolution, 1, 32) - 1);
}

void TOpenLayerAnalog::OpenSubsystem() {
  TOpenLayerDevice::OpenSubsystem();
  const uint32_t ss = SubsystemHandle;
  // Resolution and encoding are read first, because FullScale needs the resolution for each pin's
  // RawMax below.
  olDaGetResolution(ss, &Resolution);
  olDaGetEncoding(ss, &Encoding);
  double max = 0, min = 0;
  if (!Pins.empty()) {
    TPin& first = *Pins[0];
    // The first pin's range is sent as the subsystem range, and the range the library reports back
    // replaces it.
    olDaSetRange(ss, double(first.Max), double(first.Min));
    olDaConfig(ss);
    olDaGetRange(ss, &max, &min);
    first.Max = max;
    first.Min = min;
  }
  for (size_t i = 0; i < DataPort->Pins.size(); ++i) {
    TPin& pin = *DataPort->Pins[i];
    pin.RawMin = 0;
    pin.RawMax = FullScale();
    olDaSetChannelRange(ss, uint32_t(i), double(pin.Max), double(pin.Min));
    olDaConfig(ss);
    // A failed channel-range query (non-zero result) falls back to the subsystem range.
    if (olDaGetChannelRange(ss, uint32_t(i), &max, &min) != 0) olDaGetRange(ss, &max, &min);
    pin.Max = max;
    pin.Min = min;
  }
}

void TOpenLayer_DA::MachEsJetzt() {
  if (!Exchanging()) return;
  for (size_t i = 0; i < DataPort->Pins.size(); ++i) {
    TPin& pin = *DataPort->Pins[i];
    const Extended value = pin.Value;
    if (!pin.WriteDue(value)) continue;
    pin.TakeWritten(value);
    // The code of the value before the gain: the pin holds it only for the conversion.
    if (pin.Factor != 0) pin.Value = value / pin.Factor;
    const uint32_t raw = Straight(pin.ValueToRaw(), pin);
    pin.Value = value;
    // The pin's Factor is passed as the gain.
    olDaPutSingleValue(SubsystemHandle, raw, uint32_t(i), double(pin.Factor));
    Pause();
  }
}

void TOpenLayer_AD::MachEsJetzt() {
  if (!Exchanging()) return;
  for (size_t i = 0; i < DataPort->Pins.size(); ++i) {
    TPin& pin = *DataPort->Pins[i];
    uint32_t value = 0;
    olDaGetSingleValue(SubsystemHandle, &value, uint32_t(i), double(pin.Factor));
    pin.SetFromRaw(uint16_t(Straight(value, pin)));
    // The value read is divided by Factor: a reading of 6 with Factor 2 sets 3, and a Factor of 0
    // leaves the value as read.
    if (pin.Factor != 0) pin.SetValue(pin.Value / pin.Factor);
    Pause();
  }
}
