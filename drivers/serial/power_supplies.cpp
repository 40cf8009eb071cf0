#include "drivers/serial/power_supplies.h"

#include <cmath>

#include "core/globals.h"
#include "drivers/pin_access.h"

namespace {

// A value no pin takes: marks a setting as not sent yet.
constexpr int32_t kUnsent = 2147483647;

// The rows both LPS-300 ports have; the voltage range depends on the language of the texts.
TPinRow LpsVoltage(int channel) {
  const Extended max = Language == 0 ? 30 : 32;
  return channel == 1 ? TPinRow{"V1+", "Spannung V1(+)", "Voltage V1(+)", "Tension V1(+)", 0, max}
                      : TPinRow{"V2-", "Spannung V2(-)", "Voltage V2(-)", "Tension V2(-)", 0, max};
}
const TPinRow kTracking1{"TR1", "Tracking K1", "Tracking CH1", "Tracking CH1", 0, 5};
const TPinRow kTracking2{"TR2", "Tracking K2", "Tracking CH2", "Tracking CH2", 0, 5};

int32_t State(const TIOPort& port, size_t pin) { return PinHigh(port, pin) ? 1 : 0; }

// Control port pins.
enum : size_t { cV1, cV2, cOE, cI1, cI2, cTR1, cTR2, cVD3, cVD5, cBPE, cLOW };
// Status port pins.
enum : size_t { sV1, sV2, sCC1, sCC2, sTR1, sTR2, sVDE };
// DIGI 35 CPU pins.
enum : size_t { dU, dI, dEN };

}  // namespace

// ---- MOTECH LPS-300 ----

void TMotech_LPS305ControlPort::Create() {
  TSerialPort::Create();
  Name = Lang3("Steuerregister", "Control register", "Registre contôle");
  AddPinRows(*this, {LpsVoltage(1),
                  LpsVoltage(2),
                  {"OE", "Ausgänge ein/aus", "Output Enable", "Sortie activée", 0, 5},
                  {"I1+", "Strom I1", "Current I1", "Courant I1", 0, 2.5},
                  {"I2-", "Strom I2", "Current I2", "Courant I2", 0, 2.5},
                  kTracking1,
                  kTracking2,
                  {"VD3", "Digitalausgang 3.3 V", "Digital voltage 3.3 V",
                   "Tension digitale 3.3 V", 0, 5},
                  {"VD5", "Digitalausgang 5 V", "Digital voltage 5 V", "Tension digitale 5 V", 0,
                   5},
                  {"BPE", "Signalton ein/aus", "Beeper enable", "Bip activé", 0, 5},
                  {"LOW", "CC Kompens. ein/aus", "CC output compensation",
                   "Compensation sortie CC", 0, 5}});
  SetInputPort(false);
}

QByteArray TMotech_LPS305ControlPort::FormatValue(Extended value) {
  // 'g' is the C form whatever the locale: a point, no separators, trailing zeros dropped.
  const QByteArray text = QByteArray::number(double(value), 'g', 15);
  return text.contains('e') || text.contains('E') ? QByteArray() : text;
}

void TMotech_LPS305ControlPort::WriteChanges() {
  const auto value = [this](size_t pin, Extended& last, const char* command) {
    const Extended v = PinValue(*this, pin);
    if (v == last) return;
    last = v;
    CommSend(*Comm, QByteArray(command) + ' ' + FormatValue(v) + '\r');
    WaitMs(100);
  };
  const auto state = [this](int32_t now, int32_t& last, bool force, const char* command) {
    if (now == last && !force) return;
    last = now;
    CommSend(*Comm, QByteArray(command) + '\r');
    WaitMs(80);
  };
  static const char* const kTrack[] = {"TRACK0", "TRACK1", "TRACK2", "TRACK0"};
  static const char* const kDigital[] = {"VDD0", "VDD3", "VDD5", "VDD0"};

  value(cV1, LastV1, "VSET1");
  value(cV2, LastV2, "VSET2");
  const int32_t output = State(*this, cOE);
  const bool switchedOn = output != LastOutput && output == 1;
  state(output, LastOutput, false, output ? "OUT1" : "OUT0");
  value(cI1, LastI1, "ISET1");
  value(cI2, LastI2, "ISET2");
  const int32_t tracking = State(*this, cTR2) * 2 + State(*this, cTR1);
  state(tracking, LastTracking, false, kTrack[tracking]);
  // The supply drops its digital output with the main output: switching on sets it again.
  const int32_t digital = State(*this, cVD5) * 2 + State(*this, cVD3);
  state(digital, LastDigital, switchedOn, kDigital[digital]);
  const int32_t beeper = State(*this, cBPE);
  state(beeper, LastBeeper, false, beeper ? "BEEP1" : "BEEP0");
  const int32_t low = State(*this, cLOW);
  state(low, LastLow, false, low ? "LOWA1" : "LOWA0");
}

