#pragma once

// Registers the device classes of the serial instruments and modules.
void RegisterSerialClasses();
