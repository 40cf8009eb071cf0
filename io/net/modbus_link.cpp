/*
 * Builds Modbus/TCP client requests from a data port's pins and writes the responses back to them.
 * TModbusTCPDataPort shapes its pins for one function code, and TModbusTCP sends through its
 * inherited TCP client. A falling edge on the control clock marks a request as pending. The
 * request goes out only while no Modbus device of the run owns the shared request slot. The owner
 * later takes its response, checks it with ResponseError and fills the pins. The device count, the
 * slot owner and the transaction counter are shared by all Modbus devices, so they keep at most
 * one request in flight at a time.
 */
#include "io/net/modbus_link.h"

#include <QTime>
#include <algorithm>
#include <cmath>

#include "core/language.h"
#include "core/property_dialog.h"

namespace {

// These are indices into the status port's pins.
enum { kERR = 0, kCN = 1, kBSY = 2 };  // status pins

bool IsRead(uint8_t code) { return code >= 1 && code <= 4; }
bool IsBits(uint8_t code) { return code == 1 || code == 2 || code == 5 || code == 15; }
// Codes 5 and 6, and any code not listed as read or multiple-write, get a single pin.
bool IsSingle(uint8_t code) { return !IsRead(code) && code != 15 && code != 16; }

// Modbus fields are big-endian: 0x1234 appends 0x12 and then 0x34.
void Put16(QByteArray& frame, uint32_t value) {
  frame.append(char(value >> 8 & 0xFF));
  frame.append(char(value & 0xFF));
}

uint8_t At(const QByteArray& bytes, qsizetype i) { return uint8_t(bytes[i]); }

// The response's "ERR" value: 0, 256 + exception code, or ModbusNoResponse when it is too short
// to hold what the request asked for.
int32_t ResponseError(const QByteArray& response, uint8_t code, int32_t count) {
  // Nine bytes are the 7-byte header plus the function and one more byte, the least a response
  // carries.
  if (response.size() < 9) return ModbusNoResponse;
  // An exception response sets bit 7 of the function byte; exception 2 gives 258.
  if (At(response, 7) & 0x80) return 256 + At(response, 8);
  // Bit reads need one byte per eight values after the byte count (ten coils need 11 bytes).
  // Register reads need two bytes per register, and write echoes need 12 bytes.
  const qsizetype needed = code == 1 || code == 2 ? 9 + (count + 7) / 8
                           : code == 3 || code == 4 ? 9 + 2 * count
                                                    : 12;
  return response.size() < needed ? ModbusNoResponse : 0;
}

}  // namespace

QString ModbusFunctionCaption(int32_t code) {
  switch (code) {
    case 1: return QStringLiteral("01 Read Coils");
    case 2: return QStringLiteral("02 Read Discrete Inputs");
    case 3: return QStringLiteral("03 Read Holding Registers");
    case 4: return QStringLiteral("04 Read Input Registers");
    case 5: return QStringLiteral("05 Write Single Coil");
    case 6: return QStringLiteral("06 Write Single Register");
    case 15: return QStringLiteral("15 Write Multiple Coils");
    case 16: return QStringLiteral("16 Write Multiple Registers");
    // Every caption starts with two digits and a space, which Beschriftung and BiboName cut apart.
    default: return QStringLiteral("Unsupported function %1").arg(code);
  }
}

uint16_t ModbusRegister(Extended value) {
  if (std::isnan(value)) return 0;
  // Values are rounded, then clamped: -3 gives 0, 70000 gives 65535 and 2.5 gives 2.
  return uint16_t(std::clamp<Extended>(std::rint(value), 0, 65535));
}

