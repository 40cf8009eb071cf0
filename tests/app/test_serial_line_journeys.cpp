// Two users' benches on COM 1, each device placed in the real main window and set to COM 1
// through its dialog; COM 1 is a simulated device on a pty.
// - A DIGI 35 power supply whose voltage, current and keyboard inputs are panel switches: with
//   the keyboard switch off its front keys are locked while the run goes, and unlocked when the
//   user stops it, also after the project is saved and opened again.
// - An H-TRONIC A/D module whose first two channels show on panel displays: a stray byte on the
//   line costs at most one reading, and the displays follow the module again at once.
// - A fischertechnik interface whose answer comes later than its answer time, as behind a USB
//   serial adapter, but before the next command: the inputs it reports light panel LEDs.
// - The fischertechnik interface with and without its extension (the second on COM 2) answering
//   later than the next command for a stretch: its inputs never show on each other's displays.
// - Every module that asks its inputs one after another, each on a COM port of its own, answering
//   later than its deadline and the quiet time after it: no input shows on another's display;
//   nor, when part of an answer came before the deadline, a reading the module never sent.
// - An LCR 4080 whose first record is cut short: its displays show only the next whole record.
// - A MOTECH power supply answering later than its next query: V1 never shows on V2's display.
#include <QTest>
#include <QTimer>
#include <cmath>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "core/property_dialog.h"
#include "drivers/serial/lcr_meter.h"
#include "drivers/serial_module.h"
#include "io/hardware_component.h"
#include "panel_instruments/leds.h"
#include "platform/clock.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/serial_journey.h"
#include "tests/core/property_dialog_modal.h"

namespace {

// A module answering late, shown on LEDs and numeric displays.
struct TLateCase {
  const char* Device;
  const char* Model;
  std::vector<const char*> Sets;
  char Asks;  // the device's first request ends with it
  std::vector<std::pair<int32_t, bool>> Leds;     // device input, lit
  std::vector<std::pair<int32_t, double>> Shown;  // device input, value shown
};

class SerialLineJourney : public TSerialJourneyFixture {
 protected:
  // The user picks COM n in the device's dialog.
  static void PickCom(TBTHardware& hw, int n) {
    ASSERT_NO_FATAL_FAILURE(EditDevice(hw, [n](TDefault_Dlg* dialog) {
      TComboProp* com = nullptr;
      for (auto& row : dialog->Props->Props)
        if (row->Caption == QStringLiteral("COM")) com = dynamic_cast<TComboProp*>(row.get());
      ASSERT_TRUE(com) << "no COM row";
      Pick(*com, QStringLiteral("COM %1").arg(n));
    }));
    EXPECT_EQ(dynamic_cast<TSerialInterface&>(*hw.Device).ComNumber, n);
  }
  static void PickComOne(TBTHardware& hw) { PickCom(hw, 1); }

  void ExpectEachInputOnItsDisplay(const std::vector<TLateCase>& cases, bool partly);

  // Waits (at most five seconds) for what the simulated device heard to satisfy done.
  static bool Heard(TSerialSim& sim, const std::function<bool(const QByteArray&)>& done) {
    return QTest::qWaitFor([&] { return done(sim.Log()); }, 5000);
  }
};

}  // namespace

