/*
 * Decodes binary segment frames from VC8x0, VA18B and HC608 meters into a TMeterReading holding
 * value, display text and validity. Frame bits are read with FrameBit, most significant first for
 * VC8x0 and least significant first for HC608. Segment bits are grouped into digits via
 * SevenSegToDigit or a byte-pattern table, and the digits become text. Flag bits pick the unit
 * prefix and symbol. Reading then parses the text and applies the prefix factor. An unknown digit
 * pattern turns the text into " O.L", and a frame that is too short or not recognized gives a
 * default reading.
 */
#include "drivers/serial/meters/segment_decoders.h"

#include <array>
#include <cmath>

#include "drivers/serial/meters/multimeter.h"

namespace {

// Bit n counted from 1 in a frame where bit 1 is the most (msbFirst) or least significant bit
// of byte 0; off beyond the frame.
bool FrameBit(const QByteArray& frame, int32_t n, bool msbFirst) {
  // Example: n = 10 is byte 1 with shift 1, giving mask 0x40 when msbFirst and 0x02 otherwise.
  if (n < 1 || (n - 1) / 8 >= frame.size()) return false;
  const uint8_t byte = uint8_t(frame[(n - 1) / 8]);
  const int32_t shift = (n - 1) % 8;
  return byte & (msbFirst ? 0x80u >> shift : 1u << shift);
}

uint8_t SegmentCode(const std::array<bool, 7>& s) {
  uint8_t code = 0;
  for (size_t i = 0; i < 7; ++i)
    if (s[i]) code |= uint8_t(1u << i);
  return code;
}

// The digit becomes its ASCII character. 255, returned for an unknown pattern, gives (255 + 48) %
// 256 = 47, the '/' that decoders turn into " O.L".
QChar DigitChar(uint8_t digit) { return QChar(char((digit + 48) % 256)); }

TMeterReading Reading(const QString& text, const QString& unit) {
  TMeterReading r;
  r.Valid = true;
  // The factor comes from the unit's first character, so "KOhm" scales by 1e3 and "%" or "°C" by
  // 1. An " O.L" text reads 0.
  r.Value = MeterNumber(text) * double(TMultimeter::PrefixFactor(unit));
  r.Display = text + QLatin1Char(' ') + unit;
  return r;
}

}  // namespace

bool VC8x0SegmentBit(const QByteArray& frame, int32_t n) { return FrameBit(frame, n, true); }

uint8_t SevenSegToDigit(bool a, bool b, bool c, bool d, bool e, bool f, bool g) {
  switch (SegmentCode({a, b, c, d, e, f, g})) {
    case 0x3F: return 0;
    case 0x06: return 1;
    case 0x5B: return 2;
    case 0x4F: return 3;
    case 0x66: return 4;
    case 0x6D: return 5;
    case 0x7D: return 6;
    case 0x07: return 7;
    case 0x7F: return 8;
    case 0x6F: return 9;
    default: return 255;
  }
}

uint8_t VC8x0Digit(const QByteArray& frame, int32_t k) {
  // Each digit's segment bits lie 16 bits after the previous digit's, so digit 2 reads bits 32,
  // 40, 38, 37, 30, 31 and 39 as a to g.
  const int32_t o = 16 * (k - 1);
  auto bit = [&](int32_t n) { return VC8x0SegmentBit(frame, n + o); };
  return SevenSegToDigit(bit(16), bit(24), bit(22), bit(21), bit(14), bit(15), bit(23));
}

