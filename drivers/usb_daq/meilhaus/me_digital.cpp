/*
 * Gives each digital card a single port object whose letter picks the library's port number
 * through its kind's table and names the port. SetLetter rebuilds the pins with the kind's bit
 * count, plus extra pins for outputs, so the direction must be set before it; FinishCard and
 * TakeRows both call SetInputPort first. Each exchange reads or writes the whole word, and outputs
 * are written only when the word changed. The card's dialog edits PortIndex, DirIndex and
 * ModeIndex. Changing the letter rebuilds the port at once so the pin list follows.
 */
#include "drivers/usb_daq/meilhaus/me_digital.h"

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "io/pin_editor.h"

using namespace meilhaus;

namespace {

constexpr int kME8100Ports[] = {0, 1};
constexpr int kME1000Ports[] = {0, 1, 2, 3};
// The ME-1400's letters D..F map to 8..10, so PortNumber() is not LetterIndex().
constexpr int kME1400Ports[] = {0, 1, 2, 8, 9, 10};
// The ME-8100's 16 bits per port put "OE" at pin index 16.
const TMEDigitalKind kME8100{"ME-8100", kME8100Ports, 16};
const TMEDigitalKind kME1000{"ME-1000", kME1000Ports, 32};
const TMEDigitalKind kME1400{"ME-1400", kME1400Ports, 8};

// The ME-8100 output's "OE" follows its 16 data pins.
constexpr size_t kOutputEnable = 16;

}  // namespace

void TMEDIOPort::Create() {
  TMeilhausPort::Create();
  SetLetter(QLatin1Char('A'));
}

void TMEDIOPort::Rename() {
  Name = QString::fromLatin1(FKind.Label) + QStringLiteral(" Port ") + Letter;
}

// A letter the card has not (from a damaged file) is a new port's "A".
QChar TMEDIOPort::KnownLetter(int index) const {
  // For example, index 3 on an ME-8100 is unknown and gives 'A', while index 5 on an ME-1400 gives
  // 'F'.
  const bool known = index >= 0 && size_t(index) < FKind.PortNumbers.size();
  return QChar(char16_t(u'A' + (known ? index : 0)));
}

void TMEDIOPort::SetLetter(QChar letter) {
  // A character below 'A' gives a negative index and so also becomes 'A'.
  Letter = KnownLetter(letter.unicode() - u'A');
  Rename();
  RebuildPins(*this, [&] {
    AddNumberedPins(*this, QStringLiteral("Port ") + Letter + QStringLiteral(" Bit "),
                    QString(Letter), 0, FKind.Bits - 1, 0, 5, false);
    // Extra pins come after the data bits, which is why kOutputEnable equals the ME-8100's bit
    // count.
    if (!IsInputPort) AddExtraPins();
    SetInputPort(IsInputPort);
  });
}

void TMEDIOPort::writeToStream(TStream& stream, TWriter& writer) {
  TMeilhausPort::writeToStream(stream, writer);
  writer.WriteString(QString(Letter));
}

void TMEDIOPort::readFromStream(TStream& stream, TReader& reader) {
  TMeilhausPort::readFromStream(stream, reader);
  // The stored pins stay; the letter chooses the library's port and names the port.
  const QString letter = reader.ReadString();
  // A string not exactly one character long counts as index -1 and becomes 'A'.
  Letter = KnownLetter(letter.size() == 1 ? letter[0].unicode() - u'A' : -1);
  Rename();
}

TME8100DIOPort::TME8100DIOPort() : TStoredFields(ME8100Library(), kME8100) {}

void TME8100DIOPort::AddExtraPins() {
  AddPin(QStringLiteral("Output enable"), QStringLiteral("OE"), 0, 5, false);
}

void TME8100DIOPort::SimStart() {
  // Without the library even the base SimStart is skipped.
  if (!LibraryLoaded()) return;
  TMEDIOPort::SimStart();
  // The sink or source mode is set only for outputs, once per run.
  if (!IsInputPort) me8100SetSinkSourceMode(Card(), PortNumber(), SinkSource);
}

void TME8100DIOPort::MachEsJetzt() {
  if (!LibraryLoaded()) return;
  if (IsInputPort) {
    int32_t v = 0;
    me8100DIGetWord(Card(), PortNumber(), &v);
    // A negative result leaves the pins as they were.
    if (v >= 0) SetBits16(uint16_t(v));
    return;
  }
  // High impedance before a write while "OE" falls, driven after the write when it rises; the
  // first exchange of a run sets it either way.
  const bool enabled = PinHigh(*this, kOutputEnable);
  // When "OE" falls together with new data, the lines go to high impedance first, so the new word
  // is never driven.
  if (!enabled && LastOE.Due(false)) {
    me8100DIOSetTristateON(Card(), PortNumber());
    LastOE.Take(false);
  }
  const uint16_t m = GetBits16();
  if (LastWritten.Due(m)) {
    me8100DOSetWord(Card(), PortNumber(), m);
    LastWritten.Take(m);
  }
  if (enabled && LastOE.Due(true)) {
    me8100DIOSetTristateOFF(Card(), PortNumber());
    LastOE.Take(true);
  }
}

TME1000DIOPort::TME1000DIOPort() : TMEDIOPort(ME1000Library(), kME1000) {}

