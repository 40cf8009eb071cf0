// The LibadX device and the iM-AD25a against a fake LIBADX control: one control per device
// string, the calls of each function, the pacing and the pauses, and what a failing control
// or a bad dialog entry does. The manager lives as long as the program, so every test uses
// device strings of its own.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "drivers/usb_daq/bmc/im_ad25a.h"
#include "drivers/usb_daq/bmc/libadx.h"
#include "tests/drivers/automation_fixture.h"

namespace {

// Fixture for the LibadX tests. Before each test it registers TFakeLibadx under kLibadxClass, so
// every device started through a harness reaches that fake. The helpers build devices through
// their dialogs rather than by setting fields, so the dialog's parsing is exercised as well.
class Libadx : public AutomationDevice {
 protected:
  void SetUp() override {
    AutomationDevice::SetUp();
    // The name given here is the one that appears in the "create LIBADX" and "free LIBADX" log
    // lines that the tests compare against.
    Ax.Register<TFakeLibadx>(kLibadxClass, QStringLiteral("LIBADX"));
  }

  // A LibadX device on that string with function, index and range set through its dialog.
  static std::unique_ptr<TDeviceHarness> Device(const QString& deviceString, int32_t function = 3,
                                                const QString& index = QStringLiteral("0"),
                                                const QString& range = QStringLiteral("0")) {
    // Index and range go in as text because the dialog rows are edits. The default function 3
    // issues DigitalOut, as the table in EachFunctionCallsItsMember shows.
    auto h = std::make_unique<TDeviceHarness>(QStringLiteral("TBMC_LIBADX"));
    // The lambda captures the parameters by reference. This is safe because Configure runs it
    // before this function returns.
    h->Configure([&](TDefault_Dlg* d) {
      Row<TEditProp>(d, QStringLiteral("Open"))->Ed()->Edit->setText(deviceString);
      Row<TComboProp>(d, QStringLiteral("Function"))->Ed()->Combo->setCurrentIndex(function);
      Row<TEditProp>(d, QStringLiteral("Index"))->Ed()->Edit->setText(index);
      Row<TEditProp>(d, QStringLiteral("Range/Line"))->Ed()->Edit->setText(range);
      d->OKBtn->click();
    });
    return h;
  }
  // Shortcut to the device's single port, whose fields hold the function, index and range taken
  // from the dialog.
  static TBMC_LIBADXPort& Port(TDeviceHarness& h) { return h.DeviceAs<TBMC_LIBADX>().Port(); }
  int32_t Count(const QString& line) const { return int32_t(Ax.Log.count(line)); }
};

}  // namespace

// Device strings are matched with case counted. a and b share the control for "share:1", and
// "SHARE:1" gets a second one, so there are two creates. Stopping a closes nothing while b still
// holds the control. b's stop closes it with member 2 and frees it. c's stop releases the last
// one, leaving none alive.
TEST_F(Libadx, OneControlPerStringClosedAtTheLastStopAndCaseCounts) {
  auto a = Device(QStringLiteral("share:1"));
  auto b = Device(QStringLiteral("share:1"));
  auto c = Device(QStringLiteral("SHARE:1"));
  for (auto* h : {a.get(), b.get(), c.get()}) h->Start();
  EXPECT_EQ(Lines(Ax.Log), Lines({"create LIBADX", "1 Open(wstr \"share:1\")", "create LIBADX",
                                  "1 Open(wstr \"SHARE:1\")"}));
  Ax.Log.clear();
  a->Stop();
  EXPECT_TRUE(Ax.Log.isEmpty());
  b->Stop();
  EXPECT_EQ(Lines(Ax.Log), Lines({"2 Close()", "free LIBADX"}));
  c->Stop();
  EXPECT_EQ(Ax.Alive, 0);
}

