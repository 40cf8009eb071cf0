/*
 * Keeps a meter's channel values and names, turns meter text into numbers and units, feeds the
 * input-port pins, and runs the serial meter's request, receive and watchdog cycle. Values live in
 * FValues for channels counted from 1, and names live in LongNames and ShortNames. Decoders write
 * through SetValue and SetDisplayText; the port reads through MeterPinValue. A serial meter sends
 * a request; the first receive event starts ReadTimer, whose tick gathers the rest of the frame,
 * parses it and requests again. Meanwhile WatchdogTimer repeats the request and zeroes values when
 * replies stop. Create must run before the port or timers are used, since it makes the port.
 */
#include "drivers/serial/meters/multimeter.h"

#include <charconv>
#include <cmath>

#include "core/globals.h"
#include "io/device.h"

void TMultimeter::ResizeChannels(int32_t n) {
  ClearChannels();
  // A negative count becomes 0, so the vector gets no channels instead of a huge size.
  FKanalAnz = n < 0 ? 0 : n;
  FValues.assign(size_t(FKanalAnz), 0.0);
}

void TMultimeter::SetKanalAnz(int32_t n) {
  ResizeChannels(n);
  // Above language index 2 the channels stay nameless, and NameChannel later ignores them.
  if (Language > 2) return;
  for (int32_t i = 1; i <= FKanalAnz; ++i) {
    LongNames << Lang3("Kanal ", "Channel ", "Canal ") + QString::number(i);
    // Language 0 abbreviates with "K" and every other language with "CH", so channel 2 is "K2" or
    // "CH2".
    ShortNames << (Language == 0 ? QStringLiteral("K") : QStringLiteral("CH")) + QString::number(i);
  }
}

Extended TMultimeter::GetKanalWert(int32_t n) const {
  return n >= 1 && n <= int32_t(FValues.size()) ? FValues[size_t(n - 1)] : 0.0;
}

void TMultimeter::ClearChannels() {
  FValues.clear();
  LongNames.clear();
  ShortNames.clear();
}

void TMultimeter::ZeroValues() { std::fill(FValues.begin(), FValues.end(), 0.0); }

void TMultimeter::SetValue(int32_t n, double value) {
  if (n >= 1 && n <= int32_t(FValues.size())) FValues[size_t(n - 1)] = value;
}

void TMultimeter::SetDisplayText(const QString& text) {
  DisplayText = text;
  DisplayOverload = text.contains(QStringLiteral("O.L"));
}

void TMultimeter::NameChannel(int32_t n, const QString& longName, const QString& shortName) {
  if (n < 1 || n > LongNames.size()) return;
  LongNames[n - 1] = longName;
  ShortNames[n - 1] = shortName;
}

QStringList ModelNames(std::span<const TMeterModel> models) {
  QStringList names;
  for (const TMeterModel& m : models) names << QString::fromUtf8(m.Name);
  return names;
}

uint8_t ModelCode(std::span<const TMeterModel> models, const QString& name, uint8_t unknown) {
  for (const TMeterModel& m : models)
    if (name == QString::fromUtf8(m.Name)) return m.Code;
  return unknown;
}

void InitMeterPort(TIOPort& port) {
  port.Name = Lang3("DMM-Kanäle", "DMM channels", "Canaux DMM");
  port.SetInputPort(true);
  // This placeholder pin remains until AddMeterPins clears the list and adds the meter's channels.
  port.AddPin(Lang3("DMM-Kanal", "DMM channel", "Canal DMM"), QStringLiteral("Kx"), 0, 5, true);
}

void AddMeterPins(TIOPort& port, const TMultimeter* meter) {
  port.ClearPins();
  if (meter)
    for (int32_t i = 0; i < meter->KanalAnz(); ++i)
      port.AddPin(meter->LongNames.value(i), meter->ShortNames.value(i), 0, 5, true);
  // Error is added last, so its pin index equals KanalAnz, which MeterPinValue relies on.
  port.AddPin(QStringLiteral("Error"), QStringLiteral("ERR"), 0, 5, true);
}

Extended MeterPinValue(const TMultimeter* meter, int32_t index) {
  if (!meter) return 0;
  // Example: with 2 channels, pins 0 and 1 read channels 1 and 2. Pin 2 reads 5 when data is
  // invalid or the display shows O.L, and 0 otherwise.
  if (index == meter->KanalAnz()) return !meter->DataValid || meter->DisplayOverload ? 5.0L : 0.0L;
  return meter->GetKanalWert(index + 1);
}

Extended TMultimeter::PrefixFactor(const QString& unit) {
  // "psi" is checked first because its leading p would otherwise scale by 1e-12. "mV" gives 1e-3,
  // while "V" or "Ohm" fall to the default of 1.
  if (unit.isEmpty() || unit == QStringLiteral("psi")) return 1;
  switch (unit[0].unicode()) {
    case 'p': return 1e-12L;
    case 'n': return 1e-9L;
    case 'u': return 1e-6L;
    case 'm': return 1e-3L;
    case 'k':
    case 'K': return 1e3L;
    case 'M': return 1e6L;
    case 'G': return 1e9L;
    default: return 1;
  }
}