TEST_F(SerialLineJourney, TheDigi35KeysAreUnlockedWhenTheRunStops) {
  TSerialSim& supply = SimulateOnComOne(QStringLiteral("instruments:digi35"), {});
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteSwitchesAndLeds(
      NewDevice(QStringLiteral("TVoltcraft_Digi35CPU")),
      {.Device = {2400, 2000}, .Inputs = 3, .Outputs = 0, .SwitchWires = 1800, .Switches = 3,
       .FirstSwitch = {300, 2000}, .SwitchPitch = 160, .LedWires = 3800, .Leds = 0,
       .FirstLed = {4400, 2000}, .LedPitch = 160},
      hw));
  ASSERT_NO_FATAL_FAILURE(PickComOne(*hw));
  const QString project = Path(QStringLiteral("supply.prj"));
  SaveAs(form, project);

  // The keyboard switch is off: the keys are locked for the run; the stop gives them back.
  StartRun(form);
  EXPECT_TRUE(Heard(supply, [](const QByteArray& log) { return log == "V000\r\nC000\r\nL\r"; }))
      << supply.Log().constData();
  StopRun(form);
  EXPECT_TRUE(Heard(supply, [](const QByteArray& log) { return log.endsWith("L\rE\r"); }))
      << supply.Log().right(16).constData();

  // Opened again, the supply is on COM 1 and its keys come back after the next run too.
  TBTHardware* again = Reopen(form, QStringLiteral("supply.prj"));
  ASSERT_TRUE(again);
  EXPECT_EQ(dynamic_cast<TSerialInterface&>(*again->Device).ComNumber, 1);
  StartRun(form);
  Cycles(form, 10);
  StopRun(form);
  EXPECT_TRUE(Heard(supply, [](const QByteArray& log) { return log.count("E\r") == 2; }))
      << supply.Log().right(16).constData();
  QuitWithoutSaving();
}

TEST_F(SerialLineJourney, AStrayByteCostsTheAdModuleAtMostOneReading) {
  TSerialSim& module = SimulateOnComOne(QStringLiteral("instruments:htronic"), {100, 200});
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QStringLiteral("THTronic_USB_Modul")), 8,
                                     {"TBTNumDisplay", "TBTNumDisplay"}, hw));
  ASSERT_NO_FATAL_FAILURE(PickComOne(*hw));
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(*form.CurrentSheet, "TBTNumDisplay", 2);
  const auto showing = [&](int first, int second) {
    return std::fabs(shown[0]->GetNDValue() - first * 2.047 / 1023) < 1e-9 &&
           std::fabs(shown[1]->GetNDValue() - second * 2.047 / 1023) < 1e-9;
  };

  StartRun(form);
  ASSERT_TRUE(QTest::qWaitFor([&] { return showing(100, 200); }, 5000));
  // The stray byte comes before the new readings, so that only a reading before them can be the
  // one it costs.
  module.Command(QStringLiteral("raw 5A"));
  module.Command(QStringLiteral("values 300 400"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return showing(300, 400); }, 5000));
  // Every reading after it is right.
  for (int i = 0; i < 10; ++i) {
    Cycles(form, 20);
    ASSERT_TRUE(showing(300, 400)) << "after " << 20 * (i + 1) << " more cycles";
  }
  StopRun(form);
  QuitWithoutSaving();
}

TEST_F(SerialLineJourney, AFischertechnikAnswerLaterThanItsTimeStillLightsTheInputs) {
  // The test sends the interface's answer itself, when the device has given its command up.
  TSerialSim& ft = SimulateOnComOne(QStringLiteral("io_modules:ft"), {});
  ft.Command(QStringLiteral("silent"));
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QStringLiteral("TFT_Intelligent")), 10,
                                     {"TBTLed", "TBTLed", "TBTLed"}, hw));
  ASSERT_NO_FATAL_FAILURE(PickComOne(*hw));
  const std::vector<TPLED*> e = ElementsByNumber<TPLED>(*form.CurrentSheet, "TBTLed", 3);

  // The interface's 21 ms steps pass on the test's clock.
  TManualClock clock;
  TManualClockGuard guard(clock);
  StartRun(form);
  const auto step = [&] {
    clock.Advance(21);
    Cycles(form, 2);
  };
  step();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ft.Log().size() == 2; }, 5000)) << "no command";
  step();
  step();  // the answer is overdue: the command is given up
  // Now the answer comes, as behind a USB serial adapter, before the next command goes out:
  // inputs E1 and E3 closed.
  ft.Command(QStringLiteral("raw 050200"));
  TCate& comm = *dynamic_cast<TSerialInterface&>(*hw->Device).Comm();
  ASSERT_TRUE(QTest::qWaitFor([&] { return comm.InQueCount() == 3; }, 5000));
  step();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return e[0]->Eingeschaltet && !e[1]->Eingeschaltet && e[2]->Eingeschaltet; }, 2000))
      << "E1 .. E3 show " << e[0]->Eingeschaltet << e[1]->Eingeschaltet << e[2]->Eingeschaltet;
  StopRun(form);
  QuitWithoutSaving();
}

