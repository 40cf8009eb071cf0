#pragma once
// Frames of the segment meters built from the segments they light, so that a test reads as the
// display it shows.
#include <QByteArray>
#include <initializer_list>
#include <string>
#include <vector>

// A frame, whether it decodes, and the value and display text it decodes to.
struct TReadingCase {
  QByteArray Frame;
  bool Valid;
  double Value;
  const char* Display;
};

// 0 .. 9 as a + 2b + 4c + 8d + 16e + 32f + 64g.
inline constexpr uint8_t kSevenSeg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// A VC 820 frame: byte i carries i + 1 in its high nibble, the 14th byte is end.
inline QByteArray Vc820Frame(std::initializer_list<int> digits, std::initializer_list<int> bits,
                             uint8_t end = 0xE8) {
  QByteArray f(14, 0);
  for (int i = 0; i < 13; ++i) f[i] = char((i + 1) << 4);
  f[13] = char(end);
  auto set = [&](int n) { f[(n - 1) / 8] = char(uint8_t(f[(n - 1) / 8]) | (0x80 >> ((n - 1) % 8))); };
  int k = 0;
  for (int d : digits) {
    const int o = 16 * k++;
    const uint8_t code = d < 0 ? 0x01 : kSevenSeg[d];  // -1: a pattern that is no digit
    const int seg[7] = {16, 24, 22, 21, 14, 15, 23};
    for (int s = 0; s < 7; ++s)
      if (code & (1 << s)) set(seg[s] + o);
  }
  for (int n : bits) set(n);
  return f;
}

// A VA18B / DT 4000 ZC frame: byte k (from 1) has k in its high nibble; flags are (byte, mask).
inline QByteArray Va18bFrame(std::initializer_list<int> digits,
                             std::initializer_list<std::pair<int, int>> flags) {
  static const int codes[10] = {0x7D, 0x28, 0x5D, 0x79, 0x3A, 0x73, 0x77, 0x29, 0x7F, 0x7B};
  QByteArray f(14, 0);
  for (int k = 1; k <= 14; ++k) f[k - 1] = char(k << 4);
  int k = 1;
  for (int d : digits) {
    f[2 * k - 1] = char(uint8_t(f[2 * k - 1]) | (codes[d] & 7));
    f[2 * k] = char(uint8_t(f[2 * k]) | (codes[d] >> 3));
    ++k;
  }
  for (auto [byte, mask] : flags) f[byte - 1] = char(uint8_t(f[byte - 1]) | mask);
  return f;
}

// A VC 920 frame: digits as low nibbles (with the meter's high nibbles), range, function, sign.
inline QByteArray Vc920Frame(std::vector<int> digits, int range, int function,
                             bool negative = false) {
  QByteArray f;
  for (int d : digits) f.append(char(0x30 | d));
  f.append(char(0x30 | range));
  f.append(char(0x30 | function));
  f.append(char(0x30));
  f.append(char(0x30 | (negative ? 4 : 0)));
  return f;
}

// A frame as the HID-to-serial adapter of the USB meters delivers it: input reports of F0h +
// count, then up to seven bytes, each report in hexadecimal ("F3 31 32 33").
inline std::vector<std::string> AdapterReports(const QByteArray& frame) {
  std::vector<std::string> reports;
  for (qsizetype at = 0; at < frame.size(); at += 7) {
    const QByteArray part = frame.mid(at, 7);
    reports.push_back((QByteArray(1, char(0xF0 + part.size())) + part).toHex(' ').toUpper().toStdString());
  }
  return reports;
}
