#include "drivers/serial/register_serial.h"

void RegisterSerialClasses() {}