// Behind a slow adapter or on a busy machine, the interface's answers come 80 ms after their
// commands, later than the next command would go out, and then at once again. Every display keeps
// its own input throughout: EX never shows EY's value nor EY EX's, E2 (open) never lights up;
// afterwards new values reach their displays. Both devices run at once, one on COM 1, the other
// on COM 2.
TEST_F(SerialLineJourney, AFischertechnikAnsweringLateForAStretchKeepsEachInputOnItsDisplay) {
  struct TFTCase {
    const char* Device;
    int32_t EX;  // the device input of EX, after the digital inputs
  };
  const TFTCase cases[] = {{"TFT_Intelligent", 8}, {"TFT_IntelligentExtension", 16}};
  TSerialSim& first = SimulateOnComOne(QStringLiteral("io_modules:ft"), {});
  TSerialSim second(QStringLiteral("io_modules:ft"), {});
  second.MapCom(Path(QString()), 2);
  TSerialSim* sims[] = {&first, &second};
  // E1 and E3 closed, EX 25 %, EY 75 %, every answer late.
  for (TSerialSim* sim : sims)
    for (const char* command : {"set e 5", "set e2 5", "set ex 256", "set ey 768", "delay 80"})
      sim->Command(QString::fromLatin1(command));
  TForm1& form = Launch();

  // Per device: LEDs E1, E2 and numeric displays EX, EY.
  TDraft d(1500, 40);
  for (int k = 0; k < 2; ++k) {
    const QString device = QString::fromLatin1(cases[k].Device);
    TBTHardware* raw = d.AddHardware(NewDevice(device), {600, 400 + 2400 * k}, k + 1);
    for (int i = 0; i < 2; ++i) {
      const int32_t y = 2400 * k + 500 * i, number = 2 * k + i + 1;
      d.Wire(DeviceInput(*raw, i), d.Add("TBTLed", {3000, 200 + y}, number)->Inputs[0]);
      d.Wire(DeviceInput(*raw, cases[k].EX + i),
             d.Add("TBTNumDisplay", {3000, 1200 + y}, number)->Inputs[0]);
    }
  }
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  for (int k = 0; k < 2; ++k) {
    TBTHardware* hw = Device(sheet, cases[k].Device);
    ASSERT_TRUE(hw);
    ASSERT_NO_FATAL_FAILURE(PickCom(*hw, k + 1));
  }
  const std::vector<TPLED*> led = ElementsByNumber<TPLED>(sheet, "TBTLed", 4);
  const std::vector<TNumDisplay*> shown = ElementsByNumber<TNumDisplay>(sheet, "TBTNumDisplay", 4);

  // Watches every display while the run goes; true once every device shows ex and ey.
  QString swapped;
  const auto showing = [&](double ex, double ey) {
    bool all = true;
    for (int k = 0; k < 2; ++k) {
      const double x = shown[2 * k]->GetNDValue(), y = shown[2 * k + 1]->GetNDValue();
      if (swapped.isEmpty() && (x == ey || y == ex || led[2 * k + 1]->Eingeschaltet))
        swapped = QStringLiteral("%1: EX %2, EY %3, E2 %4")
                      .arg(QString::fromLatin1(cases[k].Device))
                      .arg(x)
                      .arg(y)
                      .arg(led[2 * k + 1]->Eingeschaltet);
      all = all && x == ex && y == ey && led[2 * k]->Eingeschaltet;
    }
    return all;
  };
  const auto heard = [&](int commands) {
    return first.Log().size() >= 2 * commands && second.Log().size() >= 3 * commands;
  };

  StartRun(form);
  // The stretch: a dozen commands each, the inputs shown once they are in.
  bool done = false;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (done = showing(25, 75) || done) && heard(12); }, 10000))
      << "the inputs did not come through the stretch";
  EXPECT_TRUE(swapped.isEmpty()) << swapped.toStdString();
  // The answers come at once again; new values reach their displays.
  for (TSerialSim* sim : sims)
    for (const char* command : {"delay 0", "set ex 512", "set ey 640"})
      sim->Command(QString::fromLatin1(command));
  swapped.clear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return showing(50, 62.5); }, 5000));
  EXPECT_TRUE(swapped.isEmpty()) << swapped.toStdString();
  StopRun(form);
  QuitWithoutSaving();
}

