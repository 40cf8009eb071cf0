// The boards reached through their makers' libraries (K8055, K8000, IO-Warrior, Quancom):
// golden call logs against the fakes, the pauses, the records and the missing library.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "drivers/usb_daq/io_warrior.h"
#include "drivers/usb_daq/k8000.h"
#include "drivers/usb_daq/k8055.h"
#include "drivers/usb_daq/quancom.h"
#include "platform/port_io.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

using K8055 = VendorLibraryTest;

// Component inputs: AO1, AO2, DO1..DO8, /RC1, /RC2; device inputs AI1, AI2, DI1..5, C1, C2.
constexpr int32_t kAO1 = 0, kDO1 = 2, kRC1 = 10;

}  // namespace

TEST_F(K8055, FirstExchangeWritesEverythingAndAnIdleOneCostsThreePauses) {
  auto [fake, h] = Board("K8055D.dll", "TK8055");
  ASSERT_EQ(h.Hardware().InputCount, 12);
  h.Bench.SetBits(0, 12, 0);
  ASSERT_EQ(h.Hardware().OutputCount, 9);
  h.Device().BaseAddress = 2;
  h.Bench.Set(kRC1, 5).Set(kRC1 + 1, 5).Set(kDO1, 5).Set(kDO1 + 7, 2.5).Set(kAO1, 2.5);
  fake.Script("ReadAllAnalog", 255);
  fake.Script("ReadAllAnalog", 0x10033);  // the low 16 bits count: 0x33 = 51
  fake.Script("ReadAllDigital", 0b10101);
  fake.Script("ReadCounter", 7);
  fake.Script("ReadCounter", -3);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }), "OpenDevice(2)");
  int64_t waited = 0;
  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }),
            "ReadAllAnalog() | ReadAllDigital() | OutputAllAnalog(128,0) | WriteAllDigital(1) | "
            "ReadCounter(1) | ReadCounter(2)");
  EXPECT_EQ(waited, 50);
  const std::vector<Extended> inputs{5.0L, 51 * 5.0L / 255, 5, 0, 5, 0, 5, 7, -3};
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(h.DeviceInput(i), inputs[size_t(i)]) << i;

  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }),
            "ReadAllAnalog() | ReadAllDigital() | ReadCounter(1) | ReadCounter(2)");
  EXPECT_EQ(waited, 30);
  // Beyond the range the output is clamped to 255 before the comparison: one write only.
  h.Bench.Set(kAO1, 7);
  h.Exchange();
  h.Bench.Set(kAO1, 9);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }),
            "ReadAllAnalog() | ReadAllDigital() | ReadCounter(1) | ReadCounter(2)");
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "CloseDevice()");
}

TEST_F(K8055, ResetLinesAreActiveLowAndResetOncePerActivation) {
  auto [fake, h] = Board("K8055D.dll", "TK8055");
  h.Bench.Set(kRC1, 0).Set(kRC1 + 1, 2.5);  // exactly 2.5 is inactive
  h.Start();
  auto resets = [&] {
    const QString calls = QString::fromStdString(CallsDuring(fake, [&] { h.Exchange(); }));
    return Joined(calls.split(QStringLiteral(" | ")).filter(QStringLiteral("ResetCounter")));
  };
  EXPECT_EQ(resets(), "ResetCounter(1)");
  EXPECT_EQ(resets(), "");  // held low: once
  h.Bench.Set(kRC1, 5);
  int64_t waited = WaitedMs(h, [&] { EXPECT_EQ(resets(), ""); });
  EXPECT_EQ(waited, 40);  // the change back to inactive pauses too
  h.Bench.Set(kRC1, 1);
  EXPECT_EQ(resets(), "ResetCounter(1)");
  h.Stop();
}

