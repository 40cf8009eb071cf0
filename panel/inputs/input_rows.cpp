#include "panel/inputs/input_rows.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/dialogs.h"

std::optional<int32_t> WholeNumber(const QString& text) {
  bool ok = false;
  const int32_t value = text.trimmed().toInt(&ok);
  if (!ok) return std::nullopt;
  return value;
}

void ReportNotAWholeNumber(const QString& text) {
  MessageBox(Lang3("'%1' ist kein gültiger ganzzahliger Wert", "'%1' is not a valid integer value",
                   "'%1' n'est pas une valeur entière valide")
                 .arg(text),
             QString(), TMsgType::Error, TMsgButtons::OK);
}

std::optional<double> DecimalNumber(const QString& text) {
  bool ok = false;
  const double value = QString(text).replace(u',', u'.').trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

void ReportNotANumber(const QString& text) {
  MessageBox(
      Lang3("'%1' ist kein gültiger Gleitkommawert", "'%1' is not a valid floating point value",
            "'%1' n'est pas une valeur à virgule flottante valide")
          .arg(text),
      QString(), TMsgType::Error, TMsgButtons::OK);
}

QStringList CharacteristicItems() {
  const QString log = Translate(QStringLiteral("Logarithmisch"));
  return {Translate(QStringLiteral("Linear")), log + u' ' + Translate(QStringLiteral("Auf")),
          log + u' ' + Translate(QStringLiteral("Ab"))};
}

std::optional<TRangeRows> ReadRangeRows(const QString& min, const QString& max,
                                        const QString& preset, bool whole) {
  TRangeRows rows;
  for (auto [text, value] : {std::pair{&min, &rows.Min}, std::pair{&max, &rows.Max},
                             std::pair{&preset, &rows.Preset}}) {
    if (whole) {
      const auto number = WholeNumber(*text);
      if (!number || *number < INT16_MIN || *number > INT16_MAX) {
        ReportNotAWholeNumber(*text);
        return std::nullopt;
      }
      *value = *number;
    } else {
      const auto number = DecimalNumber(*text);
      if (!number) {
        ReportNotANumber(*text);
        return std::nullopt;
      }
      *value = *number;
    }
  }
  return rows;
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
  if (FStart < 1) return false;
  if (j + 1 == FStart || (FSinceLong >= 0 && FDistance > 0 && ++FSinceLong == FDistance)) {
    FSinceLong = 0;
    return true;
  }
  return false;
}
