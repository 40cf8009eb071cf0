/*
 * Speaks the serial protocols of the ELV IO88, M232, CSI 7002 and PC-IO 16. On each call of its
 * MachEsJetzt a device lets one of its ports run one step. The IO88 alternates its two ports. The
 * M232 cycles through outputs, inputs and one analog channel. The CSI 7002 and PC-IO 16 alternate
 * their output and input ports. For the last three, a TSerialRequest on the device decides when a
 * port's answer is complete or its request must be repeated; the port's awaiting flag and answer
 * buffer carry that state between calls, and answers are gathered one byte per call.
 */
#include "drivers/serial/elv_modules.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/transfer_dialogs.h"
#include "drivers/device_building.h"
#include "drivers/elv_frame.h"
#include "drivers/pin_access.h"
#include "io/pin_editor.h"

namespace {

using elv_frame::ETX;
using elv_frame::STX;
constexpr uint8_t SOH = 0x01, CR = 0x0D, ACK = 0x06;
constexpr uint8_t EOT = 0x04, DLE = 0x10;

// Replaces a port's stock pins by "<name><n>" described "<word> <n>".
void NumberedPins(TIOPort& port, const QString& name, const QString& word, int first, int last) {
  // The port keeps its name and its direction; only the pins change.
  MakeNumberedPort(port, port.Name, port.IsInputPort, word + QLatin1Char(' '), name, first, last);
}

// The data bytes that the CSI 7002 and PC-IO 16 frames escape with DLE, and the second bytes
// that stand for them on each module.
constexpr std::array<uint8_t, 3> kEscaped{SOH, EOT, DLE};
using TSubstitutes = std::array<uint8_t, 3>;
// Indexed like kEscaped. Example: on the CSI, the data byte EOT is sent as DLE 0x14.
constexpr TSubstitutes kCsiSubstitutes{0x11, 0x14, 0x20};
constexpr TSubstitutes kPcIoSubstitutes{0x81, 0x84, 0x90};

void AppendEscaped(QByteArray& frame, uint8_t x, const TSubstitutes& substitutes) {
  // Example on the PC-IO: 0x04 becomes DLE 0x84, while 0x05 goes as it is.
  for (size_t i = 0; i < kEscaped.size(); ++i)
    if (x == kEscaped[i]) {
      frame.append(char(DLE));
      frame.append(char(substitutes[i]));
      return;
    }
  frame.append(char(x));
}

// The byte after a DLE; an unknown one stands for DLE itself.
uint8_t Unescape(uint8_t y, const TSubstitutes& substitutes) {
  for (size_t i = 0; i < substitutes.size(); ++i)
    if (y == substitutes[i]) return kEscaped[i];
  return DLE;
}

}  // namespace

// ---- IO88 ----

void TIO88DOutPort::Create() {
  TSerialDOutPort::Create();
  Name = PortKindName(TPortKind::DigitalOutputs);
  // Eight pins numbered 0 to 7.
  NumberedPins(*this, QStringLiteral("DO"), Translate(QStringLiteral("Ausgang")), 0, 7);
}

void TIO88DOutPort::SimStart() {
  TSerialDOutPort::SimStart();
  // -1 matches no 8-bit pattern, so the first turn of a run always sends.
  LastPattern = -1;
}

void TIO88DOutPort::MachEsJetzt() {
  if (!CommOpen(*this)) return;
  // Only the low 8 bits of the pins reach the IO88.
  const uint8_t pattern = uint8_t(GetBits16());
  if (pattern != LastPattern) {
    QByteArray frame = Bytes({STX, 'o'});
    elv_frame::AppendByte(frame, pattern);
    frame.append(char(ETX));
    CommSend(*Comm, frame);
    LastPattern = pattern;
  }
  // The 10 ms wait follows every turn, whether a frame was sent or not, with NoMessagePump raised
  // just for its span.
  NoMessagePump = true;
  WaitMs(10);
  NoMessagePump = false;
}

void TIO88DInPort::Create() {
  TSerialDInPort::Create();
  Name = PortKindName(TPortKind::DigitalInputs);
  NumberedPins(*this, QStringLiteral("DI"), Translate(QStringLiteral("Eingang")), 0, 7);
}

