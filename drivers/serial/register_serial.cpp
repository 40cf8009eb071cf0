/*
 * Gathers the serial device drivers' headers so that one function can hand each of their device
 * classes to KAL_REGISTER_DEVICE.
 */
#include "drivers/serial/register_serial.h"

#include "drivers/serial/elv_modules.h"
#include "drivers/serial/fischertechnik.h"
#include "drivers/serial/htronic_adc.h"
#include "drivers/serial/hygrosens_sensors.h"
#include "drivers/serial/lab_instruments.h"
#include "drivers/serial/lcr_meter.h"
#include "drivers/serial/power_supplies.h"
#include "drivers/serial/relay_cards.h"
#include "drivers/serial/sios.h"
#include "drivers/serial/usb_io24.h"
#include "drivers/serial/weather_receiver.h"

// Passes 22 classes to KAL_REGISTER_DEVICE, one per line in this order; a class declared in
// another header needs that header included above before it can be listed here.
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
  KAL_REGISTER_DEVICE(THT_Wetter);
  KAL_REGISTER_DEVICE(THT_Temp16);
  KAL_REGISTER_DEVICE(THT_Feuchte);
  KAL_REGISTER_DEVICE(TWettersensor);
  KAL_REGISTER_DEVICE(TMotech_LPS305);
  KAL_REGISTER_DEVICE(TVoltcraft_Digi35CPU);
  KAL_REGISTER_DEVICE(TVoltcraft_MXG9810A);
  KAL_REGISTER_DEVICE(TP500);
  KAL_REGISTER_DEVICE(TAN80);
  KAL_REGISTER_DEVICE(TLCR4080);
  KAL_REGISTER_DEVICE(THTronic_USB_Modul);
}
