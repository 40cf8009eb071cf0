// The Meilhaus cards against their libraries' fakes: the calls of an exchange in order and with
// the library's constants, the outputs' limits and first writes, the 8254's loads, the ME-8100's
// tri-state order around "OE", the ME-9x and ME-630 waits, the records with their letters and
// directions after the port records, and the answers of a library gone wrong.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <limits>

#include "drivers/usb_daq/meilhaus/me4600.h"
#include "drivers/usb_daq/meilhaus/me8254.h"
#include "drivers/usb_daq/meilhaus/me_digital.h"
#include "drivers/usb_daq/meilhaus/me_opto_relay.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "io/pin_editor.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

// Every test starts with empty call logs for all six library controls and the board state reset.
class Meilhaus : public VendorLibraryTest {
 protected:
  void SetUp() override {
    VendorLibraryTest::SetUp();
    for (TFakeControl* fake : {&ME4000, &ME8100, &ME1000, &ME1400, &ME9x, &ME630}) {
      fake->Reset();
      // Besides clearing the log, each control gets the reset command, so card state set by an
      // earlier test does not carry over.
      fake->Poke("Fake_ResetBoards");
    }
  }

  // The calls since the last look, as one line; the log starts afresh.
  static std::string Take(TFakeControl& fake) {
    // Calls are joined with " | " in call order, the same form the expected strings are built in.
    const std::string calls = Joined(fake.Calls());
    fake.Reset();
    return calls;
  }

  // One control per library file. ME94, ME95 and ME96 all go through the same ME9x_32 control.
  TFakeControl ME4000{FakesDir(), QStringLiteral("ME4000.dll")};
  TFakeControl ME8100{FakesDir(), QStringLiteral("ME8100.dll")};
  TFakeControl ME1000{FakesDir(), QStringLiteral("ME1000.dll")};
  TFakeControl ME1400{FakesDir(), QStringLiteral("ME1400.dll")};
  TFakeControl ME9x{FakesDir(), QStringLiteral("ME9x_32.dll")};
  TFakeControl ME630{FakesDir(), QStringLiteral("ME630.dll")};
};

// "Name(a,b,...)" with the numbers as the fake logs them.
template <class... T>
std::string Call(const char* name, T... args) {
  // The fold streams every argument through QString::number, so Call("f", 0, 1) gives "f(0,1)" and
  // a call with no arguments gives "f()".
  QStringList parts;
  (parts << ... << QString::number(args));
  return name + ("(" + parts.join(',') + ")").toStdString();
}


// ME-4600 outputs of a new card: DA0..DA3, then the digital ports set to output.
constexpr int kRange25Uni = 0x20204, kRange10Bi = 0x20201, kRange10Uni = 0x20203;
// Each constant is compared only as a value passed to the library, never interpreted.
constexpr int kSingleEnded = 0x20301, kDifferential = 0x20302, kTrigger = 0x20401;
constexpr int kAnalogOut = 0x30101, kPortIn = 0x40201, kPortOut = 0x40202;

}  // namespace

// Channel 1 is set to range index 1, bipolar and mode 1, so it must read with kRange10Bi and
// kDifferential. The other channels keep the defaults kRange25Uni and kSingleEnded. Digital port 1
// is made an output. Outputs above ±10 V are clamped and scaled to ±32767: 1 V gives 3276.7, which
// rounds to 3277.
TEST_F(Meilhaus, TheME4600ExchangesWithItsConstantsAndLimitsItsOutputs) {
  TDeviceHarness h(QStringLiteral("TME4600"));
  auto& card = h.DeviceAs<TME4600>();
  TIOPort& inputs = *card.Ports[0];
  inputs.Pins[1]->Option1 = 1;  // bipolar
  inputs.Pins[1]->Params[kME4600RangeIndex] = 1;
  inputs.Pins[1]->Mode = 1;
  // An index outside the table (a damaged file) keeps the constant the pin holds.
  inputs.Pins[2]->Params[kME4600RangeIndex] = 5;
  inputs.Pins[2]->Params[kME4600RangeCode] = kRange10Uni;
  // Ports 2 to 5 are the digital ports 0 to 3; Ports[3] is digital port 1, which the DIOConfig
  // calls must show as kPortOut.
  static_cast<TME4600DPort&>(*card.Ports[3]).SetDirection(1);
  card.RebuildPinList();
  h.Relook();
  // Four analog outputs plus the eight lines of the one output port.
  ASSERT_EQ(h.Hardware().InputCount, 4 + 8);
  // Mask 0x81 on the eight digital lines is written as DIOSetByte(0,1,129).
  h.Bench.Set(0, 12.0).Set(1, -12.0).Set(2, 1.0).Set(3, 0.0).SetBits(4, 8, 0x81);
  Take(ME4000);

  h.Start();
  EXPECT_EQ(Take(ME4000), Call("me4000DIOConfig", 0, 0, kPortIn) + " | " +
                              Call("me4000DIOConfig", 0, 1, kPortOut) + " | " +
                              Call("me4000DIOConfig", 0, 2, kPortIn) + " | " +
                              Call("me4000DIOConfig", 0, 3, kPortIn));
  h.Exchange();
  // Per-channel range and wiring constants. Channel 2 keeps its stored kRange10Uni because its
  // index 5 lies outside the range table.
  const std::pair<int, int> constants[] = {{kRange25Uni, kSingleEnded},
                                           {kRange10Bi, kDifferential},
                                           {kRange10Uni, kSingleEnded},
                                           {kRange25Uni, kSingleEnded}};
  std::string expected;
  for (int i = 0; i < 4; ++i)
    expected +=
        Call("me4000AISingle", 0, i, constants[i].first, constants[i].second, kTrigger, 0, 0) +
        " | " + Call("me4000AIDigitToVolt", 0, constants[i].first) + " | ";
  // Every output at the first exchange, 12 and -12 as the limits.
  expected +=
      "me4000AOVoltToDigit(10) | " + Call("me4000AOSingle", 0, 0, kAnalogOut, 0, 0, 32767) +
      " | me4000AOVoltToDigit(-10) | " + Call("me4000AOSingle", 0, 1, kAnalogOut, 0, 0, -32767) +
      " | me4000AOVoltToDigit(1) | " + Call("me4000AOSingle", 0, 2, kAnalogOut, 0, 0, 3277) +
      " | me4000AOVoltToDigit(0) | " + Call("me4000AOSingle", 0, 3, kAnalogOut, 0, 0, 0) +
      " | me4000DIOGetByte(0,0) | me4000DIOSetByte(0,1,129) | me4000DIOGetByte(0,2) | "
      "me4000DIOGetByte(0,3)";
  EXPECT_EQ(Take(ME4000), expected);
  // The pin holds the clamped value, 10, not the 12 the circuit sent.
  EXPECT_EQ(h.PortPin(1, 0), 10.0L) << "the pin shows what was written";
  EXPECT_EQ(h.PortPin(1, 1), -10.0L);

  // The circuit sends 12 and -12 again: written again every cycle; 1.0 and the mask stay.
  for (int cycle = 0; cycle < 2; ++cycle) {
    h.Exchange();
    const QStringList all = QString::fromStdString(Take(ME4000)).split(QStringLiteral(" | "));
    // Only writes are compared: analog output calls and SetByte. The analog and digital reads of
    // each cycle are dropped.
    const QStringList calls = all.filter("me4000AO") + all.filter("SetByte");
    // Because 12 differs from the pin's stored 10 in every cycle, channels 0 and 1 are written
    // each time. Channel 2 at 1.0, channel 3 at 0 and the mask 0x81 match what was written and are
    // skipped.
    EXPECT_EQ(Joined(calls), "me4000AOVoltToDigit(10) | " +
                                 Call("me4000AOSingle", 0, 0, kAnalogOut, 0, 0, 32767) +
                                 " | me4000AOVoltToDigit(-10) | " +
                                 Call("me4000AOSingle", 0, 1, kAnalogOut, 0, 0, -32767));
  }
  // The inputs read the outputs back through the card model.
  EXPECT_NEAR(double(h.DeviceInput(1)), -10.0, 1e-3);
  h.Stop();
}

