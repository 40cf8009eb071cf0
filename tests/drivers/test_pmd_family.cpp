// The PMD-1008, PMD-1608FS, PMD-1024, RedLab TEMP and RedLab PMD 31xx against the Universal
// Library fake: the calls of their exchanges in order, the lines and ports that write only on
// change, the program-wide PMD-1008 lock, the once-a-second temperatures, the output ranges, and
// every module without its library.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <stdexcept>

#include "drivers/ports_hid/pmd_31xx.h"
#include "drivers/usb_daq/pmd/pmd_1008.h"
#include "drivers/usb_daq/pmd/pmd_1608.h"
#include "drivers/usb_daq/pmd/redlab_temp.h"
#include "io/pin_editor.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/drivers/pmd_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

// The fixture adds helpers that drive a pin's dialog through the device's pins editor, as a user
// would.
class PmdFamily : public PmdTest {
 protected:
  // Opens the device's dialog, shows pin `pin` of port `port` in the pins editor, runs its pin
  // dialog through `act`, then confirms the device's dialog.
  static void EditPin(TDeviceHarness& h, int port, int pin,
                      const std::function<void(TDefault_Dlg*)>& act) {
    h.Configure([&](TDefault_Dlg* d) {
      TPinEdit& editor = *PinPortDlg().PinEdit;
      editor.PortListClick(port);
      editor.GridClick(pin);
      // Armed before ButtonClick, the handler runs on the modal pin dialog that opens over d, and
      // shown records whether it did.
      auto shown = WhenModal<TDefault_Dlg>(act, d);
      editor.ButtonClick();
      EXPECT_TRUE(*shown) << "no pin dialog";
      // Changes from the pin dialog reach the board only here, on OK of the device's dialog, as
      // the cbDConfigBit checks after MakeOutput show.
      d->OKBtn->click();
    });
  }
  // Makes line `pin` of port `port` an output through its pin dialog.
  static void MakeOutput(TDeviceHarness& h, int port, int pin) {
    EditPin(h, port, pin, [](TDefault_Dlg* pinDialog) {
      // Index 1 of the direction row makes the line an output.
      Combo(pinDialog, "Richtung")->Ed()->Combo->setCurrentIndex(1);
      pinDialog->OKBtn->click();
    });
  }
};

// Formats the pattern with 0..count-1: Repeat("cbDBitIn(0,1,%1)", 3) gives the calls for bits 0, 1
// and 2.
QStringList Repeat(const char* pattern, int count) {
  QStringList calls;
  for (int i = 0; i < count; ++i) calls << QString::fromLatin1(pattern).arg(i);
  return calls;
}

// PMD-1008 device outputs: DA0, DA1, DO0..DO3, DR0..DR3, /RES.
constexpr int32_t kDO0 = 2, kDR0 = 6, kRes1008 = 10;

}  // namespace

// The PMD-1008's eleven device inputs are DA0, DA1, DO0..DO3, DR0..DR3 and /RES; a low DR line
// makes its bit an output.
TEST_F(PmdFamily, Pmd1008ExchangesInItsOrderAndSetsDirectionsOnlyOnChange) {
  TDeviceHarness h(QStringLiteral("TPMD1008"));
  ASSERT_EQ(h.Hardware().InputCount, 11);
  AllLow(h);
  Take();
  h.Bench.Set(0, 2.5).Set(kRes1008, 5.0).Set(kDO0, 5.0);
  // DR1 low: line 1 becomes an output; the high ones count as inputs already.
  h.Bench.SetBits(kDR0, 4, 0b1101);
  // 0b1101 puts DR0, DR2 and DR3 high and only DR1 low, so the first exchange configures bit 1 as
  // an output and no other bit.
  h.Start();
  EXPECT_EQ(Take(), (QStringList{"cbSetConfig(2,0,0,7,8)", "cbDConfigPort(0,10,2)",
                                 "cbDConfigPort(0,11,2)", "cbDConfigPort(0,12,2)",
                                 "cbDConfigPort(0,13,2)"}));
  h.Exchange();
  // The directions come first, then the ports in the order 10, 11, 13, 12, then the four bit
  // outputs, where only DO0 at 5 V writes 1; DA0 at 2.5 V writes 512 under code 101 and DA1 at 0 V
  // writes 0.
  QStringList expected{"cbDConfigBit(0,1,1,1)", "cbDIn(0,10)", "cbDIn(0,11)", "cbDIn(0,13)",
                       "cbDIn(0,12)",           "cbDBitOut(0,1,0,1)", "cbDBitOut(0,1,1,0)",
                       "cbDBitOut(0,1,2,0)",    "cbDBitOut(0,1,3,0)", "cbAOut(0,0,101,512)",
                       "cbAOut(0,1,101,0)",     "cbCIn32(0,1)"};
  expected << Repeat("cbAIn(0,%1,1)", 8) << Repeat("cbDBitIn(0,1,%1)", 4);
  EXPECT_EQ(Take(), expected);
  h.Exchange();
  EXPECT_TRUE(Take().filter("cbDConfigBit").isEmpty()) << "an unchanged mask";
  // 0b1110 turns bit 0 to output and bit 1 back to input; bits 2 and 3 are unchanged and get no
  // call.
  h.Bench.SetBits(kDR0, 4, 0b1110);
  h.Exchange();
  EXPECT_EQ(Take().filter("cbDConfigBit"),
            (QStringList{"cbDConfigBit(0,1,0,1)", "cbDConfigBit(0,1,1,2)"}));
  h.Stop();
}