// Each module on a COM port of its own (COM 1, 2, ...) holds its first answers back (as a module
// busy for a while) until the device's deadline and the quiet time after it have passed on the
// test's clock and the device has asked again; then the first answer comes, and after the
// device's next cycles the others. Partly: the first byte of the first answer comes before the
// deadline passes, the rest with the others. Whichever request they meet, each input keeps to
// its own display.
void SerialLineJourney::ExpectEachInputOnItsDisplay(const std::vector<TLateCase>& cases,
                                                    bool partly) {
  std::vector<std::unique_ptr<TSerialSim>> sims;
  for (size_t k = 0; k < cases.size(); ++k) {
    sims.push_back(std::make_unique<TSerialSim>(
        QStringLiteral("io_modules:") + QLatin1String(cases[k].Model),
        std::initializer_list<double>{}));
    sims.back()->MapCom(Path(QString()), int(k + 1));
    for (const char* command : cases[k].Sets) sims.back()->Command(QString::fromLatin1(command));
    sims.back()->Command(QStringLiteral("hold"));
  }
  TForm1& form = Launch();
  TDraft d(1500, 40);
  int32_t leds = 0, displays = 0;
  for (size_t k = 0; k < cases.size(); ++k) {
    const int32_t y = 4000 * int32_t(k);
    TBTHardware* raw = d.AddHardware(NewDevice(QString::fromLatin1(cases[k].Device)),
                                     {600, 400 + y}, int32_t(k + 1));
    // LEDs, then displays, 500 apart.
    int32_t row = 0;
    for (const auto& [input, lit] : cases[k].Leds)
      d.Wire(DeviceInput(*raw, input),
             d.Add("TBTLed", {3000, 200 + y + 500 * row++}, ++leds)->Inputs[0]);
    for (const auto& [input, value] : cases[k].Shown)
      d.Wire(DeviceInput(*raw, input),
             d.Add("TBTNumDisplay", {3000, 200 + y + 500 * row++}, ++displays)->Inputs[0]);
  }
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  for (size_t k = 0; k < cases.size(); ++k) {
    TBTHardware* hw = Device(sheet, cases[k].Device);
    ASSERT_TRUE(hw) << cases[k].Device;
    ASSERT_NO_FATAL_FAILURE(PickCom(*hw, int(k + 1)));
  }
  const std::vector<TPLED*> led = ElementsByNumber<TPLED>(sheet, "TBTLed", size_t(leds));
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(sheet, "TBTNumDisplay", size_t(displays));

  // Watches every display: each shows nothing yet (off, 0) or its own input; true once all do.
  // The first wrong display of each device is noted.
  std::map<std::string, QString> wrong;
  const auto showing = [&] {
    bool all = true;
    size_t l = 0, n = 0;
    for (const TLateCase& c : cases) {
      for (const auto& [input, lit] : c.Leds) {
        const bool on = led[l++]->Eingeschaltet;
        if (on && !lit) wrong.emplace(c.Device, QStringLiteral("input %1 lit").arg(input));
        all = all && on == lit;
      }
      for (const auto& [input, value] : c.Shown) {
        const double x = shown[n++]->GetNDValue();
        const bool right = std::fabs(x - value) < 1e-6;
        if (!right && x != 0)
          wrong.emplace(c.Device, QStringLiteral("input %1 shows %2").arg(input).arg(x));
        all = all && right;
      }
    }
    return all;
  };
  const auto logs = [&] {
    std::vector<QByteArray> heard;
    for (const auto& sim : sims) heard.push_back(sim->Log());
    return heard;
  };

  TManualClock clock;
  TManualClockGuard guard(clock);
  StartRun(form);
  const auto step = [&](int64_t ms) {
    clock.Advance(ms);
    Cycles(form, 2);
  };
  step(25);  // past the fischertechnik's 21 ms step
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::vector<QByteArray> heard = logs();
        for (size_t k = 0; k < cases.size(); ++k)
          if (!heard[k].endsWith(cases[k].Asks)) return false;
        return true;
      },
      5000))
      << "not every device asked: " << [&] {
           QByteArray heard;
           for (const QByteArray& log : logs()) heard += log.toHex() + ' ';
           return heard.toStdString();
         }();
  const std::vector<QByteArray> first = logs();
  if (partly)
    for (const auto& sim : sims) sim->Command(QStringLiteral("part 1"));
  // The deadline passes, then the quiet time: each device asks again.
  step(TReplyDeadline::TimeoutMs + 100);
  step(TSerialRequest::QuietMs + 100);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::vector<QByteArray> heard = logs();
        for (size_t k = 0; k < cases.size(); ++k)
          if (heard[k].size() <= first[k].size()) return false;
        return true;
      },
      5000))
      << "not every device asked again";
  for (const auto& sim : sims)
    sim->Command(partly ? QStringLiteral("release") : QStringLiteral("release 1"));
  // Each device shows what came (on one of its displays). The answers held back behind the first
  // wait for the devices' next cycles, unless all came (the fischertechnik reads only on its
  // 21 ms steps).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (partly) step(25);
        showing();
        size_t l = 0, n = 0;
        for (const TLateCase& c : cases) {
          bool any = false;
          for (size_t i = 0; i < c.Leds.size(); ++i) any = led[l++]->Eingeschaltet || any;
          for (size_t i = 0; i < c.Shown.size(); ++i) any = shown[n++]->GetNDValue() != 0 || any;
          if (!any) return false;
        }
        return true;
      },
      5000))
      << "the first answers did not come";
  step(25);
  for (const auto& sim : sims) sim->Command(QStringLiteral("release"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        step(25);
        return showing();
      },
      10000))
      << "the inputs did not come through";
  for (const auto& [device, what] : wrong) ADD_FAILURE() << device << ": " << what.toStdString();
  StopRun(form);
  QuitWithoutSaving();
}

