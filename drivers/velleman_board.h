#pragma once
// The Velleman USB experiment boards: a board is chosen by its address 0..MaxAddress and
// reached through the maker's library, opened at the start of a run and closed at its end.
// Without the library the board stays stopped for the run; the next start tries again.
#include <QString>

#include "core/language.h"
#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/numbered_device.h"
#include "platform/dynlib.h"

template <const TDeviceLabels& Labels, int MaxAddress>
class TVellemanBoard : public TNumberedDevice<TLabelled<TDeviceKeyInterface, Labels>> {
 public:
  void SimStart() override {
    if (!Library().Load()) return;
    OpenBoard();
    this->PropagateBaseAddress();
    TDeviceKeyInterface::SimStart();
  }
  void SimStop() override {
    TDeviceKeyInterface::SimStop();
    if (Library().Loaded()) CloseBoard();
  }
  uint16_t HighestBaseAddress() const override { return MaxAddress; }

 protected:
  virtual TVendorLibrary& Library() = 0;
  // Called with the library loaded.
  virtual void OpenBoard() = 0;
  virtual void CloseBoard() = 0;

  void AddRows(TPropScrollbox& props) override {
    props.AddSpinProp(
        Translate(QStringLiteral("Adresse")) + QStringLiteral(" [0..%1]").arg(MaxAddress),
        this->BaseAddressValue, 50, MaxAddress, 0);
  }
};
