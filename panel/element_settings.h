#pragma once
// One key of an element's section in the front panel's settings file, read and written as a
// Bool, Float or Integer key by the type of the value.
#include <QString>

#include "panel/element.h"
#include "platform/ini_values.h"

template <class T>
void SaveElementSetting(const TFP_Element& element, TIniFile& ini, const QString& prefix,
                        const QString& key, T value) {
  WriteIniValue(ini, element.SettingsSection(prefix), key, value);
}

// With checkOnly whether the key exists; otherwise its value (`fallback` when missing) is handed
// to `apply`, and the answer is true.
template <class T, class TApply>
bool LoadElementSetting(const TFP_Element& element, TIniFile& ini, const QString& prefix,
                        const QString& key, T fallback, bool checkOnly, TApply&& apply) {
  const QString section = element.SettingsSection(prefix);
  if (checkOnly) return ini.ValueExists(section, key);
  apply(ReadIniValue(ini, section, key, fallback));
  return true;
}

// An operator element that keeps one value in its settings section under "Value"; a reset, and
// a load that finds no key, give the preset. The element names its value, its preset and how a
// value is taken over.
template <class TBase, class T>
class TRetainedValue : public TBase {
 public:
  void ResetToDefault() override { TakeValue(PresetValue()); }
  void SaveSettings(TIniFile& ini, const QString& prefix) override {
    SaveElementSetting(*this, ini, prefix, QStringLiteral("Value"), RetainedValue());
  }
  bool LoadSettings(TIniFile& ini, const QString& prefix, bool checkOnly) override {
    return LoadElementSetting(*this, ini, prefix, QStringLiteral("Value"), PresetValue(),
                              checkOnly, [this](T value) { TakeValue(value); });
  }

 protected:
  virtual T RetainedValue() const = 0;
  virtual T PresetValue() const = 0;
  virtual void TakeValue(T value) = 0;
};