void TME1000DIOPort::SimStart() {
  if (!LibraryLoaded()) return;
  TMEDIOPort::SimStart();
  // 0 is input and 1 is output.
  me1000DIOSetPortDirection(Card(), PortNumber(), IsInputPort ? 0 : 1);
}

void TME1000DIOPort::MachEsJetzt() {
  if (!LibraryLoaded()) return;
  if (IsInputPort) {
    uint32_t v = 0;
    me1000DIGetLong(Card(), PortNumber(), &v);
    // The 32-bit word fills the port's 32 pins.
    SetBits32(v);
    return;
  }
  const uint32_t m = GetBits32();
  if (!LastWritten.Due(m)) return;
  me1000DOSetLong(Card(), PortNumber(), m);
  LastWritten.Take(m);
}

TME1400DIOPort::TME1400DIOPort() : TMEDIOPort(ME1400Library(), kME1400) {}

void TME1400DIOPort::SimStart() {
  if (!LibraryLoaded()) return;
  me1400DIOSetPortDirection(Card(), PortNumber(), IsInputPort ? 0 : 1);
  TMEDIOPort::SimStart();
}

void TME1400DIOPort::MachEsJetzt() {
  if (!LibraryLoaded()) return;
  if (IsInputPort) {
    int32_t v = 0;
    me1400DIGetByte(Card(), PortNumber(), &v);
    // Only the low byte is kept, one bit per pin.
    SetBits16(uint16_t(v & 0xFF));
    return;
  }
  const uint16_t m = GetBits16();
  if (!LastWritten.Due(m)) return;
  // Only the low eight bits reach the card.
  me1400DOSetByte(Card(), PortNumber(), uint8_t(m));
  LastWritten.Take(m);
}

// For example, "ME-1400".
QString TMEDigitalCard::Beschriftung() { return QString::fromLatin1(Port().Kind().Label); }

void TMEDigitalCard::FinishCard() {
  Name = QStringLiteral("Meilhaus ") + Beschriftung() + QStringLiteral(" Port");
  // The direction is set before SetLetter, so port A's pins are built as outputs, with "OE" on the
  // ME-8100.
  Port().SetInputPort(false);
  Port().SetLetter(QLatin1Char('A'));
  CompletePorts(*this);
}

void TMEDigitalCard::AddRows(TPropScrollbox& props) {
  TMeilhausCard::AddRows(props);
  PortIndex = Port().LetterIndex();
  DirIndex = Port().IsInputPort ? 0 : 1;
  QStringList letters;
  for (size_t k = 0; k < Port().Kind().PortNumbers.size(); ++k)
    letters << QStringLiteral("Port ") + QChar(char16_t(u'A' + k));
  // Every port of a card has as many bits: another letter keeps the count and directions.
  FPortRow = props.AddComboProp(QStringLiteral("Port"), PortIndex, 130, letters);
  FDirectionRow = PinsRow(
      props.AddComboProp(Translate(QStringLiteral("Richtung")), DirIndex, 130, DirectionItems()));
  // A new letter rebuilds the port and the pin list while the dialog is still open.
  FPortRow->OnChange = [this](TProp*) { PortRowsChanged(); };
  AddModeRow(props);
  // Brings the port in line with the rows; on the ME-8100 this also hides the mode row for an
  // input.
  PortRowsChanged();
}

void TMEDigitalCard::PortRowsChanged() {
  // The row's current item is used, not PortIndex, which the dialog updates only on OK.
  Port().SetLetter(QChar(char16_t(u'A' + FPortRow->ItemIndex())));
  RebuildPinList();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TMEDigitalCard::TakeRows() {
  // The direction comes first so that SetLetter builds the pins for it.
  Port().SetInputPort(DirIndex == 0);
  Port().SetLetter(QChar(char16_t(u'A' + PortIndex)));
}

void TMEDigitalCard::readFromStream(TStream& stream, TReader& reader) {
  TMeilhausCard::readFromStream(stream, reader);
  PropagateBaseAddress();
}

void TME8100::AddModeRow(TPropScrollbox& props) {
  // The cast holds because this card's port is a TME8100DIOPort.
  ModeIndex = static_cast<TME8100DIOPort&>(Port()).SinkSource;
  FModeRow = props.AddComboProp(Translate(QStringLiteral("Modus")), ModeIndex, 130,
                                {QStringLiteral("Sink"), QStringLiteral("Source")});
  // Only the ME-8100 reacts to the direction row, to show or hide the mode row.
  FDirectionRow->OnChange = [this](TProp*) { PortRowsChanged(); };
}

void TME8100::PortRowsChanged() {
  TMEDigitalCard::PortRowsChanged();
  // The mode row shows only while "Output" (index 1) is chosen.
  FModeRow->SetVisible(FDirectionRow->ItemIndex() != 0);
  PropDialog()->FitToRows();
}

void TME8100::TakeRows() {
  // SinkSource is stored before the base TakeRows rebuilds the port.
  static_cast<TME8100DIOPort&>(Port()).SinkSource = ModeIndex;
  TMEDigitalCard::TakeRows();
}

void TME1000::SaveToIni(TIniFile& ini, const QString& section) {
  SaveDeviceChoice(ini, section, Name, Hex4(BaseAddress));
}

void TME1000::LoadFromIni(TIniFile& ini, const QString& section) {
  // The loaded number then goes on to the port.
  BaseAddress = LoadDeviceNumber(ini, section);
  PropagateBaseAddress();
}

