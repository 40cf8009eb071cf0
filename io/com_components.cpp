/*
 * Implements the serial-interface device and its eight port kinds: sending a byte, a byte
 * sequence, a number or a string; receiving a byte, a number or a string; and setting the RTS and
 * DTR lines. TComInterface holds exactly one port, which SetKind builds from the kind number 0 to
 * 7. For send kinds, the interface's MachEsJetzt watches the port's send pin and, on a falling
 * edge, wraps the port's payload in the prefix and suffix bytes. For receive kinds, a falling edge
 * on the interface's |CK output arms a read, and the port sets Busy until its data has arrived.
 * The kind is stored first in a record so that the right port exists before the rest is read.
 */
#include "io/com_components.h"

#include <algorithm>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/library_component.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/transfer_dialogs.h"
#include "io/pin_editor.h"
#include "platform/codec.h"

namespace {

// Holds one kind's short prefix, its library name and its label, each given in three languages in
// the same order as Lang3.
struct TKindTexts {
  const char* Prefix;
  TText3 Bibo;
  TText3 Label;
};

// Indexed by kind, in the same order as the SetKind switch: 0 CBS byte send, 3 CRB byte receive, 5
// OCTR RTS/DTR, 7 $CR string receive.
const TKindTexts kKinds[8] = {
    {"CBS", {"COM\rByte senden", "COM\rSend byte", "COM\rEnvoyer octet"},
     {"Byte senden", "Send byte", "Envoyer octet"}},
    {"CTS", {"COM\rBytefolge senden", "COM\rSend sequence", "COM\rEnvoyer séquence"},
     {"Bytefolge senden", "Send sequence", "Envoyer séquence"}},
    {"CVS", {"COM\rZahl senden", "COM\rSend value", "COM\rEnvoyer valeur"}, {"COM", "COM", "COM"}},
    {"CRB", {"COM\rByte empfangen", "COM\rReceive byte", "COM\rRecevoir octet"},
     {"Byte empfangen", "Receive byte", "Recevoir octet"}},
    {"CRV", {"COM\rZahl empfangen", "COM\rReceive value", "COM\rRecevoir valeur"},
     {"COM", "COM", "COM"}},
    {"OCTR", {"COM\rRTS / DTR", "COM\rRTS / DTR", "COM\rRTS / DTR"}, {"OCTR", "OCTR", "OCTR"}},
    {"$CS", {"COM\rString senden", "COM\rSend string", "COM\rEnvoyer string"},
     {"COM", "COM", "COM"}},
    {"$CR", {"COM\rString empfangen", "COM\rReceive string", "COM\rRecevoir string"},
     {"COM", "COM", "COM"}},
};

// Serves as the lower and upper limit of value and string pins, so their range is in effect
// unbounded.
constexpr Extended kHuge = 1e99L;

// Appends the |SND pin after the port's other pins, so for byte ports it lands at index 8 and for
// value and string ports at index 1, which is exactly the pin TComInterface::MachEsJetzt reads.
void AddSendPin(TIOPort& port) {
  port.AddPin(Lang3("Senden bei neg. Flanke", "Send at neg. edge", "Envoyer sur front desc."),
              QStringLiteral("|SND"), 0, 5, false);
  port.SetInputPort(false);
}

void AddBusyPin(TIOPort& port, bool number) {
  port.AddPin(number ? Lang3("BSY - Warten auf Zahl", "BSY - Wait for data", "BSY - Attente données")
                     : Lang3("BSY - Warten auf Byte", "BSY - Wait for data", "BSY - Attente données"),
              QStringLiteral("BSY"), 0, 5, false);
  port.SetInputPort(true);
}

// Packs the levels of up to the first eight pins into a byte, with pin i giving bit i. For
// example, if pins 0 and 2 are high the result is 5. Bits with no pin behind them stay 0.
uint8_t LowByte(const TIOPort& port) {
  uint8_t b = 0;
  for (size_t i = 0; i < 8 && i < port.Pins.size(); ++i)
    if (port.Pins[i]->IsHigh()) b |= uint8_t(1u << i);
  return b;
}

// The port must really be a TSerialPort. Nothing is written when there is no Comm or when there
// are no bytes to send.
void Send(TIOPort& port, const QByteArray& bytes) {
  auto& serial = static_cast<TSerialPort&>(port);
  if (serial.Comm && !bytes.isEmpty()) serial.Comm->Write(bytes.constData(), int32_t(bytes.size()));
}

}  // namespace

// --- send ports ---

void TComByteOutPort::Create() {
  TSerialDOutPort::Create();
  Name = Lang3("Byte senden", "Send byte", "Envoyer octet");
  AddSendPin(*this);
}