TEST_F(PmdFamily, Pmd1008ScalesRawInputsOntoThePinRange) {
  TDeviceHarness h(QStringLiteral("TPMD1008"));
  Fake.Script("cbAIn", 4095);
  Fake.Script("cbDBitIn", 1);
  h.Start();
  h.Exchange();
  h.Stop();
  // The top raw count, 4095, maps to the pin's upper limit 10.
  EXPECT_EQ(h.DeviceInput(0), 10.0L) << "4095 is the top of -10 .. 10";
  EXPECT_EQ(h.DeviceInput(8), 5.0L) << "DI0 reads 1";
}

TEST_F(PmdFamily, Pmd1008PortCWritesItsHalvesSeparately) {
  TDeviceHarness h(QStringLiteral("TPMD1008"));
  int32_t shownIndex = -1;
  h.Configure([&](TDefault_Dlg* d) {
    shownIndex = Combo(d, "Port C")->ItemIndex();
    Combo(d, "Port C")->Ed()->Combo->setCurrentIndex(1);
    d->OKBtn->click();
  });
  EXPECT_EQ(shownIndex, 0) << "the row shows port C reading";
  // Output mode for port C configures port 13; its writes below split the byte between ports 13
  // and 12.
  EXPECT_TRUE(Take().contains("cbDConfigPort(0,13,1)"));
  const int32_t c0 = 10;  // after DA0, DA1, DO0..3, DR0..3
  ASSERT_EQ(h.Hardware().InputCount, 19);
  // Eight C lines make 19 device inputs, /RES last at 18; all DR lines high keep the bit lines
  // reading.
  h.Bench.Set(18, 5.0).SetBits(kDR0, 4, 0xF);
  h.Start();
  Take();
  const auto writes = [&] { return Take().filter("cbDOut"); };
  h.Bench.SetBits(c0, 8, 0x21);
  h.Exchange();
  // 0x21 splits into a high half 2 for port 13 and a low half 1 for port 12; both are written at
  // the run's first exchange.
  EXPECT_EQ(writes(), (QStringList{"cbDOut(0,13,2)", "cbDOut(0,12,1)"})) << "both at first";
  h.Bench.SetBits(c0, 8, 0x31);
  h.Exchange();
  // 0x31 changes only the high half, so only port 13 is written.
  EXPECT_EQ(writes(), QStringList{"cbDOut(0,13,3)"});
  h.Bench.SetBits(c0, 8, 0x3F);
  h.Exchange();
  // 0x3F changes only the low half, 15, so only port 12 is written.
  EXPECT_EQ(writes(), QStringList{"cbDOut(0,12,15)"});
  h.Stop();
}