TMeterReading DecodeVC8x0(const QByteArray& frame) {
  // A frame of 13 bytes or fewer, or whose byte 13 (0-based) is neither marker, gives a default
  // reading.
  if (frame.size() <= 13 || (uint8_t(frame[13]) != 0xE8 && uint8_t(frame[13]) != 0xE1)) return {};
  const bool celsius = uint8_t(frame[13]) == 0xE1;
  auto bit = [&](int32_t n) { return VC8x0SegmentBit(frame, n); };
  QString text;
  if (bit(13)) text += QLatin1Char('-');
  text += DigitChar(VC8x0Digit1(frame));
  if (bit(29)) text += QLatin1Char('.');
  text += DigitChar(VC8x0Digit2(frame));
  if (bit(45)) text += QLatin1Char('.');
  text += DigitChar(VC8x0Digit3(frame));
  if (bit(61)) text += QLatin1Char('.');
  text += DigitChar(VC8x0Digit4(frame));
  if (text.contains(QLatin1Char('/'))) text = QStringLiteral(" O.L");
  // Non-negative text gets a leading blank in place of the sign, so "-1.234" and " 1.234" have the
  // same width.
  if (!text.startsWith(QLatin1Char('-'))) text.prepend(QLatin1Char(' '));

  QString unit;
  // Later prefix entries overwrite earlier ones, while symbols are appended, so K and Ohm give
  // "KOhm". "%" and "°C" then replace the whole unit.
  for (auto [n, prefix] : {std::pair{77, "u"}, {85, "m"}, {79, "K"}, {87, "M"}, {78, "n"}})
    if (bit(n)) unit = QLatin1String(prefix);
  for (auto [n, symbol] : {std::pair{101, "A"}, {102, "V"}, {103, "Hz"}, {94, "Ohm"}, {93, "F"}})
    if (bit(n)) unit += QLatin1String(symbol);
  if (bit(86)) unit = QStringLiteral("%");
  if (celsius) unit = QStringLiteral("°C");

  TMeterReading r = Reading(text, unit);
  if (!celsius) {
    // AC and DC change only the display text; if both bits are set, the text starts "DC AC ".
    if (bit(5)) r.Display.prepend(QStringLiteral("AC "));
    if (bit(6)) r.Display.prepend(QStringLiteral("DC "));
  }
  return r;
}

