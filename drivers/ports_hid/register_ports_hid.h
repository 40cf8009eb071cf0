#pragma once

// Registers the device classes of the port-I/O, USB and HID drivers.
void RegisterPortsHidClasses();
