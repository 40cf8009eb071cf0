// The Open Layers subsystem devices against the library's fake (two boards, enumerated through
// the driver's callback): the calls of start, exchange and stop per subsystem, the converters'
// codes, gains and encodings, change-only outputs, the dialogs, the record, and a library that
// answers badly.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "drivers/ports_hid/open_layers.h"
#include "io/pin_editor.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

// Every test here starts with the fake library loaded, the fake's board list reset by a poke and
// its call log cleared. `Fake` is a member, so it exists before `SetUp` runs. The `ASSERT_TRUE`
// ends a test at once when the library cannot be loaded.
class OpenLayers : public VendorLibraryTest {
 protected:
  void SetUp() override {
    VendorLibraryTest::SetUp();
    ASSERT_TRUE(open_layers::Load());
    Fake.Poke("Fake_ResetBoards");
    Fake.Reset();
  }

  // The device of the harness on board #1 ("DT9812(00)") with `pins` pins.
  static TOpenLayerDevice& OnBoard1(TDeviceHarness& h, int32_t pins = -1) {
    auto& device = h.DeviceAs<TOpenLayerDevice>();
    // A negative `pins`, the default, keeps the device's own pin count; the pins are rebuilt below
    // in either case.
    if (pins >= 0) device.DataPort->SetPinCount(pins);
    // Index 1 and the name are set together, as the board list holds them at index 1 (index 0 is
    // the "Kein" entry the dialog test checks).
    device.BaseAddress = 1;
    device.BoardName = QStringLiteral("DT9812(00)");
    device.RebuildPinList();
    // The device is handed back to its own hardware after its pins were rebuilt. The reference is
    // then fetched from the harness again, rather than reusing `device` from before the move.
    h.Hardware().AttachDevice(std::move(h.Hardware().Device));
    return h.DeviceAs<TOpenLayerDevice>();
  }

  // Reads and scripts the fake library `Oldaapi32.dll` from the fakes directory; its log is what
  // `CallsDuring` and `Calls` return.
  TFakeControl Fake{FakesDir(), QStringLiteral("Oldaapi32.dll")};
};

// The analog steps of opening subsystem `ss` with `channels` channels over -10 .. 10 V.
std::string AnalogOpening(int ss, int channels) {
  const std::string s = std::to_string(ss);
  std::string calls = "olDaSetDataFlow(" + s + ",801) | olDaConfig(" + s +
                      ") | olDaGetResolution(" + s + ") | olDaGetEncoding(" + s +
                      ") | olDaSetRange(" + s + ",10,-10) | olDaConfig(" + s +
                      ") | olDaGetRange(" + s + ")";
  for (int i = 0; i < channels; ++i) {
    const std::string c = std::to_string(i);
    calls += " | olDaSetChannelRange(" + s + "," + c + ",10,-10) | olDaConfig(" + s +
             ") | olDaGetChannelRange(" + s + "," + c + ")";
  }
  return calls;
}

}  // namespace

