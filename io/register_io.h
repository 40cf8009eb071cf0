#pragma once
// What the I/O library gives the program at start-up: its circuit classes, the hooks through
// which the sheet and the main window reach hardware (hardware components by stored name, the
// pins dialog, the port-access driver service), and its program settings.
void RegisterIoClasses();
// Fills the hooks through which the sheet and the main window reach hardware.
void InstallIo();