void TIO88DInPort::MachEsJetzt() {
  if (!CommOpen(*this)) return;
  CommSend(*Comm, {STX, 'I', ETX});
  NoMessagePump = true;
  WaitMs(10);
  NoMessagePump = false;
  // Only the bytes queued after the wait are read. Received persists between calls, so a reply
  // that arrives later is finished on a later input turn.
  for (int32_t n = Comm->InQueCount(); n > 0; --n) {
    const int32_t b = CommReadByte(*Comm);
    if (b < 0) break;
    // Garbage without an ETX is not kept beyond a frame's length; the frame it spoils is
    // dropped at its ETX. A reply begun again (STX "I") drops the one cut short before it.
    if (Received.size() < 16) Received.append(char(b));
    const qsizetype size = Received.size();
    // Example: STX 'I' x STX 'I' keeps only the last STX 'I', which drops the reply cut short
    // before it.
    if (size > 2 && uint8_t(Received[size - 2]) == STX && Received[size - 1] == 'I')
      Received.remove(0, size - 2);
    if (b != ETX) continue;
    const QByteArray& r = Received;
    // Example: STX 'I' a b ETX passes a and b to AnswerData.
    if (r.size() >= 3 && uint8_t(r[0]) == STX && uint8_t(r.back()) == ETX && r[1] == 'I') {
      SetBits16(elv_frame::AnswerData(uint8_t(r[2]), r.size() > 3 ? uint8_t(r[3]) : 0));
    }
    // Every ETX ends the frame, good or bad, so a bad frame cannot spoil the next.
    Received.clear();
  }
}

void TIO88::InitLineSettings(TCate& comm) {
  // 9600 baud, even parity, one stop bit.
  SetModuleLine(comm, ___9600, Even, _1);
  comm.Multimeter = true;
}

void TIO88::SimStart() {
  TComByteDevice::SimStart();
  // Applied again after the base start.
  InitLineSettings(*Comm());
}

void TIO88::MachEsJetzt() {
  if (IsWaiting()) return;
  // Ports[0] is the output port and Ports[1] the input port. OutputTurn starts false, so the input
  // port has the first turn after construction; the flag is not reset at a run's start.
  if (OutputTurn) {
    OutputTurn = false;
    Ports[0]->MachEsJetzt();
  } else {
    OutputTurn = true;
    Ports[1]->MachEsJetzt();
  }
}

// ---- M232 ----

void TM232Request::Send(TCate& comm, const QByteArray& frame) {
  SendRequest(comm, frame);
  Awaiting = true;
}

bool TM232Request::Collect(TCate& comm) {
  const int32_t b = CommReadByte(comm);
  if (b < 0) return false;
  // An answer that came whole belongs to a request before: this byte begins the next.
  if (!Answer.isEmpty() && uint8_t(Answer.back()) == ACK) Answer.clear();
  // The 10-character cap keeps garbage from growing the buffer; an ACK past the cap is not stored
  // but still ends the answer.
  if (Answer.size() < 10) Answer.append(char(b));
  if (b != ACK) return false;
  Awaiting = false;
  return true;
}

QString TM232Request::Chars(int first, int count) const {
  // first is 1-based. Example: with Answer "3F" and ACK, Chars(1, 2) gives "3F"; a span past the
  // end gives fewer characters or none.
  return QString::fromLatin1(Answer.mid(first - 1, count));
}

void TM232DOutPort::Create() {
  TSerialDOutPort::Create();
  Name = PortKindName(TPortKind::DigitalOutputs);
  ClearPins();
}

void TM232DOutPort::MachEsJetzt() {
  // Lines that are inputs stay 1.
  uint8_t out = 0xFF;
  size_t k = 0;
  for (int line = 0; line < 8; ++line)
    if (!Inputs[size_t(line)] && !PinHigh(*this, k++)) out &= uint8_t(~(1u << line));
  // While the ACK is owed, each call reads one byte and sends nothing; the pattern computed above
  // goes out only on a later call.
  if (Request.Awaiting) {
    Request.Collect(*Comm);
    return;
  }
  QByteArray frame = Bytes({SOH, 'W'});
  // Two uppercase hex digits: 10 is sent as "0A".
  frame.append(QByteArray::number(out, 16).toUpper().rightJustified(2, '0'));
  frame.append(char(CR));
  Request.Send(*Comm, frame);
}