TEST_F(OpenLayers, EachSubsystemOpensExchangesAndClosesWithItsCalls) {
  struct Case {
    const char* Class;
    int32_t Pins;
    const char* Start;  // after olDaInitialize
    const char* Exchange;
    int Waits;  // 1 ms after every value moved
    const char* Stop;
  };
  // In the expected strings the handle a subsystem gets follows its `olDaGetDASS` arguments: type
  // 0 gives 100, type 1 gives 110, type 5 with element 2 gives 152.
  const std::string ad = "olDaGetDASS(1,0,0) | " + AnalogOpening(100, 2);
  const std::string da = "olDaGetDASS(1,1,0) | " + AnalogOpening(110, 2);
  // The DA codes are worked out over -10 .. 10 V at 16 bits: 5 V is (5 + 10) / 20 × 65535 =
  // 49151.25, which becomes 49151, and -10 V becomes 0.
  const Case cases[] = {
      {"TOpenLayer_AD", 2, ad.c_str(),
       "olDaGetSingleValue(100,0,1) | olDaGetSingleValue(100,1,1)", 2,
       "olDaReleaseDASS(100) | olDaTerminate(1)"},
      // AO0 at 5 V, AO1 at -10 V.
      {"TOpenLayer_DA", 2, da.c_str(),
       "olDaPutSingleValue(110,49151,0,1) | olDaPutSingleValue(110,0,1,1)", 2,
       "olDaReleaseDASS(110) | olDaTerminate(1)"},
      {"TOpenLayer_DIN", -1,
       "olDaGetDASS(1,2,0) | olDaSetDataFlow(120,801) | olDaConfig(120)",
       "olDaGetSingleValue(120,0,1)", 1, "olDaReleaseDASS(120) | olDaTerminate(1)"},
      // Every output low: the first exchange writes nevertheless.
      {"TOpenLayer_DOUT", -1,
       "olDaGetDASS(1,3,0) | olDaSetDataFlow(130,801) | olDaConfig(130)",
       "olDaPutSingleValue(130,0,0,1)", 1, "olDaReleaseDASS(130) | olDaTerminate(1)"},
      // The counter starts with the frequency and pulse width the circuit gives (0 here, which
      // the board may not hold): the first exchange only reads.
      {"TOpenLayer_CT", -1,
       "olDaGetDASS(1,5,0) | olDaSetCTMode(150,700) | olDaSetClockSource(150,400) | "
       "olDaSetGateType(150,500) | olDaSetCascadeMode(150,900) | olDaSetPulseType(150,600) | "
       "olDaSetMeasureStartEdge(150,750) | olDaSetMeasureStopEdge(150,750) | "
       "olDaSetClockFrequency(150,0) | olDaSetPulseWidth(150,0) | olDaConfig(150) | "
       "olDaStart(150)",
       "olDaReadEvents(150)", 1, "olDaStop(150) | olDaReleaseDASS(150) | olDaTerminate(1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    TDeviceHarness h(QString::fromLatin1(c.Class));
    OnBoard1(h, c.Pins);
    // Every input starts at 0 V, so that each device's first exchange has known values.
    for (int32_t i = 0; i < h.Hardware().InputCount; ++i) h.Bench.Set(i, 0.0);
    if (std::string(c.Class) == "TOpenLayer_DA") h.Bench.Set(0, 5.0).Set(1, -10.0);
    // Cleared just before `Start`, so the log holds only the start's calls.
    Fake.Reset();
    EXPECT_EQ(CallsDuring(Fake, [&] { h.Start(); }),
              std::string("olDaInitialize(\"DT9812(00)\") | ") + c.Start);
    // `WaitedMs` counts the 1 ms pauses made during the exchange; there is one for each value
    // moved, as `Waits` says.
    EXPECT_EQ(WaitedMs(h, [&] { EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(); }), c.Exchange); }),
              c.Waits);
    // Only the two output devices are checked for this: with no input changed, two more exchanges
    // must call nothing.
    if (std::string(c.Class) == "TOpenLayer_DA" || std::string(c.Class) == "TOpenLayer_DOUT") {
      EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(2); }), "") << "unchanged outputs";
    }
    EXPECT_EQ(CallsDuring(Fake, [&] { h.Stop(); }), c.Stop);
    // The stop must leave no subsystem handle behind.
    EXPECT_EQ(h.DeviceAs<TOpenLayerDevice>().SubsystemHandle, 0u);
  }
}

TEST_F(OpenLayers, NoBoardOrABoardThatFailsToOpenLeavesTheDeviceSilent) {
  for (const char* name : {"TOpenLayer_CT", "TOpenLayer_DIN", "TOpenLayer_DOUT", "TOpenLayer_DA",
                           "TOpenLayer_AD"}) {
    SCOPED_TRACE(name);
    for (const char* board : {"", "DT0000(99)"}) {
      TDeviceHarness h(QString::fromLatin1(name));
      auto& device = h.DeviceAs<TOpenLayerDevice>();
      device.BoardName = QString::fromLatin1(board);
      // 0 goes with the empty name. 3 goes with a name the fake does not list, so the library is
      // asked for it and fails.
      device.BaseAddress = *board ? 3 : 0;  // "Kein", or an index whose board is gone
      // All pins are set to 3 first, so that the start's reset to 0 can be seen.
      for (auto& pin : device.DataPort->Pins) pin->Value = 3.0L;
      Fake.Reset();
      h.Start();
      // The device still runs; it just exchanges nothing.
      EXPECT_TRUE(h.Device().Running);
      h.Exchange(2);
      for (auto& pin : device.DataPort->Pins) {
        if (pin->Direction == 0) {
          EXPECT_EQ(pin->Value, 0.0L) << "set to 0 at the start";
        }
      }
      h.Stop();
      // An absent board costs only the failed `olDaInitialize`; no board means no call at all.
      EXPECT_EQ(Joined(Fake.Calls()), *board ? "olDaInitialize(\"DT0000(99)\")" : "");
    }
  }
}

