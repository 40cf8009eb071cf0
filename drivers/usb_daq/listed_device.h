#pragma once
// Devices chosen among the connected ones by their number (BaseAddress, 0 = none): the dialog's
// "Gerät" row lists "Kein", then the devices the maker's library reports, asked once per device.
#include <QStringList>

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"

template <const TDeviceLabels& Labels, int RowWidth>
class TListedDevice : public TNumberedDevice<TLabelled<TDeviceKeyInterface, Labels>> {
 protected:
  // Appends the connected devices after "Kein".
  virtual void ListDevices(QStringList& list) = 0;

  void PrepareRows() override {
    if (FDeviceList.isEmpty()) {
      FDeviceList << Translate(QStringLiteral("Kein"));
      ListDevices(FDeviceList);
    }
    if (this->BaseAddressValue >= FDeviceList.size()) this->BaseAddressValue = 0;
  }
  void AddRows(TPropScrollbox& props) override {
    props.AddComboProp(Translate(QStringLiteral("Gerät")), this->BaseAddressValue, RowWidth,
                       FDeviceList);
  }

 private:
  QStringList FDeviceList;
};