// Exchanges of all PMD-1008 modules share one busy flag: a cycle that starts while another module
// is inside its exchange does nothing.
TEST_F(PmdFamily, TwoPmd1008NeverExchangeAtOnceAndAnErrorLeavesNoLock) {
  TDeviceHarness first(QStringLiteral("TPMD1008"));
  TDeviceHarness second(QStringLiteral("TPMD1008"));
  second.SetBase(1);
  first.Start();
  second.Start();
  Take();
  // The first one's waits run the second one's cycles.
  int nested = 0;
  // Each wait of the first module advances the clock and runs a whole cycle of the second, so the
  // nested cycles hit the busy flag.
  first.Hardware().SetWaitCallback([&] {
    TComponentBench::Advance(1);
    ++nested;
    second.Device().MachEsJetzt();
  });
  first.Exchange();
  EXPECT_GT(nested, 0);
  // The pattern matches calls whose first argument is board 1, so an empty result shows the nested
  // cycles touched nothing.
  EXPECT_TRUE(Take().filter(QRegularExpression("\\(1,")).isEmpty()) << "board 1 kept out";
  second.Exchange();
  EXPECT_FALSE(Take().filter(QRegularExpression("\\(1,")).isEmpty()) << "and exchanges later";

  // An error stopping the run inside an exchange leaves the lock free for the next run.
  first.Hardware().SetWaitCallback([] { throw std::runtime_error("stopped"); });
  // The exception leaves the exchange from inside a wait, and the flag must still be cleared, or
  // the second module would stay locked out for good.
  EXPECT_THROW(first.Device().MachEsJetzt(), std::runtime_error);
  EXPECT_FALSE(TPMD1008::ExchangeBusy);
  second.Exchange();
  EXPECT_FALSE(Take().filter(QRegularExpression("\\(1,")).isEmpty());
  // A callback that no longer throws lets the stop run normally.
  first.Hardware().SetWaitCallback([] { TComponentBench::Advance(1); });
  first.Stop();
  second.Stop();
}

TEST_F(PmdFamily, Pmd1608ReadsSixteenBitRangesAndWritesOutputLinesEveryCycle) {
  TDeviceHarness h(QStringLiteral("TPMD1608"));
  // DIO2 becomes an output through its pin dialog, on OK of the device's dialog.
  MakeOutput(h, 3, 2);
  EXPECT_TRUE(Take().contains("cbDConfigBit(0,1,2,1)"));
  auto& device = h.DeviceAs<TPMD1608>();
  // The counter reset "/RES" is a digital pin, also as stored.
  EXPECT_EQ(device.Ports[1]->Pins[0]->Name, "/RES");
  EXPECT_EQ(device.Ports[1]->Pins[0]->Option2, kPMDDigitalPin);
  EXPECT_EQ(h.RoundTrip()->Device->Ports[1]->Pins[0]->Option2, kPMDDigitalPin);
  device.Ports[0]->Pins[1]->Params[1] = 2;
  // Index 9 lies outside the table and reads as a new pin's range, code 1, as the cbAIn calls
  // below show.
  device.Ports[0]->Pins[2]->Params[1] = 9;  // from a damaged file: the new pin's range
  // Outputs: /RES, DIO2.
  h.Bench.Set(0, 5.0).Set(1, 5.0);
  h.Start();
  // Eight bit configurations follow cbSetConfig, so entry 3 is bit 2, the one made an output.
  QStringList config = QStringList{"cbSetConfig(2,0,0,7,8)"} + Repeat("cbDConfigBit(0,1,%1,2)", 8);
  config[3] = "cbDConfigBit(0,1,2,1)";
  EXPECT_EQ(Take(), config) << "and at every start";
  Fake.Script("cbAIn", 65535);
  h.Exchange(2);
  QStringList once{"cbDBitIn(0,1,0)", "cbDBitIn(0,1,1)", "cbDBitOut(0,1,2,1)"};
  // Each cycle reads bits 0 and 1, writes bit 2 even though it is unchanged, reads bits 3..7, then
  // the counter and the analog inputs, where input 1 uses code 14 from its index 2.
  once << Repeat("cbDBitIn(0,1,%1)", 8).mid(3) << "cbCIn32(0,1)" << "cbAIn(0,0,1)"
       << "cbAIn(0,1,14)" << Repeat("cbAIn(0,%1,1)", 8).mid(2);
  EXPECT_EQ(Take(), once + once);
  EXPECT_EQ(h.DeviceInput(0), 10.0L);
  // 65535 is the top of each pin's own range, so both inputs read 10 despite their different
  // codes.
  EXPECT_EQ(h.DeviceInput(1), 10.0L) << "the top of its own range";
  h.Stop();
}

