#include "io/register_io.h"

#include "core/globals.h"
#include "core/transfer_dialogs.h"
#include "editor/compiler.h"
#include "editor/main_window.h"
#include "io/com_components.h"
#include "io/connections_dialog.h"
#include "io/hardware_component.h"
#include "io/midi/midi_devices.h"
#include "io/pin_editor.h"
#include "io/serial_device.h"
#include "platform/ini_file.h"
#include "platform/port_io.h"

void RegisterIoClasses() {
  RegisterHardwareClasses();
  RegisterComClasses();
  RegisterMidiClasses();
}

void InstallIo() {
  ShowPinPortDlg = [](const QString& caption) {
    TPinPortDlg& dialog = PinPortDlg();
    dialog.setWindowTitle(caption);
    dialog.exec();
  };
  MainWindowHooks.StartPortDriver.push_back([] {
    // Real ports only by the program's own setting, never by a project.
    const TIniFile settings(HardwareIniFile(ExeDir));
    RealPortsEnabled = settings.ReadBool(QStringLiteral("PortIO"), QStringLiteral("RealPorts"), false);
    TNT40& driver = PortAccessDriver();
    driver.OpenServiceManager();
    driver.InstallDriver();
    driver.StartDriver();
    driver.CloseServiceManager();
  });
  MainWindowHooks.CreateCommunication.push_back(CreateMidiAdministrator);
  // The connections dialog offers the MIDI devices present now, by the index the devices store.
  HardwareListHooks.MidiInputs = [] {
    ListMidiDevices();
    return MidiInDevices;
  };
  HardwareListHooks.MidiOutputs = [] {
    ListMidiDevices();
    return MidiOutDevices;
  };
  MainWindowHooks.FreeCommunication.push_back(FreeSerialPorts);
  MainWindowHooks.FreeCommunication.push_back(FreeMidiAdministrator);
  MainWindowHooks.StopPortDriver.push_back([] {
    TNT40& driver = PortAccessDriver();
    driver.OpenServiceManager();
    driver.StopDriver();
    driver.RemoveDriver();
    driver.CloseServiceManager();
  });
}
