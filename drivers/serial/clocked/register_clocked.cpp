#include "drivers/serial/clocked/register_clocked.h"

void RegisterClockedClasses() {}
