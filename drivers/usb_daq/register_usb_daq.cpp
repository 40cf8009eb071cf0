#include "drivers/usb_daq/register_usb_daq.h"

#include "drivers/usb_daq/hygrosens_usb.h"
#include "drivers/usb_daq/io_warrior.h"
#include "drivers/usb_daq/k8000.h"
#include "drivers/usb_daq/k8055.h"
#include "drivers/usb_daq/phidgets.h"
#include "drivers/usb_daq/quancom.h"
#include "drivers/usb_daq/robo_interface.h"
#include "platform/dynlib.h"

void RegisterUsbDaqClasses() {
  KAL_REGISTER_DEVICE(TK8055);
  KAL_REGISTER_DEVICE(TK8000);
  KAL_REGISTER_DEVICE(TWarrior);
  RegisterLibraryUnloader(UnloadIowKit);
  KAL_REGISTER_DEVICE(TQuancom_USBREL8);
  KAL_REGISTER_DEVICE(TPhidgets_IFK);
  KAL_REGISTER_DEVICE(TPhidgets_ACCEL);
  KAL_REGISTER_DEVICE(TPhidgets_TEMP);
  KAL_REGISTER_DEVICE(TPhidgets_RFID);
  KAL_REGISTER_DEVICE(TPhidgets_Servo);
  KAL_REGISTER_DEVICE(TPhidgets_Encoder);
  KAL_REGISTER_DEVICE(TRoboInterface);
  KAL_REGISTER_DEVICE(THT_USB_8841);
  KAL_REGISTER_DEVICE(THT_USB_32In32Out);
  KAL_REGISTER_DEVICE(THT_USB_REL);
  RegisterLibraryUnloader(UnloadUsb32IoDll);
  RegisterLibraryUnloader(UnloadUsb8IoDll);
}
