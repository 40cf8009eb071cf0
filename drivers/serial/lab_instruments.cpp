#include "drivers/serial/lab_instruments.h"

#include "core/globals.h"
#include "core/routines.h"
#include "drivers/pin_access.h"
#include "drivers/serial/meters/multimeter.h"
#include "platform/clock.h"

namespace {

// Lines of these instruments are a few dozen characters; what waits for a line end is kept to
// a few of them.
constexpr qsizetype kLineCap = 256;

}  // namespace

// ---- MXG-9810A frequency counter ----

void TVoltcraft_MXG9810AStatusPort::Create() {
  TSerialPort::Create();
  Name = QStringLiteral("Status");
  AddPinRows(*this, {{"FRQ", "Frequenz", "Frequency", "Fréquence", 0, 0},
                     {"GT", "Torzeit", "Gate time", "Gate time", 0, 10},
                     {"A/B", "Kanal A/B", "Channel A/B", "Canal A/B", 0, 5},
                     {"HLD", "Halten", "Hold", "Hold", 0, 5},
                     {"ATT", "Abschwächer", "Attenuator", "Atténuateur", 0, 5}});
  SetInputPort(true);
}

void TVoltcraft_MXG9810AStatusPort::SendRequest() {
  Request.Begin(Buffer);
  Request.Ask(*Comm, "D");
  Awaiting = true;
}

void TVoltcraft_MXG9810AStatusPort::MachEsJetzt() {
  if (!Comm || !Comm->IsOpen()) return;
  // A counter that never completes its line is asked again, with what came so far dropped.
  if (Awaiting && Request.TimedOut()) Awaiting = false;
  if (!Awaiting && Request.MayAsk(*Comm)) SendRequest();
  const uint32_t now = GetTickCount();
  if (now - LastRead < 200) return;
  LastRead = now;
  ReadWaitingText(*Comm, Buffer, 1000, kLineCap);
  QByteArray line;
  while (TakeLine(Buffer, line)) ParseLine(line);
}

void TVoltcraft_MXG9810AStatusPort::ParseLine(const QByteArray& line) {
  // Every line owed answers, whatever it holds; only a frequency record reads.
  if (line.isEmpty() || !Request.Owes()) return;
  Awaiting = false;
  Request.Answered();
  if (line.size() != 23 || Chars(line, 18, 20) != "FRQ") return;
  double frequency = 0, gate = 0;
  // A field that is no number drops the line.
  if (!ReadDecimal(Chars(line, 1, 10), frequency) || !ReadDecimal(Chars(line, 16, 17), gate))
    return;
  int exponent = 0;
  switch (line[10]) {
    case 'G': exponent = 9; break;
    case 'M': exponent = 6; break;
    case 'K': exponent = 3; break;
    default: break;
  }
  // Scaled in the text, so that 12.345678 M is 12345678 exactly.
  const QByteArray scaled = Chars(line, 1, 10).trimmed() + 'e' + QByteArray::number(exponent);
  SetPinValue(*this, 0, scaled.toDouble());
  SetPinValue(*this, 1, gate);
  SetPinDigital(*this, 2, line[13] == 'A');
  SetPinDigital(*this, 3, line[20] == 'H');
  SetPinDigital(*this, 4, line[21] == 'A' || line[22] == 'B');
}

void TVoltcraft_MXG9810AStatusPort::SimStart() {
  TSerialPort::SimStart();
  LastRead = 0;
  Awaiting = false;
  Request.Clear();
}

void TVoltcraft_MXG9810A::Create() {
  CreateWithPort<TVoltcraft_MXG9810AStatusPort>(QStringLiteral("Voltcraft MXG-9810A"));
}

void TVoltcraft_MXG9810A::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  SetLine(comm, ___9600, _8, None, _1, true);
}

// ---- Dostmann thermometer ----

void TP500InPort::Create() {
  TSerialPort::Create();
  Name = Lang3("Temperaturfühler", "Temperature sensors", "Capteurs de température");
  TPin& pin = AddPin(Lang3("Temperatur 1", "Temperature 1", "Température 1"), QStringLiteral("T1"),
                     0, 5, false);
  pin.RawMax = 255;
  SetInputPort(true);
  Timer.SetInterval(1000);
  Timer.OnTimer = [this] { TimerTick(); };
}

