#pragma once
// TFormat: how a number becomes fixed-width display or transmission text, the dialog that
// edits it, and the colour picker shared by every colour setting.
#include <QString>
#include <cstdint>
#include <initializer_list>

#include "platform/basic_types.h"

class TWriter;
class TReader;

// Bits of TFormat::Flags: one kind bit, optionally combined with ffNoLeadingZeros.
enum TFormatFlag : uint8_t {
  ffFixed = 1,
  ffNoLeadingZeros = 2,
  ffFloat = 4,
  ffExponential = 8,
  ffBinary = 16,
  ffHex = 32,
  ffUnformatted = 64,
};

class TFormat {
 public:
  uint8_t Flags = ffFloat;
  int32_t Digits = 3;    // fixed: digits before the comma; other kinds: number of digits
  int32_t Decimals = 2;  // fixed: digits after the comma
  QString Prefix;
  QString Suffix;
  bool PlusSign = false;  // "+" before non-negative values (fixed, floating, exponential)

  // Prefix + FormatNumber(...) + Suffix, with the plus sign applied.
  QString FormatValue(double x) const;
  // Prefix + text + Suffix; a leading blank becomes "+" under the plus-sign rule.
  QString FormatText(const QString& text) const;
  void WriteData(TWriter& writer) const;
  // Throws EReadError (core/stream.h) on a malformed record.
  void ReadData(TReader& reader);

  friend bool operator==(const TFormat&, const TFormat&) = default;
};

// The kind bit that decides the text: the first set in the order 64, 8, 1, 4, 32, 16; 0 when
// none is set. Inline: a numeric display asks it in every cycle.
inline uint8_t FormatKind(uint8_t flags) {
  for (uint8_t kind : {ffUnformatted, ffExponential, ffFixed, ffFloat, ffHex, ffBinary}) {
    if (flags & kind) return kind;
  }
  return 0;
}

// The translated kind name; the last matching kind in the order 4, 1, 32, 16, 8, 64 wins.
QString FormatName(uint8_t flags);

// The number text without prefix and suffix. Decimal separator is always the comma.
QString FormatNumber(uint8_t flags, int32_t digits, int32_t decimals, double x);

// Opens the format dialog captioned `caption` ("Format" when empty) on `format`; on OK the
// format is updated and the result is true.
bool EditFormat(TFormat& format, const QString& caption);

// The colour dialog with the custom colours of "Settings/Colors.dat" in ExeDir; returns the
// chosen colour on OK (and saves the custom colours), else `color`.
TColor PickColor(TColor color);
