#pragma once
// One key of an element's section in the front panel's settings file, read and written as a
// Bool, Float or Integer key by the type of the value.
#include <QString>
#include <cstdint>
#include <type_traits>

#include "panel/element.h"
#include "platform/ini_file.h"

template <class T>
void SaveElementSetting(const TFP_Element& element, TIniFile& ini, const QString& prefix,
                        const QString& key, T value) {
  const QString section = element.SettingsSection(prefix);
  if constexpr (std::is_same_v<T, bool>) ini.WriteBool(section, key, value);
  else if constexpr (std::is_floating_point_v<T>) ini.WriteFloat(section, key, double(value));
  else ini.WriteInteger(section, key, int32_t(value));
}

// With checkOnly whether the key exists; otherwise its value (`fallback` when missing) is handed
// to `apply`, and the answer is true.
template <class T, class TApply>
bool LoadElementSetting(const TFP_Element& element, TIniFile& ini, const QString& prefix,
                        const QString& key, T fallback, bool checkOnly, TApply&& apply) {
  const QString section = element.SettingsSection(prefix);
  if (checkOnly) return ini.ValueExists(section, key);
  if constexpr (std::is_same_v<T, bool>) apply(ini.ReadBool(section, key, fallback));
  else if constexpr (std::is_floating_point_v<T>)
    apply(ini.ReadFloat(section, key, double(fallback)));
  else apply(ini.ReadInteger(section, key, int32_t(fallback)));
  return true;
}
