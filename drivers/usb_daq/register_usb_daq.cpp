#include "drivers/usb_daq/register_usb_daq.h"

#include "drivers/usb_daq/bmc/im_ad25a.h"
#include "drivers/usb_daq/bmc/libadx.h"
#include "drivers/usb_daq/bmc/mem_modules.h"
#include "drivers/usb_daq/bmc/mem_pio.h"
#include "drivers/usb_daq/bmc/pc20.h"
#include "drivers/usb_daq/labjack/labjack_u12.h"

void RegisterUsbDaqClasses() {
  KAL_REGISTER_DEVICE(TLabJack_U12);
  KAL_REGISTER_DEVICE(TBMC_LIBADX);
  KAL_REGISTER_DEVICE(TBMC_AD25A);
  KAL_REGISTER_DEVICE(TBMCMEMADDA);
  KAL_REGISTER_DEVICE(TBMC_USB_AD12);
  KAL_REGISTER_DEVICE(TBMCMEMADFO);
  KAL_REGISTER_DEVICE(TBMCMEMPIO);
  KAL_REGISTER_DEVICE(TBMCUSBPIO);
  KAL_REGISTER_DEVICE(TBMC_PC20);
}