TEST_F(OpenLayers, AnInputCodeIsScaledByItsRangeEncodingAndGain) {
  struct Case {
    int32_t Encoding, Resolution;
    long long Board;
    double Gain;
    Extended Shown;
    const char* Read;
  };
  // One code step over the 20 V span at 16 bits. For example, 0x8000 = 32768 gives 32768 × 20 /
  // 65535 − 10 ≈ 0.000153 V rather than 0.
  const Extended lsb = 20.0L / 65535;
  const Case cases[] = {
      {200, 16, 0x8000, 1.0, 32768 * lsb - 10, "olDaGetSingleValue(100,0,1)"},
      // Not straight binary: 0 is the middle of the range.
      {201, 16, 0, 1.0, 32768 * lsb - 10, "olDaGetSingleValue(100,0,1)"},
      {201, 16, 0x7FFF, 1.0, 10, "olDaGetSingleValue(100,0,1)"},
      {201, 12, 0x800, 1.0, -10, "olDaGetSingleValue(100,0,1)"},
      {200, 16, 0xFFFF, 2.0, 5, "olDaGetSingleValue(100,0,2)"},
      {200, 16, 0xFFFF, 0.0, 10, "olDaGetSingleValue(100,0,0)"},
      // Resolutions no converter has: within 1 .. 32 bits.
      {200, -5, 1, 1.0, 10, "olDaGetSingleValue(100,0,1)"},
      {201, 99, 0x8000FFFF, 1.0, 10, "olDaGetSingleValue(100,0,1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Encoding << " " << c.Resolution << " " << c.Gain);
    Fake.Reset();
    TDeviceHarness h(QStringLiteral("TOpenLayer_AD"));
    auto& device = OnBoard1(h, 1);
    // `Factor` is the gain, as the dialog test below shows.
    device.DataPort->Pins[0]->Factor = c.Gain;
    Fake.Script("olDaGetEncoding", c.Encoding);
    Fake.Script("olDaGetResolution", c.Resolution);
    Fake.Script("olDaGetSingleValue", c.Board);
    h.Start();
    EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(); }), c.Read);
    EXPECT_NEAR(double(h.DeviceInput(0)), double(c.Shown), 1e-9);
    h.Stop();
  }
  // Pins the first case's expected value. The tolerance is below one step (about 0.000305 V), so a
  // reading one code off would fail.
  EXPECT_NEAR(double(32768 * lsb - 10), 0.000153, 5e-7);
}

TEST_F(OpenLayers, EveryOutputIsWrittenAtTheFirstExchangeOfARunAndThenOnlyOnAChange) {
  TDeviceHarness h(QStringLiteral("TOpenLayer_DA"));
  auto& device = OnBoard1(h);
  TPin& ao0 = *device.DataPort->Pins[0];
  ao0.Factor = 2.0;
  Fake.Script("olDaGetEncoding", 201);
  h.Bench.Set(0, 5.0).Set(1, 0.0);
  // The run starts with encoding 201 from the script, so the codes written are offset binary.
  h.Start();
  // 5 V at gain 2 is the code of 2.5 V, from straight binary to offset; AO1's 0 V is written
  // too, as every channel is at the first exchange.
  const std::string first = "olDaPutSingleValue(110,8191,0,2) | olDaPutSingleValue(110,0,1,1)";
  EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(); }), first);
  // The gain scales only the code written, never the pin itself.
  EXPECT_EQ(ao0.Value, 5.0L) << "the pin keeps its value";
  h.Bench.Set(1, 1.0);
  // Only AO1 changed, so only AO1 is written: 1 V is 36044.25, giving 36044, minus 32768 = 3276.
  EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(2); }), "olDaPutSingleValue(110,3276,1,1)");
  h.Stop();
  // A new run writes every channel again, the unchanged one too.
  h.Bench.Set(0, 6.0);
  // 6 V / 2 = 3 V gives 42597.75. The expected 9830 is 42598 − 32768, so the code is rounded to
  // the nearest value, not cut off.
  h.Start();
  EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(); }),
            "olDaPutSingleValue(110,9830,0,2) | olDaPutSingleValue(110,3276,1,1)");
  h.Stop();
}