void TP500InPort::TimerTick() {
  if (!Comm || !Comm->IsOpen()) return;
  // What has not come whole by the next request is dropped: a line cut short would join the
  // next one.
  Buffer.clear();
  if (Comm->InQueCount() > 0) Comm->PurgeBuffers();
  CommSend(*Comm, "A");
}

void TP500InPort::ReceiveByte() {
  char c;
  if (Comm->Read(&c, 1) != 1) return;
  Buffer.append(c);
  if (c == '\n') {
    SetPinValue(*this, 0, ParseNumber(QString::fromLatin1(Buffer)));
    Buffer.clear();
  }
  CapBuffer(Buffer, kLineCap);
}

void TP500InPort::MachEsJetzt() {
  if (Comm && Comm->InQueCount() > 0) ReceiveByte();
}

void TP500::Create() {
  CreateWithPort<TP500InPort>(
      Lang3("Dostmann Thermometer", "Dostmann thermometer", "Thermomètre Dostmann"));
}

void TP500::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  SetLine(comm, ___2400, _8, None, _2, false);
}

void TP500::SimStart() {
  TComByteDevice::SimStart();
  const std::shared_ptr<TCate> comm = Comm();
  if (!comm->IsOpen()) return;
  try {
    // The thermometer's interface draws its power from RTS.
    CommSetRTS(*comm, true);
    CommSetDTR(*comm, false);
  } catch (const ECommError&) {
    // A line without modem control still carries the data.
  }
  InPort().Timer.SetEnabled(true);
  InPort().Buffer.clear();
}

void TP500::SimStop() {
  InPort().Timer.SetEnabled(false);
  TComByteDevice::SimStop();
}

// ---- AN-80 anemometer ----

void TAN80Port::Create() {
  TSerialPort::Create();
  Name = QStringLiteral("Data");
  AddPinRows(*this, {{"V", "Speed", nullptr, nullptr, 0, 10000},
                     {"T", "Temp.", nullptr, nullptr, 0, 10000},
                     {"U", "Unit", nullptr, nullptr, 0, 10000},
                     {"°C/F", "°C/F", nullptr, nullptr, 0, 10000}});
  SetInputPort(true);
}

void TAN80Port::MachEsJetzt() {
  if (!Comm || Comm->InQueCount() <= 0) return;
  ReadWaiting(*Comm, Buffer, 100);
  // A record ends with its CR. What ends with a CR and is not a record's length (a record cut at
  // the start, or one a stray byte fell into) is dropped, and the next record is read whole:
  // however the records fall into cycles, the boundary is found again at the next CR.
  for (qsizetype cr; (cr = Buffer.indexOf('\r')) >= 0; Buffer.remove(0, cr + 1))
    if (cr == 15) ParseRecord(Buffer.left(16));
  // Without a CR, more than a record's length can no longer end as one.
  CapBuffer(Buffer, 16);
}

void TAN80Port::ParseRecord(const QByteArray& record) {
  const QByteArray digits = Chars(record, 8, 15);
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return;
  const int places = record[6] >= '1' && record[6] <= '4' ? record[6] - '0' : 0;
  QByteArray text = digits + 'e' + QByteArray::number(-places);
  if (record[5] == '1') text.prepend('-');
  const double value = text.toDouble();
  const QByteArray target = Chars(record, 4, 5);
  enum : size_t { V, T, U, CF };
  if (target == "01" || target == "02") {
    SetPinValue(*this, T, value);
    SetPinDigital(*this, CF, target == "01");
    return;
  }
  static const char* const kSpeedUnits[] = {"08", "12", "11", "09", "10"};
  for (int unit = 0; unit < 5; ++unit)
    if (target == kSpeedUnits[unit]) {
      SetPinValue(*this, V, value);
      SetPinValue(*this, U, unit);
    }
}

void TAN80Port::SimStart() {
  TSerialPort::SimStart();
  Buffer.clear();
  if (Comm) PurgeAtStart(*Comm);
}

void TAN80::Create() {
  CreateWithPort<TAN80Port>(QStringLiteral("Voltcraft AN-80"));
}

void TAN80::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  SetLine(comm, ___9600, _8, None, _1, false);
}
