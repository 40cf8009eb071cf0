/*
 * Builds an ME-4600 card as one analog input port, one analog output port and four digital ports,
 * all reached through the ME-4000 library and each doing nothing while it is not loaded. At run
 * start the input port turns each pin's range index, polarity and mode into the library's
 * constants in Params, so each cycle only reads them back. The configuration dialog edits copies
 * (ChannelCountIndex, PortIndex) that TakeRows applies. Its rows' change handlers already resize
 * and redirect the ports while the dialog is open, so the pin list follows. Analog input pins get
 * a pin dialog of their own through hooks on the pin editor.
 */
#include "drivers/usb_daq/meilhaus/me4600.h"

#include <QLabel>
#include <algorithm>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "io/pin_editor.h"

using namespace meilhaus;

namespace {

// The library's range constants by polarity (0 unipolar, 1 bipolar) and range index (0 2.5 V,
// 1 10 V), and its input mode constants by TPin::Mode.
constexpr int kRangeCodes[2][2] = {{0x20204, 0x20203}, {0x20202, 0x20201}};
constexpr int kModeCodes[2] = {0x20301, 0x20302};
constexpr int kInputTrigger = 0x20401;
constexpr int kOutputMode = 0x30101;
constexpr int kPortInput = 0x40201, kPortOutput = 0x40202;
// Output values are clamped to this, and Create gives each output pin this range.
constexpr double kOutputLimit = 10.0;
// Upper bound on the channel count wherever the card or its dialog sets it.
constexpr int32_t kMaxChannels = 32;

}  // namespace

TME4600AInPort::TME4600AInPort() : TMeilhausPort(ME4000Library()) {}

void TME4600AInPort::Create() {
  TMeilhausPort::Create();
  Name = PortKindName(TPortKind::AnalogueInputs);
  SetInputPort(true);
  // A new card starts with four channels, AD0..AD3. The port's own SetChannelCount has no clamp
  // and no pin-list rebuild.
  SetChannelCount(4);
}

void TME4600AInPort::SetChannelCount(int32_t n) {
  while (int32_t(Pins.size()) > std::max(n, 0)) Pins.pop_back();
  // New channels are numbered on from the current size, so growing from 4 to 6 adds AD4 and AD5.
  for (int32_t k = int32_t(Pins.size()); k < n; ++k) {
    AddPin(Lang3("Kanal ", "Channel ", "Canal ") + QString::number(k),
           QStringLiteral("AD") + QString::number(k), -10, 10, true);
  }
}

void TME4600AInPort::SimStart() {
  TMeilhausPort::SimStart();
  if (!LibraryLoaded()) return;
  for (auto& pin : Pins) {
    const int32_t range = pin->Params[kME4600RangeIndex];
    // A code is set only for a valid polarity (0, 1) and range index (0, 1); otherwise
    // Params[kME4600RangeCode] keeps what it held. For example, Option1 1 with range 1 picks
    // kRangeCodes[1][1].
    if (pin->Option1 < 2 && (range == 0 || range == 1))
      pin->Params[kME4600RangeCode] = kRangeCodes[pin->Option1][range];
    // Mode is a uint8_t, so this test admits only 0 and 1.
    if (pin->Mode < 2) pin->Params[kME4600ModeCode] = kModeCodes[pin->Mode];
  }
}

void TME4600AInPort::MachEsJetzt() {
  if (!LibraryLoaded()) return;
  // The channel number is the pin's index, so pin k reads AD k.
  for (size_t i = 0; i < Pins.size(); ++i) {
    TPin& pin = *Pins[i];
    int16_t digit = 0;
    me4000AISingle(Card(), int(i), pin.Params[kME4600RangeCode], pin.Params[kME4600ModeCode],
                   kInputTrigger, 0, 0, &digit);
    double volts = 0;
    // The digit goes back to volts with the range code it was taken in.
    me4000AIDigitToVolt(digit, pin.Params[kME4600RangeCode], &volts);
    pin.SetValue(volts);
  }
}

TME4600AOutPort::TME4600AOutPort() : TMeilhausPort(ME4000Library()) {}

void TME4600AOutPort::Create() {
  TMeilhausPort::Create();
  // Four channels, numbered 0..3, each with the range -kOutputLimit..kOutputLimit.
  MakeNumberedPort(*this, TPortKind::AnalogueOutputs, Lang3("Kanal ", "Channel ", "Canal "),
                   QStringLiteral("DA"), 0, 3, -kOutputLimit, kOutputLimit);
}