void TComByteOutPort::MachEsJetzt() { Send(*this, QByteArray(1, char(LowByte(*this)))); }

void TComByteOutPort::RecordSettings(TRecordFields& fields) { fields.Reserved(); }

void TComBytefolgeOutPort::Create() {
  TSerialDOutPort::Create();
  Name = Lang3("Bytefolge senden", "Send sequence", "Envoyer séquence");
  // Names the eight data pins DS0 to DS7, which requires the base Create to have made at least
  // eight pins.
  for (int i = 0; i < 8; ++i) Pins[size_t(i)]->Name = QStringLiteral("DS%1").arg(i);
  AddSendPin(*this);
  // Entry 0 is a header and entries 1 to 256 belong to the byte values 0 to 255, which is why
  // MachEsJetzt adds 1 to the index.
  Sequences = QStringList{QStringLiteral(" Definition")};
  for (int i = 0; i < 256; ++i) Sequences << QString();
}

void TComBytefolgeOutPort::MachEsJetzt() {
  // The data pins pick the sequence to send. For example, a pin value of 3 sends the parsed list
  // in Sequences[4].
  Send(*this, ParseByteList(Sequences.value(LowByte(*this) + 1)));
}

void TComBytefolgeOutPort::RecordSettings(TRecordFields& fields) {
  fields.Reserved();
  // Only the 256 entries are recorded. The header in entry 0 is not stored.
  for (int i = 1; i <= 256; ++i) fields.String(Sequences[i]);
}

void TComZahlOutPort::Create() {
  TSerialDOutPort::Create();
  Name = Lang3("Zahlenwert senden", "Send value", "Envoyer valeur");
  ClearPins();
  AddPin(Lang3("Zahlenwert", "Value", "Valeur"), QStringLiteral("Z"), -kHuge, kHuge, false);
  AddSendPin(*this);
}

void TComZahlOutPort::MachEsJetzt() {
  // At most 30 characters go out.
  Send(*this, ToAnsi(Format.FormatValue(double(Pins[0]->Value)).left(30)));
}

// The 255 written after the two digit counts marks a record in the newer layout, where the full
// Format follows.
void TComZahlOutPort::writeToStream(TStream& stream, TWriter& writer) {
  TSerialDOutPort::writeToStream(stream, writer);
  TRecordFields(writer).Reserved();
  WriteRawUInt8(writer, LegacyFlags);
  writer.WriteInteger(LegacyDigitsA);
  writer.WriteInteger(LegacyDigitsB);
  writer.WriteInteger(255);
  Format.WriteData(writer);
}

void TComZahlOutPort::readFromStream(TStream& stream, TReader& reader) {
  TSerialDOutPort::readFromStream(stream, reader);
  TRecordFields(reader).Reserved();
  LegacyFlags = ReadRawUInt8(reader);
  LegacyDigitsA = reader.ReadInteger();
  LegacyDigitsB = reader.ReadInteger();
  // Any other value in that slot means the older layout, in which the slot holds the number of
  // decimals and Format is rebuilt from the legacy fields. For example, with flags 4 and c = 2,
  // Digits comes from LegacyDigitsA and Decimals is 2.
  const int32_t c = reader.ReadInteger();
  if (c == 255) {
    Format.ReadData(reader);
  } else {
    Format.Flags = LegacyFlags;
    Format.Digits = LegacyFlags & 4 ? LegacyDigitsA : LegacyDigitsB;
    Format.Decimals = c;
  }
}

void TComStringOutPort::Create() {
  TSerialDOutPort::Create();
  Name = Lang3("String senden", "Send string", "Envoyer string");
  ClearPins();
  AddPin(QStringLiteral("String"), QStringLiteral("$"), -kHuge, kHuge, false);
  AddSendPin(*this);
}

void TComStringOutPort::MachEsJetzt() { Send(*this, ToAnsi(Pins[0]->StringValue)); }

void TComControlPort::Create() {
  TSerialDOutPort::Create();
  Name = QStringLiteral("RTS / DTR");
  ClearPins();
  AddPin(QStringLiteral("RTS"), QStringLiteral("RTS"), 0, 5, false);
  AddPin(QStringLiteral("DTR"), QStringLiteral("DTR"), 0, 5, false);
  SetInputPort(false);
}

// Sets both lines from the pin levels on every step. Only the first ECommError is logged, and
// later ones are caught without a message.
void TComControlPort::MachEsJetzt() {
  if (!Comm) return;
  try {
    CommSetRTS(*Comm, Pins[0]->IsHigh());
    CommSetDTR(*Comm, Pins[1]->IsHigh());
  } catch (const ECommError& e) {
    if (!FReported) qWarning("%s", e.what());
    FReported = true;
  }
}