TEST_F(K8055, AddressGoesToTheIniAsFourDigitsAndComesBackUnchanged) {
  TDeviceHarness h(QStringLiteral("TK8055"));
  TIniSection ini(QStringLiteral("S"));
  h.Device().BaseAddress = 2;
  ini.Save(h.Device());
  EXPECT_EQ(ini.Text("Device"), "0002");
  EXPECT_EQ(ini.Text("Name"), "Velleman K8055");
  ini.Write("Device", QStringLiteral("0009"));
  auto other = NewDevice(QStringLiteral("TK8055"));
  ini.Load(*other);
  EXPECT_EQ(other->BaseAddress, 9);  // the dialog offers 0..3, the file is taken as it is
}

namespace {

using K8000 = VendorLibraryTest;

// Component inputs: IO1..IO16, DAC1..DAC8, DA1.
constexpr int32_t kIO1 = 0, kDAC1 = 16, kK8000DA1 = 24;

}  // namespace

TEST_F(K8000, CardThreeOnLptThreeUsesItsChipsAndChannelsEveryHalfSecond) {
  RealPortsEnabled = false;
  InstallPortBackend(nullptr);
  auto [fake, h] = Board("K8D.dll", "TK8000");
  ASSERT_EQ(h.Hardware().InputCount, 25);
  h.Bench.SetBits(0, 25, 0);
  ASSERT_EQ(h.Hardware().OutputCount, 20);
  h.Device().BaseAddress = 0x32;
  h.Bench.SetBits(kIO1, 16, 0x01FF);  // the low byte all high, the high byte one line
  h.Bench.Set(kDAC1 + 1, 10).Set(kK8000DA1, 1.28);
  fake.Script("ReadIOchip", 0x1F0);
  fake.Script("ReadIOchip", 0x0A);
  fake.Script("ReadADchannel", 255);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }),
            "Start_K8000() | SelectI2CprinterPort(0) | ConfigAllIOasOutput()");
  EXPECT_TRUE(PortGranted(0x3BC) && PortGranted(0x3BF));
  TComponentBench::Advance(499);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "");
  TComponentBench::Advance(1);
  // Every output at the first exchange, the DACs at 0 V too.
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }),
            "IOoutput(6,255) | IOoutput(7,1) | ReadIOchip(6) | ReadIOchip(7) | "
            "ReadADchannel(13) | ReadADchannel(14) | ReadADchannel(15) | ReadADchannel(16) | "
            "OutputDACchannel(25,0) | OutputDACchannel(26,63) | OutputDACchannel(27,0) | "
            "OutputDACchannel(28,0) | OutputDACchannel(29,0) | OutputDACchannel(30,0) | "
            "OutputDACchannel(31,0) | OutputDACchannel(32,0) | OutputDAchannel(4,128)");
  EXPECT_EQ(h.DeviceInput(4), 5.0L);   // IO5 of the low chip
  EXPECT_EQ(h.DeviceInput(9), 5.0L);   // IO10 of the high chip
  EXPECT_EQ(h.DeviceInput(16), 5.0L);  // AD1
  // Unchanged outputs are not written again; a changed byte alone is.
  h.Bench.SetBits(kIO1, 16, 0x00FF);
  TComponentBench::Advance(500);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }),
            "IOoutput(7,0) | ReadIOchip(6) | ReadIOchip(7) | ReadADchannel(13) | "
            "ReadADchannel(14) | ReadADchannel(15) | ReadADchannel(16)");
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "Stop_K8000()");
  TIniSection ini(QStringLiteral("S"));
  ini.Save(h.Device());
  EXPECT_EQ(ini.Text("Device"), "32");
  InstallPortBackend(nullptr);
}

TEST_F(K8000, APortIndexBeyondLptThreeSelectsAndGrantsNothing) {
  RealPortsEnabled = false;
  InstallPortBackend(nullptr);
  auto [fake, h] = Board("K8D.dll", "TK8000");
  h.Device().BaseAddress = 0x03;
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }),
            "Start_K8000() | ConfigAllIOasOutput()");
  EXPECT_EQ(h.Device().RequestPortAccess(), 0);
  h.Stop();
  InstallPortBackend(nullptr);
}

