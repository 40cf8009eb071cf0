/*
 * Decodes fixed-field text frames from several serial instruments into channel values and display
 * text. Each class sets its line settings and channel count in Create, after the base Create. The
 * base serial path then collects bytes into Frame and calls ParseFrame. The GDM meter works
 * differently: it turns off the receive callback, polls the port from its fast watchdog, keeps
 * unframed text in Pending and cuts STX-delimited frames itself. Decoders cut fields with Chars
 * (counted from 1, clipped to the frame), read numbers with MeterNumber and scale them with
 * PrefixFactor. A field that does not parse gives 0 or leaves the channel unchanged, depending on
 * the decoder.
 */
#include "drivers/serial/meters/field_meters.h"

#include "core/globals.h"

namespace {

constexpr char kStx = '\x02';
// Polls without received bytes before a GDM meter counts as silent.
constexpr int32_t kGdmIdlePolls = 100;
// A GDM frame is about 30 bytes; text waiting for its next STX keeps the newest few frames.
constexpr qsizetype kGdmPendingCap = 8 * 32;

QString Text(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// The first number in a field, at most 8 characters of it.
double FirstNumber(const QByteArray& field) {
  // ExtractNumber takes the first run of number characters, so "T: 23.45C" gives "23.45". left(8)
  // cuts longer runs before MeterNumber, which yields 0 when the run is empty.
  return MeterNumber(TMultimeter::ExtractNumber(Text(field)).left(8));
}

// Number and unit fields of a GDM display: number times the unit's prefix factor.
double GdmDisplay(const QByteArray& frame, qsizetype numberAt, qsizetype unitAt, QString* shown) {
  // The number is 5 characters from numberAt and the unit 3 characters from unitAt, each trimmed
  // of blanks. With numberAt 3 and unitAt 9, the number is frame characters 3..7 and the unit is
  // 9..11; a unit "mV" scales the number by 1e-3.
  const QString unit = TMultimeter::TrimBlanks(Text(Chars(frame, unitAt, unitAt + 3)));
  const QString number = TMultimeter::TrimBlanks(Text(Chars(frame, numberAt, numberAt + 5)));
  if (shown) *shown = number + QLatin1Char(' ') + unit;
  return MeterNumber(number) * double(TMultimeter::PrefixFactor(unit));
}

}  // namespace

// ---- GDM 703/704/705 and DMM 750 ----

void TGDM70x::Create() {
  TSerialMultimeter::Create();
  MeterVariant = TypeCode;
  IdleCount = 0;
  // WatchdogTick does the reading here, so this interval is the poll period, and kGdmIdlePolls at
  // this rate is the silence limit.
  WatchdogTimer.SetInterval(10);
  SetKanalAnz(2);
  // With no receive callback, the base DataReceived and ReadTimer path never starts; bytes stay in
  // the port queue until WatchdogTick reads them.
  Comm->OnRxChar = nullptr;
  SetLine(___9600, _8, None, _1);
  Comm->SetReadBufferSize(2048);
  Comm->WriteBufferSize = 2048;
  // Only type codes 3 and 19 touch BisteGDM: code 3 sets it and code 19 clears it. Any other code
  // leaves the value the port already has.
  if (TypeCode == 3 || TypeCode == 19) Comm->BisteGDM = TypeCode == 3;
}

void TGDM70x::WatchdogTick() {
  // IdleCount climbs to kGdmIdlePolls and stays there. From then on, every tick clears DataValid,
  // and the first tick with waiting bytes resets the count.
  if (IdleCount < kGdmIdlePolls)
    ++IdleCount;
  else
    DataValid = false;
  QByteArray chunk;
  if (Comm->InQueCount() > 0) {
    IdleCount = 0;
    ReadWaiting(chunk, 2000);
  }
  // TakeBytes runs even with an empty chunk, so waiting text is still framed and capped on every
  // tick.
  TakeBytes(chunk);
}

void TGDM70x::TakeBytes(const QByteArray& chunk) {
  const qsizetype zero = chunk.indexOf('\0');
  Pending += zero < 0 ? chunk : chunk.left(zero);
  // Only the newest complete frame counts; older ones in the same batch are skipped.
  const qsizetype last = Pending.lastIndexOf(kStx);
  // Example: Pending "STX A STX B STX C" has its last STX at 4 and the previous one at 2, so Frame
  // is "B". Pending keeps "STX C" for the next call. A lone STX waits for more bytes.
  const qsizetype prev = last > 0 ? Pending.lastIndexOf(kStx, last - 1) : -1;
  if (prev >= 0) {
    Frame = Pending.mid(prev + 1, last - prev - 1);
    ParseFrame();
    Pending.remove(0, last);
    // DataValid is set only when a whole frame was cut, not merely when bytes arrived.
    DataValid = true;
  }
  CapBuffer(Pending, kGdmPendingCap);
}

void TGDM70x::ParseFrame() {
  QString display;
  SetValue(1, GdmDisplay(Frame, 3, 9, &display));
  // Example: the display "10.00 KOHM" becomes "10.00 KOhm". The factor was already taken from
  // "KOHM" by its first letter K.
  if (const qsizetype ohm = display.indexOf(QStringLiteral("OHM")); ohm >= 0)
    display.replace(ohm + 1, 2, QStringLiteral("hm"));
  SetDisplayText(display);
  // Only the second display's value is used; its text is not shown.
  SetValue(2, GdmDisplay(Frame, 15, 21, nullptr));
}

// ---- Sartorius scale ----

void TSartoriusWaage::Create() {
  TSerialMultimeter::Create();
  SetLine(___1200, _7, Odd, _1);
  SetKanalAnz(2);
}

void TSartoriusWaage::SetKanalAnz(int32_t n) {
  TSerialMultimeter::SetKanalAnz(n);
  // The base call leaves n channels with default names; with fewer than 2 channels the renaming is
  // skipped.
  if (n < 2) return;
  NameChannel(1, Lang3("Wert", "Value", "Valeur"), QStringLiteral("Z"));
  NameChannel(2, QStringLiteral("Ready"), QStringLiteral("RDY"));
}

void TSartoriusWaage::SetComPort(uint8_t n) {
  TSerialMultimeter::SetComPort(n);
  // The base SetComPort has already sent one request through the virtual SendRequest, so opening
  // the port sends ESC P twice.
  SendRequest();
}

void TSartoriusWaage::SendRequest() { Comm->Write("\x1B" "P\r\n", 4); }

void TSartoriusWaage::ParseFrame() {
  const QByteArray line = Frame.left(13);
  const double value = MeterNumber(Chars(line, 3, 10));
  const QString unit = TrimBlanks(Text(Chars(line, 12, 13)));
  // Characters 3..10 hold the magnitude and a leading "-" negates it. Characters 12..13 hold the
  // unit: channel 2 reads 5 when a unit is present and 0 when it is blank.
  SetValue(1, line.startsWith('-') ? -value : value);
  SetValue(2, unit.isEmpty() ? 0.0 : 5.0);
}

// ---- HYGROSENS hand-held meters ----

void TManometer82xxx::Create() {
  TSerialMultimeter::Create();
  SetLine(___2400, _8, None, _1);
}

void TManometer82xxx::ParseFrame() { SetValue(1, FirstNumber(Frame)); }

void TThermometer8851::Create() {
  TSerialMultimeter::Create();
  SetLine(___2400, _8, None, _1);
  // Only type code 18 gets a second channel.
  SetKanalAnz(TypeCode == 18 ? 2 : 1);
}

void TThermometer8851::ParseFrame() {
  // At most two fields are read even if KanalAnz is larger: field 1 is characters 1..9 and field 2
  // is characters 10..23.
  for (int32_t i = 1; i <= std::min(KanalAnz(), 2); ++i) {
    const QByteArray field = i == 1 ? Chars(Frame, 1, 9) : Chars(Frame, 10, 23);
    // A field without its unit letter ends the frame: later channels keep their values too.
    if (!field.contains('C') && !field.contains('F')) return;
    SetValue(i, FirstNumber(field));
  }
}

void THygrometer8711::Create() {
  TSerialMultimeter::Create();
  SetKanalAnz(2);
  SetLine(___1200, _7, None, _1);
  ReadTimer.SetInterval(300);
  WatchdogTimer.SetInterval(3000);
}

void THygrometer8711::SetComPort(uint8_t n) {
  TSerialMultimeter::SetComPort(n);
  SendRequest();
}

void THygrometer8711::ParseFrame() {
  // The number stands from the field's second character up to its unit sign.
  const QByteArray humidity = Chars(Frame, 8, 15);
  const qsizetype percent = humidity.indexOf('%');
  if (percent < 0) return;
  // Channel 1 is set before the temperature is checked, so a frame with humidity but no C or F
  // still updates humidity.
  SetValue(1, MeterNumber(Chars(humidity, 2, percent)));
  const QByteArray temperature = Chars(Frame, 1, 9);
  qsizetype unit = temperature.indexOf('C');
  if (unit < 0) unit = temperature.indexOf('F');
  if (unit < 0) return;
  SetValue(2, MeterNumber(Chars(temperature, 2, unit)));
}

void TAnemometer8903::Create() {
  TSerialMultimeter::Create();
  SetKanalAnz(2);
  SetLine(___2400, _8, None, _1);
  WatchdogTimer.SetInterval(3000);
}

void TAnemometer8903::SetComPort(uint8_t n) {
  TSerialMultimeter::SetComPort(n);
  SendRequest();
}

void TAnemometer8903::ParseFrame() {
  SetValue(1, FirstNumber(Chars(Frame, 9, 16)));
  const QByteArray field = Chars(Frame, 1, 7);
  // Character 7 of the field is its prefix letter. A blank means factor 1; "k" multiplies the
  // number by 1000.
  const QString unit = TrimBlanks(Text(Chars(field, 7, 7)));
  const double factor = unit.isEmpty() ? 1.0 : double(PrefixFactor(unit));
  SetValue(2, FirstNumber(field) * factor);
}

// ---- LX 1108 light meter ----

void TLX1108::Create() {
  TSerialMultimeter::Create();
  SetLine(___9600, _8, None, _1);
  Comm->SetReadBufferSize(2048);
  Comm->WriteBufferSize = 2048;
  Comm->BisteGDM = false;
  SetKanalAnz(4);
  NameChannel(2, QStringLiteral("Overrange"), QStringLiteral("O"));
  NameChannel(3, QStringLiteral("Underrange"), QStringLiteral("U"));
  NameChannel(4, QStringLiteral("Lux/Fc"), QStringLiteral("Lux"));
}

void TLX1108::ParseFrame() {
  // Frames of any length other than 16 are dropped, leaving all four channels as they were.
  if (Frame.size() != 16) return;
  QByteArray digits = Chars(Frame, 12, 15);
  const bool under = digits.contains('\x19');
  // Under- and overrange show as "0000", so the digit check passes and channel 1 becomes 0.
  if (under) digits = "0000";
  const bool over = digits.contains('\x18');
  if (over) digits = "0000";
  for (char c : digits)
    if (c < '0' || c > '9') return;  // no reading: the frame is dropped
  double factor = 1;
  QString shown = Text(digits);
  // Frame[6], the seventh byte, picks the range. Example: digits "1234" with '2' give shown
  // "12.34" and value 1234 × 0.01 = 12.34; with '7' they give "12340" and 12340.
  switch (Frame[6]) {
    case '0': break;
    case '1': factor = 0.1, shown.insert(3, u'.'); break;
    case '2': factor = 0.01, shown.insert(2, u'.'); break;
    case '3': factor = 0.001, shown.insert(1, u'.'); break;
    case '7': factor = 10, shown += u'0'; break;
    case '8': factor = 100, shown += QStringLiteral("00"); break;
    default: return;  // a range the meter does not have
  }
  // Frame[4] equal to '5' selects Lux, and anything else selects Fc. Channels 2..4 read 5 when
  // their flag is set and 0 when it is not.
  const bool lux = Frame[4] == '5';
  SetValue(3, under ? 5.0 : 0.0);
  SetValue(2, over ? 5.0 : 0.0);
  SetValue(4, lux ? 5.0 : 0.0);
  SetDisplayText(shown + (lux ? QStringLiteral(" Lux") : QStringLiteral(" Fc")));
  SetValue(1, digits.toInt() * factor);
}
