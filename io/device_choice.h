#pragma once
// The choice of one connected device in a dialog row: the row lists "Kein" and the devices found
// now, and a stored choice that is not connected stays chosen, shown as absent, so that the dialog
// confirmed untouched keeps it.
#include <QLatin1Char>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "core/language.h"

// Bound to a combo row through Index, listing Items.
class TDeviceChoice {
 public:
  // `list` as the dialog lists the devices found, `index` the stored choice in it: past its end
  // when that device is absent, named then by `absent` ("Joystick #3"); negative for none.
  void Prepare(const QStringList& list, int32_t index, const QString& absent) {
    Items = list;
    FFound = int32_t(list.size());
    Index = index;
    if (index < FFound) return;
    Items << absent + QStringLiteral(" (") +
                 Lang3("nicht angeschlossen", "not connected", "non connecté") + QLatin1Char(')');
    Index = FFound;
  }
  // The entry of `list` chosen on OK; none while the absent choice stays chosen.
  std::optional<int32_t> Taken() const {
    if (Index >= 0 && Index < FFound) return Index;
    return std::nullopt;
  }

  int32_t Index = 0;
  QStringList Items;

 private:
  int32_t FFound = 0;
};
