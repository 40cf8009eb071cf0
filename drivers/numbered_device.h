#pragma once
// Devices that the dialog chooses by a number kept in BaseAddress (a module, board, device or
// printer port number, not an I/O address): the pins dialog lists the device's ports, and OK
// takes the number into the device and its ports and rebuilds the pin list.
#include <cstdint>

#include "core/property_dialog.h"
#include "io/device.h"
#include "io/pin_editor.h"

template <class TBase>
class TNumberedDevice : public TBase {
 public:
  void getKonfigData() override {
    TBase::getKonfigData();
    PrepareRows();
    PinPortDlg().PinEdit->SetPortliste(&this->Ports);
    if (TDefault_Dlg* d = this->PropDialog()) AddRows(*d->Props);
  }
  void SetKonfigData() override {
    TBase::SetKonfigData();
    this->BaseAddress = uint16_t(this->BaseAddressValue);
    TakeRows();
    this->PropagateBaseAddress();
    this->RebuildPinList();
  }

 protected:
  // Before the rows, with or without a dialog: the values the rows edit, from the device.
  virtual void PrepareRows() {}
  // The row of the number (BaseAddressValue) and the device's other rows; taking those on OK.
  virtual void AddRows(TPropScrollbox& props) = 0;
  virtual void TakeRows() {}
};