void TME4600AOutPort::MachEsJetzt() {
  if (!LibraryLoaded()) return;
  for (size_t i = 0; i < Pins.size(); ++i) {
    TPin& pin = *Pins[i];
    // Pins whose value WriteDue does not report are skipped, so unchanged outputs cost no library
    // call.
    if (!pin.WriteDue(pin.Value)) continue;
    // The pin shows what the card puts out; a circuit that keeps sending a value beyond the
    // limit has it written again every cycle.
    if (pin.Value > kOutputLimit) pin.Value = kOutputLimit;
    if (pin.Value < -kOutputLimit) pin.Value = -kOutputLimit;
    int16_t digit = 0;
    me4000AOVoltToDigit(double(pin.Value), &digit);
    // Channel i is the pin's index, so pin k drives DA k.
    me4000AOSingle(Card(), int(i), kOutputMode, 0, 0, digit);
    pin.TakeWritten(pin.Value);
  }
}

TME4600DPort::TME4600DPort(int32_t portNumber)
    : TMeilhausPort(ME4000Library()), PortNumber(portNumber) {}

// PortNumber 0..3 gives the letters A..D; for example, 2 gives 'C'.
QChar TME4600DPort::Letter() const { return QChar(char16_t(u'A' + PortNumber)); }

void TME4600DPort::Create() {
  TMeilhausPort::Create();
  // Eight pins per port, for bits 0..7.
  AddNumberedPins(*this, QStringLiteral("Port ") + Letter() + QStringLiteral(" - Bit"),
                  QString(Letter()), 0, 7, 0, 5, false);
  // New ports start as inputs, and SetDirection also gives the port its name.
  SetDirection(0);
}

void TME4600DPort::SetDirection(int32_t direction) {
  Direction = direction == 1 ? 1 : 0;
  // The name follows the direction; for example, port 1 as an output is named "Port B (Output)" in
  // English.
  SetInputPort(Direction == 0);
  Name = QStringLiteral("Port ") + Letter() +
         (Direction == 0 ? Lang3(" (Eingang)", " (Input)", " (Entrée)")
                         : Lang3(" (Ausgang)", " (Output)", " (Sortie)"));
}

void TME4600DPort::SimStart() {
  TMeilhausPort::SimStart();
  // The direction is configured once per run, before any exchange.
  if (LibraryLoaded())
    me4000DIOConfig(Card(), PortNumber, Direction == 0 ? kPortInput : kPortOutput);
}

void TME4600DPort::MachEsJetzt() {
  if (!LibraryLoaded()) return;
  if (IsInputPort) {
    uint8_t v = 0;
    me4000DIOGetByte(Card(), PortNumber, &v);
    // The byte read fills the port's eight pins.
    SetBits16(v);
    return;
  }
  const uint16_t m = GetBits16();
  // An unchanged bit pattern is not written again.
  if (!LastWritten.Due(m)) return;
  // Only the low eight bits, one per pin, reach the card.
  me4000DIOSetByte(Card(), PortNumber, uint8_t(m));
  LastWritten.Take(m);
}

void TME4600DPort::writeToStream(TStream& stream, TWriter& writer) {
  TMeilhausPort::writeToStream(stream, writer);
  // The direction follows the base data, in the order readFromStream reads it back.
  writer.WriteInteger(Direction);
}

void TME4600DPort::readFromStream(TStream& stream, TReader& reader) {
  TMeilhausPort::readFromStream(stream, reader);
  // SetDirection renames the port as well, and turns any value but 1 into an input.
  SetDirection(reader.ReadInteger());
}

void TME4600::Create() {
  TMeilhausLibraryCard::Create();
  Name = Lang3("Meilhaus ME-4600-Karte", "Meilhaus ME-4600 card",
               "Carte d´extension Meilhaus ME-4600");
  // The order of ports matters: Inputs() reads Ports[0] and Digital(k) reads Ports[2 + k], so the
  // output port must stay at index 1.
  AddPort<TME4600AInPort>(*this);
  AddPort<TME4600AOutPort>(*this);
  for (int32_t k = 0; k < 4; ++k) AddPort<TME4600DPort>(*this, k);
  CompletePorts(*this);
}

void TME4600::SetChannelCount(int32_t n) {
  // For example, 0 becomes 1 and 40 becomes 32. RebuildPinList then refreshes the card's pin list.
  Inputs().SetChannelCount(std::clamp(n, 1, kMaxChannels));
  RebuildPinList();
}

int32_t TME4600::ShowConfigDialog() {
  // The dialog shows even without the library, after the warning.
  EnsureLibrary();
  return TIOInterface::ShowConfigDialog();
}

