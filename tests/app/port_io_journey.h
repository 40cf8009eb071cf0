#pragma once
// What the journeys of devices at an I/O base address share: the main window with every class
// library, the simulated register map (never real ports), the one hardware component of a
// sheet, and the component output that carries a device input.
#include "app/libraries.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "platform/port_io.h"
#include "tests/app/main_window_fixture.h"

class TPortIoJourney : public TMainWindowFixture {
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

  static TBTHardware* Hardware(TPlatine& sheet) {
    auto found = All<TBTHardware>(sheet, "TBTHardware");
    return found.size() == 1 ? found[0] : nullptr;
  }
  // The hardware component's output that carries device input i.
  static TBauteilPin& DeviceInput(TBTHardware& hw, int32_t i) {
    return hw.Outputs[hw.Outputs.Count() - 1 - i];
  }
};
