/*
 * Registers each USB and data-acquisition device class with KAL_REGISTER_DEVICE, together with the
 * unload functions of the vendor libraries, placed next to the device groups. The LCD and
 * watchdog-relay classes are registered in a block that brings their namespaces into scope and
 * declares stock value hooks for their ports. The function keeps no state of its own and runs the
 * registrations in the listed order.
 */
#include "drivers/usb_daq/register_usb_daq.h"

#include "drivers/usb_daq/bmc/im_ad25a.h"
#include "drivers/usb_daq/bmc/libadx.h"
#include "drivers/usb_daq/bmc/mem_modules.h"
#include "drivers/usb_daq/bmc/mem_pio.h"
#include "drivers/usb_daq/bmc/pc20.h"
#include "drivers/usb_daq/hygrosens_usb.h"
#include "drivers/usb_daq/io_warrior.h"
#include "drivers/usb_daq/k8000.h"
#include "drivers/usb_daq/k8055.h"
#include "drivers/usb_daq/labjack/labjack_u12.h"
#include "drivers/usb_daq/labjack/labjack_u3.h"
#include "drivers/usb_daq/labjack/labjack_ue9.h"
#include "drivers/usb_daq/lcd.h"
#include "drivers/usb_daq/meilhaus/me4600.h"
#include "drivers/usb_daq/meilhaus/me8254.h"
#include "drivers/usb_daq/meilhaus/me_digital.h"
#include "drivers/usb_daq/meilhaus/me_opto_relay.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "drivers/usb_daq/phidgets.h"
#include "drivers/usb_daq/pmd/pmd_1008.h"
#include "drivers/usb_daq/pmd/pmd_1024.h"
#include "drivers/usb_daq/pmd/pmd_1208.h"
#include "drivers/usb_daq/pmd/pmd_1608.h"
#include "drivers/usb_daq/pmd/redlab_temp.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "drivers/usb_daq/quancom.h"
#include "drivers/usb_daq/robo_interface.h"
#include "drivers/usb_daq/wasco.h"
#include "drivers/usb_daq/watchdog_relay.h"
#include "platform/dynlib.h"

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
    // The using-directives reach only this block, so these short class names resolve there without
    // affecting the rest of the function.
    KAL_REGISTER_DEVICE(TLCD);
    KAL_REGISTER_DEVICE(TWatchdogRel);
    // Their ports keep the stock value hooks, so the hardware component moves their values.
    DeclareStockValueHooks<TLCDControlPort>();
    DeclareStockValueHooks<TLCDSelectScreenPort>();
    DeclareStockValueHooks<TLCDAnalogPort>();
    DeclareStockValueHooks<TWatchdogRelOutPort>();
    DeclareStockValueHooks<TWatchdogRelInPort>();
  }
  KAL_REGISTER_DEVICE(TK8055);
  KAL_REGISTER_DEVICE(TK8000);
  KAL_REGISTER_DEVICE(TWarrior);
  // Registered directly after TWarrior.
  RegisterLibraryUnloader(UnloadIowKit);
  KAL_REGISTER_DEVICE(TQuancom_USBREL8);
  KAL_REGISTER_DEVICE(TPhidgets_IFK);
  KAL_REGISTER_DEVICE(TPhidgets_ACCEL);
  KAL_REGISTER_DEVICE(TPhidgets_TEMP);
  KAL_REGISTER_DEVICE(TPhidgets_RFID);
  KAL_REGISTER_DEVICE(TPhidgets_Servo);
  KAL_REGISTER_DEVICE(TPhidgets_Encoder);
  KAL_REGISTER_DEVICE(TRoboInterface);
  KAL_REGISTER_DEVICE(THT_USB_8841);
  KAL_REGISTER_DEVICE(THT_USB_32In32Out);
  KAL_REGISTER_DEVICE(THT_USB_REL);
  // Two unloaders registered after the three HT classes.
  RegisterLibraryUnloader(UnloadUsb32IoDll);
  RegisterLibraryUnloader(UnloadUsb8IoDll);
  KAL_REGISTER_DEVICE(TPMD1208LS);
  KAL_REGISTER_DEVICE(TPMD1208FS);
  KAL_REGISTER_DEVICE(TPMD1408FS);
  KAL_REGISTER_DEVICE(TPMD1008);
  KAL_REGISTER_DEVICE(TPMD1608);
  KAL_REGISTER_DEVICE(TPMD1024);
  KAL_REGISTER_DEVICE(TPMD_Temp);
  KAL_REGISTER_DEVICE(TPMD_RL5201);
  KAL_REGISTER_DEVICE(TPMD_RL5203);
  // Frees cbw32.dll, which the PMD and RedLab classes registered above call through the ul
  // pointers.
  RegisterLibraryUnloader(ul::Unload);
  KAL_REGISTER_DEVICE(TLabJack_U3);
  KAL_REGISTER_DEVICE(TLabJack_UE9);
  KAL_REGISTER_DEVICE(TLabJack_UE9_Timer_Counter);
  KAL_REGISTER_DEVICE(TWasco);
  // Frees Wasco.dll, the library behind TWasco.
  RegisterLibraryUnloader(wasco::Unload);
  KAL_REGISTER_DEVICE(TME4600);
  KAL_REGISTER_DEVICE(TME8254);
  KAL_REGISTER_DEVICE(TME8100);
  KAL_REGISTER_DEVICE(TME1000);
  KAL_REGISTER_DEVICE(TME1400);
  KAL_REGISTER_DEVICE(TME94);
  KAL_REGISTER_DEVICE(TME95);
  KAL_REGISTER_DEVICE(TME96);
  KAL_REGISTER_DEVICE(TME630);
  // Five Meilhaus unloaders follow the Meilhaus classes.
  RegisterLibraryUnloader(meilhaus::UnloadME4000);
  RegisterLibraryUnloader(meilhaus::UnloadME8100);
  RegisterLibraryUnloader(meilhaus::UnloadME1400);
  RegisterLibraryUnloader(meilhaus::UnloadME9x);
  RegisterLibraryUnloader(meilhaus::UnloadME630);
}
