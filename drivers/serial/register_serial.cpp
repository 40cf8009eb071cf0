#include "drivers/serial/register_serial.h"

#include "drivers/serial/htronic_adc.h"
#include "drivers/serial/hygrosens_sensors.h"
#include "drivers/serial/lab_instruments.h"
#include "drivers/serial/lcr_meter.h"
#include "drivers/serial/power_supplies.h"
#include "drivers/serial/weather_receiver.h"

void RegisterSerialClasses() {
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
