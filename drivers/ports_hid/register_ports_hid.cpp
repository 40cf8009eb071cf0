#include "drivers/ports_hid/register_ports_hid.h"

#include "drivers/ports_hid/dlp_io8.h"
#include "drivers/ports_hid/freq_counter_module.h"
#include "drivers/ports_hid/lpt.h"
#include "drivers/ports_hid/rf_receivers.h"
#include "drivers/ports_hid/usb_relay.h"
#include "drivers/ports_hid/clocked_port.h"
#include "drivers/ports_hid/elv_lpt.h"
#include "drivers/ports_hid/ppi_8255.h"
#include "drivers/ports_hid/printer_relay.h"

void RegisterPortsHidClasses() {
  KAL_REGISTER_DEVICE(TLPTInterface);
  KAL_REGISTER_DEVICE(TTezmelRelais);
  // Its ports keep the stock value hooks, so the hardware component moves their values itself.
  DeclareStockValueHooks<TLPTInterfaceDOutPort>();
  DeclareStockValueHooks<TLPTInterfaceDInPort>();
  KAL_REGISTER_DEVICE(TTezmelFreq);
  KAL_REGISTER_DEVICE(TDLP_IO8);
  KAL_REGISTER_DEVICE(TELV_SLA1);
  KAL_REGISTER_DEVICE(TIR365RF);
  {
    using namespace ppi8255;
    using namespace clocked_port;
    using namespace printer_relay;
    using namespace elv_lpt;
    KAL_REGISTER_DEVICE(T8255Interface);
    KAL_REGISTER_DEVICE(TrPort);
    KAL_REGISTER_DEVICE(TwPort);
    KAL_REGISTER_DEVICE(TrPort16);
    KAL_REGISTER_DEVICE(TwPort16);
    KAL_REGISTER_DEVICE(TRelaiskarte);
    KAL_REGISTER_DEVICE(TCSI7001);
    KAL_REGISTER_DEVICE(TELVAnalyser);
    DeclareStockValueHooks<TClockedPortData>();
    DeclareStockValueHooks<TRelaiskarteOutPort>();
    DeclareStockValueHooks<TCSI7001DOutPort>();
    DeclareStockValueHooks<TCSI7001DInPort>();
    DeclareStockValueHooks<TELVAnalyserDOutPort>();
    DeclareStockValueHooks<TELVAnalyserDInPort>();
    DeclareStockValueHooks<T8255PortA>();
    DeclareStockValueHooks<T8255PortB>();
    DeclareStockValueHooks<T8255PortCL>();
    DeclareStockValueHooks<T8255PortCH>();
  }
}
