/*
 * Registers every device class of the modules driven over clocked serial lines with
 * KAL_REGISTER_DEVICE, from the five headers included below. This covers the opto and mini
 * modules, the VModul A/D and I/O forms, the COM, ADS12, 8-Kanal and Serai modules with their
 * separate _API classes, and the LTC2400.
 */
#include "drivers/serial/clocked/register_clocked.h"

#include "drivers/serial/clocked/com_lines.h"
#include "drivers/serial/clocked/converters.h"
#include "drivers/serial/clocked/kolter_usb.h"
#include "drivers/serial/clocked/ltc2400.h"
#include "drivers/serial/clocked/vmodul.h"

// Each _API class is registered on its own line next to its plain counterpart, so both forms stay
// available side by side.
void RegisterClockedClasses() {
  KAL_REGISTER_DEVICE(TOpto4In);
  KAL_REGISTER_DEVICE(TOpto4Out);
  KAL_REGISTER_DEVICE(TMini_Proto);
  KAL_REGISTER_DEVICE(TMini_IO);
  KAL_REGISTER_DEVICE(TMini_DAC);
  KAL_REGISTER_DEVICE(TMini_Counter);
  KAL_REGISTER_DEVICE(TVModulAD);
  KAL_REGISTER_DEVICE(TVModulADUSB);
  KAL_REGISTER_DEVICE(TMini_AD);
  KAL_REGISTER_DEVICE(TVModul);
  KAL_REGISTER_DEVICE(TVModulUSB);
  KAL_REGISTER_DEVICE(TxcomUSB);
  KAL_REGISTER_DEVICE(TCOM_D);
  KAL_REGISTER_DEVICE(TADS12);
  KAL_REGISTER_DEVICE(T8KanalInterface);
  KAL_REGISTER_DEVICE(TSerai812);
  KAL_REGISTER_DEVICE(TSerai610);
  KAL_REGISTER_DEVICE(TSerai18);
  KAL_REGISTER_DEVICE(TADS12_API);
  KAL_REGISTER_DEVICE(T8KanalInterface_API);
  KAL_REGISTER_DEVICE(TSerai812_API);
  KAL_REGISTER_DEVICE(TSerai610_API);
  KAL_REGISTER_DEVICE(TSerai18_API);
  KAL_REGISTER_DEVICE(TLTC2400);
}
