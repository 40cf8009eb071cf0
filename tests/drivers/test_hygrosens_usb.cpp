// The HYGROSENS USB cards through the fakes of their three libraries: the card search at run
// preparation, the gated exchanges, the converter modes, and the missing library.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

#include "drivers/usb_daq/hygrosens_usb.h"
#include "tests/drivers/vendor_library_fixture.h"

namespace {

using HygrosensUsb = VendorLibraryTest;

// Sets the card number and the input mode in the 8841's dialog.
void Configure8841(TDeviceHarness& h, int card, int mode) {
  ASSERT_EQ(h.Configure([&](TDefault_Dlg* d) {
    ASSERT_EQ(RowsOf<TSpinProp>(d).size(), 1u);
    ASSERT_EQ(RowsOf<TComboProp>(d).size(), 1u);
    RowsOf<TSpinProp>(d)[0]->Ed()->Spin->setValue(card);
    RowsOf<TComboProp>(d)[0]->Ed()->Combo->setCurrentIndex(mode);
    d->OKBtn->click();
  }), 1);
}

}  // namespace

TEST_F(HygrosensUsb, TheSearchPassesOverOtherFamiliesAndErrorsAndFindsTheCard) {
  auto [fake, h] = Board("USB8IOADD.DLL", "THT_USB_8841");
  h.Device().BaseAddress = 3;
  for (long long answer : {0x103, 0x403, 0x403}) fake.Script("OpenDevice", answer);
  for (long long error : {0, 1, 0}) fake.Script("GetDeviceError", error);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Hardware().LocateDevice(); }),
            "OpenDevice(0,\"EZUSB\",0,0) | GetDeviceError(0) | CloseDevice(0) | "
            "OpenDevice(1,\"EZUSB\",0,0) | GetDeviceError(1) | "
            "OpenDevice(2,\"EZUSB\",0,0) | GetDeviceError(2) | CloseDevice(2)");
  EXPECT_EQ(h.DeviceAs<THT_USB_8841>().CardIndex, 2);
  // No card answers: the index is 255 and the ports call nothing.
  fake.Reset();
  h.Hardware().LocateDevice();
  EXPECT_EQ(h.DeviceAs<THT_USB_8841>().CardIndex, kNoCard);
  fake.Reset();
  h.Bench.Start();
  TComponentBench::Advance(500);
  h.Exchange();
  h.Stop();
  EXPECT_EQ(Joined(fake.Calls()), "");
}

TEST_F(HygrosensUsb, TheConverterModesReadOffsetBinaryAndTheOutputsRepeatEveryHundredMs) {
  struct Case {
    int Mode;
    std::vector<long long> Bytes;  // byte 0 is not used
    std::vector<Extended> Inputs;  // the analog inputs after the read
    const char* Write;             // the control byte and the D/A code written
  };
  const std::vector<Case> cases = {
      {1, {0x11, 0x00, 0x7F, 0x80}, {0.0, 127.0, -128.0}, "54 80"},
      {3, {0x11, 0x00, 0x80}, {1.0, -127.0}, "74 80"},
      {0, {0x11, 0x00, 0x10, 0xFF, 0x80}, {0, 16, 255, 128}, "44 80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    auto [fake, h] = Board("USB8IOADD.DLL", "THT_USB_8841");
    Configure8841(h, 3, c.Mode);
    const int32_t analog = int32_t(c.Inputs.size());
    ASSERT_EQ(h.Hardware().OutputCount, 8 + analog);
    h.Bench.SetBits(0, 9, 0).Set(0, 5).Set(8, 1.25);
    fake.Script("OpenDevice", 0x403);
    for (long long b : c.Bytes) fake.Script("I2C_ReadBlock", b);
    fake.Script("PB_ReadByte", 0x81);
    EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }),
              "OpenDevice(0,\"EZUSB\",0,0) | GetDeviceError(0) | CloseDevice(0) | "
              "OpenDevice(0,\"EZUSB\",0,0) | SetDeviceEnabled(0,1)");
    TComponentBench::Advance(100);
    EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "");  // not more than 100 ms yet
    TComponentBench::Advance(1);
    EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }),
              "PB_ReadByte(0,1) | I2C_ReadBlock(0,144," + std::to_string(analog + 1) +
                  ") | I2C_WriteBlock(0,144,\"" + c.Write + "\",2)");
    for (int32_t k = 0; k < analog; ++k) EXPECT_EQ(h.DeviceInput(8 + k), c.Inputs[size_t(k)]) << k;
    EXPECT_EQ(h.DeviceInput(0), 5.0L);
    EXPECT_EQ(h.DeviceInput(7), 5.0L);
    TComponentBench::Advance(101);
    const std::string again = CallsDuring(fake, [&] { h.Exchange(); });
    EXPECT_NE(again.find("I2C_WriteBlock(0,144,\"" + std::string(c.Write)), std::string::npos);
    EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "");  // the 8841 stays open
  }
}

