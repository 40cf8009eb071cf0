#pragma once
// What the tests of the devices behind makers' controls share: the fake controls, the dialog's
// rows by caption and logs compared as text.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "core/property_dialog.h"
#include "platform/dialogs.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/fake_automation.h"
#include "tests/support/dialog_script.h"

class AutomationDevice : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDriverTestClasses(); }

  // Every output pin driven low (an unconnected input of the component reads high).
  static void AllLow(TDeviceHarness& h) {
    for (int32_t i = 0; i < h.Device().OutputPinCount; ++i) h.Bench.Set(i, 0);
  }
  // A new device of that class with every output pin driven low.
  static std::unique_ptr<TDeviceHarness> LowDevice(const QString& className) {
    auto h = std::make_unique<TDeviceHarness>(className);
    AllLow(*h);
    return h;
  }

  TFakeAutomation Ax;
};

// The dialog's row of that caption, of type T.
template <class T>
T* Row(TDefault_Dlg* d, const QString& caption) {
  for (const auto& prop : d->Props->Props)
    if (prop->Caption == caption)
      if (auto* row = dynamic_cast<T*>(prop.get())) return row;
  ADD_FAILURE() << "no row " << caption.toStdString();
  return nullptr;
}

inline std::string Lines(const QStringList& lines) {
  return lines.join(QLatin1Char('\n')).toStdString();
}

// The warning of a device without its control, in the default language.
inline const QString kDriverMissing = QStringLiteral("Treiber des Herstellers");
