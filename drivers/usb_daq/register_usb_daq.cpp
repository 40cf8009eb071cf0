#include "drivers/usb_daq/register_usb_daq.h"

#include "drivers/usb_daq/pmd/pmd_1008.h"
#include "drivers/usb_daq/pmd/pmd_1024.h"
#include "drivers/usb_daq/pmd/pmd_1208.h"
#include "drivers/usb_daq/pmd/pmd_1608.h"
#include "drivers/usb_daq/pmd/redlab_temp.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "platform/dynlib.h"

void RegisterUsbDaqClasses() {
  KAL_REGISTER_DEVICE(TPMD1208LS);
  KAL_REGISTER_DEVICE(TPMD1208FS);
  KAL_REGISTER_DEVICE(TPMD1408FS);
  KAL_REGISTER_DEVICE(TPMD1008);
  KAL_REGISTER_DEVICE(TPMD1608);
  KAL_REGISTER_DEVICE(TPMD1024);
  KAL_REGISTER_DEVICE(TPMD_Temp);
  KAL_REGISTER_DEVICE(TPMD_RL5201);
  KAL_REGISTER_DEVICE(TPMD_RL5203);
  RegisterLibraryUnloader(ul::Unload);
}
