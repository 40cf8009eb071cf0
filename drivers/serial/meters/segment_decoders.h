#pragma once
// Decoders of meters that send the state of their LCD segments: pure functions over the frame
// they are given (the serial and the HID meters share them). No decoder reads past the frame:
// a segment bit beyond its end is off.
#include <QByteArray>
#include <QString>
#include <cstdint>

// Segment bit n (1 .. 112) of a VC 820 frame: bit 0x80 >> ((n - 1) mod 8) of byte (n - 1) div 8.
bool VC8x0SegmentBit(const QByteArray& frame, int32_t n);
// 0 .. 9 for the seven-segment code a + 2b + 4c + 8d + 16e + 32f + 64g, else 255.
uint8_t SevenSegToDigit(bool a, bool b, bool c, bool d, bool e, bool f, bool g);
// Digit k (1 .. 4) of the display.
uint8_t VC8x0Digit(const QByteArray& frame, int32_t k);
inline uint8_t VC8x0Digit1(const QByteArray& f) { return VC8x0Digit(f, 1); }
inline uint8_t VC8x0Digit2(const QByteArray& f) { return VC8x0Digit(f, 2); }
inline uint8_t VC8x0Digit3(const QByteArray& f) { return VC8x0Digit(f, 3); }
inline uint8_t VC8x0Digit4(const QByteArray& f) { return VC8x0Digit(f, 4); }

struct TMeterReading {
  bool Valid = false;  // false: the frame is dropped
  double Value = 0;    // with the unit's prefix applied
  QString Display;     // as the meter shows it
};

// A VC 820/840 frame: 14 bytes or more, the 14th being E8h or E1h (then °C).
TMeterReading DecodeVC8x0(const QByteArray& frame);
// A VA18B or DT 4000 ZC frame of 14 bytes (the DT 4000 ZC knows hFE and °C on other bits).
TMeterReading DecodeVA18B(const QByteArray& frame, bool dt4000);
// The display number of those meters: thousands separators and 3 decimals, "1,234.000",
// whatever the locale.
QString GroupedNumber(double value);

// A VC 608 frame (bytes made of nibble pairs); pointState receives where the decimal point
// stands (0 none, 1 .. 4). A frame too short for its last segment bit is dropped.
TMeterReading DecodeHC608(const QByteArray& frame, int32_t& pointState);
