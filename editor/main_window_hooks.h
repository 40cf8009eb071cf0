#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TBauteil;
class TPlatine;

// Services of libraries below the editor (communication pools, port-access driver, device
// drivers, dialogs of later subsystems) that the main window calls at fixed points of its
// life. The libraries that provide them fill these lists at start-up; an empty list or an
// unset function means the service does not exist in this build.
struct TMainWindowHooks {
  using TActions = std::vector<std::function<void()>>;
  // Every library's class registration, run at start-up after the editor's own classes.
  TActions RegisterClasses;
  // Port-access driver service: install and start; stop and remove. Results are ignored.
  TActions StartPortDriver;
  TActions StopPortDriver;
  // Shared communication objects (MIDI manager, serial ports, TCP pools): created at
  // start-up, freed at close.
  TActions CreateCommunication;
  TActions FreeCommunication;
  // Setup and HID system libraries, bound at start-up and unbound at close.
  TActions BindSystemLibraries;
  TActions UnbindSystemLibraries;
  // Vendor libraries loaded by device drivers, unloaded when the main window is destroyed.
  TActions UnloadVendorLibraries;
  // At close in design mode: tells the help viewer to quit.
  TActions QuitHelp;
  // TCP server pools at run start and stop (stop also empties the client lists).
  TActions ActivateServers;
  TActions DeactivateServers;
  // The maker's information of a hardware component's device.
  std::function<void(TBauteil* component)> ShowManufacturerInfo;
  // Hardware INI of a stand-alone application (level counter given).
  std::function<void(int32_t level)> LoadHardwareIni;
  std::function<void(int32_t level)> SaveHardwareIni;
  // Dialogs and windows of later subsystems.
  // The hardware connections dialog on a hardware INI file that the sheet's devices wrote; true
  // when confirmed.
  std::function<bool(const QString& iniFile, TPlatine* sheet)> ShowHardwareDialog;
  // The supported-hardware viewer library: loads it, calls its entry point and frees it.
  std::function<void()> ShowSupportedHardware;
  // After a run's start: the devices of the circuit (top sheet and macros) that run without
  // their port, serial line or maker's library, each named as the user knows it.
  std::function<QStringList(TPlatine& top)> UnopenedDevices;
  // During a run: what its devices said of it (a write the hardware refused), each once a run
  // and led by the device's name; the status bar shows them after the unopened devices.
  std::function<QStringList(TPlatine& top)> DeviceWarnings;
  // The main window's own, for the devices: a device has just said something during the run,
  // and the status bar shows the devices' account again.
  std::function<void()> DeviceWarned;
};
inline TMainWindowHooks MainWindowHooks;

// Runs every set action of a hook list.
inline void RunAll(const TMainWindowHooks::TActions& actions) {
  for (const auto& action : actions)
    if (action) action();
}