void TM232DInPort::Create() {
  TSerialDInPort::Create();
  Name = PortKindName(TPortKind::DigitalInputs);
  ClearPins();
}

void TM232DInPort::MachEsJetzt() {
  // The first call sends 'w'; later calls gather its answer.
  if (!Request.Awaiting) {
    Request.Send(*Comm, Bytes({SOH, 'w', CR}));
    return;
  }
  if (!Request.Collect(*Comm) || !Request.Trusted) return;
  // Two hex digits hold the inputs, bit n for line n; output lines are skipped, so pin k is the
  // k-th input line.
  const uint8_t value = HexByteToInt(Request.Chars(1, 2));
  size_t k = 0;
  for (int line = 0; line < 8; ++line)
    if (Inputs[size_t(line)]) SetPinDigital(*this, k++, (value >> line) & 1u);
}

void TM232AInPort::Create() {
  TSerialPort::Create();
  Name = PortKindName(TPortKind::AnalogueInputs);
  for (int n = 0; n < 6; ++n) {
    TPin& pin = AddPin(Lang3("Analog ", "Analogue ", "Analogique ") + QString::number(n) +
                           QStringLiteral("-Pin ") + QString::number(n + 1),
                       QStringLiteral("AN%1").arg(n), 0, 5, true);
    // Raised to 1024 for readings, which MachEsJetzt builds from three hex digits.
    pin.RawMax = 1024;
  }
  SetInputPort(true);
}

void TM232AInPort::SimStart() {
  TSerialPort::SimStart();
  Channel = 0;
  Request.Awaiting = false;
  // Sent once at each start and not awaited as a request, since Awaiting was just cleared.
  CommSend(*Comm, {SOH, 'M', '0', CR});
}

void TM232AInPort::MachEsJetzt() {
  if (!Request.Awaiting) {
    // The channel digit: channel 3 asks with 'a' '3'.
    Request.Send(*Comm, Bytes({SOH, 'a', uint8_t('0' + Channel), CR}));
    return;
  }
  if (!Request.Collect(*Comm) || !Request.Trusted) return;
  // Digits that did not arrive count 0.
  const uint16_t raw = uint16_t(HexByteToInt(Request.Chars(2, 2)) +
                                256 * HexByteToInt(Request.Chars(1, 1)));
  if (TPin* pin = PinAt(*this, size_t(Channel))) pin->SetFromRaw(raw);
}

void TM232::Create() {
  TComByteDevice::Create();
  Name = QStringLiteral("M232-Interface");
  // All eight lines start as inputs. State stays 1 only until a run's start, where ResetOutputs
  // sets it to 0.
  Inputs.fill(true);
  State = 1;
  AddPort<TM232DOutPort>(*this);
  AddPort<TM232DInPort>(*this);
  AddPort<TM232AInPort>(*this);
  // Built after the ports exist, because the pins go onto Ports[0] and Ports[1].
  BuildDigitalPins(Inputs);
  RebuildPinList();
  PropagateBaseAddress();
}

void TM232::BuildDigitalPins(const std::array<bool, 8>& inputs) {
  OutPort().ClearPins();
  InPort().ClearPins();
  for (int n = 0; n < 8; ++n) {
    // Lines become pins in line order on the port of their direction, which is the order both port
    // loops count k in.
    TIOPort& port = inputs[size_t(n)] ? static_cast<TIOPort&>(InPort()) : OutPort();
    TPin& pin = port.AddPin(QStringLiteral("Digital I/O %1").arg(n), QStringLiteral("I0%1").arg(n),
                            0, 5, false);
    pin.Direction = inputs[size_t(n)] ? 0 : 1;
  }
}

// 2400 baud, no parity, one stop bit.
void TM232::InitLineSettings(TCate& comm) { SetModuleLine(comm, ___2400, None, _1); }

