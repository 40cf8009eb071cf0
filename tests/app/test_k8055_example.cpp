// A Velleman K8055 board made in the real main window, its maker's library (the fake) in the
// program folder: eight panel switches drive the digital outputs, a knob the analog output AO1,
// LEDs show the five digital inputs and two number displays the analog inputs. The fake stands
// in for the board, so the test reads what the library was told and scripts what it answers.
// Saved, opened again, run without the library (the device stays stopped, the run goes on),
// and the program quits.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/k8055.prj was made.
#include <QFile>
#include <QTest>

#include "app/libraries.h"
#include "drivers/usb_daq/k8055.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "panel/design.h"
#include "panel/inputs/poti.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "platform/dynlib.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/fakes/fake_control.h"

namespace {

class K8055Journey : public TDeviceJourneyFixture {
 protected:
  void SetUp() override {
    TDeviceJourneyFixture::SetUp();
    UseFakeLibrary(QStringLiteral("libK8055D.so"));
    K8055Library().Unload();  // found anew in this program folder
  }
  void TearDown() override {
    TDeviceJourneyFixture::TearDown();
    K8055Library().Unload();
  }

  // The calls since the last look, as one line.
  static QString Since(TFakeControl& fake, qsizetype& seen) {
    const QStringList calls = fake.Calls();
    const QString line = calls.mid(seen).join(QStringLiteral(" | "));
    seen = calls.size();
    return line;
  }
};

// Component inputs of the board: AO1, AO2, DO1..DO8, /RC1, /RC2.
constexpr int32_t kAO1 = 0, kDO1 = 2;

}  // namespace

TEST_F(K8055Journey, SwitchesAndAKnobDriveTheBoardAndItsInputsShowOnThePanel) {
  TFakeControl fake(Folder(), QStringLiteral("K8055D.dll"));
  TForm1& form = Launch();

  TDraft d(1400, 30);
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TK8055")), {2400, 400});
  ASSERT_EQ(raw->Inputs.Count(), 12);
  ASSERT_EQ(raw->Outputs.Count(), 9);
  d.AddSwitches(*raw, 8, {200, 200}, 300, kDO1);
  TIOBauteil* knob = d.Add("TBTPoti", {200, 2700});
  d.Wire(knob->Outputs[0], raw->Inputs[kAO1]);
  d.NextColumn = 3400;
  d.AddDisplays("TBTNumDisplay", *raw, 2, {4000, 200}, 400);
  d.AddDisplays("TBTLed", *raw, 5, {4000, 1100}, 300, 2);
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  ASSERT_TRUE(Device(sheet));

  // The panel: the switches in a row, the knob beside them, the inputs below.
  auto label = [](const QString& text, int x, int y, int w = 60) { return Label(text, x, y, w); };
  label(QStringLiteral("Velleman K8055"), 12, 8, 200)->Font.Style = fsBold;
  label(QStringLiteral("Digitalausgänge"), 12, 34, 200);
  std::vector<TSchalter*> switches = ElementsByNumber<TSchalter>(sheet, "TBTSchalter", 8);
  for (int32_t i = 0; i < 8; ++i) {
    switches[i]->move(12 + i * 48, 56);
    label(QStringLiteral("DO%1").arg(i + 1), 16 + i * 48, 108, 40);
  }
  auto& poti = ElementOf<TPoti>(All(sheet, "TBTPoti").at(0));
  poti.SetMinWert(0);
  poti.SetMaxWert(5);
  poti.move(420, 40);
  label(QStringLiteral("AO1"), 440, 124, 40);
  label(QStringLiteral("Eingänge"), 12, 148, 200);
  std::vector<TNumDisplay*> analog = ElementsByNumber<TNumDisplay>(sheet, "TBTNumDisplay", 2);
  for (int32_t i = 0; i < 2; ++i) {
    label(QStringLiteral("AI%1").arg(i + 1), 12, 176 + i * 36, 40);
    analog[i]->move(56, 170 + i * 36);
  }
  std::vector<TPLED*> leds = ElementsByNumber<TPLED>(sheet, "TBTLed", 5);
  for (int32_t i = 0; i < 5; ++i) {
    leds[i]->move(260 + i * 48, 176);
    label(QStringLiteral("DI%1").arg(i + 1), 260 + i * 48, 204, 40);
  }
  label(QStringLiteral("Braucht die Karte K8055 an USB und libK8055D.so"), 12, 244, 420);
  label(QStringLiteral("im Programmordner."), 12, 262, 420);
  Frontplatte->resize(520, 330);  // the tool bar takes the top of the window
  SaveExample(form, QStringLiteral("k8055.prj"));

  // The run: the board opens, gets every output at once, and its inputs reach the panel.
  fake.Script("ReadAllDigital", 0b00101);
  fake.Script("ReadAllAnalog", 255);
  fake.Script("ReadAllAnalog", 51);
  qsizetype seen = 0;
  StartRun(form);
  const QString first = Since(fake, seen);
  EXPECT_TRUE(first.startsWith(QStringLiteral("OpenDevice(0) | ReadAllAnalog() | "
                                               "ReadAllDigital() | OutputAllAnalog(0,255) | "
                                               "WriteAllDigital(0)")))
      << first.toStdString();
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(leds[i]->Eingeschaltet, i == 0 || i == 2) << i;
  EXPECT_DOUBLE_EQ(analog[0]->GetNDValue(), 5.0);
  EXPECT_DOUBLE_EQ(analog[1]->GetNDValue(), 1.0);
  // A switch and the knob: only what changed is written.
  QTest::mouseClick(switches[2], Qt::LeftButton, {}, switches[2]->rect().center());
  Cycles(form, 3);
  EXPECT_TRUE(Since(fake, seen).contains(QStringLiteral("WriteAllDigital(4)")));
  poti.SetWert(2.5);
  Cycles(form, 3);
  const QString turned = Since(fake, seen);
  EXPECT_TRUE(turned.contains(QStringLiteral("OutputAllAnalog(128,255)"))) << turned.toStdString();
  EXPECT_FALSE(turned.contains(QStringLiteral("WriteAllDigital"))) << turned.toStdString();
  StopRun(form);
  EXPECT_TRUE(Since(fake, seen).endsWith(QStringLiteral("CloseDevice()")));

  // Opened again: the board and its wiring are back.
  TBTHardware* again = Reopen(form, QStringLiteral("k8055.prj"));
  ASSERT_TRUE(again);
  EXPECT_TRUE(dynamic_cast<TK8055*>(again->Device.get()));
  EXPECT_EQ(again->Inputs.Count(), 12);
  EXPECT_EQ(again->Outputs.Count(), 9);

  // Without the library the run goes on and the board stays stopped, silently.
  K8055Library().Unload();
  ASSERT_TRUE(QFile::remove(Path(QStringLiteral("libK8055D.so"))));
  StartRun(form);
  Cycles(form, 3);
  EXPECT_FALSE(again->Device->Running);
  EXPECT_EQ(Since(fake, seen), QString());
  StopRun(form);
  QuitWithoutSaving();
}
