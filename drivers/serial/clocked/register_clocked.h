#pragma once

// Registers the device classes of the modules clocked bit by bit on a serial port's lines.
void RegisterClockedClasses();
