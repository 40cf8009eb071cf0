#pragma once
// What the journeys of devices at an I/O base address share: the main window with every class
// library, the simulated register map (never real ports), the one hardware component of a
// sheet, the address typed into its dialog, the component output that carries a device input,
// and the labels of the front panel.
#include <QLineEdit>
#include <QPushButton>

#include "app/libraries.h"
#include "core/property_dialog.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "panel/design.h"
#include "panel_instruments/decorations.h"
#include "platform/port_io.h"
#include "tests/app/main_window_fixture.h"
#include "tests/core/property_dialog_modal.h"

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
  // The user types the base address into the device dialog's address row and confirms it.
  static void TypeAddress(TBTHardware& hw, const QString& hex) {
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* dialog) {
      TEditProp* address = nullptr;
      for (auto& prop : dialog->Props->Props)
        if (auto* edit = dynamic_cast<TEditProp*>(prop.get()); edit && !address) address = edit;
      ASSERT_TRUE(address);
      address->Ed()->Edit->setText(hex);
      dialog->OKBtn->click();
    });
    ASSERT_EQ(hw.EditProperties(), 1);
    ASSERT_TRUE(*shown);
  }
  static TBeschriftung* Label(const QString& text, int x, int y, int w = 170) {
    auto* l = static_cast<TBeschriftung*>(
        Frontplatte->Root->AddElement(QStringLiteral("TBeschriftung")));
    l->SetText(text);
    l->SetBounds(x, y, w, 18);
    return l;
  }
};