// The library's start and stop are for every card: two cards on LPT 1, the first stopped and
// started again during the run, leave the library working for the second, which goes on reading
// its chips; the last card to stop ends the library's work.
TEST_F(K8000, ACardStoppedDuringARunLeavesTheLibraryToTheOthers) {
  RealPortsEnabled = false;
  InstallPortBackend(nullptr);
  auto [fake, first] = Board("K8D.dll", "TK8000");
  TDeviceHarness second(QStringLiteral("TK8000"));
  first.Device().BaseAddress = 0x00;
  second.Device().BaseAddress = 0x10;
  EXPECT_EQ(CallsDuring(fake, [&] {
              first.Start();
              second.Start();
            }),
            "Start_K8000() | SelectI2CprinterPort(1) | ConfigAllIOasOutput() | "
            "SelectI2CprinterPort(1) | ConfigAllIOasOutput()");
  EXPECT_EQ(CallsDuring(fake, [&] {
              first.Hardware().SimStop();
              first.Hardware().SimStart();
            }),
            "SelectI2CprinterPort(1) | ConfigAllIOasOutput()");
  fake.Script("ReadIOchip", 0x01);
  TComponentBench::Advance(500);
  second.Exchange();
  EXPECT_EQ(second.DeviceInput(0), 5.0L) << "the second card reads no more";
  EXPECT_EQ(CallsDuring(fake, [&] { first.Stop(); }), "");
  EXPECT_EQ(CallsDuring(fake, [&] { second.Stop(); }), "Stop_K8000()");
  InstallPortBackend(nullptr);
}

namespace {

using IoWarrior = VendorLibraryTest;

}  // namespace

TEST_F(IoWarrior, TheFirstReportAlwaysGoesOutWithTheProductsLength) {
  struct Case {
    const char* What;
    long long Product;
    std::string First;          // the write of the first exchange, if any, and " | "
    std::string OnlyHighPorts;  // the same when only ports 2 and 3 change
  };
  const std::vector<Case> cases = {
      {"four ports", 0x1500, "IowKitWrite(101,0,\"00 03 00 00 00\",5) | ",
       "IowKitWrite(101,0,\"00 03 00 01 00\",5) | "},
      {"two ports", 0x1501, "IowKitWrite(101,0,\"00 03 00\",3) | ", {}},
      {"another product writes nothing", 0x1234, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto [fake, h] = Board("iowkit.dll", "TWarrior");
    ASSERT_EQ(h.Hardware().InputCount, 32);
    h.Device().BaseAddress = 1;
    h.Bench.SetBits(0, 32, 0x03);
    fake.Script("IowKitGetProductId", c.Product);
    fake.Script("IowKitReadImmediate", 0x80000201);
    EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }),
              "IowKitGetDeviceHandle(1) | IowKitGetProductId(101)");
    int64_t waited = 0;
    EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }),
              c.First + "IowKitReadImmediate(101)");
    EXPECT_EQ(waited, 10);
    EXPECT_EQ(h.DeviceInput(0), 5.0L);   // R0.0
    EXPECT_EQ(h.DeviceInput(9), 5.0L);   // R1.1
    EXPECT_EQ(h.DeviceInput(31), 5.0L);  // R3.7, read for every product
    h.Bench.SetBits(16, 8, 0x01);
    EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }),
              c.OnlyHighPorts + "IowKitReadImmediate(101)");
    EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "");
  }
}

TEST_F(IoWarrior, AReadThatDeliversNothingShowsLowLines) {
  auto [fake, h] = Board("iowkit.dll", "TWarrior");
  h.Start();
  h.Exchange();  // the fake leaves the value as the caller preset it
  for (int32_t i = 0; i < 32; ++i) EXPECT_EQ(h.DeviceInput(i), 0.0L) << i;
  h.Stop();
}

TEST_F(IoWarrior, WithoutTheLibraryTheDialogWarnsAndListsNoModule) {
  TLibraryMissing missing([] { UnloadIowKit(); });
  TDeviceHarness h(QStringLiteral("TWarrior"));
  h.Device().BaseAddress = 3;
  TDialogScript script;
  script.ExpectMessage(QStringLiteral("IO-Warrior 24/40"), IDOK);
  h.Configure([](TDefault_Dlg* d) {
    ASSERT_EQ(RowsOf<TComboProp>(d).size(), 1u);
    TComboProp* combo = RowsOf<TComboProp>(d)[0];
    // "Kein", and the stored module 3, which no library reports.
    EXPECT_EQ(combo->Ed()->Combo->count(), 2);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Ed()->Combo->currentText(), "IO-Warrior #3 (nicht angeschlossen)");
    d->reject();
  });
}

