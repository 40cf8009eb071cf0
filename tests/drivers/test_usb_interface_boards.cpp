// The K8061 board and the nine-output module through their makers' libraries: golden call logs
// against the fakes, the library freed at every stop, the missing library.
#include <gtest/gtest.h>

#include "drivers/ports_hid/k8061.h"
#include "drivers/ports_hid/usb_drav.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

using K8061 = VendorLibraryTest;

// Component inputs: AO1..AO8, DO1..DO8, PWM; device inputs AI1..AI8, DI1..DI8.
constexpr int32_t kAO1 = 0, kDO1 = 8, kPWM = 16;

}  // namespace

TEST_F(K8061, FirstExchangeWritesAllOutputsAndChangesWriteOnlyTheirGroup) {
  TFakeControl fake(FakesDir(), QStringLiteral("K8061.dll"));
  TDeviceHarness h(QStringLiteral("TK8061"));
  ASSERT_EQ(h.Hardware().InputCount, 17);
  ASSERT_EQ(h.Hardware().OutputCount, 16);
  h.Bench.SetBits(0, 17, 0);
  h.Device().BaseAddress = 3;
  h.Bench.Set(kAO1, 10).Set(kAO1 + 1, -4).Set(kDO1, 2.5).Set(kDO1 + 1, 2.6).Set(kPWM, 50);
  fake.Script("ReadAllAnalog", 1023);
  fake.Script("ReadAllAnalog", 0x10200);  // low 16 bits: 512 from the second on
  fake.Script("ReadAllDigital", 0x81);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }),
            "OpenDevice() | OpenDevice() | OpenDevice() | OpenDevice() | OpenDevice() | "
            "OpenDevice() | OpenDevice() | OpenDevice()");
  int64_t waited = 0;
  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }),
            "ReadAllAnalog(3) | ReadAllDigital(3) | OutputAllAnalog(3,255,0,0,0,0,0,0,0) | "
            "OutputAllDigital(3,2) | OutputPWM(3,512)");
  EXPECT_EQ(waited, 10);
  EXPECT_EQ(h.DeviceInput(0), 10.0L);
  EXPECT_EQ(h.DeviceInput(1), 512 * 10.0L / 1023);
  EXPECT_EQ(h.DeviceInput(8), 5.0L);
  EXPECT_EQ(h.DeviceInput(15), 5.0L);
  // AO5 alone writes all eight; beyond the range nothing changes; an idle exchange costs three
  // pauses.
  h.Bench.Set(kAO1 + 4, 5).Set(kAO1 + 1, -9).Set(kPWM, 100);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }),
            "ReadAllAnalog(3) | ReadAllDigital(3) | OutputAllAnalog(3,255,0,0,0,128,0,0,0) | "
            "OutputPWM(3,1023)");
  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }),
            "ReadAllAnalog(3) | ReadAllDigital(3)");
  EXPECT_EQ(waited, 6);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "CloseDevices()");
  EXPECT_FALSE(K8061Library().Loaded());
}

TEST_F(K8061, TwoBoardsStoppingNeverCallAFreedLibrary) {
  TFakeControl fake(FakesDir(), QStringLiteral("K8061.dll"));
  TDeviceHarness first(QStringLiteral("TK8061"));
  TDeviceHarness second(QStringLiteral("TK8061"));
  second.Device().BaseAddress = 1;
  first.Start();
  second.Start();
  first.Exchange();
  second.Exchange();
  EXPECT_EQ(CallsDuring(fake, [&] {
              first.Stop();
              second.Exchange();
              second.Stop();
            }),
            "CloseDevices()");
  // The next run loads it again.
  first.Start();
  EXPECT_TRUE(K8061Library().Loaded());
  first.Stop();
}

TEST_F(K8061, WithoutTheLibraryTheDeviceDoesNotStartAndShowsNothing) {
  TFakeControl fake(FakesDir(), QStringLiteral("K8061.dll"));
  TLibraryMissing missing([] { K8061Library().Unload(); });
  TDialogScript noBox;
  TDeviceHarness h(QStringLiteral("TK8061"));
  h.Start();
  h.Exchange();
  h.Stop();
  EXPECT_FALSE(h.Device().Running);
  EXPECT_EQ(Joined(fake.Calls()), "");
}

namespace {

using UsbDrav = VendorLibraryTest;

}  // namespace

TEST_F(UsbDrav, PinsMapOntoTheChipsDataLinesAndWriteOnChange) {
  struct Case {
    uint32_t Pins;
    uint32_t Word;
  };
  for (const Case& c : std::vector<Case>{{0x000, 0},
                                         {0x101, 0x20400},
                                         {0x001, 1u << 10},
                                         {0x002, 1u << 13},
                                         {0x004, 1u << 9},
                                         {0x008, 1u << 11},
                                         {0x010, 1u << 14},
                                         {0x020, 1u << 8},
                                         {0x040, 1u << 16},
                                         {0x080, 1u << 15},
                                         {0x1FF, 0x3EF00}})  // line 12 is not used
    EXPECT_EQ(UsbDravDataWord(c.Pins), c.Word) << c.Pins;

  TFakeControl fake(FakesDir(), QStringLiteral("UDRAVDLL.dll"));
  TDeviceHarness h(QStringLiteral("TUSBDRAV"));
  ASSERT_EQ(h.Hardware().InputCount, 9);
  h.Bench.SetBits(0, 9, 0);
  h.Device().BaseAddress = 4;
  h.Device().PropagateBaseAddress();
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }), "CH341OpenDevice(4)");
  int64_t waited = 0;
  // All low: written all the same at the first exchange.
  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }),
            "CH341SetOutput(4,4294967295,4294967295,0)");
  EXPECT_EQ(waited, 1);
  h.Bench.Set(0, 5).Set(8, 5).Set(1, 2.5);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }),
            "CH341SetOutput(4,4294967295,4294967295,132096)");
  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }), "");
  EXPECT_EQ(waited, 1);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "CH341CloseDevice(4)");
  // A second run writes the unchanged pattern again at its first exchange.
  h.Start();
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }),
            "CH341SetOutput(4,4294967295,4294967295,132096)");
  h.Stop();
}

TEST_F(UsbDrav, WithoutTheLibraryTheStartWarnsAndTheRunGoesOn) {
  TFakeControl fake(FakesDir(), QStringLiteral("UDRAVDLL.dll"));
  TLibraryMissing missing([] { UsbDravLibrary().Unload(); });
  TDeviceHarness h(QStringLiteral("TUSBDRAV"));
  TDialogScript script;
  script.ExpectMessage(QStringLiteral("USB-DRAV"), IDOK);
  h.Start();
  h.Exchange();
  h.Stop();
  EXPECT_FALSE(h.Device().Running);
  EXPECT_EQ(Joined(fake.Calls()), "");
}