// --- receive ports ---

void TComInPort::Trigger() {
  // A trigger that arrives while the port is busy is ignored. Otherwise the busy pin goes to 5
  // until the data has arrived.
  if (Busy) return;
  BusyPin().SetValue(5);
  Busy = true;
  ClearMessage();
}

void TComByteInPort::Create() {
  TSerialDInPort::Create();
  Name = Lang3("Byte empfangen", "Receive byte", "Recevoir octet");
  AddBusyPin(*this, false);
}

void TComByteInPort::MachEsJetzt() {
  // Reads at most one byte per step. If no byte is waiting or the read fails, Busy stays set, so
  // the next step tries again.
  if (!Busy || !Comm || Comm->InQueCount() <= 0) return;
  char b = 0;
  if (Comm->Read(&b, 1) != 1) return;
  SetBits16(uint8_t(b));  // the busy pin, bit 8, goes low with it
  Busy = false;
}

void TComByteInPort::RecordSettings(TRecordFields& fields) { fields.Reserved(); }

void TComByteInPort::SimStart() {
  TSerialDInPort::SimStart();
  Busy = false;
  // Every pin starts at 0, data pins and busy pin alike.
  for (auto& pin : Pins) pin->SetValue(0);
}

void TComMessageInPort::SetSyncString(const QString& text) {
  FSyncString = text;
  SyncBytes = ParseByteList(text);
  // Taken as a zero-terminated text.
  const qsizetype zero = SyncBytes.indexOf('\0');
  if (zero >= 0) SyncBytes.truncate(zero);
}

// The loop drains the queue only until a message is complete, so any bytes after the separator
// wait for the next trigger.
void TComMessageInPort::MachEsJetzt() {
  if (!Comm || Comm->Port() == NoPort) return;
  while (Busy && Comm->InQueCount() > 0) {
    char b = 0;
    if (Comm->Read(&b, 1) != 1) break;
    if (ReceiveBuffer.size() < 255) ReceiveBuffer.append(b);
    // The check runs after every byte, so the separator is found as soon as it ends the buffer,
    // and its length is cut off the end of the buffer to give the message.
    if (!SyncBytes.isEmpty() && ReceiveBuffer.contains(SyncBytes)) {
      TakeMessage(ReceiveBuffer.left(ReceiveBuffer.size() - SyncBytes.size()));
      Busy = false;
      ReceiveBuffer.clear();
    } else if (ReceiveBuffer.size() > 250) {
      ReceiveBuffer.remove(0, 1);
    }
  }
  if (!Busy) BusyPin().SetValue(0);
}

void TComMessageInPort::RecordSettings(TRecordFields& fields) {
  fields.Reserved();
  fields.String(FSyncString);
  // Parses the separator text into bytes again after loading, because only the text itself is
  // recorded.
  if (fields.Reading()) SetSyncString(FSyncString);
}

void TComMessageInPort::SimStart() {
  TSerialDInPort::SimStart();
  Busy = false;
  BusyPin().SetValue(0);
}

void TComZahlInPort::Create() {
  TComMessageInPort::Create();
  Name = Lang3("Zahlenwert empfangen", "Receive value", "Valeur reçue");
  ClearPins();
  // The number pin comes first, and the busy pin added next follows it.
  AddPin(Lang3("Zahlenwert", "Value", "Value"), QStringLiteral("Z"), -kHuge, kHuge, false);
  AddBusyPin(*this, true);
  SetSyncString(QStringLiteral("13"));
}

void TComZahlInPort::TakeMessage(const QByteArray& message) {
  Pins[0]->SetValue(ParseNumber(FromAnsi(message)));
}

void TComStringInPort::Create() {
  TComMessageInPort::Create();
  Name = Lang3("String empfangen", "Receive String", "String reçue");
  ClearPins();
  AddPin(QStringLiteral("String"), QStringLiteral("$"), -kHuge, kHuge, false);
  AddBusyPin(*this, true);
  SetSyncString(QStringLiteral("13"));
}

void TComStringInPort::SimStart() {
  TComMessageInPort::SimStart();
  Pins[0]->StringValue.clear();
}

void TComStringInPort::TakeMessage(const QByteArray& message) {
  Pins[0]->StringValue = FromAnsi(message);
}

// --- the device ---