TEST_F(PmdFamily, Pmd1024PortsFollowTheDialogAndWriteOnlyChanges) {
  TDeviceHarness h(QStringLiteral("TPMD1024"));
  Take();
  h.Configure([](TDefault_Dlg* d) {
    Combo(d, "Port A")->Ed()->Combo->setCurrentIndex(1);
    Combo(d, "Port C")->Ed()->Combo->setCurrentIndex(1);
    d->OKBtn->click();
  });
  // Port C's output mode configures both of its halves, 12 and 13, while port B reads.
  EXPECT_EQ(Take(), (QStringList{"cbDConfigPort(0,10,1)", "cbDConfigPort(0,11,2)",
                                 "cbDConfigPort(0,12,1)", "cbDConfigPort(0,13,1)"}));
  // Outputs: A0..A7, C0..C7, /RES.
  ASSERT_EQ(h.Hardware().InputCount, 17);
  // A gets 0x0F, C gets 0x42, and output 16 holds /RES high.
  h.Bench.SetBits(0, 8, 0x0F).SetBits(8, 8, 0x42).Set(16, 5.0);
  h.Start();
  Take();
  h.Exchange();
  // 0x42 splits into 4 for port 13 and 2 for port 12; the next exchange only reads, because no
  // mask changed.
  EXPECT_EQ(Take(), (QStringList{"cbDOut(0,10,15)", "cbDIn(0,11)", "cbDOut(0,13,4)",
                                 "cbDOut(0,12,2)", "cbCIn32(0,1)"}));
  h.Exchange();
  EXPECT_EQ(Take(), (QStringList{"cbDIn(0,11)", "cbCIn32(0,1)"}));
  h.Stop();
}

TEST_F(PmdFamily, RedLabTemperaturesComeOnceASecondWithTheCjcOnTheirChannels) {
  TDeviceHarness h(QStringLiteral("TPMD_RL5203"));
  auto& device = h.DeviceAs<TPMD_RL5203>();
  EXPECT_EQ(device.Name, QStringLiteral("RedLab RL5203"));
  TIOPort& temps = *device.Ports[0];
  // Pin 9 gets scale 2 and the filter option, pin 3 scale 1; the others keep scale 0, which the
  // cbTIn arguments show.
  temps.Pins[9]->Params[kTempScale] = 2;
  temps.Pins[9]->Params[kTempOptions] = kTempFilter;
  temps.Pins[3]->Params[kTempScale] = 1;
  h.Start();
  Take();
  const auto reads = [&] { return Take().filter("cbTIn"); };
  h.Exchange();
  EXPECT_EQ(reads(), QStringList{}) << "not before a second has passed";
  TComponentBench::Advance(990);
  h.Exchange();
  EXPECT_EQ(reads(), QStringList{});
  // The 990 ms and these 10 ms add up to a full second since the start, and only then are the
  // temperatures read.
  TComponentBench::Advance(10);
  h.Exchange();
  QStringList expected = Repeat("cbTIn(0,%1,0,0)", 8);
  expected[3] = "cbTIn(0,3,1,0)";
  // The two CJC pins read channels 128 and 129, and pin 9 passes scale 2 and option 1024 for the
  // filter.
  expected << "cbTIn(0,128,0,0)" << "cbTIn(0,129,2,1024)";
  EXPECT_EQ(reads(), expected);
  // The fake gives 23 on channel 3 and 25 on the CJC channels, in Fahrenheit for scale 1 and
  // Kelvin for scale 2.
  EXPECT_EQ(h.DeviceInput(3), Extended(23.0f * 1.8f + 32));
  EXPECT_EQ(h.DeviceInput(8), 25.0L);
  EXPECT_EQ(h.DeviceInput(9), Extended(25.0f + 273.15f));
  h.Exchange();
  EXPECT_EQ(reads(), QStringList{}) << "the pins keep their values in between";
  EXPECT_EQ(h.DeviceInput(8), 25.0L);
  // A tick count that wrapped starts the interval anew instead of waiting 49 days.
  static_cast<TPMDTemperatures&>(temps).LastTick = 0xFFFFFF00u;
  // A last tick above the current count is taken as a wrap: the interval starts over instead of
  // reading or waiting for the count to catch up.
  h.Exchange();
  EXPECT_EQ(reads(), QStringList{});
  TComponentBench::Advance(1000);
  h.Exchange();
  EXPECT_EQ(reads().size(), 10);
  h.Stop();
}