void TM232::SimStart() {
  TComByteDevice::SimStart();
  // The ports take their own copies at each start, so a direction change takes effect at the next
  // start.
  OutPort().Inputs = Inputs;
  InPort().Inputs = Inputs;
  ResetOutputs();
}

void TM232::ResetOutputs() {
  // After a reset the output port is served first, and no port owes an answer.
  State = 0;
  for (TM232Request* r : {&OutPort().Request, &InPort().Request, &AnalogPort().Request})
    r->Awaiting = false;
  Request.Clear();
}

void TM232::MachEsJetzt() {
  if (!CommOpen(OutPort())) return;
  TIOPort& port = *Ports[size_t(State)];
  TM232Request& served = State == 0   ? OutPort().Request
                         : State == 1 ? InPort().Request
                                      : AnalogPort().Request;
  // A request not acknowledged is sent again, what has come of its answer kept; the next port's
  // turn comes once none is owed, and only then is a begun answer dropped.
  const auto serve = [&] {
    if (!served.Awaiting) Request.Begin(served.Answer);
    served.Trusted = Request.Trusted();
    port.MachEsJetzt();
  };
  // When Turn returns false the same port keeps the turn; only a true result lets State advance.
  if (!Request.Turn(*OutPort().Comm, served.Awaiting, serve, [] {})) return;
  // Moves on after each analog turn, 0 .. 5 and back to 0, so one channel is read per cycle of the
  // three ports.
  if (State == 2) AnalogPort().Channel = (AnalogPort().Channel + 1) % 6;
  State = (State + 1) % 3;
}