TEST_F(HygrosensUsb, StoredPinsBeyondTheModeAreNeverReadPastTheBuffer) {
  auto [fake, h] = Board("USB8IOADD.DLL", "THT_USB_8841");
  Configure8841(h, 0, 0);  // four inputs stored ...
  auto copy = h.RoundTrip();
  auto* card = dynamic_cast<THT_USB_8841*>(copy->Device.get());
  ASSERT_TRUE(card);
  static_cast<THT_USB_8841AInPort&>(*card->Ports[2]).InputMode = 3;  // ... read as two
  fake.Script("OpenDevice", 0x400);
  card->LocateDevice();
  card->SimStart();
  TComponentBench::Advance(101);
  fake.Reset();
  card->Ports[2]->MachEsJetzt();
  EXPECT_EQ(Joined(fake.Calls()), "I2C_ReadBlock(0,144,3)");
  card->SimStop();
}

TEST_F(HygrosensUsb, TheThirtyTwoLineCardAlternatesItsPortsAndZeroesTheBlockTail) {
  auto [fake, h] = Board("USB32IO.DLL", "THT_USB_32In32Out");
  ASSERT_TRUE(h.HasPins(32, 32));
  h.Bench.SetBits(0, 32, 1u << 16);  // DO17 alone
  fake.Script("OpenDevice", 0x200);
  for (long long b : {0x01, 0x00, 0x00, 0x80}) fake.Script("PB_ReadBlockInc", b);
  h.Start();
  TComponentBench::Advance(101);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }),
            "PB_WriteBlockInc(0,0,\"00 00 01 00 00 00\",6)");
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "PB_ReadBlockInc(0,0,4)");
  EXPECT_EQ(h.DeviceInput(0), 5.0L);
  EXPECT_EQ(h.DeviceInput(31), 5.0L);
  EXPECT_EQ(h.DeviceInput(16), 0.0L);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "CloseDevice(0)");
}

TEST_F(HygrosensUsb, TheRelayCardWritesItsRelaysAndShowsTheInputsTheCallReturned) {
  auto [fake, h] = Board("USB8IO.DLL", "THT_USB_REL");
  ASSERT_EQ(h.Hardware().InputCount, 8);
  h.Bench.SetBits(0, 8, 0x0A);
  h.Device().BaseAddress = 5;
  for (long long answer : {0x405, 0x105}) fake.Script("OpenDevice", answer);
  fake.Script("PB_ReadByte", 0x0F);
  h.Start();
  EXPECT_EQ(h.DeviceAs<THT_USB_REL>().CardIndex, 1);
  TComponentBench::Advance(101);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "PB_ReadByte(1,10)");
  EXPECT_EQ(h.DeviceInput(3), 5.0L);
  EXPECT_EQ(h.DeviceInput(4), 0.0L);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "CloseDevice(1)");
  // The main window frees this library at program end.
  UnloadUsb8IoDll();
  EXPECT_FALSE(Usb8IoLibrary().Loaded());
}

// The gate keeps its 100 ms across the wrap of the 32-bit tick count: started 64 ms before it,
// the card is called 101 ms later, not at every exchange in between.
TEST_F(HygrosensUsb, TheGateHoldsItsHundredMsAcrossTheTickWrap) {
  auto [fake, h] = Board("USB8IO.DLL", "THT_USB_REL");
  h.Bench.SetBits(0, 8, 0);
  h.Device().BaseAddress = 5;
  fake.Script("OpenDevice", 0x105);
  TComponentBench::Clock().TickCount = 0xFFFFFFC0u;
  h.Start();
  ASSERT_EQ(h.DeviceAs<THT_USB_REL>().CardIndex, 0);
  for (int32_t ms = 1; ms <= 100; ++ms) {
    TComponentBench::Advance(1);
    ASSERT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "") << ms << " ms after the start";
  }
  TComponentBench::Advance(1);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "PB_ReadByte(0,0)");
  TComponentBench::Advance(100);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "");
  TComponentBench::Advance(1);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Exchange(); }), "PB_ReadByte(0,0)");
  h.Stop();
}

