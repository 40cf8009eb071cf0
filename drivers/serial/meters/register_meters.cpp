#include "drivers/serial/meters/register_meters.h"

#include "drivers/serial/meters/dmm_device.h"

void RegisterSerialMeterClasses() {
  RegisterDeviceClass<TDMMInterface>(QStringLiteral("TDMMInterface"));
  RegisterDeviceClass<TSartoriusInterface>(QStringLiteral("TSartoriusInterface"));
  RegisterDeviceClass<THygrotecInterface>(QStringLiteral("THygrotecInterface"));
}
