#pragma once
// Rows and checks the property dialogs of the input elements share.
#include <QStringList>

#include "core/property_dialog.h"
#include "platform/basic_types.h"

// The items of a characteristic list: "Linear", "Logarithmisch Auf", "Logarithmisch Ab".
QStringList CharacteristicItems();

// What the range and preset rows of the slider and knob dialogs take: whole numbers within 16
// bits when `whole`, else any number a double holds.
TNumberLimits RangeRowLimits(bool whole);

// The range and preset rows of the slider and knob dialogs as numbers.
struct TRangeRows {
  double Min = 0;
  double Max = 0;
  double Preset = 0;
};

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
