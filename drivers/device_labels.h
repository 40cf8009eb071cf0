#pragma once
// The three texts by which the library lists a device class and its symbol shows it, kept as
// one row of constants per class instead of three overrides each.
#include <QString>

#include "core/globals.h"

// A nullptr text keeps the base class's.
struct TDeviceLabels {
  TText3 Praefix;
  TText3 BiboName;
  TText3 Beschriftung;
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
