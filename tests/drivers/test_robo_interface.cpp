// The ROBO Interface through the fake "FTLib.dll": the start and stop sequences, the copies
// between the pins and the transfer area, the dialog's device list and what a library hands
// back null.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <cstring>

#include "drivers/usb_daq/robo_interface.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

using RoboInterface = VendorLibraryTest;

// Component inputs: O1..O32, PW1..PW32; device inputs E1..E32, 16 analog, 5 IR, 6 timers.
constexpr int32_t kPW1 = 32;
// The indexes into the device inputs follow the E1..E32 digital inputs: the analog inputs start at
// 32, the five IR inputs at 32 + 16 = 48, and the timers at 48 + 5 = 53.
constexpr int32_t kAnalogInputs = 32, kIr = 48, kTimers = 53;

}  // namespace

TEST_F(RoboInterface, TheRunCopiesBetweenPinsAndTheTransferArea) {
  auto [fake, h] = Board("FTLib.dll", "TRoboInterface");
  // There are 32 + 32 component inputs, and 32 + 16 + 5 + 6 = 59 device inputs.
  ASSERT_TRUE(h.HasPins(64, 59));
  // This sets O1, O3 and O32. They come out in area bytes 0x40..0x43 low byte first: 0x05 in byte
  // 0x40 and 0x80 in byte 0x43.
  h.Bench.SetBits(0, 32, 0x80000005);
  for (int32_t i = 0; i < 32; ++i) h.Bench.Set(kPW1 + i, 0);
  // PW values are scaled from percent to levels 0..7 and clamped. 100 and 250 both give 7. -7
  // gives 0, and 5 % (0.35) also gives 0.
  h.Bench.Set(kPW1, 50).Set(kPW1 + 1, 100).Set(kPW1 + 2, 250).Set(kPW1 + 3, -7).Set(kPW1 + 4, 5);
  // Base address 1 selects list index 0, as GetFtUsbDeviceHandle(0) below shows; the fake hands
  // back 1000.
  h.Device().BaseAddress = 1;
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }),
            "InitFtLib() | InitFtUsbDeviceList() | GetFtUsbDeviceHandle(0) | "
            "OpenFtUsbDevice(1000) | SetDistanceSensorMode(1000,1,20,20,500,500,2,2) | "
            "StartFtTransferArea(1000,0) | GetFtTransferAreaAddress(1000)");
  uint8_t* area = h.DeviceAs<TRoboInterface>().TransferArea;
  ASSERT_NE(area, nullptr);
  // The area is cleared so that only the bytes written below feed the inputs.
  std::memset(area, 0, 0x100);
  // A set bit reads as 5.0. Byte 0 = 0x81 sets E1 and E8, and byte 3 = 0x01 sets E25.
  area[0x00] = 0x81;
  area[0x03] = 0x01;
  // Only the low five bits feed IR1..IR5. 0xF3 has bits 1, 1, 0, 0, 1 there, which gives 5, 5, 0,
  // 0, 5.
  area[0x0E] = 0xF3;                   // bits above C are not the receiver's
  area[0x10] = 0xFF, area[0x11] = 0x03;  // AX 1023
  // The first analog input reports 1023 as is. The input fed from 0x14 reports 1023 as 10.0.
  area[0x14] = 0xFF, area[0x15] = 0x03;  // A1 1023
  // The two bytes are read low byte first as 0x1234, which appears on the sixth timer input.
  area[0x3A] = 0x34, area[0x3B] = 0x12;  // the minute timer
  int64_t waited = 0;
  // An exchange only copies through the transfer area. It makes no library call and waits for
  // nothing.
  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }), "");
  EXPECT_EQ(waited, 0);
  EXPECT_EQ(h.DeviceInput(0), 5.0L);
  EXPECT_EQ(h.DeviceInput(7), 5.0L);
  EXPECT_EQ(h.DeviceInput(24), 5.0L);
  EXPECT_EQ(h.DeviceInput(kAnalogInputs), 1023.0L);
  EXPECT_EQ(h.DeviceInput(kAnalogInputs + 2), 10.0L);
  const std::vector<Extended> ir{5, 5, 0, 0, 5};
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(h.DeviceInput(kIr + i), ir[size_t(i)]) << i;
  EXPECT_EQ(h.DeviceInput(kTimers + 5), 0x1234);
  EXPECT_EQ(area[0x40], 0x05);
  EXPECT_EQ(area[0x43], 0x80);
  const std::vector<uint8_t> levels{4, 7, 7, 0, 0};  // 50 % is 3.5, to the even 4; 5 % is 0.35
  for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(area[0x50 + i], levels[i]) << i;
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }),
            "StopFtTransferArea(1000) | CloseFtDevice(1000)");
}

