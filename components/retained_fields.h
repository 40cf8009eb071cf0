#pragma once
// Components that keep a few values in the retained-state file between runs.
#include <QString>
#include <cstdint>
#include <tuple>

#include "platform/basic_types.h"
#include "platform/ini_values.h"

// One value under its key in the component's section; a missing key reads as zero or false.
template <class T>
struct TRetained {
  const char* Key;
  T& Value;
};
template <class T>
void SaveRetained(TIniFile& ini, const QString& section, const TRetained<T>& r) {
  WriteIniValue(ini, section, QLatin1String(r.Key), r.Value);
}
template <class T>
void LoadRetained(const TIniFile& ini, const QString& section, const TRetained<T>& r) {
  r.Value = ReadIniValue(ini, section, QLatin1String(r.Key), T{});
}

// Saves and loads the values Self lists in RetainedFields() (a tuple of TRetained). After
// loading, Self's ShowRetained(), where it has one, shows them at its outputs.
template <class Base, class Self>
class TBTRetainedFields : public Base {
 public:
  void SaveState(TIniFile& ini, const QString& levelPath) override {
    const QString section = this->StateSection(levelPath);
    std::apply([&](const auto&... field) { (SaveRetained(ini, section, field), ...); },
               static_cast<Self&>(*this).RetainedFields());
  }
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t) override {
    const QString section = this->StateSection(levelPath);
    Self& self = static_cast<Self&>(*this);
    std::apply([&](const auto&... field) { (LoadRetained(ini, section, field), ...); },
               self.RetainedFields());
    if constexpr (requires { self.ShowRetained(); }) self.ShowRetained();
  }

 protected:
  using Base::Base;
};