QByteArray ModbusRequestFrame(uint16_t transaction, uint8_t unit, uint8_t code,
                              int32_t startAddress, const std::vector<Extended>& values) {
  const auto count = int32_t(values.size());
  QByteArray pdu;
  pdu.append(char(unit));
  pdu.append(char(code));
  // Device addresses start at 1 and wire addresses at 0, so start address 1 is sent as 0.
  Put16(pdu, uint32_t(startAddress - 1));
  if (code == 5) {
    // A coil is on above 2.5, the middle of the 0..5 pin range, and is sent as 0xFF00 or 0.
    Put16(pdu, !values.empty() && values[0] > 2.5L ? 0xFF00 : 0);
  } else if (code == 6) {
    Put16(pdu, values.empty() ? 0 : ModbusRegister(values[0]));
  } else {
    Put16(pdu, uint32_t(count));
    if (code == 15) {
      QByteArray bits((count + 7) / 8, '\0');
      for (int32_t i = 0; i < count; ++i)
        if (values[size_t(i)] > 2.5L) bits[i / 8] = char(At(bits, i / 8) | 1u << (i % 8));
      pdu.append(char(bits.size()));
      pdu.append(bits);
    } else if (code == 16) {
      pdu.append(char(2 * count));
      for (Extended v : values) Put16(pdu, ModbusRegister(v));
    }
  }
  QByteArray frame;
  Put16(frame, transaction);
  Put16(frame, 0);
  // The length counts the unit byte and everything after it: reading two registers gives 6, and
  // the frame is 12 bytes.
  Put16(frame, uint32_t(pdu.size()));
  return frame + pdu;
}

bool ModbusAnswers(const QByteArray& response, const QByteArray& request) {
  // A response must match the request's transaction id, unit id and function code, with the
  // exception bit masked out.
  return response.size() >= 8 && request.size() >= 8 && response.left(2) == request.left(2) &&
         response[6] == request[6] && (At(response, 7) & 0x7F) == At(request, 7);
}

// --- data port ---

void TModbusTCPDataPort::Create() {
  TIOPort::Create();
  Name = QStringLiteral("Transfer Data");
  SetKind(5, 1);
}

void TModbusTCPDataPort::SetKind(uint8_t code, int32_t count) {
  const bool single = IsSingle(code);
  // Counts outside 1..64 are clamped, and single functions always get one pin.
  count = single ? 1 : std::clamp(count, 1, 64);
  const bool coils = code != 2 && IsBits(code);
  const QString name = coils ? QStringLiteral("CL") : code == 2 ? QStringLiteral("IN")
                                                                : QStringLiteral("REG");
  const QString description = coils       ? QStringLiteral("Coil status")
                              : code == 2 ? QStringLiteral("Input status")
                                          : QStringLiteral("Register status");
  // Written coils take any value, as registers do; only the read bits are digital.
  const Extended max = IsBits(code) && code != 15 ? 5 : 65535;
  ClearPins();
  for (int32_t i = 1; i <= count; ++i) {
    // A single pin takes no number; multiple pins are named REG1, REG2 and so on.
    const QString n = single ? QString() : QString::number(i);
    AddPin(single ? description : description + QLatin1Char(' ') + n, name + n, 0, max, false);
  }
  // Read functions make this an input port and writes an output port.
  SetInputPort(IsRead(code));
}

// --- device ---

void TModbusTCP::Create() {
  TPureTCP::Create();
  Name = QStringLiteral("Modbus/TCP");
  HelpContext = 36010;
  Port = 502;
  UnitId = 255;
  StartAddress = 1;
  // The inherited transmit port is reused as the control port, with only a send clock pin.
  TIOPort& control = Transmit();
  control.Name = QStringLiteral("Control");
  control.ClearPins();
  control.AddPin(QStringLiteral("Send Clock"), QStringLiteral("|CLK"), 0, 5, false);
  control.SetInputPort(false);
  Status().Name = QStringLiteral("Status");
  Status().Pins[kERR]->Name = QStringLiteral("ERR");
  Status().Pins[kERR]->Description = QStringLiteral("Error");
  Ports.push_back(std::make_unique<TModbusTCPDataPort>());
  // The data port's Create starts it as a single write-coil pin, until SetFunction reshapes it.
  Ports.back()->Create();
  ReceiveMode = rmModbus;
  RebuildPinList();
  PropagateBaseAddress();
}

