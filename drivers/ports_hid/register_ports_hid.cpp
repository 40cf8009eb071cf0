#include "drivers/ports_hid/register_ports_hid.h"

#include "drivers/ports_hid/lpt.h"

void RegisterPortsHidClasses() {
  KAL_REGISTER_DEVICE(TLPTInterface);
  // Its ports keep the stock value hooks, so the hardware component moves their values itself.
  DeclareStockValueHooks<TLPTInterfaceDOutPort>();
  DeclareStockValueHooks<TLPTInterfaceDInPort>();
}
