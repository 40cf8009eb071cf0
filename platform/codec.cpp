/*
 * Converts between QString and single bytes, one byte for each UTF-16 unit. Codes 0x80 to 0x9F go
 * through the table, and every other code maps to the same code point.
 */
#include "platform/codec.h"

#include <array>

namespace {

// 0x80..0x9F; the five undefined codes map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QChar AnsiChar(uint8_t code) {
  if (code >= 0x80 && code <= 0x9F) return QChar(kHigh[code - 0x80]);
  return QChar(char16_t(code));
}

uint8_t AnsiCode(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return uint8_t(u);
  // Any other character is looked up in the table, and one that is not found becomes '?'.
  for (size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == u) return uint8_t(0x80 + i);
  return '?';
}

QByteArray ToAnsi(const QString& text) {
  // The result has exactly text.size() bytes, because each unit is written as one byte.
  QByteArray out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) out[i] = char(AnsiCode(text[i]));
  return out;
}

QString FromAnsi(const char* data, qsizetype size) {
  QString out(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) out[i] = AnsiChar(uint8_t(data[i]));
  return out;
}