void TModbusTCP::SetFunction(uint8_t code) {
  FunctionCode = code;
  Data().SetKind(code, 1);
  RebuildPinList();
  // Appends the caption without its number, for example "Modbus/TCP-Read Coils".
  Name += QLatin1Char('-') + Beschriftung();
}

// Drops the leading "nn " of the caption.
QString TModbusTCP::Beschriftung() { return FunctionCaption().mid(3, 50); }

// Two lines: "Funktion 03", then the caption text.
QString TModbusTCP::BiboName() {
  return Translate(QStringLiteral("Funktion")) + QLatin1Char(' ') + FunctionCaption().left(2) +
         QLatin1Char('\r') + Beschriftung();
}

// The raw link's receive rows do not apply: a response is framed by its header.
void TModbusTCP::BindSettings(TPropScrollbox* rows) {
  // The channel row edits ChannelCount, so it is first synced to the current pin count.
  ChannelCount = Data().PinCount();
  if (!rows) return;
  rows->AddCaptionProp(QStringLiteral("TCP"));
  rows->AddEditProp(QStringLiteral("Host [IP]"), Host, 120, 0);
  AddPortRow(*rows);
  rows->AddCaptionProp(Translate(QStringLiteral("Funktion")) + QLatin1Char(' ') +
                       FunctionCaption());
  rows->AddSpinProp(QStringLiteral("Start address"), StartAddress, 60, 65536, 1);
  // Single functions have exactly one pin, so they get no channel row.
  if (!IsSingle(FunctionCode))
    PinsRow(rows->AddSpinProp(Translate(QStringLiteral("Kanäle")), ChannelCount, 60, 64, 1));
  rows->AddCaptionProp(Translate(QStringLiteral("Optionen")));
  rows->AddSpinProp(QStringLiteral("Unit ID"), UnitId, 60, 255, 0);
  rows->AddSpinProp(QStringLiteral("Response timeout [ms]"), ResponseTimeout, 60, 20000, 0);
}

void TModbusTCP::ApplySettings() {
  TPureTCP::ApplySettings();
  ReceiveMode = rmModbus;
  // The data pins are rebuilt only when the count changed.
  if (Data().PinCount() != ChannelCount) Data().SetKind(FunctionCode, ChannelCount);
  RebuildPinList();
}

void TModbusTCP::RecordSettings(TRecordFields& fields) {
  TPureTCP::RecordSettings(fields);
  fields.Integer(UnitId, 0, 255);
  fields.Integer(StartAddress, 1, 65536);
  if (fields.Reading()) {
    Mode = 0;  // always a client
    ReceiveMode = rmModbus;
  }
}

// The request slot and the transaction count belong to the Modbus devices of the run: the first
// to start sets them up, and a device started again during the run leaves another's request in
// flight alone.
void TModbusTCP::SimStart() {
  ReceiveMode = rmModbus;
  // A clock edge left from an earlier run does not send a request.
  SendPending = false;
  TPureTCP::SimStart();
  // Only the first Modbus device to start resets the shared slot and counter.
  if (ModbusDevices++ == 0) {
    ModbusRequestOwner = nullptr;
    ModbusTransaction = 0;
  }
}

// A request of this device still in flight is given up: its answer belongs to no one.
void TModbusTCP::SimStop() {
  // The Running guard keeps the shared device count from falling twice for one device.
  if (!Running) return;
  if (ModbusRequestOwner == this) ModbusRequestOwner = nullptr;
  --ModbusDevices;
  TPureTCP::SimStop();
}