// The first block has base address 0, which asks for index -1. The fake's handle 999 stops the
// start after OpenFtUsbDevice, so Stop has nothing to close.
TEST_F(RoboInterface, NoInterfaceOrANullAreaLeavesTheDeviceInactive) {
  TFakeControl fake(FakesDir(), QStringLiteral("FTLib.dll"));
  {
    TDeviceHarness h(QStringLiteral("TRoboInterface"));  // "Kein" asks for index -1
    EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }),
              "InitFtLib() | InitFtUsbDeviceList() | GetFtUsbDeviceHandle(-1) | "
              "OpenFtUsbDevice(999)");
    h.Exchange();
    EXPECT_FALSE(h.Device().Running);
    EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "");
  }
  TDeviceHarness h(QStringLiteral("TRoboInterface"));
  h.Device().BaseAddress = 1;
  // With a null area the device stays inactive, yet Stop still stops the area and closes handle
  // 1000.
  fake.Script("GetFtTransferAreaAddress", 0);
  h.Start();
  h.Exchange();
  EXPECT_FALSE(h.Device().Running);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }),
            "StopFtTransferArea(1000) | CloseFtDevice(1000)");
}

// Entries are "Interface #n-" plus the long name, after "Kein". A null name gives an empty suffix,
// and an unterminated name is cut at 255 characters. The chosen combo index becomes the base
// address.
TEST_F(RoboInterface, TheDialogListsTheInterfacesByTheirLongNames) {
  TFakeControl fake(FakesDir(), QStringLiteral("FTLib.dll"));
  fake.Script("GetAnzFtUsbDevice", 3);
  fake.Script("GetFtLongNameStrg", 1);
  fake.Script("GetFtLongNameStrg", 0);  // the second name comes back null
  fake.Script("GetFtLongNameStrg", 2);  // the third one has no terminating zero
  fake.ScriptText("GetFtLongNameStrg", "ROBO Interface 1");
  const std::string endless(300, 'R');
  fake.ScriptText("GetFtLongNameStrg", endless.c_str());
  TDeviceHarness h(QStringLiteral("TRoboInterface"));
  h.Configure([](TDefault_Dlg* d) {
    const auto rows = RowsOf<TComboProp>(d);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Joined(ItemTexts(*rows[0]->Ed()->Combo)),
              "Kein | Interface #1-ROBO Interface 1 | Interface #2- | Interface #3-" +
                  std::string(255, 'R'));
    rows[0]->Ed()->Combo->setCurrentIndex(2);
    d->OKBtn->click();
  });
  EXPECT_EQ(h.Device().BaseAddress, 2);
}

TEST_F(RoboInterface, WithoutTheLibraryTheDialogWarnsAndIsNotShown) {
  TLibraryMissing missing([] { FtLibrary().Unload(); });
  TDeviceHarness h(QStringLiteral("TRoboInterface"));
  TDialogScript script;
  script.ExpectMessage(QStringLiteral("ROBO Interface"), IDOK);
  h.Device().BaseAddress = 1;
  // With the library unloaded, the message is confirmed and EditProperties returns 2 without
  // touching the base address.
  EXPECT_EQ(h.Hardware().EditProperties(), 2);
  EXPECT_EQ(h.Device().BaseAddress, 1);
}
