#include "drivers/usb_daq/register_usb_daq.h"

#include "drivers/usb_daq/bmc/im_ad25a.h"
#include "drivers/usb_daq/bmc/libadx.h"
#include "drivers/usb_daq/bmc/mem_modules.h"
#include "drivers/usb_daq/bmc/mem_pio.h"
#include "drivers/usb_daq/bmc/pc20.h"
#include "drivers/usb_daq/labjack/labjack_u12.h"
#include "drivers/usb_daq/lcd.h"
#include "drivers/usb_daq/watchdog_relay.h"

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
  {
    using namespace char_lcd;
    using namespace watchdog_relay;
    KAL_REGISTER_DEVICE(TLCD);
    KAL_REGISTER_DEVICE(TWatchdogRel);
    // Their ports keep the stock value hooks, so the hardware component moves their values.
    DeclareStockValueHooks<TLCDControlPort>();
    DeclareStockValueHooks<TLCDSelectScreenPort>();
    DeclareStockValueHooks<TLCDAnalogPort>();
    DeclareStockValueHooks<TWatchdogRelOutPort>();
    DeclareStockValueHooks<TWatchdogRelInPort>();
  }
}
