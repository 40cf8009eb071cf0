/*
 * Turns a double into the display text of one number format, and stores TFormat settings as a
 * stream record. FormatNumber clamps the digit counts and hands the value to one helper per format
 * kind. Each helper writes a comma as the decimal point and returns a run of '>' marks when the
 * number would not fit. Fixed-point, floating and exponential texts keep a first column for the
 * sign, which TFormat::FormatValue may turn into '+' before adding the prefix and suffix. Decimal
 * conversions use std::to_chars, so the output does not depend on the locale.
 */
#include "core/number_format.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/language.h"
#include "core/stream.h"

namespace {

// Digit counts beyond this only come from damaged records; they would build absurdly long texts.
constexpr int32_t kMaxDigits = 255;

int32_t ClampDigits(int32_t n) { return n < 0 ? 0 : n > kMaxDigits ? kMaxDigits : n; }

// Locale-free decimal conversions; the caller turns "." into the comma.
std::string FixedText(double x, int32_t decimals) {
  char buf[1024];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

// Mantissa digits (without the point) and decimal exponent of x rounded to `digits`
// significant digits; x is finite.
void Scientific(double x, int32_t digits, bool& negative, std::string& mantissa, int& exponent) {
  char buf[512];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
  std::string s(buf, r.ptr);
  negative = !s.empty() && s[0] == '-';
  if (negative) s.erase(0, 1);
  const size_t e = s.find('e');
  // std::stoi accepts the signed exponent text, such as "+03" or "-05".
  exponent = std::stoi(s.substr(e + 1));
  mantissa = s.substr(0, e);
  if (mantissa.size() > 1) mantissa.erase(1, 1);  // the point
}

QString Overflow(QChar sign, int32_t marks) { return sign + QString(marks, QLatin1Char('>')); }

// Every "-" or "+" after the first character moves into the first character.
void MoveSignToFront(QString& s) {
  for (qsizetype i = 1; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')) {
      s[0] = s[i];
      s[i] = QLatin1Char(' ');
    }
  }
}

// The platform's general format: 15 significant digits, fixed point while the number has at
// most 15 integer digits and is not below 1E-4, else a mantissa and a plain exponent.
QString GeneralText(double x) {
  if (std::isnan(x)) return QStringLiteral("NAN");
  if (std::isinf(x)) return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  if (x == 0) return QStringLiteral("0");
  bool negative;
  std::string digits;
  int exponent;
  Scientific(x, 15, negative, digits, exponent);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string s;
  // 1234.5 gives digits "12345" with exponent 3, and so "1234,5"; 0.00012 has exponent -4 and
  // gives "0,00012"; 1E-5 and 1E15 switch to mantissa form.
  if (exponent >= 15 || exponent < -4) {
    s = digits.substr(0, 1);
    if (digits.size() > 1) s += ',' + digits.substr(1);
    s += 'E' + std::to_string(exponent);
  } else if (exponent < 0) {
    s = "0," + std::string(-exponent - 1, '0') + digits;
  } else {
    const size_t intDigits = exponent + 1;
    if (digits.size() <= intDigits) {
      // Fewer digits than integer places are padded with zeros: 100 has digits "1" and exponent 2,
      // and gives "100".
      s = digits + std::string(intDigits - digits.size(), '0');
    } else {
      s = digits.substr(0, intDigits) + ',' + digits.substr(intDigits);
    }
  }
  return QString::fromLatin1(negative ? "-" + s : s);
}

QString ExponentialText(double x, int32_t digits) {
  // A leading space stands where a minus would be, so positive and negative texts have the same
  // width.
  const QString sign = x < 0 ? QString() : QStringLiteral(" ");
  if (std::isnan(x)) return sign + QStringLiteral("NAN");
  if (std::isinf(x)) return sign + (x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"));
  bool negative;
  std::string mantissa;
  int exponent;
  Scientific(x, digits < 1 ? 1 : digits, negative, mantissa, exponent);
  std::string s = negative ? "-" : "";
  s += mantissa.substr(0, 1);
  if (mantissa.size() > 1) s += ',' + mantissa.substr(1);
  const std::string e = std::to_string(std::abs(exponent));
  s += exponent < 0 ? "E-" : "E+";
  // The exponent has at least two digits: 1234.5 with 3 digits gives " 1,23E+03".
  s += (e.size() < 2 ? "0" : "") + e;
  return sign + QString::fromLatin1(s);
}

QString FixedPointText(double x, bool suppress, int32_t digits, int32_t decimals) {
  // The width is the sign column plus the integer digits, plus the point and decimals when
  // decimals > 0: 3 digits and 2 decimals give 7.
  const int32_t w = decimals == 0 ? digits + 1 : digits + decimals + 2;
  if (!std::isfinite(x)) return Overflow(QLatin1Char(x < 0 ? '-' : ' '), w - 1);
  QString s = QString::fromLatin1(FixedText(x, decimals));
  if (s.size() < w) s = QString(w - s.size(), QLatin1Char(' ')) + s;
  // Too wide: a negative gets '-' and w - 1 marks. A positive also overflows when the padded text
  // fills column 0, as 1234.5 does with 3 digits (" >>>>>>").
  if (x < 0 && s.size() > w) return Overflow(QLatin1Char('-'), w - 1);
  if (x > 0 && (s.size() > w || s[0] != QLatin1Char(' '))) return Overflow(QLatin1Char(' '), w - 1);
  // Padding puts the minus behind the spaces; this moves it to column 0, so "  -1.50" becomes "-
  // 1.50".
  MoveSignToFront(s);
  for (qsizetype i = 1; i < s.size(); ++i) {
    if (s[i] != QLatin1Char(' ')) continue;
    // Without suppression the spaces become zeros ("-001,50"); with it the sign steps right
    // through them, so the result is "  -1,50".
    if (suppress) {
      // walks the sign rightwards until it stands before the first digit
      s[i] = s[i - 1];
      s[i - 1] = QLatin1Char(' ');
    } else {
      s[i] = QLatin1Char('0');
    }
  }
  s.replace(QLatin1Char('.'), QLatin1Char(','));
  return s;
}

QString FloatingText(double x, int32_t n) {
  const QChar sign = QLatin1Char(x < 0 ? '-' : ' ');
  // Values beyond ±1E12 are shown as overflow before any conversion.
  if (!std::isfinite(x) || x > 1e12 || x < -1e12) return Overflow(sign, n + 1);
  const std::string s = FixedText(x, n);
  const size_t point = s.find('.');
  const std::string intPart = s.substr(0, point);
  const int32_t k = static_cast<int32_t>(intPart.size()) - (intPart[0] == '-' ? 1 : 0);
  // d is the number of decimals left once the integer digits are counted: 3.14159 with 4 gives
  // "3.1416", k 1, d 3 and " 3,141"; 12345 with 4 gives d -1 and an overflow.
  const int32_t d = n - k;
  if (d < 0) return Overflow(sign, n + 1);
  std::string t = x < 0 ? intPart : " " + intPart;
  if (d > 0) t += ',' + s.substr(point + 1, d);  // cut, not rounded again
  QString result = QString::fromLatin1(t);
  // Without a comma the text is one column short; the trailing space keeps " 1234 " as wide as "
  // 3,141".
  if (!result.contains(QLatin1Char(','))) result += QLatin1Char(' ');
  MoveSignToFront(result);
  return result;
}

QString HexText(double x, bool suppress, int32_t digits) {
  // The negated test also rejects NaN; negatives and values above 32 bits fill every digit with
  // '>'.
  if (!(x >= 0 && x <= 4294967295.0)) return QString(digits, QLatin1Char('>'));
  const QString h = QString::number(static_cast<uint32_t>(std::trunc(x)), 16).toUpper();
  if (h.size() > digits) return QString(digits, QLatin1Char('>'));
  // 255.7 with 4 digits gives "00FF", or "FF" when suppressing.
  return suppress ? h : h.rightJustified(digits, QLatin1Char('0'));
}

QString BinaryText(double x, int32_t digits) {
  const double v = std::trunc(x);
  // Accepts only values that fit in `digits` bits; NaN fails x >= 0.
  if (!(x >= 0 && v <= std::ldexp(1.0, digits) - 1)) return QString(digits, QLatin1Char('>'));
  QString s(digits, QLatin1Char('0'));
  for (int32_t i = 0; i < digits; ++i) {
    // scaling by a power of two, floor and fmod are exact on doubles
    if (std::fmod(std::floor(std::ldexp(v, -i)), 2.0) != 0) s[digits - 1 - i] = QLatin1Char('1');
  }
  return s;
}

bool HasSignColumn(uint8_t flags) {
  const uint8_t kind = FormatKind(flags);
  return kind == ffFixed || kind == ffFloat || kind == ffExponential;
}

}  // namespace

QString FormatNumber(uint8_t flags, int32_t digits, int32_t decimals, double x) {
  if (x == 0) x = 0;  // no "-" for a negative zero
  // Keeps the widths between 0 and 255 whatever a record holds; ReadData stores the raw numbers.
  digits = ClampDigits(digits);
  decimals = ClampDigits(decimals);
  const bool suppress = flags & ffNoLeadingZeros;
  switch (FormatKind(flags)) {
    case ffUnformatted: return GeneralText(x);
    case ffExponential: return ExponentialText(x, digits);
    case ffFixed: return FixedPointText(x, suppress, digits, decimals);
    case ffFloat: return FloatingText(x, digits);
    case ffHex: return HexText(x, suppress, digits);
    case ffBinary: return BinaryText(x, digits);
    // A kind that FormatKind returns outside these cases gives an empty text.
    default: return QString();
  }
}

QString FormatName(uint8_t flags) {
  QString name;
  // Each later test overwrites the name, so with several bits set the last one wins: Fixed
  // together with Unformatted gives the Unformatiert name.
  if (flags & ffFloat) name = Translate(QStringLiteral("Fliesskomma"));
  if (flags & ffFixed) name = Translate(QStringLiteral("Fest"));
  if (flags & ffHex) name = Translate(QStringLiteral("Hexadezimal"));
  if (flags & ffBinary) name = Translate(QStringLiteral("Binär"));
  if (flags & ffExponential) name = Translate(QStringLiteral("Exponentiell"));
  if (flags & ffUnformatted) name = Translate(QStringLiteral("Unformatiert")) + "/$String";
  return name;
}

QString TFormat::FormatValue(double x) const {
  QString s = FormatNumber(Flags, Digits, Decimals, x);
  if (PlusSign && HasSignColumn(Flags) && !s.isEmpty()) {
    if (Flags & ffNoLeadingZeros) {
      qsizetype i = 0;
      while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
      // The '+' goes into the space just before the first non-space, where the walked sign would
      // stand: "   1,50" becomes "  +1,50". A text with no leading space, or one starting with
      // '-', is left unchanged.
      if (i > 0 && i < s.size() && s[i] != QLatin1Char('-')) s[i - 1] = QLatin1Char('+');
    } else if (s[0] == QLatin1Char(' ')) {
      // Only column 0, where negatives hold '-': " 001,50" becomes "+001,50".
      s[0] = QLatin1Char('+');
    }
  }
  return Prefix + s + Suffix;
}

QString TFormat::FormatText(const QString& text) const {
  QString s = text;
  // The text is not a number, so only a leading space is replaced.
  if (PlusSign && HasSignColumn(Flags) && s.startsWith(QLatin1Char(' '))) s[0] = QLatin1Char('+');
  return Prefix + s + Suffix;
}

void TFormat::WriteData(TWriter& writer) const {
  writer.WriteInteger(1);  // record version
  writer.WriteInteger(Digits);
  writer.WriteInteger(Decimals);
  // Seven Booleans in this fixed order; ReadData reads them back in the same order.
  for (uint8_t bit : {ffFixed, ffNoLeadingZeros, ffFloat, ffExponential, ffBinary, ffHex,
                      ffUnformatted}) {
    writer.WriteBoolean(Flags & bit);
  }
  writer.WriteBoolean(PlusSign);
  writer.WriteString(Prefix);
  writer.WriteString(Suffix);
}

void TFormat::ReadData(TReader& reader) {
  // Read only to move the reader past it.
  reader.ReadInteger();  // record version, not used
  const int32_t digits = reader.ReadInteger();
  const int32_t decimals = reader.ReadInteger();
  uint8_t flags = 0;
  for (uint8_t bit : {ffFixed, ffNoLeadingZeros, ffFloat, ffExponential, ffBinary, ffHex,
                      ffUnformatted}) {
    if (reader.ReadBoolean()) flags |= bit;
  }
  const bool plusSign = reader.ReadBoolean();
  const QString prefix = reader.ReadString();
  const QString suffix = reader.ReadString();
  // Only a complete record changes the format.
  Digits = digits;
  Decimals = decimals;
  Flags = flags;
  PlusSign = plusSign;
  Prefix = prefix;
  Suffix = suffix;
}
