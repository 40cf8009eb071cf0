/*
 * Connects the I/O library to the program: RegisterIoClasses registers the hardware, COM and MIDI
 * circuit classes, and InstallIo fills the hooks of the main window and the connections dialog.
 * The device hooks walk the top sheet and every macro's sheet recursively and name each device by
 * designation and device name. One hook installs and starts the port-access driver and another
 * stops and removes it, each opening and closing the service manager around its steps.
 */
#include "io/register_io.h"

#include <functional>

#include "core/globals.h"
#include "core/transfer_dialogs.h"
#include "editor/compiler.h"
#include "editor/macro.h"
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

namespace {

// Every hardware component with a device, on a sheet and in its macros.
void ForEachDevice(TPlatine& sheet, const std::function<void(TBTHardware& hw)>& visit) {
  // Macros are descended into, not visited; hardware without a device is skipped, so visit always
  // gets a set Device.
  for (auto& o : sheet.Objects) {
    if (auto* macro = dynamic_cast<TMakro*>(o.get())) {
      if (macro->Sheet()) ForEachDevice(*macro->Sheet(), visit);
    } else if (auto* hw = dynamic_cast<TBTHardware*>(o.get()); hw && hw->Device) {
      visit(*hw);
    }
  }
}

// The device as the user knows it: designation and device name.
QString DeviceLabel(const TBTHardware& hw) {
  // Prefix, number, a space and the device name: prefix "D", number 3 and device "Relay" give "D3
  // Relay".
  return hw.Prefix + QString::number(hw.Number) + u' ' + hw.Device->Name;
}

}  // namespace

void InstallIo() {
  MainWindowHooks.UnopenedDevices = [](TPlatine& top) {
    QStringList names;
    ForEachDevice(top, [&](TBTHardware& hw) {
      // Only devices whose opening failed are named.
      if (hw.Device->OpenFailed) names << DeviceLabel(hw);
    });
    return names;
  };
  MainWindowHooks.DeviceWarnings = [](TPlatine& top) {
    QStringList said;
    ForEachDevice(top, [&](TBTHardware& hw) {
      // Each warning is prefixed with its device's label.
      for (const QString& warning : hw.Device->RunWarnings())
        said << DeviceLabel(hw) + QStringLiteral(": ") + warning;
    });
    return said;
  };
  ShowPinPortDlg = [](const QString& caption) {
    TPinPortDlg& dialog = PinPortDlg();
    // One shared dialog, so its title is set for every caller.
    dialog.setWindowTitle(caption);
    dialog.exec();
  };
  MainWindowHooks.StartPortDriver.push_back([] {
    // Real ports only by the program's own setting, never by a project.
    const TIniFile settings(HardwareIniFile(ExeDir));
    // A missing setting reads as false.
    RealPortsEnabled = settings.ReadBool(QStringLiteral("PortIO"), QStringLiteral("RealPorts"), false);
    TNT40& driver = PortAccessDriver();
    driver.OpenServiceManager();
    driver.InstallDriver();
    driver.StartDriver();
    // The manager is needed only for these steps and is closed once the driver runs.
    driver.CloseServiceManager();
  });
  MainWindowHooks.CreateCommunication.push_back(CreateMidiAdministrator);
  // The connections dialog offers the MIDI devices present now, by the index the devices store.
  HardwareListHooks.MidiInputs = [] {
    // Listed afresh on each call, so the offer matches the devices present at that moment.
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
    // Stop and remove undo the install and start of the start hook.
    driver.StopDriver();
    driver.RemoveDriver();
    driver.CloseServiceManager();
  });
}