TEST_F(IoWarrior, TheModuleSetOpenedAtLoadIsClosedByTheUnloaderOnce) {
  TFakeControl fake(FakesDir(), QStringLiteral("iowkit.dll"));
  UnloadIowKit();
  fake.Reset();
  fake.Script("IowKitOpenDevice", 42);
  TDeviceHarness h(QStringLiteral("TWarrior"));
  UnloadIowKit();
  UnloadIowKit();
  EXPECT_EQ(Joined(fake.Calls()), "IowKitOpenDevice() | IowKitCloseDevice(42)");
}

namespace {

using Quancom = VendorLibraryTest;

}  // namespace

TEST_F(Quancom, RelaysAreWrittenOnChangeAndSwitchedOffBeforeTheCardCloses) {
  auto [fake, h] = Board("QLIB32.dll", "TQuancom_USBREL8");
  ASSERT_EQ(h.Hardware().InputCount, 8);
  h.Bench.SetBits(0, 8, 0);
  h.Device().BaseAddress = 1;
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }), "QAPIExtOpenCard(64,1)");
  int64_t waited = 0;
  // All off at the first exchange: written all the same.
  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }),
            "QAPIExtWriteDO8(5,0,0,0)");
  EXPECT_EQ(waited, 10);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "") << "unchanged";
  h.Bench.SetBits(0, 8, 0x81);
  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }),
            "QAPIExtWriteDO8(5,0,129,0)");
  EXPECT_EQ(waited, 10);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }),
            "QAPIExtWriteDO8(5,0,0,0) | QAPIExtCloseCard(5)");
}

TEST_F(Quancom, AnOptoCardReadsEveryExchangeAndItsTypeRidesInTheRecord) {
  auto [fake, h] = Board("QLIB32.dll", "TQuancom_USBREL8");
  // The user picks card 2 and the opto type in the dialog: the relays become inputs.
  ASSERT_EQ(h.Configure([](TDefault_Dlg* d) {
    const auto rows = RowsOf<TComboProp>(d);
    ASSERT_EQ(rows.size(), 2u);
    rows[0]->Ed()->Combo->setCurrentIndex(2);
    rows[1]->Ed()->Combo->setCurrentIndex(3);
    d->OKBtn->click();
  }), 1);
  auto& card = h.DeviceAs<TQuancom_USBREL8>();
  ASSERT_TRUE(h.HasPins(0, 8));
  // The stored base address carries the type in its high byte: 0302h.
  {
    TMemoryStream typed;
    TWriter w(typed);
    card.writeToStream(typed, w);
    EXPECT_EQ(card.BaseAddress, 2);
        card.BaseAddress = 0x0302;
    TMemoryStream plain;
    TWriter p(plain);
    card.TIOInterface::writeToStream(plain, p);
    card.BaseAddress = 2;
    EXPECT_EQ(typed.Data(), plain.Data());
  }
  auto again = h.RoundTrip();
  auto* read = dynamic_cast<TQuancom_USBREL8*>(again->Device.get());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->CardType, 3);
  EXPECT_EQ(read->BaseAddress, 2);
  EXPECT_EQ(read->Ports[0]->Pins[0]->Name, "IN1");

  fake.Script("QAPIExtReadDI8", 0x05);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }), "QAPIExtOpenCard(68,2)");
  int64_t waited = 0;
  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }),
            "QAPIExtReadDI8(5,0,0)");
  EXPECT_EQ(waited, 10);
  EXPECT_EQ(h.DeviceInput(0), 5.0L);
  EXPECT_EQ(h.DeviceInput(1), 0.0L);
  EXPECT_EQ(h.DeviceInput(2), 5.0L);
  h.Stop();
}