// Channel count and port direction take effect while the dialog is still open. Rejecting it puts
// both back, while OK keeps them.
TEST_F(Meilhaus, TheME4600DialogChangesChannelsAndDirectionsLiveAndCancelRestoresThem) {
  TDeviceHarness h(QStringLiteral("TME4600"));
  auto& card = h.DeviceAs<TME4600>();
  TIOPort& inputs = *card.Ports[0];
  inputs.Pins[1]->Option1 = 1;
  inputs.Pins[1]->Description = QStringLiteral("Pressure");
  // The count is bounded to 1..32: 40 gives 32 and 0 gives 1. Pins cut away and then added back
  // come back with default settings.
  card.SetChannelCount(40);
  EXPECT_EQ(inputs.Pins.size(), 32u);
  card.SetChannelCount(0);
  EXPECT_EQ(inputs.Pins.size(), 1u);
  card.SetChannelCount(4);
  EXPECT_EQ(inputs.Pins[1]->Option1, 0) << "a dropped channel comes back as made";
  inputs.Pins[1]->Option1 = 1;
  inputs.Pins[1]->Description = QStringLiteral("Pressure");

  // Recorded inside the dialog callback to prove the change was applied before the dialog closed.
  size_t channelsWhileOpen = 0;
  QString portNameWhileOpen;
  h.Configure([&](TDefault_Dlg* d) {
    RowsOf<TSpinProp>(d).at(0)->Ed()->Spin->setValue(6);
    // Combo row 3 is the direction of port C, the card's Ports[4].
    RowsOf<TComboProp>(d).at(3)->Ed()->Combo->setCurrentIndex(1);  // "Port C"
    channelsWhileOpen = inputs.Pins.size();
    portNameWhileOpen = card.Ports[4]->Name;
    d->reject();
  });
  EXPECT_EQ(channelsWhileOpen, 6u);
  EXPECT_EQ(portNameWhileOpen, QStringLiteral("Port C (Ausgang)"));
  EXPECT_EQ(inputs.Pins.size(), 4u);
  // Cancelling restored four channels and port C as an input.
  EXPECT_EQ(card.Ports[4]->Name, QStringLiteral("Port C (Eingang)"));

  h.Configure([&](TDefault_Dlg* d) {
    // Combo row 0 picks the card; index 2 becomes card number 2 in every port's BaseAddress and in
    // the DIOConfig calls.
    RowsOf<TComboProp>(d).at(0)->Ed()->Combo->setCurrentIndex(2);  // "Karte #3"
    RowsOf<TSpinProp>(d).at(0)->Ed()->Spin->setValue(8);
    RowsOf<TComboProp>(d).at(3)->Ed()->Combo->setCurrentIndex(1);
    d->OKBtn->click();
  });
  ASSERT_EQ(inputs.Pins.size(), 8u);
  // Growing from 4 to 8 channels keeps channels 0..3 with their settings and appends AD4..AD7.
  EXPECT_EQ(inputs.Pins[1]->Option1, 1) << "the existing channels keep their settings";
  EXPECT_EQ(inputs.Pins[1]->Description, QStringLiteral("Pressure"));
  EXPECT_EQ(inputs.Pins[7]->Name, QStringLiteral("AD7"));
  EXPECT_FALSE(card.Ports[4]->IsInputPort);
  EXPECT_EQ(card.Ports[5]->BaseAddress, 2);
  EXPECT_EQ(h.Hardware().InputCount, 4 + 8);
  Take(ME4000);
  h.Start();
  // After OK, port C (digital port 2) on card 2 is configured as output at the next start.
  EXPECT_TRUE(Take(ME4000).find(Call("me4000DIOConfig", 2, 2, kPortOut)) != std::string::npos);
  h.Stop();
}