TEST_F(HygrosensUsb, RangesAndDescriptionsOfTheAnalogInputsSurviveTheDialog) {
  auto [fake, h] = Board("USB8IOADD.DLL", "THT_USB_8841");
  Configure8841(h, 0, 1);  // three differential inputs
  TIOPort& inputs = *h.Device().Ports[2];
  inputs.Pins[1]->Min = -20;
  inputs.Pins[1]->Max = 20;
  inputs.Pins[1]->Description = QStringLiteral("Druck");
  // The stored range holds while the dialog is open; one set in the pins dialog meanwhile is
  // kept by OK.
  ASSERT_EQ(h.Configure([&](TDefault_Dlg* d) {
    EXPECT_EQ(inputs.Pins[1]->Max, 20.0L);
    EXPECT_EQ(inputs.Pins[1]->Description, QStringLiteral("Druck"));
    inputs.Pins[2]->Max = 10;
    d->OKBtn->click();
  }), 1);
  ASSERT_EQ(inputs.Pins.size(), 3u);
  EXPECT_EQ(inputs.Pins[1]->Min, -20.0L);
  EXPECT_EQ(inputs.Pins[1]->Description, QStringLiteral("Druck"));
  EXPECT_EQ(inputs.Pins[2]->Max, 10.0L);
  // Three inputs of other kinds are made anew, and going back makes the mode's own pins.
  Configure8841(h, 0, 2);
  ASSERT_EQ(inputs.Pins.size(), 3u);
  EXPECT_EQ(inputs.Pins[1]->Name, QStringLiteral("AD1"));
  EXPECT_EQ(inputs.Pins[1]->Max, 255.0L);
  Configure8841(h, 0, 1);
  EXPECT_EQ(inputs.Pins[1]->Description, QStringLiteral("AD1-AD3"));
  EXPECT_EQ(inputs.Pins[1]->Max, 127.0L);
}

// Two relay cards running, at card numbers 0 and 2 (device indices 0 and 2, card 1 at index 1).
// The first one, stopped, given card 1 and started again during the run, closes its index 0,
// finds card 1 without opening or closing index 2, which the other card holds, and exchanges with
// index 1. Given card 2 in turn, it finds the other card's index without probing it and shares
// its open: its stop leaves it open while the other card runs, and the other card's stop closes
// it.
TEST_F(HygrosensUsb, ASearchDuringARunLeavesTheIndicesOtherCardsHold) {
  auto [fake, first] = Board("USB8IO.DLL", "THT_USB_REL");
  TDeviceHarness second(QStringLiteral("THT_USB_REL"));
  second.Device().BaseAddress = 2;
  first.Bench.SetBits(0, 8, 0);
  second.Bench.SetBits(0, 8, 0);
  const auto prepare = [&fake] {
    for (long long index : {0, 1, 2})
      fake.Script(("OpenDevice." + std::to_string(index)).c_str(), 0x100 + index);
  };
  prepare();
  first.Hardware().LocateDevice();
  second.Hardware().LocateDevice();
  first.Bench.Start();
  second.Bench.Start();
  fake.Reset();
  prepare();
  const auto restartWith = [&](uint16_t card) {
    first.Hardware().SimStop();
    first.Device().BaseAddress = card;
    first.Hardware().LocateDevice();
    first.Hardware().SimStart();
  };
  EXPECT_EQ(CallsDuring(fake, [&] { restartWith(1); }),
            "CloseDevice(0) | OpenDevice(0,\"EZUSB\",0,0) | GetDeviceError(0) | CloseDevice(0) | "
            "OpenDevice(1,\"EZUSB\",0,0) | GetDeviceError(1) | CloseDevice(1) | "
            "OpenDevice(1,\"EZUSB\",0,0) | SetDeviceEnabled(1,1)");
  fake.Script("PB_ReadByte.1", 0x01);
  fake.Script("PB_ReadByte.2", 0x02);
  TComponentBench::Advance(101);
  EXPECT_EQ(CallsDuring(fake, [&] {
              first.Exchange();
              second.Exchange();
            }),
            "PB_ReadByte(1,0) | PB_ReadByte(2,0)");
  EXPECT_EQ(first.DeviceInput(0), 5.0L);
  EXPECT_EQ(second.DeviceInput(1), 5.0L);
  EXPECT_EQ(CallsDuring(fake, [&] { restartWith(2); }),
            "CloseDevice(1) | OpenDevice(0,\"EZUSB\",0,0) | GetDeviceError(0) | CloseDevice(0) | "
            "OpenDevice(1,\"EZUSB\",0,0) | GetDeviceError(1) | CloseDevice(1)");
  EXPECT_EQ(first.DeviceAs<THT_USB_REL>().CardIndex, 2);
  EXPECT_EQ(CallsDuring(fake, [&] { first.Stop(); }), "") << "the other card still runs";
  EXPECT_EQ(CallsDuring(fake, [&] { second.Stop(); }), "CloseDevice(2)");
}
