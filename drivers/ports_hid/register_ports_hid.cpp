#include "drivers/ports_hid/register_ports_hid.h"

#include "drivers/ports_hid/lpt.h"

void RegisterPortsHidClasses() { RegisterDeviceClass<TLPTInterface>(QStringLiteral("TLPTInterface")); }