QString TMultimeter::TrimBlanks(const QString& text) {
  // Only the space character is trimmed; tabs and other blanks stay.
  qsizetype first = 0, last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  return text.mid(first, last - first);
}

QString TMultimeter::ExtractNumber(const QString& text) {
  static const QString digits = QStringLiteral("+-.0123456789E");
  qsizetype first = 0;
  while (first < text.size() && !digits.contains(text[first])) ++first;
  qsizetype last = first;
  while (last < text.size() && digits.contains(text[last])) ++last;
  return text.mid(first, last - first);
}

double MeterNumber(const QByteArray& text) {
  const char* p = text.constData();
  const char* end = p + text.size();
  while (p < end && *p == ' ') ++p;
  // std::from_chars rejects a leading '+', so it is skipped here; a '-' is left for from_chars to
  // read.
  if (p < end && *p == '+') ++p;
  // Digits or a point must follow the sign: "inf" and "nan" are no readings.
  const char* q = p < end && *p == '-' ? p + 1 : p;
  if (q == end || !((*q >= '0' && *q <= '9') || *q == '.')) return 0;
  double value = 0;
  // from_chars reads the longest number at p in the C form, whatever the locale.
  const auto result = std::from_chars(p, end, value, std::chars_format::general);
  // Example: "  +12.5mV" reads 12.5, because the unit ends the number. A failed parse, or a value
  // too large to be finite, gives 0.
  return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

// ---- serial meters ----

TSerialMultimeter::~TSerialMultimeter() {
  // The timers stop first so no tick uses the port while it is released to NoPort.
  WatchdogTimer.SetEnabled(false);
  ReadTimer.SetEnabled(false);
  if (Comm) Comm->SetPort(NoPort);
}

void TSerialMultimeter::Create() {
  TMultimeter::Create();
  FrameSeen = false;
  // Comm exists only from here on, so derived Create methods call this before SetLine or buffer
  // settings.
  Comm = std::make_unique<TCate>();
  Comm->SetReadBufferSize(256);
  Comm->WriteBufferSize = 256;
  Comm->Multimeter = true;
  Comm->SetParity(None);
  Comm->OnRxChar = [this](TCate*, int32_t) { DataReceived(); };
  WatchdogTimer.SetInterval(2000);
  WatchdogTimer.OnTimer = [this] { WatchdogTick(); };
  WatchdogTimer.SetEnabled(true);
  Frame.clear();
  Misses = 0;
  SetKanalAnz(1);
  DataValid = false;
  ReadTimer.SetInterval(200);
  ReadTimer.OnTimer = [this] { ReadTimerTick(); };
  ReadTimer.SetEnabled(false);
}

void TSerialMultimeter::SetComPort(uint8_t n) {
  Comm->SetPort(n);
  ComPort = n;
  // SendRequest is virtual, so the meter's own request goes out as soon as the port is set.
  SendRequest();
}

void TSerialMultimeter::ParseFrame() { SetValue(1, 0); }

void TSerialMultimeter::SendRequest() { Comm->Write("D", 1); }

void TSerialMultimeter::SetLine(TBaudRate rate, TDataBits bits, TParity parity, TStopBits stop) {
  Comm->SetLine(rate, bits, parity, stop);
}

int32_t TSerialMultimeter::ReadWaiting(QByteArray& buffer, int32_t limit) {
  const int32_t waiting = Comm->InQueCount();
  // At most limit bytes, and at most 2048 per call because of the stack chunk; the rest stay in
  // the port queue. A negative read count is reported as 0.
  const int32_t n = std::min(waiting, limit);
  if (n <= 0) return 0;
  char chunk[2048];
  const int32_t got = Comm->Read(chunk, std::min<int32_t>(n, sizeof chunk));
  if (got > 0) buffer.append(chunk, got);
  return std::max(got, 0);
}

void TSerialMultimeter::DataReceived() {
  DataValid = true;
  // While ReadTimer runs, later receive events only mark DataValid; their bytes wait in the port
  // queue until ReadTimerTick collects them.
  if (ReadTimer.Enabled()) return;
  QByteArray chunk;
  ReadWaiting(chunk);
  // The first chunk counts as a zero-terminated text.
  const qsizetype zero = chunk.indexOf('\0');
  Frame = zero < 0 ? chunk : chunk.left(zero);
  ReadTimer.SetEnabled(true);
}

void TSerialMultimeter::ReadTimerTick() {
  // Appends at most 99 more bytes to the first chunk, so a frame is what arrived within one
  // ReadTimer interval after its first bytes.
  ReadWaiting(Frame);
  FrameSeen = true;
  ParseFrame();
  ReadTimer.SetEnabled(false);
  // The next request goes out only after parsing, so requests and replies alternate.
  SendRequest();
}

void TSerialMultimeter::WatchdogTick() {
  // A frame seen since the last tick clears the miss count; otherwise the request is repeated.
  if (FrameSeen) {
    FrameSeen = false;
    Misses = 0;
    return;
  }
  SendRequest();
  if (Misses < 2) ++Misses;
  // Misses stops at 2, so values are zeroed on the second silent tick in a row and on every later
  // one. DataValid goes false from the first silent tick.
  if (Misses == 2) ZeroValues();
  DataValid = false;
}
