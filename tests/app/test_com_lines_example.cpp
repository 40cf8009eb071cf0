// A COM port's modem lines as digital I/O, made in the real main window: the device on COM 1,
// set in its dialog; three panel switches drive DTR, RTS and TXD, and CTS, DSR, RI and DCD
// light four LEDs. COM 1 is a simulated line, so the test sees the output lines and sets the
// status lines as a peer would. Saved, opened again with its port, and the program quits.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/com_lines.prj was made.
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include "app/libraries.h"
#include "core/property_dialog.h"
#include "drivers/serial/clocked/com_lines.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "io/serial_device.h"
#include "panel/design.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "platform/ini_file.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/serial_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/simulated_lines.h"

namespace {

class ComLinesJourney : public TSerialJourneyFixture {
 protected:
  void MapComOne() {
    QDir(Path(QString())).mkdir(QStringLiteral("Settings"));
    TIniFile ini(Path(QStringLiteral("Settings/SerialPorts.ini")));
    ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"), QStringLiteral("sim:1"));
    ASSERT_TRUE(ini.UpdateFile());
  }
  TSimulatedLines<> Lines;
};

const char* const kOutputs[] = {"DTR", "RTS", "TXD"};
const char* const kInputs[] = {"CTS", "DSR", "RI", "DCD"};
const uint32_t kStatusBits[] = {msCTS, msDSR, msRING, msRLSD};

}  // namespace

TEST_F(ComLinesJourney, SwitchesDriveTheOutputLinesAndTheStatusLinesLightLeds) {
  MapComOne();
  TForm1& form = Launch();

  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteSwitchesAndLeds(
      NewDevice(QStringLiteral("TCOM_D")),
      {.Device = {2000, 400}, .Inputs = 3, .Outputs = 4,
       .Switches = 3, .FirstSwitch = {200, 200}, .SwitchPitch = 500,
       .LedWires = 3000, .Leds = 4, .FirstLed = {3600, 200}, .LedPitch = 400},
      hw));
  TPlatine& sheet = *form.CurrentSheet;

  // The user picks COM 1 in the device's dialog.
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    TComboProp* com = nullptr;
    for (auto& prop : dialog->Props->Props)
      if (auto* combo = dynamic_cast<TComboProp*>(prop.get()); combo && !com) com = combo;
    ASSERT_TRUE(com);
    Pick(*com, QStringLiteral("COM 1"));
  }));
  ASSERT_EQ(hw->Device->BaseAddress, 1);

  // The panel: the switches in a row with their line names, the LEDs below with theirs.
  auto label = [](const QString& text, int x, int y, int w = 60) { return Label(text, x, y, w); };
  label(QStringLiteral("COM 1: Leitungen"), 12, 8, 200)->Font.Style = fsBold;
  std::vector<TSchalter*> switches = ElementsByNumber<TSchalter>(sheet, "TBTSchalter", 3);
  for (int32_t i = 0; i < 3; ++i) {
    switches[i]->move(20 + i * 70, 36);
    label(QString::fromLatin1(kOutputs[i]), 20 + i * 70, 90);
  }
  std::vector<TPLED*> leds = ElementsByNumber<TPLED>(sheet, "TBTLed", 4);
  for (int32_t i = 0; i < 4; ++i) {
    leds[i]->move(20 + i * 70, 124);
    label(QString::fromLatin1(kInputs[i]), 20 + i * 70, 152);
  }
  label(QStringLiteral("Braucht ein Gerät oder Kabel an COM 1;"), 12, 180, 400);
  label(QStringLiteral("Settings/SerialPorts.ini [Ports] ordnet COM 1 ein Gerät zu."), 12, 198, 400);
  Frontplatte->resize(420, 260);
  SaveExample(form, QStringLiteral("com_lines.prj"));

  // The run: each switch sets its line; the peer's status lines light their LEDs.
  StartRun(form);
  ASSERT_NE(Lines.Last, nullptr);
  TSimulatedLine& line = *Lines.Last;
  ASSERT_TRUE(line.IsOpen());
  auto levels = [&] { return std::vector<bool>{line.Dtr, line.Rts, line.Break}; };
  EXPECT_EQ(levels(), (std::vector<bool>{false, false, false}));
  for (int32_t i = 0; i < 3; ++i) {
    QTest::mouseClick(switches[i], Qt::LeftButton, {}, switches[i]->rect().center());
    Cycles(form, 3);
    std::vector<bool> expected(3, false);
    expected[i] = true;
    EXPECT_EQ(levels(), expected) << kOutputs[i];
    QTest::mouseClick(switches[i], Qt::LeftButton, {}, switches[i]->rect().center());
    Cycles(form, 3);
  }
  for (int32_t i = 0; i < 4; ++i) {
    line.Status = kStatusBits[i];
    Cycles(form, 3);
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(leds[k]->Eingeschaltet, k == i) << kInputs[k];
  }
  StopRun(form);

  // Opened again, the device keeps its port; the program then quits.
  TBTHardware* again = Reopen(form, QStringLiteral("com_lines.prj"));
  ASSERT_TRUE(again);
  EXPECT_TRUE(dynamic_cast<TCOM_D*>(again->Device.get()));
  EXPECT_EQ(again->Device->BaseAddress, 1);
  EXPECT_EQ(again->Inputs.Count(), 3);
  EXPECT_EQ(again->Outputs.Count(), 4);
  StartRun(form);
  ASSERT_NE(Lines.Last, nullptr);
  Lines.Last->Status = msRLSD;
  Cycles(form, 3);
  EXPECT_TRUE(ElementOf<TPLED>(Driven(*form.TopSheet, DeviceInput(*again, 3))).Eingeschaltet);
  StopRun(form);
  QuitWithoutSaving();
}
