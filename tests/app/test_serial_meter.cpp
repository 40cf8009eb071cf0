// A user's bench meter: a multimeter device placed in the real main window, set to the GDM 704
// on COM 1 through its dialog, its two displays and its "Error" pin wired to panel displays.
// COM 1 is a simulated GDM on a pty: while the run goes, its readings reach the displays, a
// new reading follows, and when the meter falls silent the error LED lights while the values
// stay. Saved and opened again, the device keeps its model and port; without the meter on the
// port the error LED is lit from the start.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/serial_meter.prj was made. Without the meter the example shows the error LED lit.
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "components/panel_link/display_components.h"
#include "core/property_dialog.h"
#include "drivers/serial/meters/dmm_device.h"
#include "io/serial_port.h"
#include "panel/design.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/serial_journey.h"
#include "tests/core/property_dialog_modal.h"

class SerialMeterJourney : public TSerialJourneyFixture {};

TEST_F(SerialMeterJourney, AGdmOnComOneShowsItsReadingsAndItsSilence) {
  TSerialSim& gdm = SimulateOnComOne(QStringLiteral("gdm"), {12.345, 50});
  TForm1& form = Launch();

  // The meter on the left, its two displays and the error LED on the right.
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QStringLiteral("TDMMInterface")), 3,
                                     {"TBTNumDisplay", "TBTNumDisplay", "TBTLed"}, hw));
  TPlatine& sheet = *form.CurrentSheet;

  // The user picks the model and the port in the device's dialog.
  ASSERT_NO_FATAL_FAILURE(PickInDeviceDialog(*hw, {"GDM 704", "COM 1"}));
  auto& dmm = dynamic_cast<TDMMInterface&>(*hw->Device);
  EXPECT_EQ(dmm.Name, "GDM 704");
  EXPECT_EQ(dmm.ComNumber, 1);
  ASSERT_EQ(hw->Outputs.Count(), 3);

  const std::vector<TNumDisplay*> numeric =
      ElementsByNumber<TNumDisplay>(sheet, "TBTNumDisplay", 2);
  TNumDisplay& volts = *numeric[0];
  TNumDisplay& hertz = *numeric[1];
  TPLED& error = ElementOf<TPLED>(All(sheet, "TBTLed").at(0));
  volts.move(20, 40);
  volts.SetNDEinheit(QStringLiteral("V"));
  hertz.move(20, 110);
  hertz.SetNDEinheit(QStringLiteral("Hz"));
  error.move(200, 60);
  error.Farbe1 = clRed;  // an error lights red, not in the LED's green
  auto label = [](const QString& text, int x, int y) { return Label(text, x, y, 150); };
  label(QStringLiteral("GDM 704 an COM 1"), 20, 8)->Font.Style = fsBold;
  label(QStringLiteral("Fehler / kein Messgerät"), 230, 62);
  Label(QStringLiteral("Braucht das Multimeter GDM 704 an COM 1;"), 20, 156, 400);
  Label(QStringLiteral("Settings/SerialPorts.ini [Ports] ordnet COM 1 ein Gerät zu."), 20, 174, 400);
  Frontplatte->resize(440, 250);

  SaveExample(form, QStringLiteral("serial_meter.prj"));

  // The run: the simulated meter sends 12.345 V and 50 Hz ten times a second.
  StartRun(form);
  ASSERT_TRUE(Reaches(volts, 12.345));
  ASSERT_TRUE(Reaches(hertz, 50.0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !error.Eingeschaltet; }, 5000));
  gdm.Command(QStringLiteral("values -3.5 60"));
  ASSERT_TRUE(Reaches(volts, -3.5));
  ASSERT_TRUE(Reaches(hertz, 60.0));
  EXPECT_FALSE(error.Eingeschaltet);
  // Silence: after about a second without bytes the error LED lights; the readings stay.
  gdm.Command(QStringLiteral("silent"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return error.Eingeschaltet; }, 5000));
  EXPECT_EQ(volts.GetNDValue(), -3.5);
  StopRun(form);
  EXPECT_FALSE(dmm.Meter().Comm->IsOpen()) << "the port is given back at the stop";

  // Opened again, the meter keeps its model and port.
  TBTHardware* again = Reopen(form, QStringLiteral("serial_meter.prj"));
  ASSERT_TRUE(again);
  auto& reopened = dynamic_cast<TDMMInterface&>(*again->Device);
  EXPECT_EQ(reopened.Name, "GDM 704");
  EXPECT_EQ(reopened.MeterType, 3);
  EXPECT_EQ(reopened.ComNumber, 1);

  // Without the meter, as a new user opens the example: the error LED lights, values read 0.
  gdm.MapCom(Path(QString()), 1, QStringLiteral("/nonexistent/ttyGDM"));
  StartRun(form);
  TNumDisplay& reading = ElementOf<TNumDisplay>(Driven(*form.TopSheet, DeviceInput(*again, 0)));
  TPLED& lit = ElementOf<TPLED>(Driven(*form.TopSheet, DeviceInput(*again, 2)));
  Cycles(form, 20);
  EXPECT_TRUE(lit.Eingeschaltet);
  EXPECT_EQ(lit.GetLEDFarbe(), TColor(clRed)) << "the error lamp lights red";
  EXPECT_EQ(reading.GetNDValue(), 0.0);
  EXPECT_FALSE(reopened.Meter().Comm->IsOpen());
  StopRun(form);
}
