#pragma once
// Decoders of the VC 920/940/960 frames (digit codes plus function and range fields): pure
// functions over the frame they are given, shared by the serial and the HID meters. Bytes
// beyond the frame read as 0.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "drivers/serial/meters/segment_decoders.h"

// k = 1 .. 5: the character of byte k - 1's low nibble, "0" + nibble.
QChar VC9x0DigitChar(const QByteArray& frame, int32_t k);
uint8_t VC9x0RangeCode(const QByteArray& frame);
uint8_t VC9x0FunctionCode(const QByteArray& frame);
bool VC9x0IsNegative(const QByteArray& frame);
int32_t VC9x0DecimalPos(uint8_t function, uint8_t range);
QString VC9x0Prefix(uint8_t function, uint8_t range);
// A frame of at least 9 bytes; shorter ones are dropped.
TMeterReading DecodeVC9x0(const QByteArray& frame);

// An MS-1280 frame of exactly 9 bytes: main display (with its overrange flag) and sub display.
struct TMS1280Reading {
  bool Valid = false;
  bool Overrange = false;
  double Main = 0;
  bool SubValid = false;  // false: the sub display shows O.L
  double Sub = 0;
  QString Display;
};
TMS1280Reading DecodeMS1280(const QByteArray& frame);
// The unit of byte 1's code on the main or the sub display; empty for codes not listed.
QString MS1280UnitText(uint8_t code, bool main);
