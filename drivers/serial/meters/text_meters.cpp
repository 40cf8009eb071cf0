/*
 * Turns the text frames of several meter families into channel values and display text, reading
 * number and unit from fixed columns or blank-separated fields and scaling by PrefixFactor. Create
 * chooses line settings and channel count by TypeCode; where a meter has an extra last channel, it
 * carries an overload flag, 5 or 0. TVC6x5 gathers its own bytes up to an LF.
 */
#include "drivers/serial/meters/text_meters.h"

namespace {

constexpr int32_t kLine = 14;
// A line waiting for its LF keeps at most a few lines' worth of the newest bytes.
constexpr qsizetype kLineCap = 4 * 100;

QString Latin1(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

bool ShowsOverload(const QString& text) {
  return text.contains(QStringLiteral("OL")) || text.contains(QStringLiteral("O.L"));
}

// The meter's Ohm sign (EAh) and everything after it become "Ohm", its degree sign (F8h) "°".
QString MeterSigns(QString text) {
  const qsizetype ohm = text.indexOf(QChar(0xEA));
  if (ohm >= 0) text = text.left(ohm) + QStringLiteral("Ohm");
  const qsizetype degree = text.indexOf(QChar(0xF8));
  // Only the first degree sign is replaced.
  if (degree >= 0) text[degree] = QChar(0xB0);
  return text;
}

}  // namespace

void TMetex::Create() {
  TSerialMultimeter::Create();
  // Only codes 0 and 1 set rate and channels here; other codes leave these to the subclasses or
  // the base class.
  if (TypeCode == 0) {
    Comm->SetBaudRate(___1200);
    SetKanalAnz(2);
    NameOverrange(2);
    Comm->SetDatabits(_7);
    Comm->SetStopbits(_2);
  } else if (TypeCode == 1) {
    Comm->SetBaudRate(___9600);
    SetKanalAnz(5);
    NameOverrange(5);
    Comm->SetDatabits(_7);
    Comm->SetStopbits(_2);
  }
  Comm->SetPort(NoPort);
}

void TMetex::SetComPort(uint8_t n) {
  TSerialMultimeter::SetComPort(n);
  SendRequest();
}

void TMetex::ParseFrame() {
  // The last channel holds the overload flag, so the frame must be exactly one 14-character line
  // per other channel: with 5 channels, 4 lines of 56 bytes.
  const int32_t values = KanalAnz() - 1;
  if (values < 1 || Frame.size() != values * kLine) return;
  double factor = 1;
  QString display = Latin1(Frame.left(kLine));
  // In the temperature modes the character just before the first "C" becomes a degree sign.
  if (display.contains(QStringLiteral("TM")) || display.contains(QStringLiteral("TE"))) {
    const qsizetype c = display.indexOf(QLatin1Char('C'));
    if (c > 0) display[c - 1] = QChar(0xB0);
  }
  while (display.contains(QStringLiteral("DB"))) display[display.indexOf(QLatin1Char('D'))] = u'd';
  SetDisplayText(display);
  SetValue(KanalAnz(), ShowsOverload(display) ? 5.0 : 0.0);
  if (GetKanalWert(KanalAnz()) >= 2.5L) return;  // an overload freezes every value
  for (int32_t i = 0; i < values; ++i) {
    const QByteArray line = Frame.mid(i * kLine, kLine);
    const QString unit = TrimBlanks(Latin1(Chars(line, 10, 13)));
    const QString number = TrimBlanks(Latin1(Chars(line, 3, 9)));
    // A line with no unit reuses the factor of the line before it, 1 for the first.
    if (!unit.isEmpty()) factor = double(PrefixFactor(unit));
    SetValue(i + 1, MeterNumber(number) * factor);
  }
}

void TVC6x0::Create() {
  // TypeCode 7 is set first so that no TMetex branch applies; the line settings and a single
  // channel, with no overload channel, follow.
  TypeCode = 7;
  TMetex::Create();
  SetLine(___4800, _7, None, _2);
  SetKanalAnz(1);
}

void TVC6x0::ParseFrame() {
  if (Frame.size() != KanalAnz() * kLine) return;
  QString display = Latin1(Frame.left(kLine));
  QString unit = TrimBlanks(Latin1(Chars(Frame, 10, 13)));
  const QString number = TrimBlanks(Latin1(Chars(Frame, 3, 9)));
  const QString mode = TrimBlanks(Latin1(Chars(Frame, 1, 2)));
  // Hz outside mode FG is read as kHz, and the display character before "Hz" becomes 'k' to match.
  if (unit == QStringLiteral("Hz") && mode != QStringLiteral("FG")) {
    unit = QStringLiteral("kHz");
    const qsizetype hz = display.indexOf(QStringLiteral("Hz"));
    if (hz > 0) display[hz - 1] = u'k';
  }
  SetDisplayText(display);
  if (!unit.isEmpty()) SetValue(1, MeterNumber(number) * double(PrefixFactor(unit)));
}

void TME32::Create() {
  TMetex::Create();
  if (TypeCode == 4) {
    Comm->SetBaudRate(___2400);
  } else if (TypeCode == 5 || TypeCode == 11) {
    Comm->SetBaudRate(____600);
    ReadTimer.SetInterval(400);
  }
  // Only these three codes get a second channel for the overload flag.
  if (TypeCode == 4 || TypeCode == 5 || TypeCode == 11) {
    SetKanalAnz(2);
    NameOverrange(2);
  }
  Comm->SetDatabits(_7);
  Comm->SetStopbits(_2);
  RequestTimer.SetInterval(400);
  RequestTimer.OnTimer = [this] { RequestTick(); };
}

// SendRequest only arms the 400 ms timer; RequestTick disarms it before writing "D", so each
// request goes out once, delayed.
void TME32::SendRequest() { RequestTimer.SetEnabled(true); }

void TME32::RequestTick() {
  RequestTimer.SetEnabled(false);
  Comm->Write("D", 1);
}

void TPR506::Create() {
  TSerialMultimeter::Create();
  SetLine(___1200, _7, None, _2);
  Comm->SetPort(NoPort);
  SetKanalAnz(2);
  NameOverrange(2);
  SendRequest();
}

void TPR506::ParseFrame() {
  if (Frame.size() <= 5) return;
  const QString frame = Latin1(Frame);
  // Text after the first blank (all of it when there is none), as the meter's fields go.
  auto after = [](const QString& s) { return s.mid(s.indexOf(u' ') + 1, 100); };
  QString rest = after(frame);
  const qsizetype blank = rest.indexOf(u' ');
  // Without a second blank the number is empty; otherwise it is at most the first 8 characters of
  // the field.
  QString number = rest.left(std::min<qsizetype>(std::max<qsizetype>(blank, 0), 8));
  rest = after(rest);
  // A number without a minus gets a leading blank in the sign's place, still cut to 8 characters.
  if (!number.startsWith(u'-')) number = (QLatin1Char(' ') + number).left(8);
  double value = MeterNumber(number);
  // The unit is the last blank-separated word of rest, without its last character.
  qsizetype p = rest.size();  // counted from 1
  while (p > 1 && rest[p - 1] == u' ') --p;
  while (p > 1 && rest[p - 1] != u' ') --p;
  // p stops on the blank before the last word, so for rest "a bc" p is 2 and the unit is " b": the
  // blank is kept and the last character dropped; with no blank the whole rest is the unit.
  const QString unit = p > 1 ? rest.mid(p - 1, rest.size() - p) : rest;
  value *= double(PrefixFactor(unit));
  QString display = number + QLatin1Char(' ') + unit;
  display.replace(u'^', QChar(0xB0));
  display.replace(QStringLiteral("ohm"), QStringLiteral("Ohm"));
  SetDisplayText(display);
  if (ShowsOverload(display)) {
    SetValue(2, 5.0);
  } else {
    SetValue(2, 0.0);
    SetValue(1, value);
  }
}

void TVC350::Create() {
  TSerialMultimeter::Create();
  if (TypeCode == 6 || TypeCode == 8) {
    Comm->SetBaudRate(___1200);
    SetKanalAnz(2);
    NameOverrange(2);
  }
  Comm->SetDatabits(_8);
  Comm->SetStopbits(_1);
  Comm->SetPort(NoPort);
  MeterVariant = TypeCode;
}

void TVC350::SendRequest() {
  WatchdogTimer.SetInterval(300);
  if (MeterVariant == 6) Comm->Write("\xE0\xFF", 2);
  if (MeterVariant == 8) Comm->Write("\xE0\x0D", 2);
}

void TVC350::ParseFrame() {
  const QString frame = Latin1(Frame);
  // The overload test looks at the whole frame before any length check.
  if (ShowsOverload(frame)) {
    SetValue(2, 5.0);
    return;
  }
  SetValue(2, 0.0);
  // A frame of fewer than 12 characters, or with index 10 neither blank nor 'z', is dropped before
  // the display is set.
  if (frame.size() <= 11 || (frame[10] != u' ' && frame[10] != u'z')) return;
  SetDisplayText(MeterSigns(frame.left(11)));
  const QString unit = TrimBlanks(frame.mid(8, 3));
  const QString number = TrimBlanks(frame.left(8));
  // A number or unit with other characters leaves channel 1 unchanged, though the display is
  // already set.
  for (QChar c : number)
    if (c != u'-' && c != u'.' && !(c >= u'0' && c <= u'9')) return;
  for (QChar c : unit)
    if (c != u' ' && c != QChar(0xEA) && c != QChar(0xF8) && !(c >= u'A' && c <= u'Z') &&
        !(c >= u'a' && c <= u'z'))
      return;
  SetValue(1, MeterNumber(number) * (unit.isEmpty() ? 1.0 : double(PrefixFactor(unit))));
}

void TVC6x5::Create() {
  TSerialMultimeter::Create();
  if (TypeCode == 13) {
    Comm->SetBaudRate(___2400);
    SetKanalAnz(1);
  }
}

void TVC6x5::DataReceived() {
  QByteArray chunk;
  ReadWaiting(chunk);
  const qsizetype zero = chunk.indexOf('\0');
  Frame += zero < 0 ? chunk : chunk.left(zero);
  CapBuffer(Frame, kLineCap);
  // An LF parses the whole buffer and clears it, bytes after the LF included.
  if (Frame.contains('\n')) {
    DataValid = true;
    FrameSeen = true;
    ParseFrame();
    Frame.clear();
  }
}

void TVC6x5::ParseFrame() {
  const qsizetype n = Frame.indexOf('\r');  // the characters before the CR; -1 without one
  // A line starting with CR, or with more than 14 characters before it, is dropped; without any CR
  // the line is empty.
  if (n == 0 || n > 14) return;
  const QByteArray line = n < 0 ? QByteArray() : Frame.left(n);
  SetDisplayText(MeterSigns(Latin1(line)));
  // Everything after the last digit is the unit: for " 1.23 mV" k stops on the '3' and the unit is
  // "mV".
  qsizetype k = line.size();  // position of the last digit, counted from 1
  while (k > 0 && !(line[k - 1] >= '0' && line[k - 1] <= '9')) --k;
  const QString unit = TrimBlanks(Latin1(line.mid(k)));
  QString number = Latin1(Chars(line, 3, k));
  number.remove(u' ');
  number.replace(u'+', u' ');
  SetValue(1, MeterNumber(number) * double(PrefixFactor(unit)));
}