// a acquired "key:a" at start. Its stop closes that control even though DeviceString now reads
// "key:b". b's control stays open and still answers the DigitalIn call afterwards.
TEST_F(Libadx, AStopReleasesTheStringItAcquiredThoughTheDialogChangedIt) {
  auto a = Device(QStringLiteral("key:a"));
  auto b = Device(QStringLiteral("key:b"), 2);
  a->Start();
  b->Start();
  a->DeviceAs<TBMC_LIBADX>().DeviceString = QStringLiteral("key:b");  // confirmed during the run
  Ax.Log.clear();
  a->Stop();
  EXPECT_EQ(Lines(Ax.Log), Lines({"2 Close()", "free LIBADX"}));
  Ax.Log.clear();
  // Queues 7 as the reply to DigitalIn. b runs function 2 on index 0, so port 0's pin 0 takes that
  // value.
  Ax.Answer("DigitalIn", {7});
  b->Exchange();
  EXPECT_EQ(Lines(Ax.Log), Lines({"17 DigitalIn(i32 0)"}));
  EXPECT_EQ(b->PortPin(0, 0), 7);
  b->Stop();
  EXPECT_EQ(Ax.Alive, 0);
}

// Function numbers 0 to 6 map to members 15 to 21. Odd functions and function 6 create an output
// pin, which gets 2.5 before the start. Input functions read the answer 1. DigitalInLine turns
// that 1 into 5 on the pin, and DigitalOutLine sends 2.5 as bool16 0.
TEST_F(Libadx, EachFunctionCallsItsMember) {
  struct Case {
    int32_t Function;
    const char* Call;  // of the first exchange, index 3, range or line 2, an output at 2.5
    Extended Pin;      // afterwards; inputs read 1 from the control
  };
  const Case cases[] = {
      {0, "15 AnalogIn(i32 3, i32 2)", 1},
      {1, "16 AnalogOut(i32 3, i32 2, single 2.5)", 2.5},
      {2, "17 DigitalIn(i32 3)", 1},
      {3, "18 DigitalOut(i32 3, i32 2)", 2.5},
      {4, "19 DigitalInLine(i32 3, i32 2)", 5},
      {5, "20 DigitalOutLine(i32 3, i32 2, bool16 0)", 2.5},
      {6, "21 DigitalDirection(i32 3, i32 2)", 2.5},
  };
  for (const Case& c : cases) {
    const QString key = QStringLiteral("function:%1").arg(c.Function);
    // The range text " 2" has a leading space, and the dialog still takes it as 2.
    auto h = Device(key, c.Function, QStringLiteral("3"), QStringLiteral(" 2"));
    TBMC_LIBADXPort& port = Port(*h);
    ASSERT_EQ(port.Pins.size(), 1u);
    EXPECT_EQ(port.Pins[0]->Direction == 1, c.Function % 2 == 1 || c.Function == 6) << c.Function;
    if (port.Pins[0]->Direction == 1) h->SetPin(0, 0, 2.5);
    // An answer is queued for every case. Output functions never call these members, so the answer
    // goes unused there.
    Ax.Answer(c.Function == 0 ? "AnalogIn" : c.Function == 2 ? "DigitalIn" : "DigitalInLine", {1});
    h->Start();
    Ax.Log.clear();
    h->Exchange();
    EXPECT_EQ(Lines(Ax.Log), c.Call) << c.Function;
    EXPECT_EQ(port.Pins[0]->Value, c.Pin) << c.Function;
    h->Stop();
  }
}

// The first exchange calls AnalogIn and moves the bench clock by 5 ticks. The next 100 exchanges
// make no call, and the 102nd reads again.
TEST_F(Libadx, OneExchangeIn101CyclesEachFollowedBy5Ms) {
  auto h = Device(QStringLiteral("pace"), 0);
  h->Start();
  const auto reads = [&] { return Ax.Calls(QStringLiteral("AnalogIn")).size(); };
  const uint32_t before = TComponentBench::Clock().TickCount;
  h->Exchange();
  EXPECT_EQ(reads(), 1);
  EXPECT_EQ(TComponentBench::Clock().TickCount - before, 5u);
  h->Exchange(100);
  EXPECT_EQ(reads(), 1);
  h->Exchange();
  EXPECT_EQ(reads(), 2);
  h->Stop();
}

