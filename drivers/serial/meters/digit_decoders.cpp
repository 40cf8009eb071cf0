/*
 * Turns raw meter frames into display text and a scaled value. DecodeVC9x0 builds a digit string
 * from byte nibbles, places the point by function and range code, and adds prefix and unit.
 * DecodeMS1280 reads a main display (digits, a fixed text or O.L) and a sub display. Both multiply
 * the number by TMultimeter::PrefixFactor of the unit text they build, so the value depends on
 * that text.
 */
#include "drivers/serial/meters/digit_decoders.h"

#include "drivers/serial/meters/multimeter.h"

namespace {

// Negative indexes also read as 0.
uint8_t Byte(const QByteArray& frame, int32_t i) {
  return i >= 0 && i < frame.size() ? uint8_t(frame[i]) : 0;
}

bool In(uint8_t r, std::initializer_list<int> set) {
  for (int v : set)
    if (r == v) return true;
  return false;
}

// Four digits of two bytes, a point by the low nibble of the flags byte (8, 4, 2: after digit
// 1, 2, 3), "-" by its 10h bit.
QString FourDigits(uint8_t flags, uint8_t hi, uint8_t lo) {
  QString text;
  const uint8_t nibbles[4] = {uint8_t(hi >> 4), uint8_t(hi & 15), uint8_t(lo >> 4), uint8_t(lo & 15)};
  // Example: flags 14h, hi 12h, lo 34h. Low nibble 4 puts the point after digit 2 and bit 10h adds
  // the sign, giving "-12.34". A low nibble other than 8, 4 or 2 gives no point.
  const int32_t point = (flags & 0x0F) == 8 ? 1 : (flags & 0x0F) == 4 ? 2 : (flags & 0x0F) == 2 ? 3 : 0;
  for (int32_t i = 0; i < 4; ++i) {
    text += QChar(char('0' + nibbles[i]));
    if (i + 1 == point) text += QLatin1Char('.');
  }
  if (flags & 0x10) text.prepend(QLatin1Char('-'));
  return text;
}

}  // namespace

QChar VC9x0DigitChar(const QByteArray& frame, int32_t k) {
  return QChar(char((Byte(frame, k - 1) & 0x0F) | 0x30));
}
uint8_t VC9x0RangeCode(const QByteArray& frame) { return Byte(frame, 5) & 0x0F; }
uint8_t VC9x0FunctionCode(const QByteArray& frame) { return Byte(frame, 6) & 0x0F; }
bool VC9x0IsNegative(const QByteArray& frame) { return Byte(frame, 8) & 0x04; }

// The result is the insert index in the digit string, so 1 means after the first digit. Unlisted
// codes fall back to the range code itself, and DecodeVC9x0 clamps that to the end of the string.
int32_t VC9x0DecimalPos(uint8_t f, uint8_t r) {
  switch (f) {
    case 3: return r + 3;
    case 4: return In(r, {1, 4}) ? 3 : In(r, {2, 5}) ? 1 : In(r, {3, 6}) ? 2 : r;
    case 5: return In(r, {1, 4, 7}) ? 2 : In(r, {2, 5}) ? 3 : In(r, {3, 6}) ? 1 : r;
    case 6: return 4;
    case 7: return r == 0 ? 3 : r == 1 ? 4 : r;
    case 8: return r == 0 ? 2 : r == 1 ? 3 : r;
    case 9: return 2;
    case 10: return 3;
    case 11: return 1;
    case 12: return In(r, {0, 3, 6}) ? 2 : In(r, {1, 4, 7}) ? 3 : In(r, {2, 5}) ? 1 : r;
    case 13:
    case 14: return 4;
    default: return r;
  }
}

QString VC9x0Prefix(uint8_t f, uint8_t r) {
  switch (f) {
    case 3:
    case 8: return QStringLiteral("m");
    case 7: return QStringLiteral("u");
    case 4: return In(r, {2, 3, 4}) ? QStringLiteral("k") : In(r, {5, 6}) ? QStringLiteral("M") : QString();
    case 5:
      return In(r, {1, 2})      ? QStringLiteral("n")
             : In(r, {3, 4, 5}) ? QStringLiteral("u")
             : In(r, {6, 7})    ? QStringLiteral("m")
                                : QString();
    case 12: return In(r, {2, 3, 4}) ? QStringLiteral("k") : In(r, {5, 6, 7}) ? QStringLiteral("M") : QString();
    default: return {};
  }
}