void TComInterface::Create() {
  TSerialInterface::Create();
  Name = Lang3("serielle Schnittstelle", "Serial interface", "Interface série");
  SetKind(3);
  SetComNumber(0);
  RebuildPinList();
  PropagateBaseAddress();
  PrefixText.clear();
  SuffixText.clear();
  HelpContext = 41000;
}

// Frees the old ports and always leaves exactly one. Any kind above 6 gives string receive.
void TComInterface::SetKind(uint8_t kind) {
  Kind = kind;
  FreePorts();
  std::unique_ptr<TIOPort> port;
  switch (kind) {
    case 0: port = std::make_unique<TComByteOutPort>(); break;
    case 1: port = std::make_unique<TComBytefolgeOutPort>(); break;
    case 2: port = std::make_unique<TComZahlOutPort>(); break;
    case 3: port = std::make_unique<TComByteInPort>(); break;
    case 4: port = std::make_unique<TComZahlInPort>(); break;
    case 5: port = std::make_unique<TComControlPort>(); break;
    case 6: port = std::make_unique<TComStringOutPort>(); break;
    default: port = std::make_unique<TComStringInPort>(); break;
  }
  port->Create();
  Ports.push_back(std::move(port));
  if (kind == 0) SuffixText.clear();
  // Kinds 0, 1, 2 and 6 get a default suffix, while byte send clears it. Receive and control kinds
  // keep their suffix text.
  if (kind == 1 || kind == 2 || kind == 6) SuffixText = QStringLiteral("13 10");
  ParseFrames();
  RebuildPinList();
  // Receive kinds expose one output pin, which is the |CK clock.
  if (IsReceiveKind()) OutputPinCount = 1;
}

void TComInterface::ParseFrames() {
  PrefixBytes = ParseByteList(PrefixText);
  SuffixBytes = ParseByteList(SuffixText);
}

void TComInterface::PrepareInputNames() {
  if (IsReceiveKind()) OutputPinCount = 1;
}

QString TComInterface::GetOutputPinName(int32_t index) {
  if (index == 0 && IsReceiveKind()) return QStringLiteral("|CK");
  return TSerialInterface::GetOutputPinName(index);
}

// Only changes of the clock level act, with the threshold at 2.5. A rising edge just records the
// level, and a falling edge arms a read unless the port is already busy. For example, the values 5
// and then 0 trigger a read.
void TComInterface::SetOutputValue(int32_t index, Extended value) {
  if (index != 0 || !IsReceiveKind()) return TSerialInterface::SetOutputValue(index, value);
  const bool high = value > 2.5L;
  if (high == LastClock) return;
  LastClock = high;
  if (high) return;
  if (!static_cast<TComInPort&>(*Ports[0]).Busy) {
    Armed = true;
    Trigger();
  }
}

// Nothing runs without a COM number of at least 1.
void TComInterface::MachEsJetzt() {
  if (ComNumber < 1 || Ports.empty()) return;
  TIOPort& port = *Ports[0];
  if (IsSendKind()) {
    // Byte and sequence ports have their send pin at index 8, while the other send ports have it
    // at index 1.
    const bool high = port.Pins[Kind <= 1 ? 8 : 1]->IsHigh();
    if (!high && LastClock) {
      Send(port, PrefixBytes);
      port.MachEsJetzt();
      Send(port, SuffixBytes);
    }
    LastClock = high;
  } else if (IsReceiveKind()) {
    // Armed skips the port's read for one step after a trigger, so reading starts on the following
    // step.
    if (Armed)
      Armed = false;
    else
      port.MachEsJetzt();
  } else {
    // The control kind updates its lines on every step.
    port.MachEsJetzt();
  }
}

void TComInterface::SimStart() {
  // Clears the edge state before the base start, so a send pin that is low at the start does not
  // count as a falling edge.
  LastClock = false;
  Armed = false;
  TSerialInterface::SimStart();
  PurgeAtStart(*Comm());
}