// The USB I/O 24, the SIOS and CompuLAB boxes and the DLP-IO8 answering later than their deadline.
TEST_F(SerialLineJourney, ModulesAnsweringLaterThanTheirDeadlineKeepEachInputOnItsDisplay) {
  ExpectEachInputOnItsDisplay(
      {{"TRavar_USB_IO24", "usb_io24", {"set loop 0", "set a 1", "set b 2", "set c 4"}, 'a',
        {{0, true}, {8, false}, {9, true}, {18, true}}, {}},
       {"TSios", "sios", {"set inputs 1", "set ai0 51", "set ai1 153", "set ai2 51", "set ai3 153"},
        0x20, {{0, true}, {1, false}}, {{8, 1.0}, {9, 3.0}, {10, 0.5}, {11, 1.5}}},
       {"TCompuLab", "compulab", {"set inputs 1", "set aia 51", "set aib 153"}, 0x40,
        {{0, true}, {1, false}}, {{8, 1.0}, {9, 3.0}}},
       {"TDLP_IO8", "dlp_io8", {"set ch1 100", "set ch2 300", "set ch3 500"}, 'Z', {},
        {{0, 100 * 5.0 / 1023}, {1, 300 * 5.0 / 1023}, {2, 500 * 5.0 / 1023}}}},
      false);
}

// The DLP-IO8 and the fischertechnik interface with and without its extension, whose answers
// are more than a byte: the part that came before the give-up is never cut from its rest.
TEST_F(SerialLineJourney, AnAnswerPartlyComeBeforeAGiveUpNeverShowsAReadingNotSent) {
  ExpectEachInputOnItsDisplay(
      {{"TDLP_IO8", "dlp_io8", {"set ch1 100", "set ch2 300", "set ch3 500"}, 'Z', {},
        {{0, 100 * 5.0 / 1023}, {1, 300 * 5.0 / 1023}, {2, 500 * 5.0 / 1023}}},
       {"TFT_Intelligent", "ft", {"set e 5", "set ex 256", "set ey 768"}, '\xff',
        {{0, true}, {1, false}, {2, true}}, {{8, 25.0}, {9, 75.0}}},
       {"TFT_IntelligentExtension", "ft", {"set e 5", "set e2 2", "set ex 256", "set ey 768"},
        '\xff', {{0, true}, {1, false}, {2, true}, {8, false}, {9, true}},
        {{16, 25.0}, {17, 75.0}}}},
      true);
}

