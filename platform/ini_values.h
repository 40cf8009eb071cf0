#pragma once
// A value under its key as a Bool, Float or Integer key, chosen by the value's type; reading
// gives the key's own type (bool, double or int32_t).
#include <QString>
#include <cstdint>
#include <type_traits>

#include "platform/ini_file.h"

template <class T>
void WriteIniValue(TIniFile& ini, const QString& section, const QString& key, T value) {
  if constexpr (std::is_same_v<T, bool>) ini.WriteBool(section, key, value);
  else if constexpr (std::is_floating_point_v<T>) ini.WriteFloat(section, key, double(value));
  else ini.WriteInteger(section, key, int32_t(value));
}

template <class T>
auto ReadIniValue(const TIniFile& ini, const QString& section, const QString& key, T fallback) {
  if constexpr (std::is_same_v<T, bool>) return ini.ReadBool(section, key, fallback);
  else if constexpr (std::is_floating_point_v<T>)
    return ini.ReadFloat(section, key, double(fallback));
  else return ini.ReadInteger(section, key, int32_t(fallback));
}