void TM232::getKonfigData() {
  TComByteDevice::getKonfigData();
  if (DirectionList.isEmpty())
    DirectionList << Translate(QStringLiteral("Eingang")) << Translate(QStringLiteral("Ausgang"));
  // Cleared each time and set only when the rows are built, so DirectionChanged passes over rows
  // that do not exist.
  DirectionRows = {};
  TDefault_Dlg* d = PropDialog();
  // Directions can be edited only outside a run and outside stand-alone mode.
  if (d && !StandAloneMode && !RunMode) {
    const QString digital = Translate(QStringLiteral("Digital"));
    d->Props->AddCaptionProp(QStringLiteral("I/O (") + digital + QLatin1Char(')'));
    for (size_t n = 0; n < 8; ++n) {
      DirectionChoice[n] = Inputs[n] ? 0 : 1;
      DirectionRows[n] = d->Props->AddComboProp(digital + QLatin1Char(' ') + QString::number(n),
                                                DirectionChoice[n], 130, DirectionList);
      DirectionRows[n]->OnChange = [this](TProp* sender) { DirectionChanged(sender); };
    }
  }
  PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TM232::DirectionChanged(TProp*) {
  for (size_t n = 0; n < 8; ++n)
    if (DirectionRows[n]) Inputs[n] = DirectionRows[n]->ItemIndex() == 0;
  BuildDigitalPins(Inputs);
  RebuildPinList();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TM232::SetKonfigData() {
  TComByteDevice::SetKonfigData();
  // Cleared, so DirectionChanged finds no rows and changes nothing afterwards.
  DirectionRows = {};
  if (!StandAloneMode && !RunMode) {
    std::array<bool, 8> chosen;
    for (size_t n = 0; n < 8; ++n) chosen[n] = DirectionChoice[n] == 0;
    // Pins are rebuilt only on a real change, so unchanged directions keep their pins.
    if (chosen != Inputs) {
      Inputs = chosen;
      BuildDigitalPins(Inputs);
    }
  }
  RebuildPinList();
}

void TM232::writeToStream(TStream& stream, TWriter& writer) {
  TComByteDevice::writeToStream(stream, writer);
  // Eight booleans follow the base data, and readFromStream reads them back in the same order.
  for (bool input : Inputs) writer.WriteBoolean(input);
}

void TM232::readFromStream(TStream& stream, TReader& reader) {
  TComByteDevice::readFromStream(stream, reader);
  // The ports receive these at SimStart, not here.
  for (bool& input : Inputs) input = reader.ReadBoolean();
}

// ---- CSI 7002 and PC-IO 16 ----

// A turn that sends a frame reads nothing: what waits then came before the frame (see
// TSerialRequest::Turn).
void TElvFrameOutPort::MachEsJetzt() {
  // While the EOT is owed, each call reads one byte; any other byte is dropped.
  if (Awaiting) {
    if (CommReadByte(*Comm) == EOT) Awaiting = false;
    return;
  }
  const uint16_t pattern = GetBits16();
  if (pattern == LastPattern) return;
  LastPattern = pattern;
  // LastPattern is stored before the acknowledge. The device sets it to -1 when the frame has to
  // be repeated, since only a differing pattern is sent.
  SendRequest(*Comm, SetFrame(pattern), true);
  Awaiting = true;
}

void TElvFrameInPort::MachEsJetzt() {
  if (!Awaiting) {
    SendRequest(*Comm, ReadFrame(), true);
    Awaiting = true;
    return;
  }
  const int32_t b = CommReadByte(*Comm);
  if (b < 0) return;
  // At most ten bytes are kept, but the EOT still ends the answer.
  if (Received.size() < 10) Received.append(char(b));
  if (b != EOT) return;
  // An untrusted answer leaves the pins as they are, but it still ends the wait.
  if (Trusted) SetBits16(Decode());
  Awaiting = false;
  Received.clear();
}

// 38400 baud, odd parity, two stop bits.
void TElvFrameDevice::InitLineSettings(TCate& comm) { SetModuleLine(comm, __38400, Odd, _2); }

void TElvFrameDevice::MachEsJetzt() {
  if (!CommOpen(OutPort())) return;
  const bool output = State == 0;
  // A reference, so Turn sees the served port's flag change inside serve.
  bool& awaiting = output ? OutPort().Awaiting : InPort().Awaiting;
  TIOPort& port = *Ports[size_t(State)];
  // Not acknowledged: the frame may never have arrived, so the next turn sends it again. A frame
  // begun is kept while its answer is owed, and dropped only once none is.
  const auto serve = [&] {
    if (!awaiting) Request.Begin(InPort().Received);
    InPort().Trusted = Request.Trusted();
    port.MachEsJetzt();
  };
  if (Request.Turn(*OutPort().Comm, awaiting, serve,
                   [&] { if (output) OutPort().LastPattern = -1; }))
    State = 1 - State;
}

void TElvFrameDevice::ClearTurns() {
  OutPort().Awaiting = false;
  InPort().Awaiting = false;
  InPort().Received.clear();
  Request.Clear();
}

void TCSI7002DOutPort::Create() {
  TElvFrameOutPort::Create();
  const QString relay = Translate(QStringLiteral("Relais"));
  Name = relay + QStringLiteral(" 1-8");
  NumberedPins(*this, QStringLiteral("R"), relay, 1, 8);
}

QByteArray TCSI7002DOutPort::SetFrame(uint16_t pattern) const {
  QByteArray frame = Bytes({SOH, 'A'});
  // The pattern's low byte, then its check byte XOR 0x40, each escaped. Example: relay 1 on gives
  // SOH 'A' DLE 0x11 0x41 EOT.
  AppendEscaped(frame, uint8_t(pattern), kCsiSubstitutes);
  AppendEscaped(frame, uint8_t(pattern ^ 0x40), kCsiSubstitutes);
  frame.append(char(EOT));
  return frame;
}

void TCSI7002DInPort::Create() {
  TElvFrameInPort::Create();
  const QString input = Translate(QStringLiteral("Eingang"));
  Name = input + QStringLiteral(" 1-8");
  NumberedPins(*this, QStringLiteral("IN"), input, 1, 8);
}

QByteArray TCSI7002DInPort::ReadFrame() const { return Bytes({SOH, 'D', 'E', EOT}); }

uint16_t TCSI7002DInPort::Decode() const {
  // Byte 2 holds the inputs; when it is DLE, byte 3 is its substitute.
  const uint8_t value = Char(2);
  return value == DLE ? Unescape(Char(3), kCsiSubstitutes) : value;
}

void TCSI7002::Create() {
  TElvFrameDevice::Create();
  Name = QStringLiteral("ELV-CSI 7002");
  AddPortsAndRebuild<TCSI7002DOutPort, TCSI7002DInPort>(*this);
  // The output port is served first.
  State = 0;
}

void TCSI7002::SimStart() {
  TElvFrameDevice::SimStart();
  ResetOutputs();
}

void TCSI7002::ResetOutputs() {
  ClearTurns();
  // -1 makes the next output turn send the pattern whatever it is.
  OutPort().LastPattern = -1;
  State = 0;
}

namespace {

// "OA0" .. "OA7" on connector pins 2..9, then "OB0" .. "OB7" on pins 15..22.
void PcIoPins(TIOPort& port, const QString& letter, const QString& word) {
  port.ClearPins();
  // Sixteen pins, bank A first and then bank B.
  for (const auto& [bank, offset] : {std::pair{QStringLiteral("A"), 2}, std::pair{QStringLiteral("B"), 15}})
    for (int n = 0; n < 8; ++n)
      port.AddPin(QStringLiteral("%1 %2%3 - Pin %4").arg(word, bank).arg(n).arg(n + offset),
                  letter + bank + QString::number(n), 0, 5, false);
  port.SetInputPort(port.IsInputPort);
}

}  // namespace

void TELVInterfaceDOutPort::Create() {
  TElvFrameOutPort::Create();
  Name = PortKindName(TPortKind::DigitalOutputs);
  PcIoPins(*this, QStringLiteral("O"), Translate(QStringLiteral("Ausgang")));
}

void TELVInterfaceDOutPort::SimStart() {
  TElvFrameOutPort::SimStart();
  // Sent at each start before any pattern and marked as awaited, so the first output turn waits
  // for its EOT.
  SendRequest(*Comm, Bytes({SOH, 'S', 'R', EOT}), true);
  Awaiting = true;
}

QByteArray TELVInterfaceDOutPort::SetFrame(uint16_t pattern) const {
  const uint8_t low = uint8_t(pattern), high = uint8_t(pattern >> 8);
  QByteArray frame = Bytes({SOH, 'C'});
  AppendEscaped(frame, low, kPcIoSubstitutes);
  AppendEscaped(frame, high, kPcIoSubstitutes);
  // Check byte: low XOR 0x42 XOR high. Example: 0x0102 gives SOH 'C' 0x02 DLE 0x81 0x41 EOT.
  AppendEscaped(frame, uint8_t(low ^ 0x42 ^ high), kPcIoSubstitutes);
  frame.append(char(EOT));
  return frame;
}

void TELVInterfaceDInPort::Create() {
  TElvFrameInPort::Create();
  Name = PortKindName(TPortKind::DigitalInputs);
  PcIoPins(*this, QStringLiteral("I"), Translate(QStringLiteral("Eingang")));
}

QByteArray TELVInterfaceDInPort::ReadFrame() const { return Bytes({SOH, 'F', 'G', EOT}); }

uint16_t TELVInterfaceDInPort::Decode() const {
  // An escaped byte takes two answer bytes, so the high byte starts at byte 3 or 4.
  int next = 3;
  uint8_t low = Char(2);
  if (low == DLE) low = Unescape(Char(next++), kPcIoSubstitutes);
  uint8_t high = Char(next);
  if (high == DLE) high = Unescape(Char(next + 1), kPcIoSubstitutes);
  return uint16_t(high << 8 | low);
}

void TELVInterface::Create() {
  TElvFrameDevice::Create();
  Name = QStringLiteral("ELV PC-IO Interface");
  AddPortsAndRebuild<TELVInterfaceDOutPort, TELVInterfaceDInPort>(*this);
  // 1 at construction; SimStart sets it to 0.
  State = 1;
}

void TELVInterface::SimStart() {
  // Cleared before the base start, so that an Awaiting flag set during the start remains.
  State = 0;
  ClearTurns();
  OutPort().LastPattern = -1;
  TElvFrameDevice::SimStart();
  // The start frame awaits its acknowledge.
  if (OutPort().Awaiting) Request.Asked();
}
