#pragma once
// The three texts by which the library lists a device class and its symbol shows it, kept as
// one row of constants per class instead of three overrides each.
#include <QString>
#include <array>

#include "core/globals.h"

// One of the texts: the same in every language, or German, English and French in turn; a
// nullptr text keeps the base class's.
class TLabelText {
 public:
  constexpr TLabelText(const char* text) : FTexts{text, text, text} {}
  constexpr TLabelText(const char* de, const char* en, const char* fr) : FTexts{de, en, fr} {}
  explicit constexpr operator bool() const { return FTexts[0] != nullptr; }
  QString Text() const { return Lang3(FTexts[0], FTexts[1], FTexts[2]); }

 private:
  std::array<const char*, 3> FTexts;
};

struct TDeviceLabels {
  TLabelText Praefix;
  TLabelText BiboName;
  TLabelText Beschriftung;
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
