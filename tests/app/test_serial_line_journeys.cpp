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
#include <QTest>
#include <cmath>
#include <vector>

#include "core/property_dialog.h"
#include "io/hardware_component.h"
#include "panel_instruments/leds.h"
#include "platform/clock.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/serial_journey.h"
#include "tests/core/property_dialog_modal.h"

namespace {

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
