#pragma once
// What the journeys of devices at an I/O base address share: the simulated register map (never
// real ports) and the address typed into the device's dialog.
#include <QLineEdit>

#include "core/property_dialog.h"
#include "platform/port_io.h"
#include "tests/app/main_window_fixture.h"

class TPortIoJourney : public TDeviceJourneyFixture {
 protected:
  void SetUp() override {
    TDeviceJourneyFixture::SetUp();
    RealPortsEnabled = false;
    InstallPortBackend(nullptr);
  }
  void TearDown() override {
    TDeviceJourneyFixture::TearDown();
    InstallPortBackend(nullptr);
  }

  // The user types the base address into the device dialog's address row and confirms it.
  static void TypeAddress(TBTHardware& hw, const QString& hex) {
    EditDevice(hw, [hex](TDefault_Dlg* dialog) {
      TEditProp* address = nullptr;
      for (auto& prop : dialog->Props->Props)
        if (auto* edit = dynamic_cast<TEditProp*>(prop.get()); edit && !address) address = edit;
      ASSERT_TRUE(address);
      address->Ed()->Edit->setText(hex);
    });
  }
};