TEST_F(OpenLayers, DigitalPortsUseTheirPortIndexAndSixteenLines) {
  // Both set up before a run, which fixes the components' pins.
  TDeviceHarness out(QStringLiteral("TOpenLayer_DOUT"));
  // The port index and the 16 pins are set before `Start`.
  auto& dout = static_cast<TOpenLayer_DOUT&>(OnBoard1(out, 16));
  dout.PortIndex = 2;
  TDeviceHarness in(QStringLiteral("TOpenLayer_DIN"));
  auto& din = static_cast<TOpenLayer_DIN&>(OnBoard1(in, 16));
  din.PortIndex = 2;
  out.Bench.SetBits(0, 16, 0x8005);
  out.Start();
  // 0x8005 = 32773, written with the port index 2 as the channel argument.
  EXPECT_EQ(CallsDuring(Fake, [&] { out.Exchange(); }), "olDaPutSingleValue(130,32773,2,1)");
  // A second exchange with unchanged bits writes nothing.
  EXPECT_EQ(CallsDuring(Fake, [&] { out.Exchange(); }), "");
  out.Bench.SetBits(0, 16, 0x0004);
  EXPECT_EQ(CallsDuring(Fake, [&] { out.Exchange(); }), "olDaPutSingleValue(130,4,2,1)");

  // The input of the same port number reads the low 16 bits of what the library answers.
  in.Start();
  // Bit 16 of 0x18005 is beyond the 16 lines, so the inputs show 0x8005.
  Fake.Script("olDaGetSingleValue", 0x18005);
  EXPECT_EQ(CallsDuring(Fake, [&] { in.Exchange(); }), "olDaGetSingleValue(120,2,1)");
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(in.DeviceInput(i), (0x8005 >> i) & 1 ? 5.0L : 0.0L) << "DI" << i;
  in.Stop();
  out.Stop();
}

TEST_F(OpenLayers, TheCounterPassesItsListChoicesAndRestartsOnANewFrequency) {
  TDeviceHarness h(QStringLiteral("TOpenLayer_CT"));
  OnBoard1(h);
  // The last item of every list.
  h.Configure([](TDefault_Dlg* d) {
    // One combo row for the board, then seven for the counter settings.
    const auto combos = RowsOf<TComboProp>(d);
    ASSERT_EQ(combos.size(), 8u);  // the board, then the seven counter/timer rows
    EXPECT_EQ(combos[0]->Ed()->Combo->currentIndex(), 1) << "board #1 shown";
    // Each list's last index is added to its base code in the start below. For example, 7 modes
    // give 700 + 6 = 706, 18 clock sources give 400 + 17 = 417, and 4 edges give 750 + 3 = 753.
    const int counts[] = {7, 18, 11, 2, 2, 4, 4};
    for (size_t k = 1; k < combos.size(); ++k) {
      QComboBox* combo = combos[k]->Ed()->Combo;
      EXPECT_EQ(combo->count(), counts[k - 1]) << combos[k]->Caption.toStdString();
      combo->setCurrentIndex(combo->count() - 1);
    }
    // The first spin row set to 2 shows up as the element argument of `olDaGetDASS(1,5,2)`, and so
    // as handle 152.
    RowsOf<TSpinProp>(d).at(0)->Ed()->Spin->setValue(2);
    d->OKBtn->click();
  });
  // Input 0 is the clock frequency and input 1 the pulse width, both passed at the start.
  h.Bench.Set(0, 500.0).Set(1, 50.0);
  EXPECT_EQ(CallsDuring(Fake, [&] { h.Start(); }),
            "olDaInitialize(\"DT9812(00)\") | olDaGetDASS(1,5,2) | olDaSetCTMode(152,706) | "
            "olDaSetClockSource(152,417) | olDaSetGateType(152,510) | "
            "olDaSetCascadeMode(152,901) | olDaSetPulseType(152,601) | "
            "olDaSetMeasureStartEdge(152,753) | olDaSetMeasureStopEdge(152,753) | "
            "olDaSetClockFrequency(152,500) | olDaSetPulseWidth(152,50) | olDaConfig(152) | "
            "olDaStart(152)");
  h.Bench.Set(0, 1000.0);
  // An all-ones event count checks that the reading is not taken as −1.
  Fake.Script("olDaReadEvents", 0xFFFFFFFFll);
  // A new frequency stops the counter, sets the new value, configures it and starts it again, all
  // before the read of the same exchange.
  EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(); }),
            "olDaStop(152) | olDaSetClockFrequency(152,1000) | olDaConfig(152) | "
            "olDaStart(152) | olDaReadEvents(152)");
  EXPECT_EQ(h.DeviceInput(0), 4294967295.0L) << "the count is unsigned";
  h.Bench.Set(1, 25.0);
  // A new pulse width makes the same restart with only that value set.
  EXPECT_EQ(CallsDuring(Fake, [&] { h.Exchange(); }),
            "olDaStop(152) | olDaSetPulseWidth(152,25) | olDaConfig(152) | olDaStart(152) | "
            "olDaReadEvents(152)");
  h.Stop();
}

