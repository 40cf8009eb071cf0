// The K8061 board and the nine-output module through their makers' libraries: golden call logs
// against the fakes, the library freed at every stop, the missing library.
#include <gtest/gtest.h>

#include <array>

#include "drivers/ports_hid/ch341a.h"
#include "drivers/ports_hid/k8061.h"
#include "drivers/ports_hid/usb_drav.h"
#include "tests/drivers/vendor_library_fixture.h"

namespace test_usb_interface_boards {

namespace {

using K8061 = VendorLibraryTest;

// Component inputs: AO1..AO8, DO1..DO8, PWM; device inputs AI1..AI8, DI1..DI8.
constexpr int32_t kAO1 = 0, kDO1 = 8, kPWM = 16;

}  // namespace

TEST_F(K8061, FirstExchangeWritesAllOutputsAndChangesWriteOnlyTheirGroup) {
  auto [fake, h] = Board("K8061.dll", "TK8061");
  ASSERT_TRUE(h.HasPins(17, 16));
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

// The library's open and close are for all boards: a board stopped and started again during a
// run leaves the other one exchanging, and the last board to stop closes them.
TEST_F(K8061, TwoBoardsStoppingNeverCallAFreedLibrary) {
  TFakeControl fake(FakesDir(), QStringLiteral("K8061.dll"));
  TDeviceHarness first(QStringLiteral("TK8061"));
  TDeviceHarness second(QStringLiteral("TK8061"));
  second.Device().BaseAddress = 1;
  first.Start();
  second.Start();
  first.Exchange();
  second.Exchange();
  fake.Script("ReadAllDigital", 0x01);
  EXPECT_EQ(CallsDuring(fake, [&] {
              first.Stop();
              second.Exchange();
            }),
            "ReadAllAnalog(1) | ReadAllDigital(1)");
  EXPECT_EQ(second.DeviceInput(8), 5.0L) << "the other board reads no more";
  EXPECT_EQ(CallsDuring(fake, [&] { first.Start(); }), "") << "the boards are open";
  EXPECT_EQ(CallsDuring(fake, [&] {
              first.Stop();
              second.Stop();
            }),
            "CloseDevices()");
  // The next run loads it again.
  first.Start();
  EXPECT_TRUE(K8061Library().Loaded());
  first.Stop();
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

  auto [fake, h] = Board("UDRAVDLL.dll", "TUSBDRAV");
  ASSERT_EQ(h.Hardware().InputCount, 9);
  h.Bench.SetBits(0, 9, 0);
  h.SetBase(4);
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

namespace {

class Ch341 : public VendorLibraryTest {
 protected:
  // Component inputs: wa, wb, wc, wd, $w, |CLK; device inputs ra, rb, rc, rd, $r, ERR.
  static constexpr int32_t kWa = 0, kW = 4, kClk = 5;

  // Runs operation `function` once (the clock falls) with the given arguments.
  static std::string Operate(TFakeControl& fake, TDeviceHarness& h, int32_t function,
                             std::array<double, 3> args, const QString& text = {}) {
    h.DeviceAs<TCH341A>().FunctionIndex = function;
    for (int32_t i = 0; i < 3; ++i) h.Bench.Set(kWa + i, args[size_t(i)]);
    h.Bench.SetText(kW, text);
    h.Bench.Set(kClk, 5);
    h.Exchange();
    h.Bench.Set(kClk, 0);
    return CallsDuring(fake, [&] { h.Exchange(); });
  }
  static QString ReadText(TDeviceHarness& h) {
    return h.Hardware().Device->GetInputString(4);
  }
};

}  // namespace

TEST_F(Ch341, OperationsPassTheirArgumentsAndShowTheirResults) {
  auto [fake, h] = Board("CH341DLL.dll", "TCH341A");
  ASSERT_TRUE(h.HasPins(6, 6));
  h.Bench.SetBits(0, 6, 0);
  h.SetBase(1);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }), "CH341OpenDevice(1)");
  // A rising edge runs nothing; the falling one runs once, also when held low.
  h.Bench.Set(kClk, 5);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "");

  fake.Script("CH341GetStatus", 0x12345678);
  EXPECT_EQ(Operate(fake, h, 9, {0, 0, 0}), "CH341GetStatus(1)");
  const std::vector<Extended> status{120, 86, 52, 18};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(h.DeviceInput(i), status[size_t(i)]) << i;
  EXPECT_EQ(ReadText(h), "12345678");
  EXPECT_EQ(h.DeviceInput(5), 0.0L);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "");  // held low

  fake.Script("CH341ReadI2C", 0xAB);
  EXPECT_EQ(Operate(fake, h, 14, {300, 7, 0}), "CH341ReadI2C(1,44,7)");
  EXPECT_EQ(h.DeviceInput(0), 171.0L);
  EXPECT_EQ(ReadText(h), QString(QChar(0xAB)));

  EXPECT_EQ(Operate(fake, h, 0, {2.5, 0, 0}, QStringLiteral("hi")),
            "CH341MemWriteAddr0(1,\"hi\",2)");
  EXPECT_EQ(Operate(fake, h, 11, {1, 2, 3.5}), "CH341SetOutput(1,1,2,4)");
  // The SPI streams send zeros whatever "$w" holds.
  EXPECT_EQ(Operate(fake, h, 20, {1, 3, 0}, QStringLiteral("abc")),
            "CH341StreamSPI4(1,1,3,\"\")");
  // A library's failure sets ERR.
  fake.Script("CH341EppSetAddr.result", 0x100);
  EXPECT_EQ(Operate(fake, h, 8, {9, 0, 0}), "CH341EppSetAddr(1,9)");
  EXPECT_EQ(h.DeviceInput(5), 5.0L);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "CH341CloseDevice(1)");
}

