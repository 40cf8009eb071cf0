#pragma once
// What every driver test program needs once: the application, translations, the I/O core and
// the driver libraries' classes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <memory>
#include <vector>

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/stream.h"
#include "drivers/ports_hid/register_ports_hid.h"
#include "drivers/serial/clocked/register_clocked.h"
#include "drivers/serial/meters/register_meters.h"
#include "drivers/serial/register_serial.h"
#include "drivers/usb_daq/register_usb_daq.h"
#include "io/device.h"
#include "io/register_io.h"
#include "io/serial_device.h"
#include "tests/support/language_guard.h"
#include "tests/support/qt_app.h"

inline void RegisterDriverTestClasses() {
  static const bool once = [] {
    TestApp();
    LoadTranslations();
    InstallIo();
    RegisterIoClasses();
    RegisterUsbDaqClasses();
    RegisterPortsHidClasses();
    RegisterSerialMeterClasses();
    RegisterSerialClasses();
    RegisterClockedClasses();
    return true;
  }();
  (void)once;
}

// A test of COM-port drivers: the classes registered, and the shared serial port objects freed
// after each test.
class SerialDriverTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDriverTestClasses(); }
  void TearDown() override { FreeSerialPorts(); }
};

// The port's pin names, in order.
inline QStringList PinNames(const TIOPort& port) {
  QStringList names;
  for (const auto& pin : port.Pins) names << pin->Name;
  return names;
}
// The port's pins as "description/name", in order.
inline QStringList PinTexts(const TIOPort& port) {
  QStringList texts;
  for (const auto& pin : port.Pins) texts << pin->Description + QLatin1Char('/') + pin->Name;
  return texts;
}

// A device's record written into memory and read back into a new device of its class; Reader
// tells what the reading left of the record.
struct TRecordCopy {
  explicit TRecordCopy(TIOInterface& device) : Reader(Stream) {
    TWriter writer(Stream);
    device.writeToStream(Stream, writer);
    Stream.SetPosition(0);
    Device = NewDevice(device.ClassName());
    Device->readFromStream(Stream, Reader);
  }

  TMemoryStream Stream;
  TReader Reader;
  std::unique_ptr<TIOInterface> Device;
};

// The dialog's rows of one kind, in order.
template <class TRow>
std::vector<TRow*> RowsOf(TDefault_Dlg* dialog) {
  std::vector<TRow*> rows;
  for (auto& prop : dialog->Props->Props)
    if (auto* row = dynamic_cast<TRow*>(prop.get())) rows.push_back(row);
  return rows;
}
// The dialog's last row of one kind; nullptr when it has none.
template <class TRow>
TRow* LastRowOf(TDefault_Dlg* dialog) {
  const std::vector<TRow*> rows = RowsOf<TRow>(dialog);
  return rows.empty() ? nullptr : rows.back();
}

// Confirms the dialog after choosing `entry` in its first row, a drop-down list whose first
// entry is `first`.
inline void ChooseInFirstRow(TDefault_Dlg* d, const QString& first, const QString& entry) {
  auto* row = dynamic_cast<TComboProp*>(d->Props->Props[0].get());
  ASSERT_NE(row, nullptr);
  QComboBox* box = row->Ed()->Combo;
  EXPECT_EQ(box->itemText(0), first);
  box->setCurrentIndex(box->findText(entry));
  d->OKBtn->click();
}