TEST_F(OpenLayers, TheDialogListsTheBoardsAndSetsTheChannelCount) {
  TDeviceHarness h(QStringLiteral("TOpenLayer_DIN"));
  auto& device = h.DeviceAs<TOpenLayer_DIN>();
  // Index 0 is the translated "Kein"; after it each board sits at the index that `BaseAddress`
  // uses.
  EXPECT_EQ(open_layers::Boards(),
            (QStringList{Translate(QStringLiteral("Kein")), QStringLiteral("DT9812(00)"),
                         QStringLiteral("DT9805(00)")}));
  // A number without a board's name names no board listed: it stays, shown as absent; fewer
  // channels drop pins from the end.
  device.BaseAddress = 5;
  h.Configure([](TDefault_Dlg* d) {
    const auto combos = RowsOf<TComboProp>(d);
    EXPECT_EQ(combos.at(0)->Caption, Translate(QStringLiteral("Gerät")));
    EXPECT_EQ(combos[0]->Ed()->Combo->currentText(),
              QStringLiteral("Board #5 (nicht angeschlossen)"));
    EXPECT_EQ(combos.at(1)->Ed()->Combo->itemText(5), QStringLiteral("Port F"));
    // The port list's index becomes `PortIndex` (item 5 is "Port F", so index 3 is port D).
    combos[1]->Ed()->Combo->setCurrentIndex(3);
    QSpinBox* channels = RowsOf<TSpinProp>(d).at(1)->Ed()->Spin;
    EXPECT_EQ(channels->value(), 8);
    EXPECT_EQ(channels->maximum(), 16);
    // Going from the default 8 down to 3 drops the last five pins, and the hardware's output count
    // follows.
    channels->setValue(3);
    d->OKBtn->click();
  });
  EXPECT_EQ(device.BaseAddress, 5);
  EXPECT_EQ(device.PortIndex, 3);
  ASSERT_EQ(device.DataPort->Pins.size(), 3u);
  EXPECT_EQ(h.Hardware().OutputCount, 3);
  // Set so that the next resize can show that the kept pins keep their text.
  device.DataPort->Pins[2]->Description = QStringLiteral("Door");
  // More channels are numbered on; board 2 is chosen by its name.
  h.Configure([](TDefault_Dlg* d) {
    // Choosing index 2 sets both the number and the board's name.
    RowsOf<TComboProp>(d).at(0)->Ed()->Combo->setCurrentIndex(2);
    RowsOf<TSpinProp>(d).at(1)->Ed()->Spin->setValue(12);
    d->OKBtn->click();
  });
  EXPECT_EQ(device.BaseAddress, 2);
  EXPECT_EQ(device.BoardName, QStringLiteral("DT9805(00)"));
  ASSERT_EQ(device.DataPort->Pins.size(), 12u);
  EXPECT_EQ(device.DataPort->Pins[2]->Description, QStringLiteral("Door"));
  // New pins are numbered on from the old ones and get the digital input's name, description and
  // `Option2` of 1.
  EXPECT_EQ(device.DataPort->Pins[11]->Name, QStringLiteral("DI11"));
  EXPECT_EQ(device.DataPort->Pins[11]->Description, QStringLiteral("Digital IN 11"));
  EXPECT_EQ(device.DataPort->Pins[11]->Option2, 1);
  EXPECT_EQ(h.Hardware().OutputCount, 12);
}

