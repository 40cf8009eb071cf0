#include "drivers/ports_hid/register_ports_hid.h"

#include "drivers/ports_hid/lpt.h"
#include "drivers/ports_hid/usb_relay.h"

void RegisterPortsHidClasses() {
  KAL_REGISTER_DEVICE(TLPTInterface);
  KAL_REGISTER_DEVICE(TTezmelRelais);
  // Its ports keep the stock value hooks, so the hardware component moves their values itself.
  DeclareStockValueHooks<TLPTInterfaceDOutPort>();
  DeclareStockValueHooks<TLPTInterfaceDInPort>();
}
