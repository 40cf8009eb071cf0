// MIDI in the real main window: a slider drives controller 7 through a MIDI OUT device, and a
// MIDI IN device shows the controller values that arrive on its input, with an LED on its clock.
// The user picks the ports in the devices' dialogs. The MIDI system is the fake of tests/fakes,
// its first output looped back to its first input as the sequencer's "Midi Through" port does.
// The project is saved and opened again; with KAL_WRITE_EXAMPLE set it is examples/midi.prj.
// Without any MIDI port the same project runs quietly: nothing is sent, nothing arrives, no
// error box, and the panel's text says what to do.
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "app/libraries.h"
#include "core/property_dialog.h"
#include "io/hardware_component.h"
#include "io/midi/midi_devices.h"
#include "io/register_io.h"
#include "panel/design.h"
#include "panel/inputs/slider.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "components/analog/math_functions.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/fake_midi.h"

namespace {

class MidiJourney : public TDeviceJourneyFixture {
 protected:
  void SetUp() override {
    TDeviceJourneyFixture::SetUp();
    Fake = std::make_unique<TFakeMidi>();
  }
  void TearDown() override {
    TDeviceJourneyFixture::TearDown();
    Fake.reset();
  }

  TFakeMidiBackend& Backend() { return Fake->Backend(); }

  static TMIDIInterface& Interface(TBTHardware* hw) {
    return dynamic_cast<TMIDIInterface&>(*hw->Device);
  }

  // The user opens the device's dialog and picks the first port of its list.
  static void PickFirstPort(TBTHardware& hw, const QString& expected) {
    QStringList items;
    ASSERT_NO_FATAL_FAILURE(EditDevice(hw, [&](TDefault_Dlg* dialog) {
      auto* port = dynamic_cast<TComboProp*>(dialog->Props->Props[2].get());
      ASSERT_TRUE(port);
      QComboBox* combo = port->Ed()->Combo;
      for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
      combo->setCurrentIndex(1);
    }));
    EXPECT_EQ(items.value(0), "Kein");
    EXPECT_EQ(items.value(1), expected);
  }

  // Drags the slider's grip upwards; its new value.
  static Extended Drag(TSlider& slider, int dy) {
    QWidget* grip = slider.Knopf;
    const QPoint at = grip->rect().center();
    QTest::mousePress(grip, Qt::LeftButton, {}, at);
    for (int y = 10; y <= dy; y += 10) QTest::mouseMove(grip, at - QPoint(0, y));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, at - QPoint(0, dy));
    return slider.GetWert();
  }

  std::unique_ptr<TFakeMidi> Fake;
};