void TMotech_LPS305ControlPort::MachEsJetzt() {
  if (ComSet(*this)) WriteChanges();
}

void TMotech_LPS305ControlPort::SimStart() {
  TSerialPort::SimStart();
  if (!Comm || !Comm->IsOpen()) return;
  LastV1 = LastV2 = LastI1 = LastI2 = kUnsent;
  LastOutput = LastTracking = LastDigital = LastBeeper = LastLow = kUnsent;
  WriteChanges();
}

void TMotech_LPS305StatusPort::Create() {
  TSerialPort::Create();
  Name = Lang3("Statusregister", "Status register", "Registre état");
  AddPinRows(*this, {LpsVoltage(1),
                  LpsVoltage(2),
                  {"CC1", "CC/CV Modus K1", "CC/CV Mode CH1", "CC/CV Mode CH1", 0, 5},
                  {"CC2", "CC/CV Modus K2", "CC/CV Mode CH2", "CC/CV Mode CH2", 0, 5},
                  kTracking1,
                  kTracking2,
                  {"VDE", "Digitalausgang ein/aus", "Digital output enabled",
                   "Sortie digital activée", 0, 5},
                  {"VD3", "Digitalausgang 3.3 V/5 V", "Digital voltage 3.3 V/5 V",
                   "Tension digitale 3.3 V/5 V", 0, 5},
                  {"OE", "Ausgang ein/aus", "Output enabled", "Sortie activée", 0, 5},
                  {"DOL", "Digital Überlast", "Digital overload", "Surcharge digitale", 0, 5},
                  {"FAN", "Lüfter ein/aus", "Fan on/off", "Ventilateur on/off", 0, 5},
                  {"BPE", "Signalton ein/aus", "Beeper enabled", "Bip activé", 0, 5},
                  {"CCC", "CC Kompens. ein/aus", "CC output compensation",
                   "Compensation sortie CC", 0, 5}});
  SetInputPort(true);
}

void TMotech_LPS305StatusPort::SimStart() {
  TSerialPort::SimStart();
  // What the last run left waiting answers no query of this one.
  QueryState = Asked = 0;
  Awaiting = false;
  Owed.Clear();
  Buffer.clear();
}

void TMotech_LPS305StatusPort::SendQuery() {
  static const char* const kQuery[] = {"VOUT1\r", "VOUT2\r", "STATUS\r"};
  // A query not answered yet goes out again, and its late answer answers the same question; part
  // of an answer come by then puts the answers in doubt (see TOwedAnswers). After an answer, the
  // answers still owed are waited for; what waits once none is owed belongs to no query.
  if (!Awaiting) {
    if (!Owed.Settled()) return;
    Asked = std::clamp(QueryState, 0, 2);
    Comm->PurgeBuffers();
    Buffer.clear();
  } else if (!Buffer.isEmpty()) {
    Owed.PartCame();
  }
  CommSend(*Comm, kQuery[Asked]);
  Owed.Asked();
  WaitMs(150);
  Awaiting = true;
}

void TMotech_LPS305StatusPort::MachEsJetzt() {
  if (!Comm || !Comm->IsOpen()) return;
  // What came since the last turn first: a query goes out again only while its answer has not
  // come whole, and what has come of it is then all there is.
  ReceiveAnswers();
  SendQuery();
  ReceiveAnswers();
}

void TMotech_LPS305StatusPort::ReceiveAnswers() {
  // Answers are a few characters; noise without a line end is kept to a few lines.
  ReadWaitingText(*Comm, Buffer, 1000, 256);
  QByteArray line;
  while (TakeLine(Buffer, line, 1)) ParseAnswer(line);
}

