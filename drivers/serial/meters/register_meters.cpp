/*
 * Makes the DMM, Sartorius and Hygrotec device classes known through KAL_REGISTER_DEVICE.
 */
#include "drivers/serial/meters/register_meters.h"

#include "drivers/serial/meters/dmm_device.h"

void RegisterSerialMeterClasses() {
  KAL_REGISTER_DEVICE(TDMMInterface);
  KAL_REGISTER_DEVICE(TSartoriusInterface);
  KAL_REGISTER_DEVICE(THygrotecInterface);
}
