#pragma once
// The main window with every library registered, for journeys with one device on a COM port
// (whose shared port objects are freed after each test).
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/serial_device.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/fakes/serial_sim.h"

class TSerialJourneyFixture : public TDeviceJourneyFixture {
 protected:
  void TearDown() override {
    FDevice.reset();
    TDeviceJourneyFixture::TearDown();
    FreeSerialPorts();
  }

  // The device `model` simulated (see TSerialSim) on COM 1 of the program folder for the rest
  // of the test.
  TSerialSim& SimulateOnComOne(const QString& model, std::initializer_list<double> values) {
    FDevice.emplace(model, values);
    FDevice->MapCom(Path(QString()), 1);
    return *FDevice;
  }

  // Pastes into the current sheet the meter's hardware component below the front panel's window
  // (first checking its output count) and right of it, one below another, a display of class
  // shown[i] for its device input i, the displays of each class numbered from 1 and the wires in
  // columns 40 apart; hw is then the pasted hardware component.
  void PasteMeter(std::unique_ptr<TIOInterface> device, int32_t outputs,
                  std::initializer_list<const char*> shown, TBTHardware*& hw) {
    TDraft d(1500, 40);
    TBTHardware* raw = d.AddHardware(std::move(device), {600, 2000});
    ASSERT_EQ(raw->Outputs.Count(), outputs);
    std::vector<TIOBauteil*> displays;
    std::map<std::string, int32_t> numbers;
    for (const char* cls : shown)
      displays.push_back(d.Add(cls, {3000, 200 + 700 * int32_t(displays.size())}, ++numbers[cls]));
    for (size_t i = 0; i < displays.size(); ++i)
      d.Wire(DeviceInput(*raw, int32_t(i)), displays[i]->Inputs[0]);
    hw = Device(d.PasteInto(*Form().CurrentSheet));
    ASSERT_TRUE(hw);
  }

  // The user picks entries[i] in the combo box row i of the device's dialog and confirms it.
  static void PickInDeviceDialog(TBTHardware& hw, const QStringList& entries) {
    EditDevice(hw, [&entries](TDefault_Dlg* dialog) {
      for (qsizetype i = 0; i < entries.size(); ++i) {
        auto* row = dynamic_cast<TComboProp*>(dialog->Props->Props.at(size_t(i)).get());
        ASSERT_TRUE(row);
        ASSERT_GE(row->Ed()->Combo->findText(entries[i]), 0) << entries[i].toStdString();
        Pick(*row, entries[i]);
      }
    });
  }

 private:
  std::optional<TSerialSim> FDevice;
};