TEST_F(Ch341, CountsOutsideTheBufferRunNothingAndReadsAreBinarySafe) {
  auto [fake, h] = Board("CH341DLL.dll", "TCH341A");
  h.Bench.SetBits(0, 6, 0);
  h.Start();
  struct Case {
    int32_t Function;
    std::array<double, 3> Args;
  };
  for (const Case& c : std::vector<Case>{{2, {1002, 0, 0}},
                                         {2, {-1, 0, 0}},
                                         {13, {1, 5000, 0}},
                                         {16, {0, 0, 1e12}},
                                         {19, {1002, 0, 0}},
                                         {21, {0, -3, 0}},
                                         {22, {0, 0, 0}}}) {
    EXPECT_EQ(Operate(fake, h, c.Function, c.Args), "") << c.Function;
    EXPECT_EQ(h.DeviceInput(5), 5.0L) << c.Function;
  }
  // A read with zeros inside keeps them; a count the library returns beyond the buffer is cut.
  fake.ScriptText("CH341MemReadAddr0", "a");
  fake.Script("CH341MemReadAddr0", 3);
  EXPECT_EQ(Operate(fake, h, 2, {10, 0, 0}), "CH341MemReadAddr0(0,10)");
  EXPECT_EQ(ReadText(h), QString::fromLatin1("a\0\0", 3));
  fake.Script("CH341EppReadData", 70000);
  EXPECT_EQ(Operate(fake, h, 6, {1001, 0, 0}), "CH341EppReadData(0,1001)");
  EXPECT_EQ(ReadText(h).size(), 1001);
  fake.Reset();
  fake.Script("CH341EppReadData", -5);
  Operate(fake, h, 6, {4, 0, 0});
  EXPECT_EQ(ReadText(h), QString());
  // A count of 0 gives the empty text; the longest "$w" keeps its terminating zero.
  Operate(fake, h, 16, {0, 0, 0});
  EXPECT_EQ(ReadText(h), QString());
  EXPECT_EQ(Operate(fake, h, 17, {0, 0, 1001}, QString(2000, QLatin1Char('x'))),
            "CH341WriteEEPROM(0,0,0,1001,\"" + std::string(64, 'x') + "\"...)");
  h.Stop();
}

}  // namespace test_usb_interface_boards
