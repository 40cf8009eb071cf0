#pragma once
// Devices chosen by their number among the connected ones (0 = none): the INI keys that keep
// the choice and the dialog's list of numbered devices.
#include <QString>
#include <QStringList>
#include <cstdint>

class TIniFile;
class TIOInterface;

// "Name" and the number as four hexadecimal digits under `key`.
void SaveDeviceNumber(TIniFile& ini, const QString& section, const TIOInterface& device,
                      const QString& key = QStringLiteral("Device"));
// The number under `key`; `fallback` (four hexadecimal digits) when the key is missing.
uint16_t LoadDeviceNumber(TIniFile& ini, const QString& section,
                          const QString& key = QStringLiteral("Device"),
                          const QString& fallback = QStringLiteral("0000"));
// "Kein" (translated), then label + " #1" .. label + " #count".
QStringList NumberedDevices(const QString& label, int32_t count);