// Trace of the writes. 2.5 is forced at the first cycle as bool16 0, and the second cycle writes
// nothing. 2.6 flips the state to -1 and is written. 4 keeps the state at -1, so nothing is
// written. After the restart the unchanged -1 is forced once more, giving three calls.
TEST_F(Libadx, OutputsAreForcedOnceAfterEachStartThenWrittenOnChange) {
  auto h = Device(QStringLiteral("force"), 5, QStringLiteral("1"), QStringLiteral("4"));
  h->SetPin(0, 0, 2.5);
  const auto cycle = [&] { h->Exchange(101); };
  h->Start();
  cycle();
  cycle();
  h->SetPin(0, 0, 2.6);
  cycle();
  h->SetPin(0, 0, 4);
  cycle();
  h->Stop();
  h->Start();
  cycle();
  h->Stop();
  EXPECT_EQ(Lines(Ax.Calls(QStringLiteral("DigitalOutLine"))),
            Lines({"20 DigitalOutLine(i32 1, i32 4, bool16 0)",
                   "20 DigitalOutLine(i32 1, i32 4, bool16 -1)",
                   "20 DigitalOutLine(i32 1, i32 4, bool16 -1)"}));
}

// Function 0 makes AnalogIn raise. Function 1 changes the output to 4 so that a write happens, and
// then AnalogOut raises. In both cases the pin then reads 0, whatever it held before.
TEST_F(Libadx, ARaisingCallSetsThePinTo0) {
  for (int32_t function : {0, 1}) {
    auto h = Device(QStringLiteral("raise:%1").arg(function), function);
    if (function == 1) h->SetPin(0, 0, 3);
    Ax.Answer("AnalogIn", {std::nan(""), 1e300});
    h->Start();
    h->Exchange(101);
    Ax.Fail(function == 0 ? "AnalogIn" : "AnalogOut");
    if (function == 1) h->SetPin(0, 0, 4);
    h->Exchange();
    EXPECT_EQ(Port(*h).Pins[0]->Value, 0.0) << function;
    h->Stop();
  }
}

// The factory counts its calls and always throws. Across two start and stop runs it is called
// once, because the manager keeps an entry for "broken" with no control and does not retry. No
// call reaches the pin, so it keeps 1.5.
TEST_F(Libadx, AStringWhoseControlFailedIsNotTriedAgain) {
  int32_t attempts = 0;
  RegisterAutomationClass(kLibadxClass, [&]() -> std::unique_ptr<IAutomationObject> {
    ++attempts;
    throw EAutomationError(QStringLiteral("not registered"));
  });
  auto h = Device(QStringLiteral("broken"), 0);
  Port(*h).Pins[0]->SetValue(1.5);
  for (int run = 0; run < 2; ++run) {
    h->Start();
    h->Exchange(3);
    h->Stop();
  }
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(Port(*h).Pins[0]->Value, 1.5);
  const auto& entries = LibadxManager().Devices();
  EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const TLibadxManager::TEntry& e) {
    return e.DeviceString == "broken" && !e.Control;
  }));
}

// Each refused text raises a message, answered with IDOK, and leaves the dialog open. Button1 then
// dismisses the dialog so that Configure returns. The function combo was also moved to 0, yet the
// port keeps 5, 4 and 6, so nothing from the refused dialog is taken.
TEST_F(Libadx, NumbersThatAreNoneAreRefusedAndChangeNothing) {
  auto h = Device(QStringLiteral("texts"), 5, QStringLiteral("4"), QStringLiteral("6"));
  for (const char* bad : {"x1", "1.5", ""}) {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("\"Range/Line\": \"%1\" ist nicht erlaubt.")
                             .arg(QString::fromLatin1(bad)),
                         IDOK);
    h->Configure([&](TDefault_Dlg* d) {
      Row<TComboProp>(d, QStringLiteral("Function"))->Ed()->Combo->setCurrentIndex(0);
      Row<TEditProp>(d, QStringLiteral("Range/Line"))
          ->Ed()
          ->Edit->setText(QString::fromLatin1(bad));
      d->OKBtn->click();
      EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
      d->Button1->click();
    });
    EXPECT_EQ(Port(*h).FunctionIndex, 5) << bad;
    EXPECT_EQ(Port(*h).ChannelIndex, 4) << bad;
    EXPECT_EQ(Port(*h).RangeOrLine, 6) << bad;
  }
}

