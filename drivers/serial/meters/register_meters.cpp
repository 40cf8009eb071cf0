#include "drivers/serial/meters/register_meters.h"

#include "drivers/serial/meters/dmm_device.h"

void RegisterMeterClasses() { RegisterDeviceClass<TDMMInterface>(QStringLiteral("TDMMInterface")); }