// Editing one pin through the pin list opens a nested dialog with three combos. Choosing index 1
// in each sets range index 1, bipolar and differential, and the range label shows the new summary.
TEST_F(Meilhaus, TheME4600PinDialogSetsRangePolarityAndModeAndThePinsDialogSumsThemUp) {
  TDeviceHarness h(QStringLiteral("TME4600"));
  auto& card = h.DeviceAs<TME4600>();
  TPin& pin = *card.Ports[0]->Pins[1];
  QString before, after;
  h.Configure([&](TDefault_Dlg* d) {
    TPinEdit& editor = *PinPortDlg().PinEdit;
    editor.PortListClick(0);
    editor.GridClick(1);
    ASSERT_EQ(editor.CurrentPin(), &pin);
    before = editor.RangeLabel->text();
    // WhenModal runs the callback once the pin dialog opens modally; edited reports whether it
    // closed with OK.
    auto edited = WhenModal<TDefault_Dlg>(
        [&](TDefault_Dlg* pinDialog) {
          EXPECT_EQ(pinDialog->windowTitle(), pin.Description);
          const auto rows = RowsOf<TComboProp>(pinDialog);
          ASSERT_EQ(rows.size(), 3u);
          for (TComboProp* row : rows) row->Ed()->Combo->setCurrentIndex(1);
          pinDialog->OKBtn->click();
        },
        d);
    editor.ButtonClick();
    EXPECT_TRUE(*edited);
    after = editor.RangeLabel->text();
    d->OKBtn->click();
  });
  EXPECT_EQ(before, QStringLiteral("2.5 Volt, unipolar, single-ended"));
  EXPECT_EQ(after, QStringLiteral("10 Volt, bipolar, differential"));
  EXPECT_EQ(pin.Params[kME4600RangeIndex], 1);
  EXPECT_EQ(pin.Option1, 1);
  EXPECT_EQ(pin.Mode, 1);
}

// Range index 0 reads "2.5 Volt" and 1 reads "10 Volt". Option1 chooses unipolar or bipolar, Mode
// chooses single-ended or differential.
TEST_F(Meilhaus, TheME4600PinSummaryNamesRangePolarityAndMode) {
  TPin pin;
  const std::tuple<int32_t, uint8_t, uint8_t, const char*> cases[] = {
      {0, 0, 0, "2.5 Volt, unipolar, single-ended"},
      {1, 1, 1, "10 Volt, bipolar, differential"},
      {0, 1, 0, "2.5 Volt, bipolar, single-ended"},
  };
  for (const auto& [range, polarity, mode, text] : cases) {
    pin.Params[kME4600RangeIndex] = range;
    pin.Option1 = polarity;
    pin.Mode = mode;
    EXPECT_EQ(TME4600::PinSummary(pin), QString::fromLatin1(text));
  }
}

// For each card kind the counter loads only on a falling edge of the "|LD" output. The load writes
// the value of output "I" with the kind's mode word, then reads the count into "Z". The ME-4600
// kind adds 0x50101 to the mode; the others pass the mode unchanged. Only the ME-1400 kind sets a
// clock source at run start.
TEST_F(Meilhaus, The8254LoadsAtEachFallWithItsKindsModeWordAndLimitedStartValue) {
  struct Kind {
    uint8_t CardKind;
    TFakeControl* Fake;
    const char* Write;
    const char* Read;
    int ModeWord;       // for mode 3
    std::string Start;  // the calls at run start, source 2
  };
  const Kind kinds[] = {
      {0, &ME1400, "me1400CntWrite", "me1400CntRead", 3, Call("me1400CntInitSrc", 1, 5, 2)},
      {1, &ME4000, "me4000CntWrite", "me4000CntRead", 3 + 0x50101, ""},
      {2, &ME8100, "me8100CntWrite", "me8100CntRead", 3, ""},
  };
  // Outputs "I" and "|LD", input "Z".
  for (const Kind& k : kinds) {
    SCOPED_TRACE(int(k.CardKind));
    TDeviceHarness h(QStringLiteral("TME8254"));
    auto& counter = h.DeviceAs<TME8254>();
    // Order: card kind, counter, mode, source.
    counter.Settings = {k.CardKind, 5, 3, 2};
    // BaseAddress is the card number, passed first in every counter call.
    counter.BaseAddress = 1;
    counter.PropagateBaseAddress();
    h.Bench.Set(0, 100.0).Set(1, 0.0);
    h.Start();
    EXPECT_EQ(Take(*k.Fake), k.Start);
    h.Exchange();
    // Each exchange reads the count even when nothing is loaded.
    EXPECT_EQ(Take(*k.Fake), Call(k.Read, 1, 5)) << "low from the start loads nothing";
    h.Bench.Set(1, 5.0);
    h.Exchange(2);
    EXPECT_EQ(Take(*k.Fake), Call(k.Read, 1, 5) + " | " + Call(k.Read, 1, 5))
        << "held high loads nothing";
    h.Bench.Set(1, 0.0);
    h.Exchange();
    // The 5→0 edge writes start value 100 before the same cycle's read.
    EXPECT_EQ(Take(*k.Fake), Call(k.Write, 1, 5, k.ModeWord, 100) + " | " + Call(k.Read, 1, 5));
    EXPECT_EQ(h.DeviceInput(0), 100.0L) << "the count read after the load";
    h.Stop();
  }

  // The start value as the 16-bit counter takes it.
  const std::pair<Extended, int> values[] = {{-5, 0},
                                             {70000, 65535},
                                             {12.4, 12},
                                             {12.6, 13},
                                             {std::numeric_limits<Extended>::quiet_NaN(), 0}};
  // Kind 1, card 0 and counter 0. Each value is loaded by raising "|LD" in one exchange and
  // dropping it in the next, so every value gets its own falling edge.
  TDeviceHarness h(QStringLiteral("TME8254"));
  h.DeviceAs<TME8254>().Settings.CardKind = 1;
  h.Start();
  for (const auto& [value, loaded] : values) {
    h.Bench.Set(0, value).Set(1, 5.0);
    h.Exchange();
    h.Bench.Set(1, 0.0);
    Take(ME4000);
    h.Exchange();
    // The write is the first call of the falling-edge exchange. -5 and NaN give 0, 70000 gives
    // 65535, and 12.4 and 12.6 round to 12 and 13.
    EXPECT_EQ(QString::fromStdString(Take(ME4000)).section(QStringLiteral(" | "), 0, 0),
              QString::fromStdString(Call("me4000CntWrite", 0, 0, 0x50101, loaded)))
        << double(value);
  }
  // One exchange makes one read, so it waits exactly 10 ms.
  EXPECT_EQ(WaitedMs(h, [&] { h.Exchange(); }), 10) << "each read waits 10 ms";
  h.Stop();
}