// The LCR 4080 on COM 1 sends the first 8 characters of its first record, and the rest of that
// record never comes; its records from then on are whole, with other values. The test's clock
// moves on from the moment the 8 characters have reached the device, and while the device waits
// after a record. The displays of the main and the sub value never show the cut record joined to
// the next one, nor anything but nothing yet (0) or the whole records' 4700 ohms and 12.5.
TEST_F(SerialLineJourney, AnLcrRecordCutShortNeverJoinsTheNextRecord) {
  TSerialSim& meter = SimulateOnComOne(QStringLiteral("instruments:lcr4080"), {1.2345, 33.3});
  for (const char* command : {"set mode R", "hold"}) meter.Command(QString::fromLatin1(command));
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QStringLiteral("TLCR4080")), 27,
                                     {"TBTNumDisplay", "TBTNumDisplay", "TBTNumDisplay",
                                      "TBTNumDisplay", "TBTNumDisplay", "TBTNumDisplay"},
                                     hw));
  ASSERT_NO_FATAL_FAILURE(PickComOne(*hw));
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(*form.CurrentSheet, "TBTNumDisplay", 6);
  auto& port = dynamic_cast<TLCR4080DataPort&>(*hw->Device->Ports[0]);
  TManualClock clock;
  TManualClockGuard guard(clock);
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    if (port.Waiting) clock.Advance(10);
  });
  ticks.start(1);
  StartRun(form);
  ASSERT_TRUE(Heard(meter, [](const QByteArray& log) { return log == "N\r\n"; }))
      << "nothing asked";
  for (const char* command : {"part 8", "drop", "values 4.7 12.5", "release"})
    meter.Command(QString::fromLatin1(command));
  ASSERT_TRUE(QTest::qWaitFor([&] { return port.Buffer.size() == 8; }, 5000))
      << "the cut record did not arrive";
  QString wrong;
  const auto showing = [&] {
    const double main = shown[0]->GetNDValue(), sub = shown[5]->GetNDValue();
    const bool right = std::fabs(main - 4700) < 1e-6 && std::fabs(sub - 12.5) < 1e-9;
    if (!right && (main != 0 || sub != 0) && wrong.isEmpty())
      wrong = QStringLiteral("main %1, sub %2").arg(main).arg(sub);
    return right;
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        clock.Advance(50);
        return showing();
      },
      20000))
      << "main " << shown[0]->GetNDValue() << ", sub " << shown[5]->GetNDValue();
  EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
  ticks.stop();
  StopRun(form);
  QuitWithoutSaving();
}

// The supply answers 300 ms after each query, later than the status port's next query of the
// same voltage: the answers owed to it are waited for before V2 is asked, so V1's value never
// shows on V2's display.
TEST_F(SerialLineJourney, AMotechSupplyAnsweringLateKeepsEachVoltageOnItsDisplay) {
  TSerialSim& supply = SimulateOnComOne(QStringLiteral("instruments:lps305"), {});
  for (const char* command : {"set v1 12.5", "set v2 3.25", "delay 300"})
    supply.Command(QString::fromLatin1(command));
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QStringLiteral("TMotech_LPS305")), 13,
                                     {"TBTNumDisplay", "TBTNumDisplay"}, hw));
  ASSERT_NO_FATAL_FAILURE(PickComOne(*hw));
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(*form.CurrentSheet, "TBTNumDisplay", 2);
  QString wrong;
  const auto showing = [&] {
    const double v1 = shown[0]->GetNDValue(), v2 = shown[1]->GetNDValue();
    if (wrong.isEmpty() && (v1 == 3.25 || v2 == 12.5))
      wrong = QStringLiteral("V1 %1, V2 %2").arg(v1).arg(v2);
    return v1 == 12.5 && v2 == 3.25;
  };

  StartRun(form);
  bool done = false;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return (done = showing() || done) && supply.Log().count("VOUT2") >= 2; }, 10000))
      << "the voltages did not come through";
  EXPECT_TRUE(wrong.isEmpty()) << wrong.toStdString();
  StopRun(form);
  QuitWithoutSaving();
}