TEST_F(PmdFamily, RedLabLinesWriteChangesAndEveryLineAtTheFirstExchangeOfARun) {
  TDeviceHarness h(QStringLiteral("TPMD_Temp"));
  MakeOutput(h, 1, 0);
  MakeOutput(h, 1, 1);
  EXPECT_TRUE(Take().contains("cbDConfigBit(0,1,0,1)"));
  h.Bench.Set(0, 5.0).Set(1, 0.0);
  h.Start();
  Take();
  h.Exchange();
  const QStringList first = QStringList{"cbDBitOut(0,1,0,1)", "cbDBitOut(0,1,1,0)"} +
                            Repeat("cbDBitIn(0,1,%1)", 8).mid(2);
  EXPECT_EQ(Take(), first) << "a low line too";
  h.Exchange();
  EXPECT_TRUE(Take().filter("cbDBitOut").isEmpty());
  h.Bench.Set(1, 5.0);
  h.Exchange();
  EXPECT_EQ(Take().filter("cbDBitOut"), QStringList{"cbDBitOut(0,1,1,1)"});
  h.Stop();
  // Whatever the module did in between, the next run writes what the pins say.
  h.Start();
  h.Stop();
  h.Bench.Set(1, 0.0);
  h.Start();
  h.Exchange();
  // A run that started and stopped without an exchange does not keep its cached levels, so the
  // next run's first exchange writes both lines again.
  EXPECT_EQ(Take().filter("cbDBitOut"), first.mid(0, 2)) << "after a run without an exchange";
  h.Stop();
}

TEST_F(PmdFamily, RedLabTemperatureDialogSetsUnitAndFilter) {
  TDeviceHarness h(QStringLiteral("TPMD_Temp"));
  EditPin(h, 0, 8, [](TDefault_Dlg* pinDialog) {
    Combo(pinDialog, "Einheit")->Ed()->Combo->setCurrentIndex(1);
    for (auto& prop : pinDialog->Props->Props)
      if (auto* check = dynamic_cast<TCheckProp*>(prop.get())) check->Ed()->Check->setChecked(true);
    pinDialog->OKBtn->click();
  });
  const TPin& cjc = *h.Device().Ports[0]->Pins[8];
  EXPECT_EQ(cjc.Params[kTempScale], 1);
  EXPECT_EQ(cjc.Params[kTempOptions], kTempFilter);
}

TEST_F(PmdFamily, Pmd31xxWritesChangedChannelsWithTheirRangeCodes) {
  TDeviceHarness h(QStringLiteral("TPMD_31xx"));
  auto& device = h.DeviceAs<TPMD_31xx>();
  TIOPort& outputs = *device.Ports[2];
  ASSERT_EQ(outputs.Pins.size(), 16u);
  // "0...20 mA" through the pin dialog: code 204 and the range 0 .. 20.
  EditPin(h, 2, 5, [](TDefault_Dlg* pinDialog) {
    // Range index 2 is code 204, with limits 0 .. 20.
    Combo(pinDialog, "Bereich ( InstaCal )")->Ed()->Combo->setCurrentIndex(2);
    pinDialog->OKBtn->click();
  });
  EXPECT_EQ(outputs.Pins[5]->Max, 20.0L);
  EXPECT_EQ(outputs.Pins[5]->Min, 0.0L);
  // Outputs: /RES, CH0..CH15.
  AllLow(h);
  // Input 0 is /RES, and channel n sits at 1 + n: channel 5 at 12.5, channel 9 at 4.
  h.Bench.Set(0, 5.0).Set(1 + 5, 12.5).Set(1 + 9, 4.0);
  h.Start();
  Take();
  h.Exchange();
  // Channel 5 in "0...20 mA" at 12.5, channel 9 at 4 V, the others at 0 V.
  QStringList first = Repeat("cbAOut(0,%1,100,0)", 16);
  // 12.5 of the 0 .. 20 range gives 2559, and 4 gives 1638; the other channels at 0 give 0.
  first[5] = QStringLiteral("cbAOut(0,5,204,2559)");
  first[9] = QStringLiteral("cbAOut(0,9,100,1638)");
  EXPECT_EQ(Take().filter("cbAOut"), first) << "every channel at the first exchange, 0.0 too";
  h.Exchange();
  EXPECT_TRUE(Take().filter("cbAOut").isEmpty()) << "nothing changed";
  h.Bench.Set(1 + 9, 1.0);
  h.Exchange();
  // Only channel 9 changed, and 1 gives 410.
  EXPECT_EQ(Take().filter("cbAOut"), QStringList{"cbAOut(0,9,100,410)"});
  h.Stop();
  // The next run, after one without an exchange, writes every channel again.
  h.Start();
  h.Stop();
  h.Bench.Set(1 + 9, 4.0);
  h.Start();
  h.Exchange();
  EXPECT_EQ(Take().filter("cbAOut"), first);
  h.Stop();
}

