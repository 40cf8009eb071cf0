/*
 * Stores a device's choice in an INI section as its name and its number in four hexadecimal
 * digits, reads the number back, and lists the choices for a dialog.
 */
#include "drivers/ports_hid/device_number.h"

#include "core/language.h"
#include "core/routines.h"
#include "io/device.h"
#include "platform/ini_file.h"

void SaveDeviceNumber(TIniFile& ini, const QString& section, const TIOInterface& device,
                      const QString& key) {
  ini.WriteString(section, QStringLiteral("Name"), device.Name);
  ini.WriteString(section, key, Hex4(device.BaseAddress));
}

uint16_t LoadDeviceNumber(TIniFile& ini, const QString& section, const QString& key,
                          const QString& fallback) {
  return HexToWord(ini.ReadString(section, key, fallback));
}

// Index n is device number n, so "Kein" at index 0 is number 0; a count of 3 gives four entries.
QStringList NumberedDevices(const QString& label, int32_t count) {
  QStringList list{Translate(QStringLiteral("Kein"))};
  for (int32_t n = 1; n <= count; ++n) list << label + QStringLiteral(" #") + QString::number(n);
  return list;
}
