// The LabJack U12 against its fake control: the calls of one exchange with their arguments,
// the 100 ms pacing, the pin rules and the dialogs.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "drivers/usb_daq/labjack/labjack_u12.h"
#include "io/pin_editor.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/drivers/automation_fixture.h"

namespace {

using U12 = TLabJack_U12;

// Fixture for the U12 tests: each test starts with TFakeLabJackU12 registered with Ax under
// kLabJackU12Class and the name U12. Ax.Log and the answers set with Ax.Answer are what the tests
// compare and feed.
class LabJackU12 : public AutomationDevice {
 protected:
  void SetUp() override {
    AutomationDevice::SetUp();
    Ax.Register<TFakeLabJackU12>(kLabJackU12Class, QStringLiteral("U12"));
  }
  // Starts and runs the first exchange, 101 ms after the start.
  void StartAndExchange(TDeviceHarness& h) {
    h.Start();
    // 101 rather than 100: the pacing test shows that an exchange runs only once more than 100 ms
    // have passed, so after exactly 100 ms this Exchange would log nothing.
    TComponentBench::Advance(101);
    h.Exchange();
  }
};

// The three BuildCode calls logged at every start, one for each group of four channel numbers from
// 0 to 11.
const QString kChannelCodes =
    "2 BuildCode(i32 0, i32 1, i32 2, i32 3)\n"
    "2 BuildCode(i32 4, i32 5, i32 6, i32 7)\n"
    "2 BuildCode(i32 8, i32 9, i32 10, i32 11)";

// Builds the expected log line of one AISample; led, channels and gains fill its fifth, seventh
// and eighth arguments. channels packs four 4-bit channel numbers with the lowest nibble first:
// 0x3210 stands for channels 0, 1, 2 and 3.
QString Sample(int32_t led, int32_t channels, int32_t gains) {
  return QStringLiteral(
             "1 AISample(i32 0&, i32 0, i32 0&, i32 0, i32 %1, i32 4, i32 %2, i32 %3, i32 0, "
             "i32 0&, single 0&, single 0&, single 0&, single 0&)")
      .arg(led)
      .arg(channels)
      .arg(gains);
}

}  // namespace