void TME4600::AddRows(TPropScrollbox& props) {
  TMeilhausCard::AddRows(props);
  props.AddCaptionProp(Translate(QStringLiteral("A/D")));
  // The row starts from the port's actual channel count, not from the stored copy.
  ChannelCountIndex = int32_t(Inputs().Pins.size());
  TSpinProp* count = PinsRow(
      props.AddSpinProp(Translate(QStringLiteral("Kanäle")), ChannelCountIndex, 50, 32, 1));
  props.AddCaptionProp(Translate(QStringLiteral("Richtung")));
  std::array<TComboProp*, 4> directions{};
  for (size_t k = 0; k < 4; ++k) {
    // Each port's direction is the combo's index (0 input, 1 output).
    PortIndex[k] = Digital(k).Direction;
    directions[k] = PinsRow(props.AddComboProp(
        QStringLiteral("Port ") + QChar(char16_t(u'A' + k)), PortIndex[k], 130, DirectionItems()));
  }
  // Each row change applies the rows to the ports at once and hands the rebuilt ports to the pin
  // editor. TakeRows applies the copies again on OK.
  const auto changed = [this, count, directions](TProp*) {
    Inputs().SetChannelCount(std::clamp(count->Value(), 1, kMaxChannels));
    for (size_t k = 0; k < 4; ++k) Digital(k).SetDirection(directions[k]->ItemIndex());
    PinPortDlg().PinEdit->SetPortliste(&Ports);
    RebuildPinList();
  };
  count->OnChange = changed;
  for (TComboProp* row : directions) row->OnChange = changed;
  // Called once so that the ports match the rows as the dialog opens.
  changed(nullptr);
  InstallPinHooks();
}

void TME4600::InstallPinHooks() {
  TPinEdit& editor = *PinPortDlg().PinEdit;
  editor.OnConfigure = [this](TPinEdit* sender) {
    TPin* pin = sender->CurrentPin();
    // Pins without an adjustable range ignore the configure request.
    if (!pin || !pin->RangeAdjustable) return;
    ConfigurePin(*pin);
    sender->ShowPin(pin);
    // Freeing the pin dialog cleared the pin editor's hooks.
    InstallPinHooks();
  };
  editor.OnPinChange = [](TPinEdit* sender) {
    const TPin* pin = sender->CurrentPin();
    if (pin && pin->RangeAdjustable) sender->RangeLabel->setText(PinSummary(*pin));
  };
}

bool TME4600::ConfigurePin(TPin& pin) {
  // The dialog edits these locals, so the pin changes only when RunPinDialog succeeds.
  int32_t range = pin.Params[kME4600RangeIndex];
  int32_t polarity = pin.Option1;
  int32_t mode = pin.Mode;
  if (!RunPinDialog(pin, [&](TPropScrollbox& rows) {
        rows.AddComboProp(Translate(QStringLiteral("Bereich")), range, 120,
                          {QStringLiteral("2,5 V"), QStringLiteral("10 V")});
        rows.AddComboProp(
            Translate(QStringLiteral("Polarität")), polarity, 120,
            {Translate(QStringLiteral("Unipolar")), Translate(QStringLiteral("Bipolar"))});
        rows.AddComboProp(Translate(QStringLiteral("Modus")), mode, 120,
                          {QStringLiteral("Single-ended"), QStringLiteral("Differential")});
      }))
    return false;
  // The library codes in Params are recomputed from these at the next SimStart, so a change
  // reaches the card only from the next run.
  pin.Params[kME4600RangeIndex] = range;
  pin.Option1 = uint8_t(polarity);
  pin.Mode = uint8_t(mode);
  return true;
}

QString TME4600::PinSummary(const TPin& pin) {
  // Any nonzero value reads as 10 Volt, bipolar or differential. For example, range 1, Option1 0
  // and Mode 1 give "10 Volt, unipolar, differential".
  return QString::fromLatin1(pin.Params[kME4600RangeIndex] == 0 ? "2.5 Volt, " : "10 Volt, ") +
         QString::fromLatin1(pin.Option1 == 0 ? "unipolar, " : "bipolar, ") +
         QString::fromLatin1(pin.Mode == 0 ? "single-ended" : "differential");
}

void TME4600::TakeRows() {
  SetChannelCount(ChannelCountIndex);
  for (size_t k = 0; k < 4; ++k) Digital(k).SetDirection(PortIndex[k]);
}

void TME4600::readFromStream(TStream& stream, TReader& reader) {
  TMeilhausCard::readFromStream(stream, reader);
  // A record with more channels than the card has keeps the first 32.
  SetChannelCount(int32_t(Inputs().Pins.size()));
  PropagateBaseAddress();
}