TEST_F(OpenLayers, TheChannelDialogSetsRangeAndGainAndRefusesANonNumber) {
  struct Case {
    const char *Min, *Max, *Gain;
    const char* Refusal;  // null: taken
    Extended ExpectMin, ExpectMax, ExpectGain;
  };
  // "2,5" is taken as 2.5. A refused entry leaves the pin at −10 .. 10 V and gain 1, the values it
  // had.
  const Case cases[] = {
      {"-5", "5", "2,5", nullptr, -5, 5, 2.5},
      {"-5", "5", "zwei", "\"Verstärkung\": \"zwei\" ist keine Zahl.", -10, 10, 1},
      {"x", "5", "2", "\"Bereich [min/max]\": \"x\" ist keine Zahl.", -10, 10, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Gain);
    TDeviceHarness h(QStringLiteral("TOpenLayer_AD"));
    TPin& pin = *h.DeviceAs<TOpenLayer_AD>().DataPort->Pins[1];
    TDialogScript script;
    if (c.Refusal) script.ExpectMessage(QString::fromUtf8(c.Refusal), IDOK);
    h.Configure([&](TDefault_Dlg* d) {
      // Opens the pin editor on port 0, row 1, which must be the pin under test.
      TPinEdit& editor = *PinPortDlg().PinEdit;
      editor.PortListClick(0);
      editor.GridClick(1);
      ASSERT_EQ(editor.CurrentPin(), &pin);
      // The lambda runs when the pin dialog opens modally; `edited` reports that it ran.
      auto edited = WhenModal<TDefault_Dlg>(
          [&](TDefault_Dlg* pinDialog) {
            EXPECT_EQ(pinDialog->windowTitle(), QStringLiteral("Analog IN 1"));
            auto* range = RowsOf<TRangeProp>(pinDialog).at(0);
            EXPECT_EQ(range->Ed()->MinEdit->text(), QStringLiteral("-10"));
            range->Ed()->MinEdit->setText(QString::fromUtf8(c.Min));
            range->Ed()->MaxEdit->setText(QString::fromUtf8(c.Max));
            auto* gain = RowsOf<TEditProp>(pinDialog).at(0);
            EXPECT_EQ(gain->Caption, Translate(QStringLiteral("Verstärkung")));
            gain->Ed()->Edit->setText(QString::fromUtf8(c.Gain));
            pinDialog->OKBtn->click();
            // A refused OK leaves the dialog open; `Button1` then closes it without taking the
            // values.
            if (!c.Refusal) return;
            EXPECT_TRUE(pinDialog->isVisible()) << "the dialog stays open";
            pinDialog->Button1->click();
          },
          d);
      editor.ButtonClick();
      EXPECT_TRUE(*edited);
      // The configure hook must be set again after the pin dialog, or the next pin would open
      // without it.
      EXPECT_TRUE(editor.OnConfigure) << "the hook is back for the next pin";
      d->OKBtn->click();
    });
    EXPECT_EQ(pin.Min, c.ExpectMin);
    EXPECT_EQ(pin.Max, c.ExpectMax);
    EXPECT_EQ(pin.Factor, c.ExpectGain);
  }
}

// A channel whose range and gain have more digits than a row shows at first: its dialog
// confirmed as it stands keeps them whole.
TEST_F(OpenLayers, TheChannelDialogConfirmedUntouchedKeepsLongValuesWhole) {
  TDeviceHarness h(QStringLiteral("TOpenLayer_AD"));
  TPin& pin = *h.DeviceAs<TOpenLayer_AD>().DataPort->Pins[1];
  pin.Min = -1.23456789012L;
  pin.Max = 9.87654321098L;
  pin.Factor = 1.00000000123L;
  // A copy, so the values can be compared after the dialog.
  const TPin before = pin;
  h.Configure([&](TDefault_Dlg* d) {
    TPinEdit& editor = *PinPortDlg().PinEdit;
    editor.PortListClick(0);
    editor.GridClick(1);
    auto edited = WhenModal<TDefault_Dlg>(
        [](TDefault_Dlg* pinDialog) { pinDialog->OKBtn->click(); }, d);
    editor.ButtonClick();
    EXPECT_TRUE(*edited);
    d->OKBtn->click();
  });
  EXPECT_EQ(pin.Min, before.Min);
  EXPECT_EQ(pin.Max, before.Max);
  EXPECT_EQ(pin.Factor, before.Factor);
}

