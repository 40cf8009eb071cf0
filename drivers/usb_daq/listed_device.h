#pragma once
// Devices chosen among the connected ones by their number (BaseAddress, 0 = none): the dialog's
// "Gerät" row lists "Kein", then the devices the maker's library reports, asked once per device.
// A stored number beyond them stays chosen, shown as absent, until another entry is picked.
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
  // Device `number` as the row names it ("IO-Warrior #2"); the list may add to a connected one's.
  virtual QString DeviceLabel(int32_t number) const = 0;

  void PrepareRows() override {
    if (FDeviceList.isEmpty()) {
      FDeviceList << Translate(QStringLiteral("Kein"));
      ListDevices(FDeviceList);
    }
    FChoice.Prepare(FDeviceList, this->BaseAddressValue, DeviceLabel(this->BaseAddressValue));
  }
  void AddRows(TPropScrollbox& props) override {
    props.AddComboProp(Translate(QStringLiteral("Gerät")), FChoice.Index, RowWidth,
                       FChoice.Items);
  }
  void TakeRows() override {
    if (const std::optional<int32_t> chosen = FChoice.Taken())
      this->BaseAddress = uint16_t(*chosen);
  }

 private:
  QStringList FDeviceList;
  TDeviceChoice FChoice;
};