QString GroupedNumber(double value) {
  // Example: -1234567.5 gives "1234567.500"; commas inserted at 4 and then at 1 give
  // "1,234,567.500", and the sign makes "-1,234,567.500".
  QString digits = QString::number(std::fabs(value), 'f', 3);
  for (qsizetype i = digits.indexOf(QLatin1Char('.')) - 3; i > 0; i -= 3)
    digits.insert(i, QLatin1Char(','));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

TMeterReading DecodeVA18B(const QByteArray& frame, bool dt4000) {
  if (frame.size() < 14) return {};
  auto byte = [&](int32_t k) { return uint8_t(frame[k - 1]); };  // counted from 1
  int32_t number = 0;
  for (int32_t k = 1; k <= 4; ++k) {
    // Digit k combines the low nibble of byte 2k+1, shifted up 3, with the low 3 bits of byte 2k.
    // A pattern not in the table counts as 0, so this decoder never shows O.L.
    const int32_t code = ((byte(2 * k + 1) & 0x0F) << 3) | (byte(2 * k) & 0x07);
    int32_t digit = 0;
    switch (code) {
      case 0x28: digit = 1; break;
      case 0x29: digit = 7; break;
      case 0x3A: digit = 4; break;
      case 0x5D: digit = 2; break;
      case 0x73: digit = 5; break;
      case 0x77: digit = 6; break;
      case 0x79: digit = 3; break;
      case 0x7B: digit = 9; break;
      case 0x7F: digit = 8; break;
      default: digit = 0;
    }
    // The four digits form one integer, most significant first.
    number = number * 10 + digit;
  }
  double divisor = 1;
  // Later tests win, so byte 4's flag takes precedence over byte 6's and byte 8's. Example: 1234
  // with only byte 6 bit 3 set gives 12.34.
  if (byte(8) & 8) divisor = 10;
  if (byte(6) & 8) divisor = 100;
  if (byte(4) & 8) divisor = 1000;
  double value = number / divisor;
  if (byte(2) & 8) value = -value;

  double factor = 1;
  QString unit;
  // As with the divisor, the last matching prefix wins and sets both the factor and the letter.
  for (auto [k, mask, f, letter] : {std::tuple{11, 2, 1e6, "M"}, {10, 2, 1e3, "K"},
                                    {11, 8, 1e-3, "m"}, {10, 8, 1e-6, "u"}, {10, 4, 1e-9, "n"}})
    if (byte(k) & mask) {
      factor = f;
      unit = QLatin1String(letter);
    }
  for (auto [k, mask, symbol] : {std::tuple{12, 4, "Ohm"}, {12, 8, "F"}, {13, 2, "Hz"},
                                 {13, 4, "V"}, {13, 8, "A"}})
    if (byte(k) & mask) unit += QLatin1String(symbol);
  // dt4000 selects which bits of byte 14 carry the hFE and temperature units.
  if (dt4000) {
    if (byte(14) & 2) unit += QStringLiteral("hFE");
    if (byte(14) & 4) unit += QStringLiteral("°C");
  } else if (byte(14) & 2) {
    unit += QStringLiteral("°C");
  }
  TMeterReading r;
  r.Valid = true;
  r.Value = value * factor;
  // The display shows the value before the prefix factor: 12.34 with K gives "12.340 KOhm" while
  // Value is 12340.
  r.Display = GroupedNumber(value) + QLatin1Char(' ') + unit;
  return r;
}

TMeterReading DecodeHC608(const QByteArray& frame, int32_t& pointState) {
  constexpr int32_t kLastBit = 120;
  // Fewer than 15 bytes cannot hold bit 120, the highest flag read, so such a frame gives a
  // default reading.
  if (frame.size() * 8 < kLastBit) return {};
  auto bit = [&](int32_t n) { return FrameBit(frame, n, false); };
  // Each row lists the bits of segments a to g for one digit, in the order SevenSegToDigit takes
  // them.
  static constexpr std::array<std::array<int32_t, 7>, 5> kDigits = {{
      {45, 49, 51, 48, 47, 46, 50},
      {53, 57, 59, 56, 55, 54, 58},
      {61, 65, 67, 64, 63, 62, 66},
      {89, 93, 95, 92, 91, 90, 94},
      {97, 101, 103, 100, 99, 98, 102},
  }};
  static constexpr std::array<int32_t, 4> kPoints = {52, 60, 68, 96};
  QString text;
  if (bit(43)) text += QLatin1Char('-');
  pointState = 0;
  for (size_t k = 0; k < kDigits.size(); ++k) {
    // A point before digit k sets pointState to k, and the last lit point wins. Example: bit 60
    // lit puts the point before digit 2 (0-based), so pointState becomes 2.
    if (k > 0 && bit(kPoints[k - 1])) {
      text += QLatin1Char('.');
      pointState = int32_t(k);
    }
    std::array<bool, 7> s{};
    for (size_t i = 0; i < 7; ++i) s[i] = bit(kDigits[k][i]);
    const uint8_t code = SegmentCode(s);
    // A dark digit counts as 0 and the 7 lights three segments here.
    const uint8_t digit = code == 0x00 ? 0
                          : code == 0x27 ? 7
                          : code == 0x07 ? 255
                                         : SevenSegToDigit(s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
    text += DigitChar(digit);
  }
  if (text.contains(QLatin1Char('/'))) text = QStringLiteral(" O.L");
  QString unit;
  for (auto [n, prefix] : {std::pair{118, "u"}, {119, "m"}, {113, "K"}, {117, "M"}, {120, "n"}})
    if (bit(n)) unit = QLatin1String(prefix);
  for (auto [n, symbol] : {std::pair{111, "A"}, {114, "V"}, {106, "Hz"}, {110, "Ohm"},
                           {112, "F"}, {115, "S"}})
    if (bit(n)) unit += QLatin1String(symbol);
  // Degree units are appended after any prefix and symbol instead of replacing them.
  if (bit(116)) unit += QStringLiteral("°C");
  if (bit(107)) unit += QStringLiteral("°F");
  return Reading(text, unit);
}
