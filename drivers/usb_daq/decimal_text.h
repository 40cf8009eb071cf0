#pragma once
// Numbers typed as decimal text in device dialogs. A text that is none is reported in the
// current language and nothing is applied, so the caller keeps its old values.
#include <QString>
#include <cstdint>
#include <optional>

#include "core/globals.h"
#include "platform/dialogs.h"

inline std::optional<int32_t> DecimalFromDialog(const QString& text) {
  bool ok = false;
  const int32_t value = text.trimmed().toInt(&ok, 10);
  if (ok) return value;
  MessageBox(Lang3("\"%1\" ist keine gültige ganze Zahl.", "\"%1\" is not a valid integer.",
                   "« %1 » n'est pas un nombre entier valide.")
                 .arg(text),
             QString(), TMsgType::Error, TMsgButtons::OK);
  return std::nullopt;
}