// Function 4 creates the pin named "DIN". The round trip keeps the negative index -2 and the
// user's description. CopyIni carries the device string into a separately created device.
TEST_F(Libadx, TheRecordAndTheIniKeepStringFunctionIndexAndRange) {
  auto h = Device(QStringLiteral("ini:7"), 4, QStringLiteral("-2"), QStringLiteral("9"));
  Port(*h).Pins[0]->Description = QStringLiteral("edited");
  auto copy = h->RoundTrip();
  auto& read = dynamic_cast<TBMC_LIBADX&>(*copy->Device);
  EXPECT_EQ(read.DeviceString, "ini:7");
  EXPECT_EQ(read.Port().FunctionIndex, 4);
  EXPECT_EQ(read.Port().ChannelIndex, -2);
  EXPECT_EQ(read.Port().RangeOrLine, 9);
  EXPECT_EQ(read.Port().Pins[0]->Name, "DIN");
  EXPECT_EQ(read.Port().Pins[0]->Description, "edited") << "the function's pin, named by the user";
  TBMC_LIBADX other;
  other.Create();
  h->CopyIni(other);
  EXPECT_EQ(other.DeviceString, "ini:7");
}

// Only the automation fake is built here, with no LIBADX class registered. Each dialog still
// returns 1 with no message scripted. The 202 exchanges span two 101-exchange cycles without a
// single logged call.
TEST(LibadxWithoutControl, BothDevicesShowTheirDialogSilentlyAndStayIdle) {
  RegisterDriverTestClasses();
  TFakeAutomation ax;
  for (const char* cls : {"TBMC_LIBADX", "TBMC_AD25A"}) {
    TDeviceHarness h(QString::fromLatin1(cls));
    EXPECT_EQ(h.Configure([](TDefault_Dlg* d) { d->OKBtn->click(); }), 1) << cls;
    h.Start();
    h.Exchange(202);
    h.Stop();
  }
  TDeviceHarness converter(QStringLiteral("TBMC_AD25A"));
  converter.Device().Ports[0]->Pins[3]->SetValue(1.5);
  converter.Start();
  converter.Exchange(202);
  converter.Stop();
  EXPECT_EQ(converter.PortPin(0, 3), 1.5);  // inputs keep their values
  EXPECT_TRUE(ax.Log.isEmpty());
}

namespace {

// Builds on the Libadx fixture, so the fake is registered. It finds the converter's dialog rows by
// their translated captions.
class IMAD25a : public Libadx {
 protected:
  static std::unique_ptr<TDeviceHarness> Converter(const QString& ip, int32_t range = 1) {
    auto h = std::make_unique<TDeviceHarness>(QStringLiteral("TBMC_AD25A"));
    h->Configure([&](TDefault_Dlg* d) {
      Row<TEditProp>(d, Translate(QStringLiteral("Adresse")) + " (IP)")->Ed()->Edit->setText(ip);
      Row<TComboProp>(d, Translate(QStringLiteral("Bereich")))->Ed()->Combo->setCurrentIndex(range);
      d->OKBtn->click();
    });
    return h;
  }
};

}  // namespace

TEST_F(IMAD25a, ConvertersOnOneAddressShareTheImControl) {
  auto a = Converter(QStringLiteral("10.0.0.5"));
  auto b = Converter(QStringLiteral("10.0.0.5"));
  a->Start();
  b->Start();
  EXPECT_EQ(Lines(Ax.Log), Lines({"create LIBADX", "1 Open(wstr \"im:10.0.0.5\")"}));
  a->Stop();
  b->Stop();
  EXPECT_EQ(Ax.Alive, 0);
}

