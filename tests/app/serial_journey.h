#pragma once
// The journeys of devices on a COM port: the main window with every library registered, the
// shared serial port objects freed after each test, and the one hardware component of a sheet.
#include "app/libraries.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "io/serial_device.h"
#include "tests/app/main_window_fixture.h"

class TSerialJourney : public TMainWindowFixture {
 protected:
  void SetUp() override {
    TMainWindowFixture::SetUp();
    MainWindowHooks.RegisterClasses = {RegisterAllLibraries};
    InstallIo();
    RegisterAllLibraries();
  }
  void TearDown() override {
    TMainWindowFixture::TearDown();
    FreeSerialPorts();
  }

  // The sheet's one hardware component; nullptr when it has none or several.
  static TBTHardware* Hardware(TPlatine& sheet) {
    auto found = All<TBTHardware>(sheet, "TBTHardware");
    return found.size() == 1 ? found[0] : nullptr;
  }
  // The hardware component's output that carries device input i.
  static TBauteilPin& DeviceInput(TBTHardware& hw, int32_t i) {
    return hw.Outputs[hw.Outputs.Count() - 1 - i];
  }
};