void TModbusTCP::MachEsJetzt() {
  if (!Client) return;
  TIOPort& status = Status();
  if (Client->Connected()) {
    // Requests and responses are handled only when no reception is pending.
    if (!Client->Reception().Pending()) {
      if (SendPending && !ModbusRequestOwner) {
        SendRequest();
        SendPending = false;
        // The return skips clearing BSY, which SendRequest has just set.
        return;
      }
      // The device that owns the slot takes its response and frees the slot for the others.
      if (ModbusRequestOwner == this) TakeResponse();
      status.Pins[kBSY]->SetValue(0);
    }
    // FellTo marks a request as pending. The request is held until no device owns the slot, so
    // requests from several devices run one at a time.
    if (FellTo(0, Transmit().LastSend)) SendPending = true;
  } else {
    status.Pins[kERR]->SetValue(ModbusNotConnected);
    // A lost connection ends this device's request, so that the other devices go on.
    if (ModbusRequestOwner == this) {
      ModbusRequestOwner = nullptr;
      status.Pins[kBSY]->SetValue(0);
    }
    // Tried again during seconds 0 and 30 of each minute, one attempt at a time.
    if (QTime::currentTime().second() % 30 == 0) Client->Connect(RetryConnectMs, Settings());
  }
  status.Pins[kCN]->SetDigital(Client->Connected());
}

void TModbusTCP::SendRequest() {
  std::vector<Extended> values;
  // Write functions send the pin values; reads send zeros only to carry the count.
  if (!IsRead(FunctionCode))
    for (const auto& pin : Data().Pins) values.push_back(pin->Value);
  else
    values.resize(Data().Pins.size());
  // The transaction number is passed as uint16_t, so it wraps after 65535.
  FRequest = ModbusRequestFrame(ModbusTransaction++, uint8_t(UnitId), FunctionCode, StartAddress,
                                values);
  // An answer that came for a request given up (its device stopped) is no answer to this one.
  QByteArray stale;
  // Any bytes received before this request are discarded.
  Client->Reception().TakeNewBytes(stale, TakenReception);
  Status().Pins[kBSY]->SetValue(5);
  // The predicate keeps the request by value and accepts only a response that answers it.
  Client->Ask(FRequest, ResponseTimeout, [request = FRequest](const QByteArray& response) {
    return ModbusAnswers(response, request);
  });
  ModbusRequestOwner = this;
}

void TModbusTCP::TakeResponse() {
  // The slot is freed first, so the other devices go on even if this response fails.
  ModbusRequestOwner = nullptr;
  QByteArray response;
  TPin& error = *Status().Pins[kERR];
  if (!Client->Reception().TakeNewBytes(response, TakenReception)) {
    error.SetValue(ModbusNoResponse);
    return;
  }
  auto& pins = Data().Pins;
  const int32_t code = ResponseError(response, FunctionCode, int32_t(pins.size()));
  error.SetValue(code);
  // Writes end here: their echo only sets ERR.
  if (code != 0 || !IsRead(FunctionCode)) return;
  for (size_t i = 0; i < pins.size(); ++i) {
    // Bits are read least significant first from byte 9; registers are big-endian pairs from byte
    // 9, so bytes 0x01 and 0x2C give 300.
    if (FunctionCode <= 2)
      pins[i]->SetDigital(At(response, 9 + qsizetype(i / 8)) >> (i % 8) & 1);
    else
      pins[i]->SetValue(At(response, 9 + 2 * qsizetype(i)) * 256 + At(response, 10 + 2 * qsizetype(i)));
  }
}

void RegisterModbusClasses() {
  // The base device and its eight function classes are registered.
  KAL_REGISTER_DEVICE(TModbusTCP);
  KAL_REGISTER_DEVICE(TModbus_ReadCoils);
  KAL_REGISTER_DEVICE(TModbus_ReadDiscreteInputs);
  KAL_REGISTER_DEVICE(TModbus_ReadRegs);
  KAL_REGISTER_DEVICE(TModbus_ReadInputRegs);
  KAL_REGISTER_DEVICE(TModbus_WriteSingleCoil);
  KAL_REGISTER_DEVICE(TModbus_WriteSingleReg);
  KAL_REGISTER_DEVICE(TModbus_WriteCoils);
  KAL_REGISTER_DEVICE(TModbus_WriteRegs);
}
