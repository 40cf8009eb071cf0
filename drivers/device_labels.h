#pragma once
// The three texts by which the library lists a device class and its symbol shows it, kept as
// one row of constants per class instead of three overrides each.
#include <QString>
#include <array>

#include "core/globals.h"

// A text the same in every language, or German, English and French in turn. As a label, a
// nullptr text keeps the base class's.
class TLangText {
 public:
  constexpr TLangText(const char* text) : FTexts{text, text, text} {}
  constexpr TLangText(const char* de, const char* en, const char* fr) : FTexts{de, en, fr} {}
  explicit constexpr operator bool() const { return FTexts[0] != nullptr; }
  QString Text() const { return Lang3(FTexts[0], FTexts[1], FTexts[2]); }

 private:
  std::array<const char*, 3> FTexts;
};

struct TDeviceLabels {
  TLangText Praefix;
  TLangText BiboName;
  TLangText Beschriftung;
};

template <class TBase, const TDeviceLabels& Labels>
class TLabelled : public TBase {
 public:
  QString Praefix() override { return Labels.Praefix ? Labels.Praefix.Text() : TBase::Praefix(); }
  QString BiboName() override {
    return Labels.BiboName ? Labels.BiboName.Text() : TBase::BiboName();
  }
  QString Beschriftung() override {
    return Labels.Beschriftung ? Labels.Beschriftung.Text() : TBase::Beschriftung();
  }
};
