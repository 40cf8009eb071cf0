#pragma once
// USB modules whose maker's kernel driver exists for Windows only: a module is reached through a
// link that whoever provides a backend installs; without one none opens. The dialog chooses one
// of nine modules by number, 0 being none: a device without a module stays stopped.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"

// Opens module index (from 0); nullptr when it is not there.
template <class TLink>
using TLinkBackend = std::function<std::unique_ptr<TLink>(int32_t index)>;

// ListLabel names the modules in the dialog's list ("<ListLabel> #1" ..).
template <class TLink, TLinkBackend<TLink>& Backend, const TDeviceLabels& Labels,
          const char* ListLabel>
class TKernelUsbDevice : public TNumberedDevice<TLabelled<TDeviceKeyInterface, Labels>> {
 public:
  void SimStart() override {
    if (this->BaseAddress == 0) return;
    Link = Backend ? Backend(this->BaseAddress - 1) : nullptr;
    Opened();
    TDeviceKeyInterface::SimStart();
  }
  // Closes what the start opened, whatever module the dialog has chosen since.
  void SimStop() override {
    if (!this->Running) return;
    TDeviceKeyInterface::SimStop();
    Closing();
    Link.reset();
  }

  std::unique_ptr<TLink> Link;

 protected:
  // The module's row, first of the dialog.
  void AddModuleRow(TPropScrollbox& props) {
    props.AddComboProp(Translate(QStringLiteral("Gerät")), this->BaseAddressValue, 130,
                       NumberedDevices(QString::fromUtf8(ListLabel), 9));
  }
  // At a start once Link is made (nullptr without a module), and at a stop before it goes.
  virtual void Opened() {}
  virtual void Closing() {}
};
