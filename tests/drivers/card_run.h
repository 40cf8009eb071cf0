#pragma once
// A plug-in card run the way a circuit runs it, on a fresh simulated register map: the card at a
// base address in a hardware component, its register accesses logged per cycle, its dialog
// driven row by row.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <vector>

#include "core/property_dialog.h"
#include "io/hardware_component.h"
#include "platform/port_io.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"

using TAccess = TSimulatedPorts::TAccess;

inline TAccess R(uint16_t port, uint8_t value) { return {TAccess::ReadByte, port, value}; }
inline TAccess W(uint16_t port, uint8_t value) { return {TAccess::WriteByte, port, value}; }
inline TAccess WW(uint16_t port, uint16_t value) { return {TAccess::WriteWord, port, value}; }

// A fresh simulated map for every test (models attach to it), with no port granted.
class PortCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDriverTestClasses();
    RealPortsEnabled = false;
    InstallPortBackend(nullptr);
    DenyAll();
  }
  void TearDown() override { InstallPortBackend(nullptr); }
  // Runs before this one granted ports, and a fresh map does not take a grant back; the
  // driver does.
  static void DenyAll() {
    PortAccessDriver().OpenDevice();
    PortAccessDriver().SetPortRangeAccess(0x0000, 0xFFFF, false);
    PortAccessDriver().CloseDevice();
  }
};

// The register accesses while act runs.
template <class F>
std::vector<TAccess> Logged(F&& act) {
  TSimulatedPorts* sim = SimulatedPorts();
  sim->Log.clear();
  sim->LogAccesses = true;
  act();
  sim->LogAccesses = false;
  return sim->Log;
}

// An older component name, the device class it loads and the hardware component's pins.
struct TLegacyName {
  const char* Legacy;
  const char* Class;
  int32_t Inputs, Outputs;
};

// The hardware component the older name makes, checked against the entry.
inline std::unique_ptr<TBTHardware> LoadLegacy(const TLegacyName& c) {
  auto hw = TBTHardware::CreateFor(QString::fromLatin1(c.Legacy));
  [&] {
    ASSERT_TRUE(hw->Device);
    EXPECT_EQ(hw->Device->ClassName(), c.Class);
    EXPECT_EQ(hw->InputCount, c.Inputs);
    EXPECT_EQ(hw->OutputCount, c.Outputs);
  }();
  return hw;
}

class TCardRun {
 public:
  TCardRun(const char* deviceClass, uint16_t base) : H(QString::fromLatin1(deviceClass)) {
    H.SetBase(base);
  }
  // The accesses of the start, of n cycles.
  std::vector<TAccess> Start() { return Logged([&] { H.Start(); }); }
  std::vector<TAccess> Cycle(int32_t n = 1) { return Logged([&] { H.Exchange(n); }); }
  void Stop() { H.Stop(); }
  Extended In(int32_t i) { return H.DeviceInput(i); }

  // Confirms the card's dialog after choosing item `item` in drop-down row `row` (counted among
  // the drop-down rows) and typing `address` into the address row when given.
  int32_t Choose(int row, int item, const QString& address = {}) {
    return H.Configure([&](TDefault_Dlg* d) {
      int seen = 0;
      for (auto& prop : d->Props->Props) {
        if (auto* combo = dynamic_cast<TComboProp*>(prop.get()); combo && seen++ == row)
          combo->Ed()->Combo->setCurrentIndex(item);
        if (auto* edit = dynamic_cast<TEditProp*>(prop.get()); edit && !address.isEmpty())
          edit->Ed()->Edit->setText(address);
      }
      d->OKBtn->click();
    });
  }

  TDeviceHarness H;
};
