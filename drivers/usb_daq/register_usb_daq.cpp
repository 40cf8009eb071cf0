#include "drivers/usb_daq/register_usb_daq.h"

void RegisterUsbDaqClasses() {}
