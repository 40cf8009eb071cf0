#pragma once
// The main window with every library registered, for journeys with one device on a COM port
// (whose shared port objects are freed after each test).
#include "app/libraries.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "io/serial_device.h"
#include "tests/app/main_window_fixture.h"

class TSerialJourneyFixture : public TMainWindowFixture {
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

  // The one hardware component of the sheet; nullptr when there is none or more.
  static TBTHardware* Device(TPlatine& sheet) {
    auto found = All<TBTHardware>(sheet, "TBTHardware");
    return found.size() == 1 ? found[0] : nullptr;
  }
  // The hardware component's output that carries device input i.
  static TBauteilPin& DeviceInput(TBTHardware& hw, int32_t i) {
    return hw.Outputs[hw.Outputs.Count() - 1 - i];
  }
};