// Reads take channels 1 to 16 into pins 0 to 15, with the range index as the second argument. Each
// of the 16 reads and 4 line writes is followed by 25 ticks, which gives (16 + 4) × 25 = 500. Both
// ranges give pins a span of 0 to 10.
TEST_F(IMAD25a, RangeIsPassedAndEveryReadIsFollowedBy25Ms) {
  for (int32_t range : {0, 1}) {
    auto h = Converter(QStringLiteral("10.0.1.%1").arg(range), range);
    for (int i = 0; i < 4; ++i) h->SetPin(1, size_t(i), 0);
    Ax.Answer("AnalogIn", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    h->Start();
    Ax.Log.clear();
    const uint32_t before = TComponentBench::Clock().TickCount;
    h->Exchange();
    // The four lines, written at the first exchange, pause as the reads do.
    EXPECT_EQ(TComponentBench::Clock().TickCount - before, (16 + 4) * 25u);
    QStringList expected;
    for (int k = 1; k <= 16; ++k)
      expected << QStringLiteral("15 AnalogIn(i32 %1, i32 %2)").arg(k).arg(range);
    EXPECT_EQ(Lines(Ax.Calls(QStringLiteral("AnalogIn"))), Lines(expected));
    for (size_t k = 0; k < 16; ++k) {
      EXPECT_EQ(h->PortPin(0, k), Extended(k + 1));
      EXPECT_EQ(h->Device().Ports[0]->Pins[k]->Max, 10);
      EXPECT_EQ(h->Device().Ports[0]->Pins[k]->Min, 0);
    }
    h->Stop();
  }
}

TEST_F(IMAD25a, LinesAreWrittenAtTheFirstExchangeAndThenOnAChangeOfTheirStateOnly) {
  auto h = Converter(QStringLiteral("10.0.2.1"));
  h->SetPin(1, 0, 2.5).Set(0, 0);
  h->SetPin(1, 1, 5);
  h->SetPin(1, 2, 0);
  h->SetPin(1, 3, 3);
  h->Start();
  Ax.Log.clear();
  h->Exchange();
  h->SetPin(1, 3, 2.5);
  h->Exchange(101);
  EXPECT_EQ(Lines(Ax.Calls(QStringLiteral("DigitalOutLine"))),
            Lines({"20 DigitalOutLine(i32 1, i32 0, bool16 0)",
                   "20 DigitalOutLine(i32 1, i32 1, bool16 -1)",
                   "20 DigitalOutLine(i32 1, i32 2, bool16 0)",
                   "20 DigitalOutLine(i32 1, i32 3, bool16 -1)",
                   "20 DigitalOutLine(i32 1, i32 3, bool16 0)"}));
  h->Stop();
}

// The callback advances the clock one tick per pass and raises stop at the 30th pass, inside a
// pause. The loop therefore ends after two reads.
TEST_F(IMAD25a, AStopDuringAPauseEndsTheLoopAndAFailingReadKeepsTheRest) {
  auto h = Converter(QStringLiteral("10.0.3.1"));
  for (int i = 0; i < 4; ++i) h->SetPin(1, size_t(i), 0);
  h->Start();
  bool stop = false;
  int32_t passes = 0;
  h->Device().SetWaitCallback(
      [&] {
        TComponentBench::Advance(1);
        if (++passes == 30) stop = true;
      },
      &stop);
  h->Exchange();
  EXPECT_EQ(Ax.Calls(QStringLiteral("AnalogIn")).size(), 2);
  h->Stop();

  h->Start();
  Ax.Log.clear();
  Ax.Answer("AnalogIn", {4});
  // After the restart, the read that fails leaves pin 2 at 0. Reads after it still fill their
  // pins, as pin 1 and pin 15 showing 4 confirm.
  Ax.Fail("AnalogIn", 3);
  h->Exchange(101);  // the countdown of the stopped exchange runs out first
  h->Exchange();
  EXPECT_EQ(h->PortPin(0, 1), 4);
  EXPECT_EQ(h->PortPin(0, 2), 0);
  h->Exchange(101);
  EXPECT_EQ(h->PortPin(0, 15), 4);
  h->Stop();
}

TEST_F(IMAD25a, TheRecordAndTheIniKeepAddressAndRange) {
  auto h = Converter(QStringLiteral("192.168.1.20"), 0);
  auto copy = h->RoundTrip();
  auto& read = dynamic_cast<TBMC_AD25A&>(*copy->Device);
  EXPECT_EQ(read.IPAddress, "192.168.1.20");
  EXPECT_EQ(read.Analog().RangeIndex, 0);
  TBMC_AD25A other;
  other.Create();
  EXPECT_EQ(other.IPAddress, "0.0.0.0");
  h->CopyIni(other);
  EXPECT_EQ(other.IPAddress, "192.168.1.20");
}
