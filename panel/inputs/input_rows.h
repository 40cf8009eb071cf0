#pragma once
// Rows and checks the property dialogs of the input elements share.
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/basic_types.h"

class TPropScrollbox;

// The whole number a text stands for (blanks around it allowed), or nothing.
std::optional<int32_t> WholeNumber(const QString& text);
// The message for a text that is not a whole number, in the current language; shown as an
// error box.
void ReportNotAWholeNumber(const QString& text);
// The number a text stands for, a comma taken as the decimal point (blanks around it allowed),
// or nothing.
std::optional<double> DecimalNumber(const QString& text);
// The message for a text that is not a number, in the current language; shown as an error box.
void ReportNotANumber(const QString& text);
// The items of a characteristic list: "Linear", "Logarithmisch Auf", "Logarithmisch Ab".
QStringList CharacteristicItems();

// The range and preset rows of the slider and knob dialogs as numbers, all or none: the first
// text that is not a number (whole numbers within 16 bits when `whole`) is reported and nothing
// is returned, so that the caller applies nothing.
struct TRangeRows {
  double Min = 0;
  double Max = 0;
  double Preset = 0;
};
std::optional<TRangeRows> ReadRangeRows(const QString& min, const QString& max,
                                        const QString& preset, bool whole);

// The scale section of the slider and knob dialogs: heading "Skale", "Farbe", "Teilungen",
// "Abstand", "Start" and "Charakteristik" ("Keine" and the three characteristics).
struct TScaleRows {
  TColor Farbe = 0;
  int32_t Teilungen = 0;
  int32_t Abstand = 0;
  int32_t Start = 0;
  int32_t Charakteristik = 0;
};
void AddScaleRows(TPropScrollbox& props, TScaleRows& rows);

// Which scale lines are long: line j (from 0) when j + 1 is `start`, then every `distance`-th
// line after the last long one; none when `start` is below 1. Asked for j = 0, 1, 2 ... in turn.
class TLongTicks {
 public:
  TLongTicks(int32_t start, int32_t distance) : FStart(start), FDistance(distance) {}
  bool IsLong(int32_t j);

 private:
  int32_t FStart;
  int32_t FDistance;
  int32_t FSinceLong = -1;  // lines since the last long one; -1 before the first
};
