#pragma once
// What BMC's meM modules share, whatever their control: the control made with the device and
// told to keep quiet about errors, the device number ("Gerät", hexadecimal) it is set to at
// every start, and its service member, called at most every 50 ms.
#include <QUuid>
#include <memory>

#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "io/device.h"
#include "io/pin_editor.h"
#include "platform/automation_controls.h"
#include "platform/clock.h"

// The least time between two calls of the service member, in ms.
inline constexpr uint32_t kMemServiceMs = 50;

// Whether the service member is due now, counted from lastTick (32-bit tick arithmetic; a
// tick count that went back restarts the count); when it is, lastTick moves to now.
inline bool ServiceDue(uint32_t& lastTick) {
  const uint32_t now = GetTickCount();
  if (now < lastTick) lastTick = now;
  if (now - lastTick <= kMemServiceMs) return false;
  lastTick = now;
  return true;
}

template <class IControl>
class TMemControlDevice : public TIOInterface {
 public:
  void SimStart() override {
    TIOInterface::SimStart();
    if (FControl) AutomationCall([&] { FControl->SetCardId(BaseAddress); });
    PropagateBaseAddress();
    ResetOutputs();
    LastServiceTick = GetTickCount();
  }
  // Without a control no dialog opens: the driver warning instead.
  int32_t ShowConfigDialog() override {
    if (!FControl) {
      ShowDriverMissing(Name);
      return 0;
    }
    return TIOInterface::ShowConfigDialog();
  }
  void getKonfigData() override {
    TIOInterface::getKonfigData();
    PinPortDlg().PinEdit->SetPortliste(&Ports);
    if (TDefault_Dlg* d = PropDialog())
      d->Props->AddHexProp(Translate(QStringLiteral("Gerät")) + QStringLiteral(" [hex]"),
                           BaseAddressText, 50);
  }
  void SetKonfigData() override {
    TIOInterface::SetKonfigData();
    BaseAddress = HexToWord(BaseAddressText);
    TakeRows();
    PropagateBaseAddress();
    RebuildPinList();
  }

  IControl* Control() const { return FControl.get(); }
  uint32_t LastServiceTick = 0;

 protected:
  // The start of Create: the control, none when it cannot be made or refuses the quiet mode.
  void MakeControl(const QUuid& controlClass) {
    FControl = CreateAutomationObject<IControl>(controlClass);
    if (FControl && !AutomationCall([&] { FControl->SetDisableErrors(true); })) FControl.reset();
  }
  // The end of Create, once the ports are built: device 0.
  void CompleteControl() {
    BaseAddress = 0;
    if (FControl) AutomationCall([&] { FControl->SetCardId(0); });
    PropagateBaseAddress();
    RebuildPinList();
  }
  // The start of an exchange: the service member when due; false without a control.
  bool ServiceControl() {
    if (!FControl) return false;
    if (ServiceDue(LastServiceTick)) AutomationCall([&] { FControl->Service(); });
    return true;
  }
  // On OK, before the device number goes to the ports: the device's other rows.
  virtual void TakeRows() {}

  std::unique_ptr<IControl> FControl;
};
