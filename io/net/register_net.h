#pragma once
// What the network library gives the program: its device classes, and the run-start and
// run-stop hooks through which the main window activates and empties the TCP pools.
void RegisterNetClasses();
