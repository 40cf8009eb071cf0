// The write-only relay cards on a COM port: the Conrad chain, the Velleman K8056 and the USB
// relay card; their frames, line settings, pacing and stored records.
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "core/property_dialog.h"
#include "drivers/ports_hid/usb_relay.h"
#include "drivers/serial/relay_cards.h"
#include "tests/drivers/module_line.h"

// Two chained Conrad cards give 16 relay pins. In each 4-byte frame the last byte is the XOR of
// the first three: 03 ^ 02 ^ 05 = 04, and for the start frame 01 ^ 01 ^ 00 = 00.
TEST(RelayCards, ConradCardsSendChangedPatternsOnlyAndSleepWithoutCycles) {
  TModuleBench<> b(QStringLiteral("TSerRelais"),
                   [](TIOInterface& d) { dynamic_cast<TSerRelais&>(d).SetKartenAnz(2); });
  ASSERT_EQ(b.Harness.Hardware().InputCount, 16);
  b.Outputs(0, 16, 0x0000);
  b.Start();
  ExpectLine(b.Line(), 19200, TLineParity::None, TLineStopBits::One);
  EXPECT_EQ(b.Sent(), Hex("01010000")) << "the start frame";
  b.Exchange();
  // The first exchange after the start frame sends one frame per card, even though every relay is
  // still off.
  EXPECT_EQ(b.Sent(), Hex("03010002") + Hex("03020001")) << "every card, all off";

  // The clock is read here so the sleep of the next frame can be measured on its own.
  const uint32_t tick = TComponentBench::Clock().TickCount;
  b.Outputs(8, 8, 0x05);  // card 2, relays 1 and 3
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("03020504"));
  // One card changed, so one frame went out, which gives one 10 ms sleep.
  EXPECT_EQ(TComponentBench::Clock().TickCount - tick, 10u) << "a 10 ms sleep per frame";
  // This sleep blocks and runs no circuit passes, unlike the K8056 wait below, which counts 400
  // passes.
  EXPECT_EQ(b.Passes, 0) << "no cycle runs while the card sleeps";
  // Nothing changed, so three more exchanges stay silent.
  b.Exchange(3);
  EXPECT_EQ(b.Sent(), QByteArray());

  b.Outputs(0, 8, 0xFF);
  b.Outputs(8, 8, 0x00);
  b.Exchange();
  // Both cards changed, so both get a frame. The second byte addresses the card: 03 ^ 01 ^ FF =
  // FD.
  EXPECT_EQ(b.Sent(), Hex("0301FFFD") + Hex("03020001"));

  // A new run sends every card its pattern again: the cards may have been reset meanwhile.
  b.Stop();
  // Start sends the start frame again, and the next exchange resends the patterns kept from the
  // last run, not all-off.
  b.Start();
  EXPECT_EQ(b.Sent(), Hex("01010000"));
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("0301FFFD") + Hex("03020001"));
  b.Exchange();
  EXPECT_EQ(b.Sent(), QByteArray());
}

// Requests below 1 become 1 and requests above 60 become 60. The ports and the 8 pins per card are
// rebuilt to the clamped count, with German names such as "Relaiskarte 3" and "3K8".
TEST(RelayCards, ConradCardCountIsClampedAndFollowsTheDialogUntilCancel) {
  RegisterDriverTestClasses();
  TLanguageGuard german(0);
  auto device = NewDevice(QStringLiteral("TSerRelais"));
  auto& conrad = dynamic_cast<TSerRelais&>(*device);
  for (auto [asked, cards] : {std::pair{0, 1}, {-4, 1}, {61, 60}, {60, 60}, {3, 3}}) {
    conrad.SetKartenAnz(asked);
    EXPECT_EQ(conrad.KartenAnz, cards) << asked;
    EXPECT_EQ(int(conrad.Ports.size()), cards);
    EXPECT_EQ(conrad.OutputPinCount, 8 * cards);
  }
  EXPECT_EQ(conrad.Ports[2]->Name, "Relaiskarte 3");
  EXPECT_EQ(conrad.Pins.back()->Name, "3K8");
  EXPECT_EQ(conrad.Pins.back()->Description, "Relais 8");

  TDeviceHarness h(QStringLiteral("TSerRelais"));
  auto& dialogCards = h.DeviceAs<TSerRelais>();
  // The spin row resizes the ports while the dialog is still open. Cancel must restore the count
  // from before the dialog, here 1 card with 8 inputs.
  const int32_t result = h.Configure([&](TDefault_Dlg* d) {
    TSpinProp* row = LastRowOf<TSpinProp>(d);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Caption, "Karten");
    row->Ed()->Spin->setValue(4);
    EXPECT_EQ(dialogCards.Ports.size(), 4u) << "the ports follow the row at once";
    d->Button1->click();  // Cancel
  });
  EXPECT_NE(result, 1);
  EXPECT_EQ(dialogCards.KartenAnz, 1);
  EXPECT_EQ(dialogCards.Ports.size(), 1u);
  EXPECT_EQ(h.Hardware().InputCount, 8);
}

