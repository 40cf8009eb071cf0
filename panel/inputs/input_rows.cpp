/*
 * Builds shared dialog rows for scaled elements: the characteristic choices, the limits of a range
 * row and the scale rows. TLongTicks picks the long ticks as a scale's ticks are visited in order.
 */
#include "panel/inputs/input_rows.h"

#include <cstdint>

#include "core/language.h"

QStringList CharacteristicItems() {
  const QString log = Translate(QStringLiteral("Logarithmisch"));
  return {Translate(QStringLiteral("Linear")), log + u' ' + Translate(QStringLiteral("Auf")),
          log + u' ' + Translate(QStringLiteral("Ab"))};
}

TNumberLimits RangeRowLimits(bool whole) {
  if (!whole) return TNumberLimits::Of(TNumberLimits::TStored::Double);
  // Whole-number rows are held to the 16-bit signed range.
  return {INT16_MIN, INT16_MAX, true};
}

void AddScaleRows(TPropScrollbox& props, TScaleRows& rows) {
  props.AddCaptionProp(Translate(QStringLiteral("Skale")));
  props.AddColorProp(Translate(QStringLiteral("Farbe")), rows.Farbe);
  props.AddSpinProp(Translate(QStringLiteral("Teilungen")), rows.Teilungen, 64, 100, 1);
  props.AddSpinProp(Translate(QStringLiteral("Abstand")), rows.Abstand, 64, 100, 1);
  props.AddSpinProp(Translate(QStringLiteral("Start")), rows.Start, 64, 100, 1);
  props.AddComboProp(Translate(QStringLiteral("Charakteristik")), rows.Charakteristik, 120,
                     QStringList{Translate(QStringLiteral("Keine"))} + CharacteristicItems());
}

bool TLongTicks::IsLong(int32_t j) {
  // j is zero-based and FStart one-based. The first long tick is at j = FStart - 1, and after it
  // every FDistance-th call is long. For example, FStart 2 with FDistance 3 gives j = 1, 4, 7.
  if (FStart < 1) return false;
  if (j + 1 == FStart || (FSinceLong >= 0 && FDistance > 0 && ++FSinceLong == FDistance)) {
    FSinceLong = 0;
    return true;
  }
  return false;
}
