#include "drivers/usb_daq/register_usb_daq.h"

#include "drivers/usb_daq/pmd/pmd_1208.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "platform/dynlib.h"

void RegisterUsbDaqClasses() {
  KAL_REGISTER_DEVICE(TPMD1208LS);
  KAL_REGISTER_DEVICE(TPMD1208FS);
  KAL_REGISTER_DEVICE(TPMD1408FS);
  RegisterLibraryUnloader(ul::Unload);
}
