#pragma once

// Registers the device classes of the USB modules and data-acquisition cards.
void RegisterUsbDaqClasses();
