#pragma once
// The main window with every library registered, for journeys with one device on a COM port
// (whose shared port objects are freed after each test).
#include "io/serial_device.h"
#include "tests/app/main_window_fixture.h"

class TSerialJourneyFixture : public TDeviceJourneyFixture {
 protected:
  void TearDown() override {
    TDeviceJourneyFixture::TearDown();
    FreeSerialPorts();
  }
};
