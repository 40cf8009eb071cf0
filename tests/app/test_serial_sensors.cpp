// A user's weather station: a HYGROSENS weather transmitter placed in the real main window, set
// to COM 1 through its dialog, its air temperature and humidity wired to panel displays. COM 1
// is a simulated transmitter on a pty that sends its lines unasked: while the run goes, its
// readings reach the displays and a change follows. Saved and opened again, the device keeps
// its port.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/serial_sensors.prj was made. Without the transmitter the displays show 0, which
// the panel says is no reading.
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "core/property_dialog.h"
#include "drivers/serial/hygrosens_sensors.h"
#include "io/hardware_component.h"
#include "panel/design.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/serial_journey.h"
#include "tests/core/property_dialog_modal.h"

using SerialSensorsJourney = TSerialJourneyFixture;

TEST_F(SerialSensorsJourney, AHygrosensTransmitterOnComOneShowsTemperatureAndHumidity) {
  TSerialSim& sim = SimulateOnComOne(QStringLiteral("instruments:hygrosens_weather"), {21.5, 48});
  TForm1& form = Launch();

  // Temperature and humidity on two displays.
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QStringLiteral("THT_Wetter")), 9,
                                     {"TBTNumDisplay", "TBTNumDisplay"}, hw));
  TPlatine& sheet = *form.CurrentSheet;
  EXPECT_EQ(hw->Prefix, "HSW");

  // The user picks the port in the device's dialog.
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    TComboProp* com = nullptr;
    for (auto& row : dialog->Props->Props)
      if (row->Caption == QStringLiteral("COM")) com = dynamic_cast<TComboProp*>(row.get());
    if (com) Pick(*com, QStringLiteral("COM 1"));
    EXPECT_TRUE(com) << "no COM row";
  }));
  auto& weather = dynamic_cast<THT_Wetter&>(*hw->Device);
  EXPECT_EQ(weather.ComNumber, 1);

  const std::vector<TNumDisplay*> numeric =
      ElementsByNumber<TNumDisplay>(sheet, "TBTNumDisplay", 2);
  TNumDisplay& temperature = *numeric[0];
  TNumDisplay& humidity = *numeric[1];
  temperature.move(20, 40);
  temperature.SetNDEinheit(QStringLiteral("°C"));
  humidity.move(20, 110);
  humidity.SetNDEinheit(QStringLiteral("%"));
  TDesign& design = *Frontplatte->Root;
  auto* title = static_cast<TBeschriftung*>(design.AddElement(QStringLiteral("TBeschriftung")));
  title->SetText(QStringLiteral("HYGROSENS Wetter an COM 1"));
  title->SetBounds(20, 8, 200, 18);
  title->Font.Style = fsBold;
  Label(QStringLiteral("Braucht den HYGROSENS-Wetterempfänger an COM 1;"), 20, 156, 400);
  Label(QStringLiteral("Settings/SerialPorts.ini [Ports] ordnet COM 1 ein Gerät zu."), 20, 174, 400);
  // The transmitter's silence gives no sign of its own, so the panel names it.
  Label(QStringLiteral("Ohne Sender bleiben beide Anzeigen auf 0: kein Messwert."), 20, 192, 400);
  Frontplatte->resize(440, 270);

  SaveExample(form, QStringLiteral("serial_sensors.prj"));

  // The run: the transmitter sends both lines five times a second.
  StartRun(form);
  ASSERT_TRUE(Reaches(temperature, 21.5));
  ASSERT_TRUE(Reaches(humidity, 48.0));
  sim.Command(QStringLiteral("values -2 55.5"));
  ASSERT_TRUE(Reaches(temperature, -2.0));
  ASSERT_TRUE(Reaches(humidity, 55.5));
  StopRun(form);
  EXPECT_FALSE(weather.Comm()->IsOpen()) << "the port is given back at the stop";
  EXPECT_EQ(sim.Log(), "") << "the transmitter is never asked";

  // Opened again, the transmitter keeps its port.
  TBTHardware* again = Reopen(form, QStringLiteral("serial_sensors.prj"));
  ASSERT_TRUE(again);
  auto& reopened = dynamic_cast<THT_Wetter&>(*again->Device);
  EXPECT_EQ(reopened.ComNumber, 1);
  EXPECT_EQ(again->Outputs.Count(), 9);
  StartRun(form);
  TNumDisplay& reading = ElementOf<TNumDisplay>(Driven(*form.TopSheet, DeviceInput(*again, 0)));
  ASSERT_TRUE(Reaches(reading, -2.0));
  StopRun(form);
}

// As a new user meets the example with a port that opens but no transmitter on it: the displays
// stay at 0, and since the device gives no sign of the silence, the panel says that a 0 then is
// no reading.
TEST_F(SerialSensorsJourney, TheExampleSaysThatItsDisplaysShowNoReadingWithoutTheTransmitter) {
  // On COM 1 a device that never sends a byte.
  SimulateOnComOne(QStringLiteral("instruments:digi35"), {});
  ASSERT_NO_FATAL_FAILURE(OpenExample(QStringLiteral("serial_sensors.prj")));
  TForm1& form = Form();
  TBTHardware* hw = Device(*form.TopSheet);
  ASSERT_TRUE(hw);
  StartRun(form);
  Cycles(form, 20);
  EXPECT_TRUE(dynamic_cast<TSerialInterface&>(*hw->Device).Comm()->IsOpen());
  EXPECT_EQ(ElementOf<TNumDisplay>(Driven(*form.TopSheet, DeviceInput(*hw, 0))).GetNDValue(), 0.0);
  StopRun(form);
  QStringList texts;
  for (QWidget* w : Frontplatte->Root->findChildren<QWidget*>())
    if (auto* label = dynamic_cast<TBeschriftung*>(w)) texts << label->Text;
  EXPECT_TRUE(texts.join(u'\n').contains(QStringLiteral("kein Messwert")))
      << texts.join(u'\n').toStdString();
  ExpectEveryElementInSight();
}
