// A Phidgets interface kit in the real main window, its maker's library (the fake) in the
// program folder: two switches drive its outputs DO0 and DO1, three LEDs show its inputs DI0 to
// DI2. The kit is confirmed in its dialog with its serial number, a pin gets a description of
// the user's, the project is saved and opened again while the kit is unplugged: its pins, the
// description and every wire are back. Plugged in again with its inputs on, the run lights the
// LEDs; a run with another kit says what differs and goes on with the circuit's pins.
#include <QLineEdit>

#include "drivers/usb_daq/phidgets.h"
#include "io/hardware_component.h"
#include "panel_instruments/leds.h"
#include "tests/app/user_journey.h"
#include "tests/app/vendor_library_journey.h"

namespace {

class PhidgetsJourney : public TVendorLibraryJourney {
 protected:
  PhidgetsJourney()
      : TVendorLibraryJourney(QStringLiteral("libphidget20.so"),
                              [] { PhidgetLibrary().Unload(); }) {}

  // The kit reports these port sizes; 0 for all: it is unplugged, every count query fails.
  void Plug(int32_t outputs, int32_t inputs, int32_t sensors) {
    Library().Reset();
    const std::pair<const char*, int32_t> counts[] = {
        {"CPhidgetInterfaceKit_getNumOutputs", outputs},
        {"CPhidgetInterfaceKit_getNumInputs", inputs},
        {"CPhidgetInterfaceKit_getNumSensors", sensors}};
    for (auto [call, count] : counts) {
      Library().Script(call, count);
      if (outputs + inputs + sensors == 0)
        Library().Script((std::string(call) + ".result").c_str(), 5);
    }
  }

  // An 8/8/8 kit plugged in and pasted with its two switches and three LEDs.
  void PasteKit(TBTHardware*& hw) {
    Plug(8, 8, 8);
    PasteSwitchesAndLeds(NewDevice(QStringLiteral("TPhidgets_IFK")),
                         {.Device = {2400, 400}, .Inputs = 8, .Outputs = 16, .Switches = 2,
                          .FirstSwitch = {200, 200}, .SwitchPitch = 300, .LedWires = 3400,
                          .Leds = 3, .FirstLed = {4000, 200}, .LedPitch = 300},
                         hw);
  }
};

}  // namespace

TEST_F(PhidgetsJourney, AKitOpenedAgainWhileUnpluggedKeepsItsPinsAndWires) {
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteKit(hw));
  // The user types the kit's serial number into its dialog and names an input in the pins.
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    auto* serial = dynamic_cast<TEditProp*>(dialog->Props->Props.at(0).get());
    ASSERT_TRUE(serial);
    serial->Ed()->Edit->setText(QStringLiteral("321"));
  }));
  EXPECT_EQ(hw->Device->BaseAddress, 321);
  hw->Device->Ports[1]->Pins[2]->Description = QStringLiteral("Tür offen");
  const size_t wires = All(*form.TopSheet, "TSegment").size();
  SaveAs(form, Path(QStringLiteral("kit.prj")));

  // Opened again with the kit unplugged: nothing is asked of it, nothing is lost.
  Plug(0, 0, 0);
  TBTHardware* again = Reopen(form, QStringLiteral("kit.prj"));
  ASSERT_TRUE(again);
  EXPECT_TRUE(Library().Calls().isEmpty()) << Library().Calls().join(u' ').toStdString();
  EXPECT_EQ(again->Inputs.Count(), 8);
  EXPECT_EQ(again->Outputs.Count(), 16);
  EXPECT_EQ(again->Device->Ports[1]->Pins[2]->Description, QStringLiteral("Tür offen"));
  EXPECT_EQ(All(*form.TopSheet, "TSegment").size(), wires);

  // Plugged in again with its inputs on: the run opens it by its number and the LEDs light.
  Plug(8, 8, 8);
  Library().Script("CPhidgetInterfaceKit_getInputState", 1);
  StartRun(form);
  EXPECT_TRUE(Library().Calls().contains(QStringLiteral("CPhidgetInterfaceKit_open(0,321)")));
  const std::vector<TPLED*> leds = ElementsByNumber<TPLED>(*form.TopSheet, "TBTLed", 3);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return leds[0]->Eingeschaltet && leds[1]->Eingeschaltet && leds[2]->Eingeschaltet; },
      5000));
  StopRun(form);

  // Another kit, with sixteen inputs: the start says so, and the run keeps the circuit's pins.
  Plug(8, 16, 8);
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Digitaleingänge: 16 statt 8"), IDOK);
    StartRun(form);
  }
  EXPECT_TRUE(SimRunning);
  EXPECT_EQ(again->Outputs.Count(), 16);
  StopRun(form);
  QuitWithoutSaving();
}