// A configuration round without a dialog takes back only what the device holds.
TEST_F(Meilhaus, TheME8254KeepsItsCardAndSettingsThroughAConfigurationWithoutDialog) {
  TDeviceHarness h(QStringLiteral("TME8254"));
  auto& counter = h.DeviceAs<TME8254>();
  counter.Settings = {2, 5, 3, 1};
  counter.BaseAddress = 4;
  counter.getKonfigData();
  counter.SetKonfigData();
  EXPECT_EQ(counter.BaseAddress, 4);
  EXPECT_EQ(counter.Settings.CardKind, 2);
  EXPECT_EQ(counter.Settings.Counter, 5);
  EXPECT_EQ(counter.Settings.Mode, 3);
  EXPECT_EQ(counter.Settings.Source, 1);
}

// OE drives 16 output lines. With OE low the outputs go to high impedance before the new word is
// written. With OE high the word is written first, then the outputs are driven. Tristate calls
// come only when OE changes and words only when the mask changes; the first exchange of a run
// issues both anyway.
TEST_F(Meilhaus, TheME8100SwitchesItsOutputsToHighImpedanceAroundOE) {
  TDeviceHarness h(QStringLiteral("TME8100"));
  auto& card = h.DeviceAs<TME8100>();
  ASSERT_EQ(h.Hardware().InputCount, 17) << "16 lines and OE";
  // SinkSource 1 is passed at run start as the last argument of SetSinkSourceMode.
  static_cast<TME8100DIOPort&>(card.Port()).SinkSource = 1;
  Take(ME8100);
  h.Start();
  EXPECT_EQ(Take(ME8100), "me8100SetSinkSourceMode(0,0,1)");
  struct Step {
    bool OE;
    uint16_t Mask;
    const char* Calls;
  };
  // Step 2 keeps mask 1, so only the tristate call happens; step 5 changes nothing and makes no
  // call.
  const Step steps[] = {
      // The first exchange sets the outputs' state either way: here high impedance.
      {false, 1, "me8100DIOSetTristateON(0,0) | me8100DOSetWord(0,0,1)"},
      {true, 1, "me8100DIOSetTristateOFF(0,0)"},
      {true, 3, "me8100DOSetWord(0,0,3)"},
      {false, 7, "me8100DIOSetTristateON(0,0) | me8100DOSetWord(0,0,7)"},
      {false, 7, ""},
      {true, 15, "me8100DOSetWord(0,0,15) | me8100DIOSetTristateOFF(0,0)"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Mask);
    h.Bench.SetBits(0, 16, s.Mask).Set(16, s.OE ? 5.0 : 0.0);
    h.Exchange();
    EXPECT_EQ(Take(ME8100), s.Calls);
  }
  h.Stop();
  // Stop then Start clears the last written mask and OE state, so the same inputs lead to a write
  // and a tristate call again.
  h.Start();
  h.Exchange();
  EXPECT_EQ(Take(ME8100),
            "me8100SetSinkSourceMode(0,0,1) | me8100DOSetWord(0,0,15) | "
            "me8100DIOSetTristateOFF(0,0)")
      << "a new run writes its first mask and drives the outputs again";
  h.Stop();
}

