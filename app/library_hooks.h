#pragma once
// The hooks between the libraries that only the program knows all of: what the compiler and the
// hardware INI reach below the editor (devices, the files components and elements name, the
// front panel's options) and the hardware dialogs. The program installs them at start-up; tests
// install the same ones.
class TForm1;

void InstallLibraryHooks(TForm1& form);

// The HID system library lives as long as the main window; the vendor libraries whose drivers
// registered an unloader are freed when it goes, and so are the PC20 controls it owns.
// Installed before the main window is made.
void InstallDriverLibraryHooks();
