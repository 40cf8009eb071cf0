#pragma once
// The PMD and RedLab tests' hold on the Universal Library fake (libcbw32.so among the fakes):
// the drivers find it in the program folder; the log and the board model start empty in every
// test.
#include <QComboBox>
#include <QString>
#include <QStringList>

#include "core/property_dialog.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "platform/dynlib.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/fake_control.h"

class PmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDriverTestClasses();
    TVendorLibrary::ProgramFolder = QStringLiteral(KAL_FAKES_DIR);
    ASSERT_TRUE(ul::Load());
    Fake.Reset();
    ASSERT_TRUE(FBoards.Load(QStringLiteral("cbw32.dll"), QStringLiteral(KAL_FAKES_DIR), false));
    ResetBoards();
  }
  void ResetBoards() { reinterpret_cast<void (*)()>(FBoards.Symbol("Fake_ResetBoards"))(); }
  void TearDown() override { TVendorLibrary::ProgramFolder.clear(); }

  // The calls since the last look, and a fresh log for the next.
  QStringList Take() {
    const QStringList calls = Fake.Calls();
    Fake.Reset();
    return calls;
  }

  // Every device output driven low (an open component input reads high).
  static void AllLow(TDeviceHarness& h) {
    for (int32_t i = 0; i < h.Hardware().InputCount; ++i) h.Bench.Set(i, 0.0);
  }

  // The drop-down row of the open dialog with that caption.
  static TComboProp* Combo(TDefault_Dlg* dialog, const QString& caption) {
    for (auto& prop : dialog->Props->Props)
      if (prop->Caption == caption) return dynamic_cast<TComboProp*>(prop.get());
    ADD_FAILURE() << "no row " << caption.toStdString();
    return nullptr;
  }

  TFakeControl Fake{QStringLiteral(KAL_FAKES_DIR), QStringLiteral("cbw32.dll")};

 private:
  TDynLib FBoards;
};
