// A USB I/O 24 module on COM 1: eight panel switches drive its port A, its port B lights eight
// LEDs. The device is placed in the real main window and set to COM 1 in its dialog; COM 1 is a
// simulated module on a pty whose ports read back what port A was last set to, as with a cable
// from port A to port B. While the run goes, switching lights the matching LEDs through the
// module. Saved and opened again, the device keeps its port and directions; without the module
// on the port the run goes on and the LEDs stay dark.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/serial_io.prj was made. Without the module the example runs with dark LEDs.
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "core/property_dialog.h"
#include "drivers/serial/usb_io24.h"
#include "panel/design.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/serial_journey.h"
#include "tests/core/property_dialog_modal.h"

class SerialIoJourney : public TSerialJourneyFixture {
 protected:
  // The LEDs of port B by bit: LED n shows bit n - 1.
  static std::vector<TPLED*> Leds(TPlatine& sheet) {
    return ElementsByNumber<TPLED>(sheet, "TBTLed", 8);
  }
  static uint32_t Lit(const std::vector<TPLED*>& leds) {
    uint32_t bits = 0;
    for (size_t i = 0; i < leds.size(); ++i)
      if (leds[i]->Eingeschaltet) bits |= 1u << i;
    return bits;
  }
};

TEST_F(SerialIoJourney, SwitchesOnPortALightLedsOnPortBThroughTheModule) {
  TSerialSim& module = SimulateOnComOne(QStringLiteral("io_modules:usb_io24"), {});
  TForm1& form = Launch();

  auto device = NewDevice(QStringLiteral("TRavar_USB_IO24"));
  {
    auto& io = dynamic_cast<TRavar_USB_IO24&>(*device);
    io.Port(0).SetInputPort(false);  // port A drives the module
    io.RebuildPinList();
  }
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteSwitchesAndLeds(
      std::move(device),
      {.Device = {2400, 2000}, .Inputs = 8, .Outputs = 16,  // below the front panel's window
       .SwitchWires = 1800, .Switches = 8, .FirstSwitch = {300, 2000}, .SwitchPitch = 160,
       .LedWires = 3800, .Leds = 8, .FirstLed = {4400, 2000}, .LedPitch = 160},
      hw));
  TPlatine& sheet = *form.CurrentSheet;

  // The user picks the COM port; the directions show as chosen.
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    std::vector<TComboProp*> combos;
    for (auto& prop : dialog->Props->Props)
      if (auto* c = dynamic_cast<TComboProp*>(prop.get())) combos.push_back(c);
    ASSERT_EQ(combos.size(), 4u) << "COM and ports A, B, C";
    Pick(*combos[0], QStringLiteral("COM 1"));
    EXPECT_EQ(combos[1]->Caption, "Port A");
    EXPECT_EQ(combos[1]->Ed()->Combo->currentIndex(), 1) << "output";
    EXPECT_EQ(combos[2]->Ed()->Combo->currentIndex(), 0) << "input";
  }));
  auto& io = dynamic_cast<TRavar_USB_IO24&>(*hw->Device);
  EXPECT_EQ(io.ComNumber, 1);
  ASSERT_EQ(hw->Inputs.Count(), 8);

  // The panel: the switches in a row, the LEDs below them.
  std::vector<TSchalter*> switches = ElementsByNumber<TSchalter>(sheet, "TBTSchalter", 8);
  const std::vector<TPLED*> leds = Leds(sheet);
  auto label = [](const QString& text, int x, int y, int w = 220) { return Label(text, x, y, w); };
  label(QStringLiteral("USB I/O 24 an COM 1"), 12, 8)->Font.Style = fsBold;
  label(QStringLiteral("Port A (Ausgänge)"), 12, 34);
  label(QStringLiteral("Port B (Eingänge)"), 12, 124);
  for (int32_t k = 0; k < 8; ++k) {
    switches[size_t(k)]->move(12 + k * 44, 56);
    leds[size_t(k)]->move(16 + k * 44, 146);
  }
  label(QStringLiteral("Braucht das Modul USB I/O 24 an COM 1;"), 12, 180, 400);
  label(QStringLiteral("Settings/SerialPorts.ini [Ports] ordnet COM 1 ein Gerät zu."), 12, 198, 400);
  Frontplatte->resize(420, 260);
  SaveExample(form, QStringLiteral("serial_io.prj"));

  // The run: switches 1 and 3 go to port A, the module reads them back on port B.
  StartRun(form);
  for (int k : {0, 2}) QTest::mouseClick(switches[size_t(k)], Qt::LeftButton, {}, switches[size_t(k)]->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lit(leds) == 0x05u; }, 5000)) << Lit(leds);
  EXPECT_TRUE(module.Log().contains(QByteArray("A\x05", 2)));
  QTest::mouseClick(switches[0], Qt::LeftButton, {}, switches[0]->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lit(leds) == 0x04u; }, 5000)) << Lit(leds);
  StopRun(form);
  EXPECT_FALSE(io.Comm()->IsOpen()) << "the port is given back at the stop";

  // Opened again, the module keeps its port and directions.
  TBTHardware* again = Reopen(form, QStringLiteral("serial_io.prj"));
  ASSERT_TRUE(again);
  auto& reopened = dynamic_cast<TRavar_USB_IO24&>(*again->Device);
  EXPECT_EQ(reopened.ComNumber, 1);
  EXPECT_FALSE(reopened.Port(0).IsInputPort);
  EXPECT_TRUE(reopened.Port(1).IsInputPort);
  EXPECT_EQ(again->Inputs.Count(), 8);

  // Without the module, as a new user opens the example: the run goes on with dark LEDs.
  module.MapCom(Path(QString()), 1, QStringLiteral("/nonexistent/ttyUSB"));
  StartRun(form);
  Cycles(form, 20);
  const std::vector<TPLED*> dark = Leds(*form.TopSheet);
  EXPECT_EQ(Driven(*form.TopSheet, DeviceInput(*again, 2)), All(*form.TopSheet, "TBTLed").at(2))
      << "bit 2 lights LED 3";
  EXPECT_EQ(Lit(dark), 0u);
  EXPECT_FALSE(reopened.Comm()->IsOpen());
  StopRun(form);
}