// The letter picks the library port number: ME-1400 D is 8 and F is 10, ME-1000 C is 2, ME-8100 B
// is 1. An output port sets its direction at start and writes mask 0 at the first exchange. After
// switching to input, an exchange makes exactly one read of that port.
TEST_F(Meilhaus, TheDigitalCardsUseTheirPortNumbersBitsAndFirstWrites) {
  struct Case {
    const char* Class;
    TFakeControl* Fake;
    QChar Letter;
    std::string Start;
    std::string FirstWrite;  // of mask 0 at the first exchange
    std::string Read;        // the input port's exchange
  };
  const Case cases[] = {
      {"TME1400", &ME1400, QLatin1Char('D'), "me1400DIOSetPortDirection(0,8,1)",
       "me1400DOSetByte(0,8,0)", "me1400DIGetByte(0,8)"},
      {"TME1400", &ME1400, QLatin1Char('F'), "me1400DIOSetPortDirection(0,10,1)",
       "me1400DOSetByte(0,10,0)", "me1400DIGetByte(0,10)"},
      {"TME1000", &ME1000, QLatin1Char('C'), "me1000DIOSetPortDirection(0,2,1)",
       "me1000DOSetLong(0,2,0)", "me1000DIGetLong(0,2)"},
      // "OE" low: high impedance before the write.
      {"TME8100", &ME8100, QLatin1Char('B'), "me8100SetSinkSourceMode(0,1,0)",
       "me8100DIOSetTristateON(0,1) | me8100DOSetWord(0,1,0)", "me8100DIGetWord(0,1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    TDeviceHarness h(QString::fromLatin1(c.Class));
    // The same path is used for all three card types through the common digital card type.
    auto& card = h.DeviceAs<TMEDigitalCard>();
    card.Port().SetLetter(c.Letter);
    card.RebuildPinList();
    h.Relook();
    h.Bench.SetBits(0, h.Hardware().InputCount, 0);
    EXPECT_EQ(card.Port().Pins[0]->Direction, 1) << "every pin is an output pin";
    EXPECT_EQ(card.Port().Pins[1]->Name, QString(c.Letter) + QStringLiteral("1"));
    Take(*c.Fake);
    h.Start();
    EXPECT_EQ(Take(*c.Fake), c.Start);
    h.Exchange();
    EXPECT_EQ(Take(*c.Fake), c.FirstWrite);
    h.Stop();
    // The port is switched to input and the letter set again before rebuilding, so the read uses
    // the same port number as the output run.
    card.Port().SetInputPort(true);
    card.Port().SetLetter(c.Letter);
    card.RebuildPinList();
    h.Relook();
    h.Start();
    Take(*c.Fake);
    h.Exchange();
    EXPECT_EQ(Take(*c.Fake), c.Read);
    h.Stop();
  }
  // Widths: 32 lines on the ME-1000, the ME-1400's byte masked, a negative ME-8100 word ignored.
  {
    TDeviceHarness h(QStringLiteral("TME1000"));
    h.DeviceAs<TME1000>().Port().SetInputPort(true);
    h.Device().RebuildPinList();
    h.Relook();
    // Bits 0 and 31 of the 32-bit read set the first and last input pin.
    ME1000.Script("me1000DIGetLong", 0x80000001ll);
    h.Start();
    h.Exchange();
    EXPECT_EQ(h.DeviceInput(31), 5.0L);
    EXPECT_EQ(h.DeviceInput(0), 5.0L);
    h.Stop();
  }
  {
    TDeviceHarness h(QStringLiteral("TME1400"));
    h.DeviceAs<TME1400>().Port().SetInputPort(true);
    h.Device().RebuildPinList();
    h.Relook();
    ASSERT_EQ(h.Hardware().OutputCount, 8);
    // A -1 byte is masked to 0xFF, so the highest of the eight pins reads high.
    ME1400.Script("me1400DIGetByte", -1);
    h.Start();
    h.Exchange();
    EXPECT_EQ(h.DeviceInput(7), 5.0L);
    h.Stop();
  }
  {
    TDeviceHarness h(QStringLiteral("TME8100"));
    auto& card = h.DeviceAs<TME8100>();
    card.Port().SetInputPort(true);
    card.Port().SetLetter(QLatin1Char('A'));
    card.RebuildPinList();
    h.Relook();
    ASSERT_EQ(h.Hardware().OutputCount, 16) << "no OE on an input port";
    // Two answers in order: 0xA5 for the first exchange, then -1 for the second.
    ME8100.Script("me8100DIGetWord", 0xA5);
    ME8100.Script("me8100DIGetWord", -1);
    h.Start();
    h.Exchange();
    h.Exchange();
    // The pins keep 0xA5 from the first read: bit 0 high, bit 1 low, bit 7 high.
    EXPECT_EQ(h.DeviceInput(0), 5.0L) << "a negative read leaves the pins";
    EXPECT_EQ(h.DeviceInput(1), 0.0L);
    EXPECT_EQ(h.DeviceInput(7), 5.0L);
    h.Stop();
  }
}

// Changing the port letter renames the port and its pins at once, while the dialog is open. The
// mode row appears only when the direction is output. An output port gains the OE pin once OK is
// clicked.
TEST_F(Meilhaus, TheME8100DialogRenamesThePortAtOnceAndShowsTheModeForOutputs) {
  TDeviceHarness h(QStringLiteral("TME8100"));
  auto& card = h.DeviceAs<TME8100>();
  h.Configure([&](TDefault_Dlg* d) {
    const auto combos = RowsOf<TComboProp>(d);
    ASSERT_EQ(combos.size(), 4u);  // card, port, direction, mode
    EXPECT_TRUE(combos[3]->Visible());
    // Direction index 0 is input; 1 is output.
    combos[2]->Ed()->Combo->setCurrentIndex(0);
    EXPECT_FALSE(combos[3]->Visible()) << "the mode row only for an output";
    combos[1]->Ed()->Combo->setCurrentIndex(1);
    EXPECT_EQ(card.Port().Name, QStringLiteral("ME-8100 Port B"));
    EXPECT_EQ(card.Port().Pins[0]->Name, QStringLiteral("B0"));
    d->OKBtn->click();
  });
  EXPECT_TRUE(card.Port().IsInputPort);
  // As an input port it has only the sixteen lines, and OE is gone.
  EXPECT_EQ(card.Port().Pins.size(), 16u);
  h.Configure([&](TDefault_Dlg* d) {
    const auto combos = RowsOf<TComboProp>(d);
    combos[2]->Ed()->Combo->setCurrentIndex(1);
    combos[3]->Ed()->Combo->setCurrentIndex(1);
    d->OKBtn->click();
  });
  ASSERT_EQ(card.Port().Pins.size(), 17u) << "OE after confirming an output";
  EXPECT_EQ(card.Port().Pins[16]->Name, QStringLiteral("OE"));
  EXPECT_EQ(static_cast<TME8100DIOPort&>(card.Port()).SinkSource, 1);
}

TEST_F(Meilhaus, RecordsKeepLettersDirectionsAndCounterSettingsAfterThePortRecords) {
  // The ME-4600: each digital port's record ends with its direction.
  {
    auto device = NewDevice(QStringLiteral("TME4600"));
    auto& card = dynamic_cast<TME4600&>(*device);
    static_cast<TME4600DPort&>(*card.Ports[3]).SetDirection(1);
    card.RebuildPinList();
    // The ME-4600 record consists of the card's own TIOPort record and the records of ports 0 and
    // 1. Ports 2 to 5 each follow with their direction as an integer, here 1 only for Ports[3].
    const QByteArray record = DeviceRecord(card);
    EXPECT_EQ(record, RecordBytes([&](TStream& s, TWriter& w) {
                card.TIOPort::writeToStream(s, w);
                card.Ports[0]->TIOPort::writeToStream(s, w);
                card.Ports[1]->TIOPort::writeToStream(s, w);
                for (size_t p = 2; p < 6; ++p) {
                  card.Ports[p]->TIOPort::writeToStream(s, w);
                  w.WriteInteger(p == 3 ? 1 : 0);
                }
              }));
    auto copy = ReadNewDevice(QStringLiteral("TME4600"), record);
    EXPECT_FALSE(copy->Ports[3]->IsInputPort);
    EXPECT_EQ(copy->Ports[3]->Name, QStringLiteral("Port B (Ausgang)"));
    // A damaged direction is a new port's input; more channels than the card has keep 32.
    for (int i = 0; i < 36; ++i) card.Ports[0]->AddPin("x", "x", 0, 5, true);
    static_cast<TME4600DPort&>(*card.Ports[4]).Direction = 7;
    card.RebuildPinList();
    copy = ReadNewDevice(QStringLiteral("TME4600"), DeviceRecord(card));
    EXPECT_TRUE(copy->Ports[4]->IsInputPort);
    EXPECT_EQ(copy->Ports[4]->Name, QStringLiteral("Port C (Eingang)"));
    EXPECT_EQ(copy->Ports[0]->Pins.size(), 32u);
  }
  // The digital port cards: the letter after the port record, the ME-8100's mode after it; a
  // letter the card has not reads as a new port's "A".
  struct Letters {
    const char* Class;
    QChar Stored;
    QChar Read;
    int PortNumber;
  };
  // ME-8100 has ports A and B, so C reads as A. ME-1400 reads E as port 9, and Z and '@' fall
  // outside its letters. ME-1000 D is port 3 and E is outside.
  const Letters letters[] = {{"TME8100", QLatin1Char('B'), QLatin1Char('B'), 1},
                             {"TME8100", QLatin1Char('C'), QLatin1Char('A'), 0},
                             {"TME1400", QLatin1Char('E'), QLatin1Char('E'), 9},
                             {"TME1400", QLatin1Char('Z'), QLatin1Char('A'), 0},
                             {"TME1400", QLatin1Char('@'), QLatin1Char('A'), 0},
                             {"TME1000", QLatin1Char('D'), QLatin1Char('D'), 3},
                             {"TME1000", QLatin1Char('E'), QLatin1Char('A'), 0}};
  for (const Letters& l : letters) {
    SCOPED_TRACE(std::string(l.Class) + char(l.Stored.unicode()));
    const QString className = QString::fromLatin1(l.Class);
    auto device = NewDevice(className);
    auto& card = dynamic_cast<TMEDigitalCard&>(*device);
    auto* me8100 = dynamic_cast<TME8100DIOPort*>(&card.Port());
    if (me8100) me8100->SinkSource = 1;
    card.Port().Letter = l.Stored;
    const QByteArray record = DeviceRecord(card);
    // The letter is written as a one-character string after the port record. The ME-8100 adds its
    // SinkSource integer after that.
    EXPECT_EQ(record, RecordBytes([&](TStream& s, TWriter& w) {
                card.TIOPort::writeToStream(s, w);
                card.Port().TIOPort::writeToStream(s, w);
                w.WriteString(QString(l.Stored));
                if (me8100) w.WriteInteger(1);
              }));
    auto copy = ReadNewDevice(className, record);
    auto& port = dynamic_cast<TMEDigitalCard&>(*copy).Port();
    EXPECT_EQ(port.Letter, l.Read);
    EXPECT_EQ(port.PortNumber(), l.PortNumber);
    if (me8100) {
      EXPECT_EQ(static_cast<TME8100DIOPort&>(port).SinkSource, 1);
    }
  }
  // The 8254: four Integers after the inherited device record.
  {
    auto device = NewDevice(QStringLiteral("TME8254"));
    auto& counter = dynamic_cast<TME8254&>(*device);
    counter.Settings = {2, 17, 4, 3};
    // The settings follow the TIOInterface record as four integers, in the order of the Settings
    // fields.
    const QByteArray record = DeviceRecord(counter);
    EXPECT_EQ(record, RecordBytes([&](TStream& s, TWriter& w) {
                counter.TIOInterface::writeToStream(s, w);
                for (int v : {2, 17, 4, 3}) w.WriteInteger(v);
              }));
    auto copy = ReadNewDevice(QStringLiteral("TME8254"), record);
    const TME8254Settings& read = dynamic_cast<TME8254&>(*copy).Settings;
    EXPECT_EQ(read.CardKind, 2);
    EXPECT_EQ(read.Counter, 17);
    EXPECT_EQ(read.Mode, 4);
    EXPECT_EQ(read.Source, 3);
    // A kind outside the three is a damaged record, also one a byte would cut to ME-4600.
    for (int32_t kind : {3, 257, -1}) {
      const QByteArray damaged = RecordBytes([&](TStream& s, TWriter& w) {
        counter.TIOInterface::writeToStream(s, w);
        for (int v : {kind, 17, 4, 3}) w.WriteInteger(v);
      });
      EXPECT_THROW(ReadNewDevice(QStringLiteral("TME8254"), damaged), EReadError) << kind;
    }
  }
  // The ME-1000 keeps its card under "Device", the others under the base address key.
  TIniSection ini(QStringLiteral("1.HW1"));
  auto me1000 = NewDevice(QStringLiteral("TME1000"));
  me1000->BaseAddress = 0x1F;
  ini.Save(*me1000);
  // The card number is written as four hex digits, 0x1F becoming "001F".
  EXPECT_EQ(ini.Text("Device"), "001F");
  auto again = NewDevice(QStringLiteral("TME1000"));
  ini.Load(*again);
  EXPECT_EQ(again->Ports[0]->BaseAddress, 0x1F);
}

// Each card issues only its own entry points. ME94 has three input ports and ME95 two output
// ports. ME96 has one output port and two inputs, ports 1 and 2. Every port access waits 2 ms, so
// three ports take 6 ms and two take 4. Reads repeat each exchange, while an unchanged output mask
// is not written again.
TEST_F(Meilhaus, TheME9xCardsCallTheirOwnEntriesAndWaitTwoMillisecondsPerPort) {
  struct Case {
    const char* Class;
    const char* Start;
    const char* First;
    const char* Second;
    int WaitedMs;
  };
  const Case cases[] = {
      {"TME94", "me94DisableInt(0)", "me94DIGetByte(0,0) | me94DIGetByte(0,1) | me94DIGetByte(0,2)",
       "me94DIGetByte(0,0) | me94DIGetByte(0,1) | me94DIGetByte(0,2)", 6},
      {"TME95", "", "me95DOSetByte(0,0,0) | me95DOSetByte(0,1,0)", "", 4},
      {"TME96", "me96DisableInt(0)",
       "me96DOSetByte(0,0,0) | me96DIGetByte(0,1) | me96DIGetByte(0,2)",
       "me96DIGetByte(0,1) | me96DIGetByte(0,2)", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    TDeviceHarness h(QString::fromLatin1(c.Class));
    h.Bench.SetBits(0, h.Hardware().InputCount, 0);
    // The log is cleared after the harness is built, so the check covers only Start's calls.
    Take(ME9x);
    h.Start();
    EXPECT_EQ(Take(ME9x), c.Start);
    EXPECT_EQ(WaitedMs(h, [&] { h.Exchange(); }), c.WaitedMs);
    EXPECT_EQ(Take(ME9x), c.First);
    h.Exchange();
    EXPECT_EQ(Take(ME9x), c.Second) << "an unchanged mask is not written again";
    h.Stop();
  }
  // Port C shows lines 2 and 4 of its byte.
  TDeviceHarness h(QStringLiteral("TME96"));
  // Eight lines of port B plus the two used lines of port C.
  ASSERT_EQ(h.Hardware().OutputCount, 8 + 2);
  // The byte's bits 2 and 4 give C2 and C4. 0x04 sets only C2, 0x10 only C4, and 0xEB has both
  // bits clear.
  for (const auto& [byte, c2, c4] :
       {std::tuple{0x04, 5.0L, 0.0L}, std::tuple{0x10, 0.0L, 5.0L}, std::tuple{0xEB, 0.0L, 0.0L}}) {
    ME9x.Reset();
    ME9x.Script("me96DIGetByte", byte);
    h.Start();
    h.Exchange();
    h.Stop();
    EXPECT_EQ(h.DeviceInput(8), c2) << byte;
    EXPECT_EQ(h.DeviceInput(9), c4) << byte;
  }
}

// Each exchange reads the relay word, the TTL byte and the opto byte, and waits 52 ms in total.
// The relay word is written only when the word read back differs from the one the circuit sends.
TEST_F(Meilhaus, TheME630ReadsTheRelayWordWritesWhenItDiffersAndWaits) {
  TDeviceHarness h(QStringLiteral("TME630"));
  ASSERT_EQ(h.Hardware().InputCount, 16);
  h.Bench.SetBits(0, 16, 0x0001);
  h.Start();
  EXPECT_EQ(Take(ME630), "");
  // Nothing was called at start, so the first relay write happens here: the card reads back 0
  // while the circuit sends 1.
  EXPECT_EQ(WaitedMs(h, [&] { h.Exchange(); }), 52);
  EXPECT_EQ(Take(ME630),
            "_me630DIGetRelayWord(0) | _me630DOSetRelayWord(0,1) | _me630DIGetTTLByte(0) | "
            "_me630DIGetOptoByte(0)");
  h.Exchange();
  EXPECT_EQ(Take(ME630), "_me630DIGetRelayWord(0) | _me630DIGetTTLByte(0) | _me630DIGetOptoByte(0)")
      << "the card holds the word";
  // Another program switched a relay: the next exchange sets it back.
  ME630.Script("_me630DIGetRelayWord", 0x8001);
  // -1 as the TTL byte; its low eight bits are all set.
  ME630.Script("_me630DIGetTTLByte", -1);
  // Opto answer 0x1A5: bit 0 set and bit 1 clear decide inputs 8 and 9.
  ME630.Script("_me630DIGetOptoByte", 0x1A5);
  h.Exchange();
  // 0x8001 differs from the circuit's 0x0001, so the word is written back.
  EXPECT_EQ(Take(ME630),
            "_me630DIGetRelayWord(0) | _me630DOSetRelayWord(0,1) | _me630DIGetTTLByte(0) | "
            "_me630DIGetOptoByte(0)");
  EXPECT_EQ(h.DeviceInput(7), 5.0L) << "a negative byte takes its low eight bits";
  EXPECT_EQ(h.DeviceInput(8), 5.0L);
  EXPECT_EQ(h.DeviceInput(9), 0.0L);
  h.Stop();
}

// Library answers beyond the normal range must not reach the pins as anything other than defined
// values.
TEST_F(Meilhaus, BadAnswersOfTheLibrariesStayWithinThePins) {
  {
    TDeviceHarness h(QStringLiteral("TME4600"));
    // The lowest raw reading with a NaN voltage still leaves the exchange running.
    ME4000.Script("me4000AISingle", -32768);
    ME4000.ScriptDouble("me4000AIDigitToVolt", std::numeric_limits<double>::quiet_NaN());
    ME4000.Script("me4000DIOGetByte", 0xFF);
    // The first analog output is sent infinity and must be clamped like 12 is.
    h.Bench.Set(0, std::numeric_limits<Extended>::infinity());
    h.Start();
    h.Exchange(2);
    EXPECT_EQ(h.PortPin(1, 0), 10.0L) << "an infinite output is limited";
    // DIOGetByte answering 0xFF sets bit 7 of digital port 0, input 4 + 7.
    EXPECT_EQ(h.DeviceInput(4 + 7), 5.0L);
    h.Stop();
  }
  {
    TDeviceHarness h(QStringLiteral("TME8254"));
    h.DeviceAs<TME8254>().Settings.CardKind = 2;
    ME8100.Script("me8100CntRead", -7);
    h.Start();
    h.Exchange();
    // The count is passed through with its sign, not masked to 16 bits.
    EXPECT_EQ(h.DeviceInput(0), -7.0L) << "the count is signed";
    h.Stop();
  }
}

// When a card's library is missing, opening its properties shows a message with the card's
// caption. For ME-8100, ME-96 and ME-630 the dialog does not open and the result is 2, as when
// cancelled. The ME-4600 shows the message and then its dialog.
TEST_F(Meilhaus, WithoutItsLibraryACardWarnsInsteadOfItsDialogTheME4600ShowsItAnyway) {
  struct Case {
    const char* Class;
    void (*Release)();
    const char* Caption;
    bool Shown;
  };
  const Case cases[] = {
      {"TME8100", meilhaus::UnloadME8100, "Meilhaus ME-8100 Port", false},
      {"TME96", meilhaus::UnloadME9x, "Meilhaus ME-96", false},
      {"TME630", meilhaus::UnloadME630, "ME630", false},
      {"TME4600", meilhaus::UnloadME4000, "ME4600", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    // Keeps the library unloaded for this case and restores it when the case ends.
    TLibraryMissing missing(c.Release);
    TDeviceHarness h(QString::fromLatin1(c.Class));
    TDialogScript script;
    script.ExpectMessage(QString::fromLatin1(c.Caption), IDOK);
    if (c.Shown) {
      EXPECT_EQ(h.Configure([](TDefault_Dlg* d) { d->OKBtn->click(); }), 1);
    } else {
      EXPECT_EQ(h.Hardware().EditProperties(), 2) << "no dialog, as cancelled";
    }
  }
  // No case made any library call while the library was missing.
  for (TFakeControl* fake : {&ME4000, &ME8100, &ME9x, &ME630}) EXPECT_EQ(Take(*fake), "");
}

// The counter keeps its own library handles. Unloading the ME-4000, ME-8100 and ME-1400 card
// libraries leaves them loaded, and the counter's read still reaches the ME-4000 library. Only
// kinds 0 to kCounterKinds-1 have a binding.
TEST_F(Meilhaus, TheCounterBindingsKeepTheirOwnHandlesWhenTheCardsLibrariesAreFreed) {
  TDeviceHarness h(QStringLiteral("TME8254"));
  h.DeviceAs<TME8254>().Settings.CardKind = 1;
  h.Start();
  // Every counter kind's library is loaded here, even those not used by this run.
  for (int kind = 0; kind < meilhaus::kCounterKinds; ++kind)
    ASSERT_TRUE(meilhaus::CounterLibrary(kind)->Load()) << kind;
  for (void (*unload)() : {meilhaus::UnloadME4000, meilhaus::UnloadME8100, meilhaus::UnloadME1400})
    unload();
  EXPECT_FALSE(meilhaus::ME4000Library().Loaded());
  for (int kind = 0; kind < meilhaus::kCounterKinds; ++kind)
    EXPECT_TRUE(meilhaus::CounterLibrary(kind)->Loaded()) << kind;
  Take(ME4000);
  h.Exchange();
  // Card 0, counter 0, as set by the default settings.
  EXPECT_EQ(Take(ME4000), "me4000CntRead(0,0)");
  h.Stop();
  EXPECT_EQ(meilhaus::CounterLibrary(3), nullptr);
  EXPECT_EQ(meilhaus::CounterLibrary(-1), nullptr);
}

TEST_F(Meilhaus, EveryCardHasItsNamesPrefixAndCatalogueLabel) {
  struct Case {
    const char* Class;
    const char* Name;  // English
    const char* Praefix;
    const char* Beschriftung;
    const char* BiboName;
  };
  // BiboName puts a carriage return between the maker and the model.
  const Case cases[] = {
      {"TME4600", "Meilhaus ME-4600 card", "ME4600-", "ME-4600", "Meilhaus\rME-4600"},
      {"TME8254", "Meilhaus 8254 counter", "8254-", "8254", "Meilhaus\r8254 counter"},
      {"TME8100", "Meilhaus ME-8100 Port", "ME8100-", "ME-8100", "Meilhaus\rME-8100 Port"},
      {"TME1000", "Meilhaus ME-1000 Port", "ME1000-", "ME-1000", "Meilhaus\rME-1000 Port"},
      {"TME1400", "Meilhaus ME-1400 Port", "ME1400-", "ME-1400", "Meilhaus\rME-1400 Port"},
      {"TME94", "Meilhaus ME-94", "ME94-", "ME-94", "Meilhaus\rME-94"},
      {"TME95", "Meilhaus ME-95", "ME95-", "ME-95", "Meilhaus\rME-95"},
      {"TME96", "Meilhaus ME-96", "ME96-", "ME-96", "Meilhaus\rME-96"},
      {"TME630", "Meilhaus ME-630", "ME630-", "ME-630", "Meilhaus\rME-630"},
  };
  TLanguageGuard english(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    auto device = NewDevice(QString::fromLatin1(c.Class));
    EXPECT_EQ(device->Name, QString::fromLatin1(c.Name));
    EXPECT_EQ(device->Praefix(), QString::fromLatin1(c.Praefix));
    EXPECT_EQ(device->Beschriftung(), QString::fromLatin1(c.Beschriftung));
    EXPECT_EQ(device->BiboName(), QString::fromLatin1(c.BiboName));
  }
}

// The five combos are kind, card, counter, mode and source. OK stores the choice, and the kind's
// library loads only at the next Start. On a load, card 2, counter 7, mode 4 plus 0x50101 and
// start value 9 reach the ME-4600 write.
TEST_F(Meilhaus, The8254DialogSetsKindCardCounterModeAndSourceForTheNextRun) {
  TDeviceHarness h(QStringLiteral("TME8254"));
  auto& counter = h.DeviceAs<TME8254>();
  meilhaus::CounterLibrary(1)->Unload();  // the new kind's library loads at the run start
  h.Configure([](TDefault_Dlg* d) {
    const auto rows = RowsOf<TComboProp>(d);
    ASSERT_EQ(rows.size(), 5u);
    // Counter row items are "Zähler n", so index 29 is counter 29.
    EXPECT_EQ(rows[2]->Ed()->Combo->itemText(29), QStringLiteral("Zähler 29"));
    EXPECT_EQ(rows[4]->Ed()->Combo->itemText(3), QStringLiteral("PREVIOUS"));
    // Kind 1, card index 2, counter 7, mode 4, source 1.
    for (const auto& [row, index] : {std::pair{0, 1}, {1, 2}, {2, 7}, {3, 4}, {4, 1}})
      rows[size_t(row)]->Ed()->Combo->setCurrentIndex(index);
    d->OKBtn->click();
  });
  EXPECT_EQ(counter.Settings.CardKind, 1);
  EXPECT_EQ(counter.Settings.Counter, 7);
  EXPECT_EQ(counter.Settings.Mode, 4);
  EXPECT_EQ(counter.Settings.Source, 1);
  // Card index 2 becomes BaseAddress 2 of the counter's port.
  EXPECT_EQ(counter.Ports[1]->BaseAddress, 2);
  // OK alone does not load the library.
  EXPECT_FALSE(meilhaus::CounterLibrary(1)->Loaded());
  h.Bench.Set(0, 9.0).Set(1, 5.0);
  h.Start();
  EXPECT_TRUE(meilhaus::CounterLibrary(1)->Loaded());
  h.Exchange();
  h.Bench.Set(1, 0.0);
  Take(ME4000);
  // The 5→0 edge of "|LD" loads the 9 set on output "I".
  h.Exchange();
  EXPECT_EQ(Take(ME4000), Call("me4000CntWrite", 2, 7, 0x50101 + 4, 9) + " | me4000CntRead(2,7)");
  EXPECT_EQ(Take(ME1400), "") << "no clock source but on the ME-1400";
  h.Stop();
}