void TComInterface::getKonfigData() {
  TSerialInterface::getKonfigData();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  TDefault_Dlg* d = PropDialog();
  // The control kind and the case with no dialog get no line parameters or options rows.
  if (Kind == 5 || !d) return;
  TPropScrollbox& rows = *d->Props;
  rows.AddCaptionProp(Translate(QStringLiteral("Parameter")));
  rows.AddComboProp(QStringLiteral("Baud"), SerialBaudChoice, 90, SerialBaudItems());
  rows.AddComboProp(QStringLiteral("Data"), SerialDataBitsChoice, 90, SerialDataBitsItems());
  rows.AddComboProp(QStringLiteral("Parity"), SerialParityChoice, 90, SerialParityItems());
  rows.AddComboProp(QStringLiteral("Stop"), SerialStopBitsChoice, 90, SerialStopBitsItems());
  rows.AddCaptionProp(Translate(QStringLiteral("Optionen")));
  if (Kind == 1) {
    Byte_Dlg().SetTexts(static_cast<TComBytefolgeOutPort&>(*Ports[0]).Sequences);
    SequenceChoice = 1;
    rows.AddDialogProp(Translate(QStringLiteral("Abfolgen")), SequenceChoice, &Byte_Dlg());
  }
  if (Kind == 2)
    rows.AddFormatProp(Translate(QStringLiteral("Format")),
                       static_cast<TComZahlOutPort&>(*Ports[0]).Format);
  if (Kind == 4 || Kind == 7)
    rows.AddSyncProp(Translate(QStringLiteral("Trennzeichen")),
                     static_cast<TComMessageInPort&>(*Ports[0]).SyncStringText());
  if (IsSendKind()) rows.AddFrameProp(Translate(QStringLiteral("Rahmen")), PrefixText, SuffixText);
}

void TComInterface::SetKonfigData() {
  TSerialInterface::SetKonfigData();
  // The sequence texts are copied back from the dialog only while SequenceChoice is 1.
  if (Kind == 1 && SequenceChoice == 1)
    static_cast<TComBytefolgeOutPort&>(*Ports[0]).Sequences = Byte_Dlg().Texts();
  std::shared_ptr<TCate> comm = Comm();
  comm->BisteGDM = false;
  comm->Multimeter = true;
  if (IsReceiveKind()) OutputPinCount = 1;
  if (Kind == 4 || Kind == 7) {
    auto& port = static_cast<TComMessageInPort&>(*Ports[0]);
    // Re-sets the separator so that a text edited in the dialog is parsed into bytes again.
    port.SetSyncString(port.SyncString());
  }
  ParseFrames();
  PropagateBaseAddress();
}

void TComInterface::writeToStream(TStream& stream, TWriter& writer) {
  // The kind is written before the base data because readFromStream must build the matching port
  // first.
  writer.WriteInteger(Kind);
  TSerialInterface::writeToStream(stream, writer);
  writer.WriteInteger(ComNumber);
  const std::shared_ptr<TCate> comm = Comm();
  writer.WriteInteger(comm->BaudRate());
  writer.WriteInteger(comm->Parity());
  writer.WriteInteger(comm->Databits());
  writer.WriteInteger(comm->Stopbits());
  writer.WriteString(PrefixText);
  writer.WriteString(SuffixText);
}

void TComInterface::readFromStream(TStream& stream, TReader& reader) {
  const int32_t kind = reader.ReadInteger();
  // Rejects a kind outside 0 to 7 before SetKind, which would otherwise map it to string receive,
  // and before kKinds could be indexed with it.
  if (kind < 0 || kind > 7)
    throw EDeviceRecordError(Lang3("Ungültige COM-Art %1", "Invalid COM kind %1",
                                   "Type COM invalide %1")
                                 .arg(kind));
  SetKind(uint8_t(kind));
  TSerialInterface::readFromStream(stream, reader);
  SetComNumber(reader.ReadInteger());
  const int32_t baud = reader.ReadInteger();
  const int32_t parity = reader.ReadInteger();
  const int32_t data = reader.ReadInteger();
  const int32_t stop = reader.ReadInteger();
  SetLineChoices(baud, parity, data, stop);
  PrefixText = reader.ReadString();
  SuffixText = reader.ReadString();
  ParseFrames();
  PropagateBaseAddress();
  if (IsReceiveKind()) OutputPinCount = 1;
}

// --- the texts of the eight classes ---

QString TComInterface::KindPraefix(uint8_t kind) { return QString::fromLatin1(kKinds[kind].Prefix); }
QString TComInterface::KindBiboName(uint8_t kind) { return kKinds[kind].Bibo.Text(); }
QString TComInterface::KindBeschriftung(uint8_t kind) { return kKinds[kind].Label.Text(); }

// Registers the eight device classes, one for each kind.
void RegisterComClasses() {
  KAL_REGISTER_DEVICE(TComByteSenden);
  KAL_REGISTER_DEVICE(TComBytefolgeSenden);
  KAL_REGISTER_DEVICE(TComZahlSenden);
  KAL_REGISTER_DEVICE(TComByteEmpfangen);
  KAL_REGISTER_DEVICE(TComZahlEmpfangen);
  KAL_REGISTER_DEVICE(TComControl);
  KAL_REGISTER_DEVICE(TComStringSenden);
  KAL_REGISTER_DEVICE(TComStringEmpfangen);
}