TEST_F(MidiJourney, ControllerGoesOutAndComesBackIn) {
  Backend().Loopback = true;
  TForm1& form = Launch();

  // Right of the front panel's window: slider, channel 0 and controller 7 into MIDI OUT; MIDI IN
  // above it, its value and clock to the panel.
  TDraft d;
  auto place = [&](const char* cls, TPoint at, const std::function<void(TMIDIInterface&)>& set) {
    auto device = NewDevice(QString::fromLatin1(cls));
    set(static_cast<TMIDIInterface&>(*device));
    return d.AddHardware(std::move(device), at);
  };
  TBTHardware* out = place("TMIDIInterface", {3150, 1100}, [](TMIDIInterface& m) {
    m.SetMessageType(2);  // Control Change
  });
  TBTHardware* in = place("TMIDIReceiveInterface", {3150, 300}, [](TMIDIInterface& m) {
    m.SetMessageType(2);
    m.Port()->SetChannelFilter(false);
    m.Port()->SetDataFilter(false);
    m.RebuildPinList();
  });
  ASSERT_EQ(out->InputCount, 4);   // CHN CTL VAL |CLK
  ASSERT_EQ(in->OutputCount, 4);   // CHN CTL VAL |CLK, the last first
  TIOBauteil* channel = d.Add("TBTMasse", {1950, 1500});
  auto* control = static_cast<TBTFest*>(d.Add("TBTFest", {1950, 1700}));
  TIOBauteil* slider = d.Add("TBTSlider", {1950, 1900});
  control->Value = 7;
  d.Wire(channel->Outputs[0], out->Inputs[0], 2500);
  d.Wire(control->Outputs[0], out->Inputs[1], 2540);
  d.Wire(slider->Outputs[0], out->Inputs[2], 2580);
  TIOBauteil* value = d.Add("TBTNumDisplay", {3700, 300});
  TIOBauteil* clock = d.Add("TBTLed", {3700, 700});
  d.Wire(DeviceInput(*in, 2), value->Inputs[0], 3470);
  d.Wire(DeviceInput(*in, 3), clock->Inputs[0], 3510);
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);

  TBTHardware* sender = Device(sheet, "TMIDIInterface");
  TBTHardware* receiver = Device(sheet, "TMIDIReceiveInterface");
  ASSERT_TRUE(sender && receiver);
  PickFirstPort(*sender, QStringLiteral("Fake MIDI Out 1"));
  PickFirstPort(*receiver, QStringLiteral("Fake MIDI In 1"));
  EXPECT_EQ(Interface(sender).BaseAddress, 1);
  EXPECT_EQ(Interface(receiver).BaseAddress, 1);
  ASSERT_EQ(receiver->OutputCount, 4) << "the dialog kept the pins the wires go to";

  // The panel: the slider, what arrives, the clock LED and a text for the user.
  auto& knob = ElementOf<TSlider>(All(sheet, "TBTSlider").at(0));
  auto& shown = ElementOf<TNumDisplay>(All(sheet, "TBTNumDisplay").at(0));
  auto& led = ElementOf<TPLED>(All(sheet, "TBTLed").at(0));
  knob.move(20, 60);
  shown.move(160, 80);
  shown.SetNDEinheit(QString());
  led.move(330, 90);
  Label(QStringLiteral("MIDI: Regler 7 senden und empfangen"), 20, 8, 400)->Font.Style = fsBold;
  Label(QStringLiteral("MIDI OUT"), 20, 36, 100);
  Label(QStringLiteral("MIDI IN: Wert"), 160, 56, 150);
  Label(QStringLiteral("Takt"), 330, 66, 60);
  Label(QStringLiteral("Ohne MIDI-Anschluss wird nichts gesendet oder empfangen."), 20, 240, 440);
  Label(QStringLiteral("Anschlüsse wählen: Doppelklick auf MIDI OUT / MIDI IN."), 20, 260, 440);
  Label(QStringLiteral("Unter Linux verbindet \"Midi Through\" Ausgang und Eingang."), 20, 280,
        440);
  Frontplatte->resize(480, 380);

  SaveExample(form, QStringLiteral("midi.prj"));

  // The run: each slider move goes out as controller 7 on channel 0 and comes back in.
  StartRun(form);
  for (const char* step : {"open out 0", "open in 0", "start in 0"})
    EXPECT_TRUE(Backend().Log().contains(QLatin1String(step))) << step;
  const Extended moved = Drag(knob, 60);
  ASSERT_GT(moved, 5.0L);
  const uint32_t expected = MidiShortMessage(0xB0, 7, MidiDataByte(moved));
  ASSERT_TRUE(Reaches(shown, MidiDataByte(moved)));
  QStringList sent;
  for (const auto& s : Backend().Sent())
    sent << QStringLiteral("%1:%2").arg(s.Output).arg(s.Message, 6, 16, QLatin1Char('0'));
  EXPECT_TRUE(sent.contains(QStringLiteral("0:%1").arg(expected, 6, 16, QLatin1Char('0'))))
      << sent.join(", ").toStdString();
  StopRun(form);
  EXPECT_EQ(Backend().OpenInputs(), 0);
  EXPECT_EQ(Backend().OpenOutputs(), 0);

  // Opened again, both devices keep their kind and port.
  Open(form, Path(QStringLiteral("midi.prj")));
  TBTHardware* again = Device(*form.TopSheet, "TMIDIReceiveInterface");
  ASSERT_TRUE(again);
  EXPECT_EQ(Interface(again).MessageKind, 2);
  EXPECT_EQ(Interface(again).BaseAddress, 1);
  ASSERT_TRUE(Device(*form.TopSheet, "TMIDIInterface"));
  EXPECT_EQ(Interface(Device(*form.TopSheet, "TMIDIInterface")).MessageKind, 2);
}

// A new user without MIDI hardware: the example runs, sends and receives nothing, shows no box.
TEST_F(MidiJourney, ExampleRunsQuietlyWithoutMidiPorts) {
  Backend().Inputs.clear();
  Backend().Outputs.clear();
  OpenExample(QStringLiteral("midi.prj"));
  TForm1& form = Form();
  StartRun(form);
  auto& knob = ElementOf<TSlider>(All(*form.TopSheet, "TBTSlider").at(0));
  Drag(knob, 40);
  Cycles(form, 30);
  auto& shown = ElementOf<TNumDisplay>(All(*form.TopSheet, "TBTNumDisplay").at(0));
  EXPECT_EQ(shown.GetNDValue(), 0.0);
  StopRun(form);
  EXPECT_TRUE(Backend().Log().isEmpty()) << Backend().Log().join(", ").toStdString();
  EXPECT_TRUE(Backend().Sent().empty());
}

}  // namespace
