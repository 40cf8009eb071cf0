#pragma once

// Registers the device classes of the serial meters.
void RegisterSerialMeterClasses();
