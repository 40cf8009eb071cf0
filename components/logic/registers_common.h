#pragma once
// What the counters, registers and shift registers share: parallel words on pins, the
// retained-state section, and the guard that keeps a record's pin counts to the class's
// fixed ones.
#include <QString>
#include <cstdint>

#include "core/component.h"
#include "core/globals.h"
#include "core/stream.h"

// Inputs first .. first + width - 1 as a binary number, the first input carrying bit 0.
inline int32_t ReadInputWord(const TIOBauteil& c, int32_t first, int32_t width) {
  int32_t value = 0;
  for (int32_t i = 0; i < width; ++i)
    if (c.GetDigitalInput(first + i)) value |= int32_t{1} << i;
  return value;
}

// Outputs first .. first + width - 1 show the low width bits of value, the most significant
// bit on the first of them.
inline void WriteOutputWord(TIOBauteil& c, int32_t first, int32_t width, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int32_t k = 0; k < width; ++k)
    c.SetDigitalOutput(first + k, ((bits >> (width - 1 - k)) & 1u) != 0);
}

// "Q" + bit for outputs first .. first + width - 1, from the most significant bit down to Q0.
inline void NameOutputWord(TIOBauteil& c, int32_t first, int32_t width) {
  for (int32_t k = 0; k < width; ++k)
    c.Outputs[first + k].SetName(QStringLiteral("Q%1").arg(width - 1 - k));
}

// "D0", "D1" ... for inputs first .. first + width - 1.
inline void NameInputWord(TIOBauteil& c, int32_t first, int32_t width) {
  for (int32_t i = 0; i < width; ++i) c.Inputs[first + i].SetName(QStringLiteral("D%1").arg(i));
}

// The retained-state section of a component: circuit path, ".", prefix and number.
inline QString StateSection(const TIOBauteil& c, const QString& levelPath) {
  return levelPath + QLatin1Char('.') + c.Prefix + QString::number(c.Number);
}

// These classes have fixed pins; a record that gives other counts is corrupt, and taking it
// would leave the step reading pins that do not exist.
inline void CheckFixedPins(const TIOBauteil& c, int32_t inputs, int32_t outputs) {
  if (c.InputCount != inputs || c.OutputCount != outputs) throw EReadError();
}

// The three texts of a caption or body text, German, English and French.
struct TLang3Text {
  const char* De;
  const char* En;
  const char* Fr;
  QString Current() const { return Lang3(De, En, Fr); }
};
