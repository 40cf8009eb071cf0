#include "drivers/ports_hid/register_ports_hid.h"

#include "drivers/ports_hid/dlp_io8.h"
#include "drivers/ports_hid/freq_counter_module.h"
#include "drivers/ports_hid/lpt.h"
#include "drivers/ports_hid/rf_receivers.h"
#include "drivers/ports_hid/usb_relay.h"
#include "drivers/ports_hid/hid/hid_dmm.h"
#include "drivers/ports_hid/elv_usb.h"
#include "drivers/ports_hid/joystick.h"
#include "drivers/ports_hid/serai_usb.h"
#include "drivers/ports_hid/compulab_usb.h"
#include "io/connections_dialog.h"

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
  KAL_REGISTER_DEVICE(THID_DMM);
  KAL_REGISTER_DEVICE(TUAD8);
  KAL_REGISTER_DEVICE(TUDA7);
  KAL_REGISTER_DEVICE(TUIO88);
  KAL_REGISTER_DEVICE(TJoystick);
  KAL_REGISTER_DEVICE(TGamePad);
  HardwareListHooks.Joysticks = JoystickNumbers;
  KAL_REGISTER_DEVICE(TSerai812_USB);
  KAL_REGISTER_DEVICE(TCompulab_USB);
}