TEST_F(PmdFamily, Pmd31xxChannelWithARangeOutsideItsTableWritesNothingButWaits) {
  TDeviceHarness h(QStringLiteral("TPMD_31xx"));
  TIOPort& outputs = *h.Device().Ports[2];
  for (const int32_t index : {3, -1}) {  // from a damaged file
    SCOPED_TRACE(index);
    // Index 3 or -1 lies outside the channel's range table.
    outputs.Pins[7]->Params[kOutputRange] = index;
    AllLow(h);
    h.Bench.Set(0, 5.0).Set(1 + 7, 4.0);
    h.Start();
    h.Exchange();
    Take();
    h.Bench.Set(1 + 7, 5.0);
    int64_t waited = 0;
    const std::string calls = CallsDuring(Fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); });
    EXPECT_EQ(calls.find("cbAOut"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("cbFromEngUnits"), std::string::npos) << calls;
    // The counter's read and the lines' read wait 2 ms each, the changed channel 2 ms more.
    EXPECT_EQ(waited, 6);
    // Six milliseconds in all, so the skipped write still spends its 2 ms.
    h.Stop();
    Take();
  }
}

TEST_F(PmdFamily, Pmd31xxRangeLimitsFollowTheIndexEvenOnCancel) {
  TDeviceHarness h(QStringLiteral("TPMD_31xx"));
  TPin& pin = *h.Device().Ports[2]->Pins[0];
  pin.Params[kOutputRange] = 1;
  EditPin(h, 2, 0, [](TDefault_Dlg* pinDialog) {
    Combo(pinDialog, "Bereich ( InstaCal )")->Ed()->Combo->setCurrentIndex(2);
    pinDialog->reject();
  });
  EXPECT_EQ(pin.Params[kOutputRange], 1);
  // The limits follow the kept index 1, -10 .. 10, and not index 2, which the dialog showed before
  // Cancel.
  EXPECT_EQ(pin.Min, -10.0L);
  EXPECT_EQ(pin.Max, 10.0L);
}

TEST_F(PmdFamily, WithoutTheLibraryNoModuleCallsAnything) {
  TLibraryMissing missing([] { ul::Unload(); });
  for (const char* name : {"TPMD1208LS", "TPMD1208FS", "TPMD1408FS", "TPMD1008", "TPMD1608",
                           "TPMD1024", "TPMD_Temp", "TPMD_RL5201", "TPMD_RL5203", "TPMD_31xx"}) {
    SCOPED_TRACE(name);
    TDeviceHarness h(QString::fromLatin1(name));
    // All outputs high, so any module that wrote lines would have something to write.
    for (int32_t i = 0; i < h.Hardware().InputCount; ++i) h.Bench.Set(i, 5.0);
    {
      TDialogScript script;
      script.ExpectMessage(h.Device().Name, IDOK);
      h.Start();
    }
    // Two seconds pass, so the temperature modules would be due for a read if they called the
    // library.
    TComponentBench::Advance(2000);
    h.Exchange(2);
    h.Stop();
    TDialogScript script;
    script.ExpectMessage(h.Device().Name, IDOK);
    // Without the library each module shows its message again instead of the dialog, and
    // EditProperties returns 2.
    EXPECT_EQ(h.Hardware().EditProperties(), 2);
  }
  EXPECT_EQ(Fake.Calls(), QStringList{});
  ul::Unload();
}
