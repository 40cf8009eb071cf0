#pragma once
// Registers every class of the analog, control and arithmetic library by name.
void RegisterAnalogClasses();
