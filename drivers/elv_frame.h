#pragma once
// ELV's I/O modules, on a COM port or through the FTDI converter, frame their bytes between STX
// and ETX; a data byte equal to one of the three control bytes goes as ESC, 0x10 + byte.
#include <QByteArray>
#include <cstdint>

namespace elv_frame {

constexpr uint8_t STX = 0x02, ETX = 0x03, ESC = 0x05;

inline void AppendByte(QByteArray& frame, uint8_t byte) {
  if (byte == STX || byte == ETX || byte == ESC) {
    frame.append(char(ESC));
    frame.append(char(0x10 | byte));
  } else {
    frame.append(char(byte));
  }
}

// The data byte of an answer "STX 'I' data ... ETX"; an escaped one is read from its second
// byte (`next`, 0 when the answer ends there), an unknown escape as 0.
inline uint8_t AnswerData(uint8_t data, uint8_t next) {
  if (data != ESC) return data;
  return next == 0x12 ? STX : next == 0x13 ? ETX : next == 0x15 ? ESC : 0;
}

}  // namespace elv_frame