// The serial number as the user types it into the kit's dialog, opened with the main window's
// Properties command. The project keeps 16 bits of it: a larger number (a real kit's "123456")
// is refused with the message every number row gives, the dialog stays open, and after Cancel
// the run opens the kit the circuit had (any kit), not the one the number's low 16 bits name.
// The largest number the project keeps is taken and opened.
TEST_F(PhidgetsJourney, ASerialNumberTheProjectCannotKeepIsRefused) {
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteKit(hw));
  const struct {
    const char* Typed;
    bool Refused;
    const char* Opened;  // the open call of the run that follows
  } cases[] = {
      {"123456", true, "CPhidgetInterfaceKit_open(0,-1)"},
      {"65536", true, "CPhidgetInterfaceKit_open(0,-1)"},
      {"65535", false, "CPhidgetInterfaceKit_open(0,65535)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    const QString typed = QString::fromLatin1(c.Typed);
    const uint16_t before = hw->Device->BaseAddress;
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* dialog) {
      auto* serial = dynamic_cast<TEditProp*>(dialog->Props->Props.at(0).get());
      EXPECT_TRUE(serial);
      if (serial) serial->Ed()->Edit->setText(typed);
      {
        TDialogScript script;
        if (c.Refused)
          script.ExpectMessage(QStringLiteral("\"Seriennummer\": \"%1\" ist nicht erlaubt.\n"
                                              "Bitte eine Zahl von 0 bis 65535 eingeben.")
                                   .arg(typed),
                               IDOK);
        dialog->OKBtn->click();
      }
      if (!c.Refused) return;
      EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
      if (dialog->isVisible()) dialog->Button1->click();
    });
    form.TopSheet->SelectAll(false);
    form.TopSheet->SelectComponent(hw, true);
    ASSERT_TRUE(form.PopProperties->isEnabled());
    form.PopProperties->trigger();
    ASSERT_TRUE(*shown) << "the kit's dialog did not open";
    if (c.Refused) EXPECT_EQ(hw->Device->BaseAddress, before) << "Cancel changed the kit's number";

    Plug(8, 8, 8);
    StartRun(form);
    EXPECT_EQ(Library().Calls().filter(QStringLiteral("_open(")).join(u' ').toStdString(),
              c.Opened);
    StopRun(form);
  }
  QuitWithoutSaving();
}

// A kit with other port sizes than the circuit holds: the first start names the difference,
// later starts with the same difference say nothing more. The kit may be set during a run: its
// dialog confirmed then, through the front panel's configuration button and the configuration
// tree, leaves the pins and wires to the run and says so; confirmed after it, the pins follow the
// kit and the LEDs stay on its first inputs. Cancelled during the run, it changes nothing. Another
// difference is named again.
TEST_F(PhidgetsJourney, AnotherKitIsNamedOnceAndItsPinsFollowItOnlyAfterTheRun) {
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteKit(hw));
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, AllowAtRunTime));
  Frontplatte->Options.InternalBtn = true;
  const auto confirm = [&] { EditDevice(*hw, [](TDefault_Dlg*) {}); };
  // During a run: the LEDs still show the kit's first three inputs.
  const auto ledsOnFirstInputs = [&] {
    const auto leds = All(*form.TopSheet, "TBTLed");
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_EQ(Driven(*form.TopSheet, DeviceInput(*hw, i)), leds.at(size_t(i))) << i;
  };

  Plug(8, 16, 8);
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Digitaleingänge: 16 statt 8"), IDOK);
    StartRun(form);
  }
  StopRun(form);
  {
    TDialogScript none;  // the same difference: nothing more is said
    StartRun(form);
  }
  // Cancelled, the dialog says nothing and changes nothing; confirmed, it says that the pins
  // wait for the run's end.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    {
      TDialogScript script;
      if (ok) script.ExpectMessage(QStringLiteral("bis zum Ende des Laufs"), IDOK);
      ConfigureDuringRun(*hw, [ok](TDefault_Dlg* dialog) {
        (ok ? dialog->OKBtn : dialog->Button1)->click();
      });
    }
    Cycles(form, 3);
    EXPECT_TRUE(SimRunning);
    EXPECT_EQ(hw->Device->Ports[1]->PinCount(), 8);
    EXPECT_EQ(hw->Outputs.Count(), 16);
    ledsOnFirstInputs();
  }
  StopRun(form);
  EXPECT_EQ(hw->Device->Ports[1]->PinCount(), 8) << "the next dialog takes the kit's pins";

  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Digitaleingänge: 16 statt 8"), IDOK);
    confirm();
  }
  EXPECT_EQ(hw->Device->Ports[1]->PinCount(), 16);
  EXPECT_EQ(hw->Outputs.Count(), 24);
  {
    TDialogScript none;  // the kit and the circuit agree
    StartRun(form);
  }
  ledsOnFirstInputs();
  StopRun(form);

  Plug(4, 16, 8);
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Digitalausgänge: 4 statt 8"), IDOK);
    StartRun(form);
  }
  StopRun(form);
  QuitWithoutSaving();
}