TEST_F(OpenLayers, TheRecordKeepsElementBoardNameAndThreeReservedIntegersBeforeTheOwnFields) {
  auto device = NewDevice(QStringLiteral("TOpenLayer_DOUT"));
  // As a file holds it: the port records, element 3, the board's name, the reserved 7, 8, 9,
  // then the digital output's port index 4.
  TMemoryStream fixture;
  {
    TWriter writer(fixture);
    // The base class writes the port records. The device's own fields follow in the fixed order
    // written after it.
    device->TIOInterface::writeToStream(fixture, writer);
    writer.WriteInteger(3);
    writer.WriteString(QStringLiteral("DT9805(00)"));
    for (int32_t v : {7, 8, 9, 4}) writer.WriteInteger(v);
  }
  // After reading, writing the record again must give the same bytes.
  ReadDeviceRecord(*device, fixture.Data());
  auto& dout = static_cast<TOpenLayer_DOUT&>(*device);
  EXPECT_EQ(dout.Element, 3);
  EXPECT_EQ(dout.BoardName, QStringLiteral("DT9805(00)"));
  EXPECT_EQ(dout.Reserved, (std::array<int32_t, 3>{7, 8, 9}));
  EXPECT_EQ(dout.PortIndex, 4);
  EXPECT_EQ(DeviceRecord(*device), fixture.Data());

  // The counter/timer appends its seven list choices.
  auto ct = NewDevice(QStringLiteral("TOpenLayer_CT"));
  // The counter/timer's seven list choices must survive a write and a read.
  static_cast<TOpenLayer_CT&>(*ct).Settings = {1, 2, 3, 1, 0, 2, 3};
  auto copy = NewDevice(QStringLiteral("TOpenLayer_CT"));
  ReadDeviceRecord(*copy, DeviceRecord(*ct));
  EXPECT_EQ(static_cast<TOpenLayer_CT&>(*copy).Settings,
            (std::array<int32_t, 7>{1, 2, 3, 1, 0, 2, 3}));
  // The counter's third pin is named "CNT".
  ASSERT_EQ(copy->Ports[0]->Pins.size(), 3u);
  EXPECT_EQ(copy->Ports[0]->Pins[2]->Name, QStringLiteral("CNT"));
}

TEST_F(OpenLayers, AnEndlessOrOverlongBoardListStaysBounded) {
  struct Case {
    long long Boards;
    bool IgnoresStop;
    int Fill;
    int Callbacks;
  };
  // 100000 boards are stopped after 255 callbacks. A library that ignores the stop makes all 1000
  // callbacks, yet only 255 boards are kept. With 'B' fill, each name is 255 characters long and
  // is kept whole.
  const Case cases[] = {{100000, false, 0, 255}, {1000, true, 0, 1000}, {3, false, 'B', 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Boards);
    Fake.Reset();
    Fake.Poke("Fake_ResetBoards");
    Fake.Script("olDaEnumBoards", c.Boards);
    Fake.Script("enum ignores stop", c.IgnoresStop);
    Fake.Script("name fill", c.Fill);
    open_layers::RefreshBoardList();
    EXPECT_EQ(Fake.Poke("Fake_Callbacks"), c.Callbacks);
    const QStringList& boards = open_layers::Boards();
    // The list is capped at 255 boards, plus the "Kein" entry at index 0.
    ASSERT_EQ(boards.size(), std::min<long long>(c.Boards, 255) + 1);
    if (c.Fill) EXPECT_EQ(boards[1], QString(255, QLatin1Char('B')));
    else EXPECT_EQ(boards[255], QStringLiteral("Board 255"));
  }
  // The shared board list is rebuilt once more after the reset, so it does not keep this test's
  // 255 entries.
  Fake.Reset();
  open_layers::RefreshBoardList();
}

TEST_F(OpenLayers, WithoutItsLibraryTheDialogWarnsAndOpensWithoutBoards) {
  TDeviceHarness h(QStringLiteral("TOpenLayer_DA"));
  // The library is unloaded for this scope only.
  TLibraryMissing missing(open_layers::Unload);
  // Clears the calls made while the device was built, so the check below sees only the dialog's
  // calls.
  Fake.Reset();  // the boards listed when the device was made
  TDialogScript script;
  // Once, as the rows are made; the dialog then shows without a second warning.
  script.ExpectMessage(QStringLiteral("Data Translation"), IDOK);
  EXPECT_EQ(OfferedBoards(h).size(), 1) << "only Kein";
  EXPECT_EQ(Joined(Fake.Calls()), "");
}