// The K8056 frame is 0D, address, 42, relays, checksum. The relay byte is bit-reversed (0x01
// becomes 0x80, 0x02 becomes 0x40). The checksum makes the five bytes sum to zero mod 256: 0D + 01
// + 42 + 80 = D0, and 100 - D0 = 30.
TEST(RelayCards, K8056FramesCarryTheAddressAndATwosComplementAndWaitWithCycles) {
  struct Case {
    int Address;
    uint32_t Relays;
    const char* Frame;
    const char* AllOff;
  };
  const Case cases[] = {
      {1, 0x01, "0D01428030", "0D014200B0"},  // R1 is the top bit
      {2, 0xFF, "0D0242FFB0", "0D024200AF"},
      {0, 0x80, "0D014201AF", "0D014200B0"},  // address 0 becomes 1
      {300, 0x02, "0DFF424072", "0DFF4200B2"},  // above 255 becomes 255
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Frame);
    TModuleBench<> b(QStringLiteral("TK8056"), [&](TIOInterface& d) {
      dynamic_cast<TK8056&>(d).SetKartenAdresse(c.Address);
    });
    b.Outputs(0, 8, 0x00);
    b.Start();
    ExpectLine(b.Line(), 2400, TLineParity::None, TLineStopBits::One);
    // Start sends nothing. The all-off frame goes out at the first exchange, even with every
    // output already 0.
    EXPECT_EQ(b.Sent(), QByteArray()) << "nothing at start";
    b.Exchange();
    EXPECT_EQ(b.Sent(), Hex(c.AllOff)) << "the first exchange sends the relays all off too";
    // Passes are reset so that only the wait after the relay frame is counted.
    b.Passes = 0;
    b.Outputs(0, 8, c.Relays);
    b.Exchange();
    EXPECT_EQ(b.Sent(), Hex(c.Frame));
    // Unlike the Conrad sleep, this wait keeps the circuit running, one pass per millisecond of
    // the 400.
    EXPECT_EQ(b.Passes, 400) << "the 400 ms wait runs the circuit";
  }

  // The address row, offered during a run too, takes effect on OK.
  TLanguageGuard german(0);
  TModuleBench<> b(QStringLiteral("TK8056"));
  auto& k8056 = b.Device<TK8056>();
  // RunMode is set so the check covers the dialog offering the address row during a run.
  k8056.RunMode = true;
  b.Harness.Configure([](TDefault_Dlg* d) {
    TSpinProp* row = LastRowOf<TSpinProp>(d);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Caption, "Adresse (Karte)");
    row->Ed()->Spin->setValue(9);
    d->OKBtn->click();
  });
  k8056.RunMode = false;
  EXPECT_EQ(k8056.KartenAdresse, 9);
  // The address goes back to 1 so that the frames below can be compared with the table above.
  k8056.SetKartenAdresse(1);
  b.Start();
  b.Outputs(0, 8, 0x01);
  b.Exchange();
  // This discards the frame that turned relay 1 on, so only the all-off frame is compared next.
  b.Sent();
  b.Outputs(0, 8, 0x00);
  b.Exchange();
  EXPECT_EQ(b.Sent(), Hex("0D014200B0"));
}

// One byte per relay: its number, plus 128 when it is on. Relay 2 on is 2 + 128 = 130, and relay 1
// off is 1. Input 7 at exactly 2.5 reads as off, so relay 8 is sent as 8.
TEST(RelayCards, UsbRelayCardVisitsOneRelayPerExchangeAndSendsEachAtItsFirstVisitOfARun) {
  TModuleBench<> b(QStringLiteral("TTezmelRelais"));
  b.Start();
  ExpectLine(b.Line(), 9600, TLineParity::None, TLineStopBits::One);
  b.Outputs(0, 8, 0x06);  // relays 2 and 3
  b.Harness.Bench.Set(7, 2.5L);  // exactly 2.5 is off
  b.Exchange();
  EXPECT_EQ(b.Sent(), QByteArray(1, char(1))) << "relay 1 off, sent at its first visit";
  EXPECT_EQ(b.Passes, 10) << "a 10 ms wait in every exchange";
  b.Exchange();
  EXPECT_EQ(b.Sent(), QByteArray(1, char(130)));
  b.Exchange();
  EXPECT_EQ(b.Sent(), QByteArray(1, char(131)));
  b.Exchange(5);
  EXPECT_EQ(b.Sent(), QByteArray("\x04\x05\x06\x07\x08")) << "relays 4 .. 8 off";
  // After every relay has had its first visit, a relay is sent only when its state changes.
  b.Exchange(8);
  EXPECT_EQ(b.Sent(), QByteArray()) << "nothing changed";
  // Relay 3 turns off here. The two exchanges visit relays 1 and 2, which are unchanged and so
  // send nothing.
  b.Outputs(0, 8, 0x02);
  b.Exchange(2);  // relays 1 and 2
  b.Stop();
  b.Start();
  // The visit order carries on at relay 3 across Stop and Start; it does not restart at relay 1.
  b.Exchange();  // relay 3 changed while the run was stopped
  EXPECT_EQ(b.Sent(), QByteArray(1, char(3)));
  b.Exchange(8);
  EXPECT_EQ(b.Sent(), QByteArray("\x04\x05\x06\x07\x08\x01\x82"))
      << "a new run sends every relay at its first visit";
}

TEST(RelayCards, WithoutAComPortNothingIsSentAndNothingRaised) {
  for (const char* cls : {"TSerRelais", "TK8056", "TTezmelRelais"}) {
    SCOPED_TRACE(cls);
    // The bench is built with no setup callback and port 0. Start and the exchanges must then open
    // no line at all.
    TModuleBench<> b(QString::fromLatin1(cls), nullptr, 0);
    b.Outputs(0, 8, 0xFF);
    b.Start();
    b.Exchange(3);
    EXPECT_EQ(b.Last, nullptr) << "no line was opened";
  }
}