void TMotech_LPS305StatusPort::ParseAnswer(const QByteArray& line) {
  if (line.isEmpty() || Owed.Count() == 0) return;
  Owed.Answered();
  Awaiting = false;
  // Not shown, the same query is asked again once none is owed.
  if (!Owed.Trusted()) return;
  // An error, "OK" or a line that is no number answers without a value: the same query is asked
  // again.
  double v = 0;
  if (!ReadDecimal(line, v)) return;
  if (Asked < 2) {
    SetPinValue(*this, Asked == 0 ? sV1 : sV2, v);
  } else {
    if (v != std::trunc(v) || std::fabs(v) > 2147483647.0) return;
    const uint16_t s = uint16_t(int64_t(v));
    SetPinDigital(*this, sCC1, s & 1);
    SetPinDigital(*this, sCC2, s & 2);
    const int32_t tracking = (s >> 2) & 3;
    SetPinDigital(*this, sTR1, tracking == 2);
    SetPinDigital(*this, sTR2, tracking == 3);
    for (size_t bit = 4; bit <= 10; ++bit) SetPinDigital(*this, sVDE + bit - 4, s >> bit & 1);
  }
  QueryState = (Asked + 1) % 3;
}

void TMotech_LPS305::Create() {
  TComByteDevice::Create();
  Name = Lang3("MOTECH LPS-300 Serie", "MOTECH LPS-300 Series", "Série MOTECH LPS-300");
  ReplacePorts<TMotech_LPS305ControlPort, TMotech_LPS305StatusPort>(*this);
}

void TMotech_LPS305::MachEsJetzt() {
  TIOPort& port = *Ports[size_t(NextPort)];
  // Inside the port's own wait the cycles it runs skip this device.
  if (port.Waiting) return;
  port.MachEsJetzt();
  NextPort = 1 - NextPort;
}

void TMotech_LPS305::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  SetLine(comm, ___2400, _8, None, _1, false);
}

// ---- Voltcraft DIGI 35 CPU ----

void TVoltcraft_Digi35CPUStatusPort::Create() {
  TSerialPort::Create();
  Name = Lang3("Steuerport", "Control port", "Contrôle port");
  AddPinRows(*this, {{"U", "Ausgangsspannung", "Output voltage", "Tension sortie", 0, 35},
                  {"I", "Strombegrenzung", "Current control", "Contrôle ampérage", 0, 2.5},
                  {"EN", "Tastaturentriegelung", "Keyboard enable", "Clavier actif", 0, 5}});
  SetInputPort(false);
}

QByteArray TVoltcraft_Digi35CPUStatusPort::FormatTenths(Extended x) {
  return QByteArray::number(qlonglong(std::nearbyint(x * 10))).rightJustified(3, '0');
}

void TVoltcraft_Digi35CPUStatusPort::WriteChanges() {
  const auto value = [this](size_t pin, Extended& last, Extended max, Extended scale, char command) {
    const Extended v = PinValue(*this, pin);
    if (v == last) return;
    // Not at least 0, a NaN included, sends 0; the change test keeps the unclamped value.
    const Extended clamped = v >= 0 ? std::min(v, max) : 0;
    CommSend(*Comm, command + FormatTenths(clamped * scale) + "\r\n");
    last = v;
    WaitMs(75);
  };
  value(dU, LastVoltage, 35, 1, 'V');
  value(dI, LastCurrent, 2.5L, 10, 'C');
  const int32_t keyboard = State(*this, dEN);
  if (keyboard != LastKeyboard) {
    LastKeyboard = keyboard;
    CommSend(*Comm, keyboard ? "E\r" : "L\r");
    WaitMs(75);
  }
}

void TVoltcraft_Digi35CPUStatusPort::MachEsJetzt() {
  if (Comm && Comm->IsOpen()) WriteChanges();
}

void TVoltcraft_Digi35CPUStatusPort::SimStart() {
  TSerialPort::SimStart();
  if (!Comm || !Comm->IsOpen()) return;
  try {
    CommSetRTS(*Comm, false);
    CommSetDTR(*Comm, false);
  } catch (const ECommError&) {
    // A line without modem control: the supply does not need them.
  }
  LastVoltage = LastCurrent = kUnsent;
  LastKeyboard = kUnsent;
  WriteChanges();
}

void TVoltcraft_Digi35CPUStatusPort::SimStop() {
  // The keyboard is given back to the user.
  if (Comm) CommSend(*Comm, "E\r");
  TSerialPort::SimStop();
}

void TVoltcraft_Digi35CPU::Create() {
  TComByteDevice::Create();
  Name = QStringLiteral("Voltcraft DIGI 35 CPU");
  ReplacePorts<TVoltcraft_Digi35CPUStatusPort>(*this);
}

void TVoltcraft_Digi35CPU::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  SetLine(comm, ___9600, _8, None, _1, false);
  comm.BisteGDM = false;
  comm.SetFlowControl(fcNone);
}
