#pragma once
// The main window with every library registered, for journeys with one device reached by port
// I/O: real ports off, a fresh simulated register map for each test (models attach to it).
#include "app/libraries.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "platform/port_io.h"
#include "tests/app/main_window_fixture.h"

class TPortIoJourneyFixture : public TMainWindowFixture {
 protected:
  void SetUp() override {
    TMainWindowFixture::SetUp();
    MainWindowHooks.RegisterClasses = {RegisterAllLibraries};
    InstallIo();
    RegisterAllLibraries();
    RealPortsEnabled = false;
    InstallPortBackend(nullptr);
  }
  void TearDown() override {
    TMainWindowFixture::TearDown();
    InstallPortBackend(nullptr);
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
