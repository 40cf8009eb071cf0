#pragma once
// The three texts by which the library lists a device class and its symbol shows it, kept as
// one row of constants per class instead of three overrides each.
#include <QString>

// nullptr keeps the base class's text.
struct TDeviceLabels {
  const char* Praefix;
  const char* BiboName;
  const char* Beschriftung;
};

template <class TBase, const TDeviceLabels& Labels>
class TLabelled : public TBase {
 public:
  QString Praefix() override {
    return Labels.Praefix ? QString::fromUtf8(Labels.Praefix) : TBase::Praefix();
  }
  QString BiboName() override {
    return Labels.BiboName ? QString::fromUtf8(Labels.BiboName) : TBase::BiboName();
  }
  QString Beschriftung() override {
    return Labels.Beschriftung ? QString::fromUtf8(Labels.Beschriftung) : TBase::Beschriftung();
  }
};
