#include "drivers/usb_daq/register_usb_daq.h"

#include "drivers/usb_daq/lcd.h"
#include "drivers/usb_daq/watchdog_relay.h"

void RegisterUsbDaqClasses() {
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