TEST_F(LabJackU12, StartBuildsTheCodesAndOneExchangeUpdatesThenSamplesThrice) {
  TDeviceHarness h(QStringLiteral("TLabJack_U12"));
  // With this pin's range parameter at 3, the start logs a fourth BuildCode(1, 3, 1, 1). Read
  // lowest nibble first, those arguments are the gains 0x1131 of the third sample. The first two
  // samples carry gains 0.
  h.DeviceAs<U12>().Ports[U12::AIn]->Pins[2]->Params[kLabJackRangeParam] = 3;
  AllLow(h);
  h.SetPin(U12::ControlPort, 0, 5.0);  // /RES high: no reset
  h.SetPin(U12::ControlPort, 1, 5.0);  // LED on
  // This value reappears as the single 1.25 near the end of the AOUpdate line.
  h.SetPin(U12::AOut, 0, 1.25);
  h.Start();
  EXPECT_EQ(Lines(Ax.Log),
            Lines(QStringList{"create U12"} << kChannelCodes.split('\n')
                                            << "2 BuildCode(i32 1, i32 3, i32 1, i32 1)"));
  Ax.Log.clear();
  // 0x8001 has bits 0 and 15 set, so DIn 0 and 15 read 5 V and DIn 14 reads 0. StateIO's 0x5 has
  // bits 0 and 2 set, which gives IOIn 0 and 2 at 5 V and IOIn 1 at 0.
  Ax.Answer("StateD", {0x8001});
  Ax.Answer("StateIO", {0x5});
  Ax.Answer("Count", {1234});
  // Twelve values cover the three AISample calls of one exchange. AIn pins 0 to 7 take the first
  // eight, so pin i reads i.
  Ax.Answer("AISample", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  TComponentBench::Advance(101);
  h.Exchange();
  // One exchange logs one AOUpdate and then three AISamples, one per channel group. The led
  // argument is 1 because ControlPort pin 1 was set high.
  EXPECT_EQ(Lines(Ax.Log),
            Lines({"6 AOUpdate(i32 0&, i32 0, i32 65535, i32 15, i32 0&, i32 0&, i32 1, i32 0, "
                   "double 0&, single 1.25, single 0)",
                   Sample(1, 0x3210, 0), Sample(1, 0x7654, 0), Sample(1, 0xBA98, 0x1131)}));
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(h.PortPin(U12::AIn, i), Extended(i)) << i;
  EXPECT_EQ(h.PortPin(U12::CounterPort, 0), 1234);
  EXPECT_EQ(h.PortPin(U12::IOIn, 0), 5.0);
  EXPECT_EQ(h.PortPin(U12::IOIn, 1), 0.0);
  EXPECT_EQ(h.PortPin(U12::IOIn, 2), 5.0);
  EXPECT_EQ(h.PortPin(U12::DIn, 0), 5.0);
  EXPECT_EQ(h.PortPin(U12::DIn, 14), 0.0);
  EXPECT_EQ(h.PortPin(U12::DIn, 15), 5.0);
  h.Stop();
}

// Each Advance adds to the clock, and a step counts as exchanging if the log grew. Trace: 0 and
// 100 ms give nothing, and the 1 ms more (101 in all) runs one exchange. Then 50 ms gives nothing
// and 51 ms more (101 since that exchange) runs one. The pause is measured from the last exchange
// that ran, not from the last call.
TEST_F(LabJackU12, AtMostOneExchangeEvery100Ms) {
  TDeviceHarness h(QStringLiteral("TLabJack_U12"));
  h.Start();
  Ax.Log.clear();
  const struct {
    int64_t AdvanceMs;
    bool Exchanges;
  } steps[] = {{0, false}, {100, false}, {1, true}, {50, false}, {51, true}, {101, true}};
  for (const auto& step : steps) {
    TComponentBench::Advance(step.AdvanceMs);
    const qsizetype before = Ax.Log.size();
    h.Exchange();
    EXPECT_EQ(Ax.Log.size() > before, step.Exchanges) << "after " << step.AdvanceMs << " ms";
  }
  h.Stop();
}

TEST_F(LabJackU12, DirectionResetLedAndOutputRules) {
  struct Case {
    const char* What;
    std::vector<std::tuple<size_t, size_t, double>> Pins;  // port, pin, value
    const char* Update;  // the AOUpdate arguments after the local ID and the 0
  };
  // The first two i32 after the 0 are masks of output lines. With all pins low, all 16 D bits and
  // all 4 IO bits are set (65535, 15). In the second case, DDir 0 and DDir 15 clear bits 0 and 15,
  // giving 65535 - 1 - 32768 = 32766; IODir 2 gives 15 - 4 = 11. In the third case, DOut 1 and 8
  // give 2 + 256 = 258, and IOOut 3 gives 8. The sixth value is 1 when /RES is below 2.5 V.
  const Case cases[] = {
      {"all low: every line an output, /RES low resets",
       {},
       "i32 65535, i32 15, i32 0&, i32 0&, i32 1, i32 1, double 0&, single 0, single 0"},
      {"a high direction pin makes its line an input; 2.5 is not high",
       {{U12::DDir, 0, 5}, {U12::DDir, 15, 2.6}, {U12::DDir, 3, 2.5}, {U12::IODir, 2, 5}},
       "i32 32766, i32 11, i32 0&, i32 0&, i32 1, i32 1, double 0&, single 0, single 0"},
      {"states of the high output pins",
       {{U12::DOut, 1, 5}, {U12::DOut, 8, 3}, {U12::IOOut, 3, 5}},
       "i32 65535, i32 15, i32 258&, i32 8&, i32 1, i32 1, double 0&, single 0, single 0"},
      {"/RES at 2.5 is not below it: no reset",
       {{U12::ControlPort, 0, 2.5}},
       "i32 65535, i32 15, i32 0&, i32 0&, i32 1, i32 0, double 0&, single 0, single 0"},
      {"outputs clamped to 0 .. 5",
       {{U12::AOut, 0, 7.5}, {U12::AOut, 1, -1}},
       "i32 65535, i32 15, i32 0&, i32 0&, i32 1, i32 1, double 0&, single 5, single 0"},
  };
  for (const Case& c : cases) {
    // Each case builds a fresh harness, so the pins of one case never carry into the next.
    TDeviceHarness h(QStringLiteral("TLabJack_U12"));
    AllLow(h);
    for (const auto& [port, pin, value] : c.Pins) h.SetPin(port, pin, value);
    StartAndExchange(h);
    const QStringList updates = Ax.Calls(QStringLiteral("AOUpdate"));
    ASSERT_FALSE(updates.isEmpty()) << c.What;
    // Only the last AOUpdate is compared; with a single exchange per case it is also the only one.
    EXPECT_EQ(updates.last().toStdString(),
              "6 AOUpdate(i32 0&, i32 0, " + std::string(c.Update) + ")")
        << c.What;
    h.Stop();
  }
}

// Two exchanges with /RES low: the reset flag is 1 in both updates, not only in the first. The LED
// pin is low, so the first sample's led argument is 0.
TEST_F(LabJackU12, ResetStaysLowAtEveryUpdateAndTheLedGoesIntoTheSamples) {
  TDeviceHarness h(QStringLiteral("TLabJack_U12"));
  AllLow(h);
  StartAndExchange(h);
  TComponentBench::Advance(101);
  h.Exchange();
  const QStringList updates = Ax.Calls(QStringLiteral("AOUpdate"));
  ASSERT_EQ(updates.size(), 2);
  for (const QString& u : updates)
    EXPECT_TRUE(u.contains("i32 1, i32 1, double")) << u.toStdString();
  EXPECT_EQ(Ax.Calls(QStringLiteral("AISample")).first(), Sample(0, 0x3210, 0));
  h.Stop();
}

TEST_F(LabJackU12, DifferentialPairsTakeTheThirdSampleAfterTheSingleEndedValues) {
  TDeviceHarness h(QStringLiteral("TLabJack_U12"));
  TIOPort& ain = *h.Device().Ports[U12::AIn];
  ain.Pins[2]->Mode = 1;  // AI2/AI3 differential
  ain.Pins[3]->Mode = 1;  // AI3's own setting does nothing
  // Twelve values: 0 to 7 for the single-ended reads, then 20 to 23 for the third sample.
  Ax.Answer("AISample", {0, 1, 2, 3, 4, 5, 6, 7, 20, 21, 22, 23});
  StartAndExchange(h);
  // Pins 2 and 3 both take 21, the second value of the third sample, because AI2/AI3 is the second
  // pair. All other pins keep their single-ended values.
  const Extended expected[8] = {0, 1, 21, 21, 4, 5, 6, 7};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(h.PortPin(U12::AIn, i), expected[i]) << "AI" << i;
  h.Stop();
}

TEST_F(LabJackU12, AFailingControlLeavesTheInputsAndTheRunGoesOn) {
  TDeviceHarness h(QStringLiteral("TLabJack_U12"));
  // A single answer value: only AIn 0 is checked, and it reads 1.5.
  Ax.Answer("AISample", {1.5});
  StartAndExchange(h);
  EXPECT_EQ(h.PortPin(U12::AIn, 0), 1.5);
  Ax.Answer("AISample", {9});
  // Each member fails in turn, and AIn 0 keeps 1.5 although the answer is now 9. A failing
  // AOUpdate also leaves the inputs untouched for that exchange.
  for (const char* member : {"AOUpdate", "AISample"}) {
    Ax.Fail(member);
    TComponentBench::Advance(101);
    h.Exchange();
    EXPECT_EQ(h.PortPin(U12::AIn, 0), 1.5) << member;
  }
  // With no Fail set, this exchange reads 9 again: a failure does not end the run.
  TComponentBench::Advance(101);
  h.Exchange();
  EXPECT_EQ(h.PortPin(U12::AIn, 0), 9);
  h.Stop();
}

TEST_F(LabJackU12, ReadingAProjectSetsTheLowerEndsToTheNegativeUpperEnds) {
  TDeviceHarness h(QStringLiteral("TLabJack_U12"));
  TIOPort& ain = *h.Device().Ports[U12::AIn];
  ain.Pins[1]->Min = 0;
  ain.Pins[1]->Max = 4;
  ain.Pins[3]->RangeAdjustable = true;
  // Pin 1 comes back with Min -4, the negative of its Max of 4. Pin 0 reads -10 without being
  // touched. RangeAdjustable is true after reading only on even pins, so pin 3's true is dropped.
  auto copy = h.RoundTrip();
  const TIOPort& read = *copy->Device->Ports[U12::AIn];
  EXPECT_EQ(read.Pins[1]->Min, -4);
  EXPECT_EQ(read.Pins[0]->Min, -10);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(read.Pins[i]->RangeAdjustable, i % 2 == 0) << i;
}

TEST_F(LabJackU12, DamagedRecordsTouchOnlyTheModulesLinesOrAreRefused) {
  // D ports with more pins than the module's sixteen lines: pins past them move no line.
  {
    TDeviceHarness h(QStringLiteral("TLabJack_U12"));
    // Pins 16 to 32 are added to each D port, 17 more per port, all outputs.
    for (size_t port : {U12::DDir, U12::DOut})
      for (int i = 16; i < 33; ++i)
        h.Device().Ports[port]->AddPin(QStringLiteral("D"), QStringLiteral("D"), 0, 5, false)
            .Direction = 1;
    h.Device().RebuildPinList();
    TComponentBench bench(h.RoundTrip());
    TIOInterface& device = *static_cast<TBTHardware&>(bench.Component()).Device;
    const auto& proxies = device.Pins;
    int32_t driven = 0;
    for (int32_t i = 0; i < device.OutputPinCount; ++i) {
      // Only the last added pin of each port (PinIndex 32) is driven to 5 V, so exactly two pins
      // are high. The AOUpdate still shows mask 65535 and state 0&, so neither pin reached a line.
      const bool past = proxies[size_t(i)]->PinIndex == 32;
      bench.Set(i, past ? 5.0 : 0.0);
      driven += past;
    }
    ASSERT_EQ(driven, 2);
    bench.Start();
    TComponentBench::Advance(101);
    bench.Step();
    EXPECT_EQ(Ax.Calls(QStringLiteral("AOUpdate")).value(0).toStdString(),
              "6 AOUpdate(i32 0&, i32 0, i32 65535, i32 15, i32 0&, i32 0&, i32 1, i32 1, "
              "double 0&, single 0, single 0)");
    bench.Stop();
  }
  // A range upside down, which no dialog makes: the output's, or an input's upper end below 0
  // (its lower end is the upper end's negative).
  for (auto [port, pin] : {std::pair{U12::AOut, 0}, std::pair{U12::AIn, 2}}) {
    auto device = NewDevice(QStringLiteral("TLabJack_U12"));
    TPin& damaged = *device->Ports[port]->Pins[size_t(pin)];
    // Min above Max: reading the record must throw EDeviceRecordError rather than accept it.
    damaged.Min = 5;
    damaged.Max = -5;
    EXPECT_THROW(ReadNewDevice(QStringLiteral("TLabJack_U12"), DeviceRecord(*device)),
                 EDeviceRecordError)
        << "port " << int(port);
  }
}

TEST_F(LabJackU12, LocalIdIsDecimalAndBadTextIsRefused) {
  TDeviceHarness h(QStringLiteral("TLabJack_U12"));
  // Returns Configure's result: 1 when the text was accepted, 2 when it was refused and the dialog
  // was cancelled.
  const auto type = [&](const QString& text) {
    return h.Configure([&](TDefault_Dlg* d) {
      auto* id = Row<TEditProp>(d, QStringLiteral("Local ID (LJControlPanel)"));
      ASSERT_NE(id, nullptr);
      id->Ed()->Edit->setText(text);
      d->OKBtn->click();
      // A dialog still shown after OK means the text was refused. Button1 closes it so that
      // Configure can return.
      if (d->isVisible()) d->Button1->click();  // refused
    });
  };
  EXPECT_EQ(type(QStringLiteral("12")), 1);
  EXPECT_EQ(h.Device().BaseAddress, 12);
  // Text that is no number, and a number longer than the row's range, are refused whole.
  for (const char* typed : {"1x", "10000"}) {
    TDialogScript script;
    // The refusal message, in the German the program shows, must match exactly. "1x" is not a
    // number and "10000" is above 9999.
    script.ExpectMessage(QStringLiteral("\"Local ID (LJControlPanel)\": \"%1\" ist nicht erlaubt.\n"
                                        "Bitte eine Zahl von 0 bis 9999 eingeben.")
                             .arg(QLatin1String(typed)),
                         IDOK);
    EXPECT_EQ(type(QLatin1String(typed)), 2);
  }
  // Both refused texts left the earlier 12 in place.
  EXPECT_EQ(h.Device().BaseAddress, 12);
  TLabJack_U12 other;
  other.Create();
  // CopyIni carries the local ID to a device created fresh.
  h.CopyIni(other);
  EXPECT_EQ(other.BaseAddress, 12);
}

TEST_F(LabJackU12, ThePinDialogSetsModeAndRangeAndStaysInstalled) {
  TDeviceHarness h(QStringLiteral("TLabJack_U12"));
  auto& device = h.DeviceAs<U12>();
  TPin& ai2 = *device.Ports[U12::AIn]->Pins[2];
  // OnConfigure is checked only after getKonfigData and ShowPin have run on this pin.
  device.getKonfigData();
  TPinEdit& editor = *PinPortDlg().PinEdit;
  editor.ShowPin(&ai2);
  // Two rounds with range index 4 and then 5. The hook must still be set in the second round, and
  // the last round decides the final values.
  for (int round = 0; round < 2; ++round) {
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
      Row<TComboProp>(d, Translate(QStringLiteral("Modus")))->Ed()->Combo->setCurrentIndex(1);
      Row<TComboProp>(d, Translate(QStringLiteral("Bereich")))
          ->Ed()
          ->Combo->setCurrentIndex(4 + round);
      d->OKBtn->click();
    });
    ASSERT_TRUE(editor.OnConfigure) << "round " << round;
    editor.OnConfigure(&editor);
    EXPECT_TRUE(*shown);
  }
  EXPECT_EQ(ai2.Mode, 1);
  // The range parameter equals the combo index of the last round (5), and the bounds then become
  // ±2.
  EXPECT_EQ(ai2.Params[kLabJackRangeParam], 5);
  EXPECT_EQ(ai2.Max, 2);
  EXPECT_EQ(ai2.Min, -2);
  ReleasePinEditor();
}

TEST(LabJackU12WithoutControl, WarnsThenShowsTheDialogAndCallsNothing) {
  RegisterDriverTestClasses();
  // A plain TEST, so no fixture registers the fake: the local ax stays empty, and Control() is
  // null.
  TFakeAutomation ax;  // nothing registered
  TDeviceHarness h(QStringLiteral("TLabJack_U12"));
  EXPECT_EQ(h.DeviceAs<U12>().Control(), nullptr);
  TDialogScript script;
  script.ExpectMessage(kDriverMissing, IDOK);
  // The missing-driver warning comes first, then the dialog, whose Button1 gives 2.
  EXPECT_EQ(h.Configure([](TDefault_Dlg* d) { d->Button1->click(); }), 2);
  h.SetPin(U12::AOut, 0, 3);
  h.Start();
  TComponentBench::Advance(500);
  h.Exchange(3);
  h.Stop();
  // Starting, three exchanges over 500 ms and stopping made no call to any control.
  EXPECT_TRUE(ax.Log.isEmpty());
}