TMeterReading DecodeVC9x0(const QByteArray& frame) {
  if (frame.size() < 9) return {};
  const uint8_t f = VC9x0FunctionCode(frame), r = VC9x0RangeCode(frame);
  QString text;
  // Functions 4 and 10 show four digits; all others show five.
  for (int32_t k = 1; k <= (f == 4 || f == 10 ? 4 : 5); ++k) text += VC9x0DigitChar(frame, k);
  // Example: digits 1 2 3 4 5, function 3, range 1. Position 4 gives "1234.5", then the sign
  // space, prefix "m" and unit "V" make " 1234.5 mV".
  text.insert(std::min<qsizetype>(VC9x0DecimalPos(f, r), text.size()), QLatin1Char('.'));
  text.prepend(VC9x0IsNegative(frame) ? QLatin1Char('-') : QLatin1Char(' '));
  // An overload code in the low nibble of byte 1 replaces the digits, point and sign. The unit is
  // still added.
  if ((Byte(frame, 1) & 0x0F) == 0x0A) text = QStringLiteral(" O.L");
  // The table is indexed by the function code, which is a low nibble, so every code from 0 to 15
  // has an entry.
  static const char* const kUnits[16] = {"",   "V",  "V", "V",  "Ohm", "F", "°C", "A",
                                         "A",  "A",  "Ohm", "V", "Hz", "°F", "W",  "%"};
  const QString unit = VC9x0Prefix(f, r) + QString::fromUtf8(kUnits[f]);
  TMeterReading reading;
  reading.Valid = true;
  reading.Value = MeterNumber(text) * double(TMultimeter::PrefixFactor(unit));
  reading.Display = text + QLatin1Char(' ') + unit;
  return reading;
}

QString MS1280UnitText(uint8_t code, bool main) {
  switch (code) {
    case 0x00: return QStringLiteral("mV");
    case 0x01: return QStringLiteral("V");
    case 0x11: return main ? QStringLiteral("V") : QStringLiteral("KHz");
    case 0x20: return QStringLiteral("Ohm");
    case 0x21: return QStringLiteral("KOhm");
    case 0x22: return QStringLiteral("MOhm");
    case 0x30: return QStringLiteral("uA");
    case 0x41: return QStringLiteral("mA");
    case 0x60: return main ? QStringLiteral("uA") : QStringLiteral("KHz");
    case 0x71: return main ? QStringLiteral("mA") : QStringLiteral("KHz");
    case 0x90:
    case 0x91: return main ? QStringLiteral("MHz") : QStringLiteral("V");
    case 0x92:
    case 0x93:
    case 0x94: return main ? QStringLiteral("KHz") : QStringLiteral("V");
    case 0xA0: return QStringLiteral("nF");
    case 0xB0: return main ? QStringLiteral("Hz") : QStringLiteral("V");
    case 0xE1: return main ? QStringLiteral("mV") : QString();
    case 0xE3: return main ? QStringLiteral("°C") : QStringLiteral("°F");
    default: return {};
  }
}

TMS1280Reading DecodeMS1280(const QByteArray& frame) {
  // Any other length, longer frames included, gives an invalid reading.
  if (frame.size() != 9) return {};
  auto b = [&](int32_t i) { return uint8_t(frame[i]); };
  QString main;
  // Byte 2 has two roles. Bit 20h marks overload; otherwise the byte is the flags byte of the four
  // digits.
  if (b(2) & 0x20) {
    main = QStringLiteral("O.L");
  } else if ((b(1) & 0xB0) == 0xB0) {
    static const char* const kFixed[] = {"1",   "5",    "10",   "50",   "60",   "100",  "400",
                                         "500", "1000", "2000", "4000", "5000", "10000"};
    const uint8_t code = b(4);
    // Fixed texts are 11h, 22h .. DDh; any other code is no reading.
    if ((code >> 4) != (code & 15) || code < 0x11 || code > 0xDD) return {};
    main = QLatin1String(kFixed[(code >> 4) - 1]);
  } else {
    main = FourDigits(b(2), b(3), b(4));
  }
  TMS1280Reading r;
  r.Valid = true;
  const QString unit1 = MS1280UnitText(b(1), true);
  // Main is still computed from the O.L text. TMetexMS1280 uses Main only when Overrange is false.
  r.Overrange = main.contains(QStringLiteral("O.L"));
  r.Main = MeterNumber(main) * double(TMultimeter::PrefixFactor(unit1));
  r.Display = main + QLatin1Char(' ') + unit1;
  // Byte 5 has the same two roles for the sub display. Its unit comes from the same byte 1 code,
  // read for the sub side.
  const QString sub = (b(5) & 0x20) ? QStringLiteral("O.L") : FourDigits(b(5), b(6), b(7));
  r.SubValid = !sub.contains(QStringLiteral("O.L"));
  r.Sub = MeterNumber(sub) * double(TMultimeter::PrefixFactor(MS1280UnitText(b(1), false)));
  return r;
}