namespace {

// A device answering one request with a line that holds no value, and what its two first
// inputs' displays show afterwards.
struct TLineCase {
  const char* Device;
  const char* Model;
  int32_t Outputs;
  const char* Sets;
  const char* Request;
  QByteArray Line;
  std::vector<double> Shown;
};

void PrintTo(const TLineCase& c, std::ostream* out) {
  *out << c.Device << ' ' << c.Line.trimmed().toStdString();
}

class SerialLineAnswerJourney : public SerialLineJourney,
                                public ::testing::WithParamInterface<TLineCase> {};

}  // namespace

// The device, on COM 1, waits for the answers it is owed. Time on the test's clock moves only
// while the device waits inside a request or bytes wait for it to read, so no deadline passes by
// itself: the device must take the line as the answer, ask the same request again and show the
// readings that follow.
TEST_P(SerialLineAnswerJourney, ALineThatAnswersWithoutAValueIsAskedAgainAtOnce) {
  const TLineCase& c = GetParam();
  TSerialSim& sim = SimulateOnComOne(QStringLiteral("instruments:") + QLatin1String(c.Model), {});
  for (const QString& command : QString::fromLatin1(c.Sets).split(u';')) sim.Command(command);
  sim.Command(QStringLiteral("set once ") + QString::fromLatin1(c.Line.toHex()));
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QString::fromLatin1(c.Device)), c.Outputs,
                                     {"TBTNumDisplay", "TBTNumDisplay"}, hw));
  ASSERT_NO_FATAL_FAILURE(PickComOne(*hw));
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(*form.CurrentSheet, "TBTNumDisplay", 2);
  TManualClock clock;
  TManualClockGuard guard(clock);
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    for (const auto& port : hw->Device->Ports) {
      const auto* serial = dynamic_cast<const TSerialPort*>(port.get());
      if (port->Waiting || (serial && serial->Comm && serial->Comm->InQueCount() > 0)) {
        clock.Advance(10);
        return;
      }
    }
  });
  ticks.start(1);
  StartRun(form);
  ASSERT_TRUE(Heard(sim, [&](const QByteArray& log) { return log.contains(c.Request); }))
      << "nothing asked";
  EXPECT_TRUE(Heard(sim, [&](const QByteArray& log) { return log.count(c.Request) >= 2; }))
      << "not asked again";
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (size_t i = 0; i < c.Shown.size(); ++i)
          if (shown[i]->GetNDValue() != c.Shown[i]) return false;
        return true;
      },
      5000))
      << "shown " << shown[0]->GetNDValue() << ", " << shown[1]->GetNDValue();
  ticks.stop();
  StopRun(form);
  QuitWithoutSaving();
}

INSTANTIATE_TEST_SUITE_P(
    EveryDeviceOwedAnswers, SerialLineAnswerJourney,
    ::testing::Values(
        TLineCase{"TMotech_LPS305", "lps305", 13, "set v1 12.5;set v2 3.25", "VOUT1\r",
                  "ERROR 5\r\n", {12.5, 3.25}},
        TLineCase{"TMotech_LPS305", "lps305", 13, "set v1 12.5;set v2 3.25", "VOUT1\r",
                  "OK\r\n", {12.5, 3.25}},
        TLineCase{"TMotech_LPS305", "lps305", 13, "set v1 12.5;set v2 3.25", "VOUT1\r",
                  "12,5 V\r\n", {12.5, 3.25}},
        TLineCase{"TVoltcraft_MXG9810A", "mxg9810a", 5, "values 1.25", "D", "E\r", {1250, 5}},
        TLineCase{"TVoltcraft_MXG9810A", "mxg9810a", 5, "values 1.25", "D",
                  "      1.25K  A 05FRQHA\r", {1250, 5}}));
