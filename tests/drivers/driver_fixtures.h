#pragma once
// What every driver test program needs once: the application, translations, the I/O core and
// the driver libraries' classes.
#include <gtest/gtest.h>

#include <memory>

#include "core/globals.h"
#include "core/language.h"
#include "core/stream.h"
#include "drivers/ports_hid/register_ports_hid.h"
#include "drivers/serial/clocked/register_clocked.h"
#include "drivers/serial/meters/register_meters.h"
#include "drivers/serial/register_serial.h"
#include "drivers/usb_daq/register_usb_daq.h"
#include "io/device.h"
#include "io/register_io.h"
#include "io/serial_device.h"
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

class TLanguageScope {
 public:
  explicit TLanguageScope(uint8_t language) : FSaved(Language) { Language = language; }
  ~TLanguageScope() { Language = FSaved; }

 private:
  uint8_t FSaved;
};
