#include "drivers/serial/register_serial.h"

#include "drivers/serial/elv_modules.h"
#include "drivers/serial/fischertechnik.h"
#include "drivers/serial/relay_cards.h"
#include "drivers/serial/sios.h"
#include "drivers/serial/usb_io24.h"

void RegisterSerialClasses() {
  KAL_REGISTER_DEVICE(TSerRelais);
  KAL_REGISTER_DEVICE(TK8056);
  KAL_REGISTER_DEVICE(TRavar_USB_IO24);
  KAL_REGISTER_DEVICE(TFT_Intelligent);
  KAL_REGISTER_DEVICE(TFT_IntelligentExtension);
  KAL_REGISTER_DEVICE(TSios);
  KAL_REGISTER_DEVICE(TCompuLab);
  KAL_REGISTER_DEVICE(TIO88);
  KAL_REGISTER_DEVICE(TM232);
  KAL_REGISTER_DEVICE(TCSI7002);
  KAL_REGISTER_DEVICE(TELVInterface);
}
