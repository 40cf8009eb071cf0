// A BMC meM-ADDA module through its maker's control: a knob on the front panel sets the analog
// output, four displays show the first analog inputs and four LEDs the digital inputs. The
// control is the test's fake; Linux has no maker's control, so a user opening the example has
// the module idle: the displays stay at 0 and the run goes on without a box.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/mem_adda.prj was made.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/libraries.h"
#include "app/library_hooks.h"
#include "core/property_dialog.h"
#include "drivers/usb_daq/bmc/mem_modules.h"
#include "drivers/usb_daq/bmc/pc20.h"
#include "io/hardware_component.h"
#include "io/register_io.h"
#include "panel/design.h"
#include "panel/inputs/poti.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/fake_automation.h"

namespace {

class MemAddaJourney : public TDeviceJourneyFixture {
 protected:
  void SetUp() override {
    TDeviceJourneyFixture::SetUp();
    InstallDriverLibraryHooks();
    FreePC20Owner();  // no main window owns controls yet
  }

  static QString Card(TPlatine& sheet) { return Hex4(Device(sheet)->Device->BaseAddress); }
};

constexpr int32_t kDigitalInputs = 16;  // device input of DI1

}  // namespace

TEST_F(MemAddaJourney, AKnobSetsTheOutputAndThePanelShowsTheInputs) {
  TFakeAutomation ax;
  ax.Register<TFakeMemAdda>(kMemAddaClass, QStringLiteral("meMADDA"));
  const double inputs[4] = {1.25, -2.5, 3.75, 0.5};
  for (int c = 0; c < 4; ++c) ax.Answer(QStringLiteral("AnalogIn(i32 %1)").arg(c + 1), {inputs[c]});
  ax.Answer(QStringLiteral("DigitalIn"), {0b0101});

  TForm1& form = Launch();
  {
    // The draft's own module has a control of its own until the draft goes.
    TDraft d(1400, 30);
    TIOBauteil* knob = d.Add("TBTPoti", {200, 300});
    TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TBMCMEMADDA")), {2000, 300});
    ASSERT_EQ(raw->Inputs.Count(), 5);    // AO1, DO1..DO4
    ASSERT_EQ(raw->Outputs.Count(), 20);  // AI1..AI16, DI1..DI4
    d.Wire(knob->Outputs[0], raw->Inputs[0]);
    d.NextColumn = 3300;
    d.AddDisplays("TBTNumDisplay", *raw, 4, {3800, 200}, 400);
    d.AddDisplays("TBTLed", *raw, 4, {3800, 1900}, 300, kDigitalInputs);
    TMemoryStream paste(d.Bytes());
    form.CurrentSheet->PasteFromStream(paste, CurrentFormatVersion);
  }
  TPlatine& sheet = *form.CurrentSheet;
  sheet.SelectAll(false);
  TBTHardware* hw = Device(sheet);
  ASSERT_TRUE(hw);

  // The user chooses module 1 in the device's dialog.
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    for (auto& prop : dialog->Props->Props)
      if (auto* edit = dynamic_cast<TEditProp*>(prop.get())) edit->Ed()->Edit->setText("1");
  }));
  ASSERT_EQ(Card(sheet), "0001");

  // The panel: the knob over the output's range, the inputs beside it, a word on the control.
  auto label = [](const QString& text, int x, int y, int w = 150) { return Label(text, x, y, w); };
  label(QStringLiteral("BMC meM-ADDA (Modul 1)"), 12, 8, 300)->Font.Style = fsBold;
  auto& poti = ElementOf<TPoti>(All(sheet, "TBTPoti").at(0));
  poti.SetMinWert(-5);
  poti.SetMaxWert(5);
  poti.SetBounds(20, 60, 100, 100);
  label(QStringLiteral("AO1 [V]"), 40, 40, 80);
  std::vector<TNumDisplay*> displays;
  for (TIOBauteil* c : All(sheet, "TBTNumDisplay")) {
    auto& display = ElementOf<TNumDisplay>(c);
    display.move(220, 40 + 36 * (c->Number - 1));
    label(QStringLiteral("AI%1").arg(c->Number), 160, 46 + 36 * (c->Number - 1), 50);
    displays.push_back(&display);
  }
  std::sort(displays.begin(), displays.end(),
            [&](TNumDisplay* a, TNumDisplay* b) { return a->y() < b->y(); });
  std::vector<TPLED*> leds(4);
  for (TIOBauteil* c : All(sheet, "TBTLed")) {
    TPLED& led = ElementOf<TPLED>(c);
    led.move(160 + 50 * (c->Number - 1), 200);
    label(QStringLiteral("DI%1").arg(c->Number), 160 + 50 * (c->Number - 1), 228, 40);
    leds.at(size_t(c->Number - 1)) = &led;
  }
  // Three short lines: a label cuts what does not fit its width.
  label(QStringLiteral("Ohne das ActiveX-Steuerelement des Herstellers"), 12, 260, 420);
  label(QStringLiteral("(unter Linux nicht vorhanden) bleibt das Modul untätig:"), 12, 278, 420);
  label(QStringLiteral("die Anzeigen zeigen 0."), 12, 296, 420);
  Frontplatte->resize(440, 338);
  SaveExample(form, QStringLiteral("mem_adda.prj"));

  // The run: the module is selected, the inputs arrive, a turn of the knob goes out.
  StartRun(form);
  EXPECT_TRUE(ax.Log.contains("1 CardId(i32 1)"));
  for (int c = 0; c < 4; ++c) EXPECT_EQ(displays[size_t(c)]->GetNDValue(), inputs[c]) << c;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(leds[size_t(i)]->Eingeschaltet, i % 2 == 0) << i;
  const QPoint mid = poti.rect().center();
  QTest::mousePress(&poti, Qt::LeftButton, {}, mid);
  for (int dy = 10; dy <= 40; dy += 10) QTest::mouseMove(&poti, mid - QPoint(0, dy));
  QTest::mouseRelease(&poti, Qt::LeftButton, {}, mid - QPoint(0, 40));
  Cycles(form, 3);
  const double turned = double(poti.GetWert());
  EXPECT_GT(turned, -5.0);
  EXPECT_EQ(ax.Calls(QStringLiteral("AnalogOut")).last().toStdString(),
            QStringLiteral("10 AnalogOut(i32 1, single %1)").arg(float(turned)).toStdString());
  StopRun(form);

  // Opened again, the module keeps its number and its wiring; then the program ends.
  Open(form, Path(QStringLiteral("mem_adda.prj")));
  ASSERT_TRUE(Device(*form.TopSheet));
  EXPECT_EQ(Card(*form.TopSheet), "0001");
  StartRun(form);
  EXPECT_EQ(ElementOf<TNumDisplay>(All(*form.TopSheet, "TBTNumDisplay").at(0)).GetNDValue(), 1.25);
  StopRun(form);
  QuitWithoutSaving();
  EXPECT_EQ(ax.Alive, 0);
}

// A user's program has no maker's control: the example runs with the module idle and shows no
// box; its dialog shows the missing-driver warning instead.
TEST_F(MemAddaJourney, TheExampleRunsIdleWithoutTheControl) {
  OpenExample(QStringLiteral("mem_adda.prj"));
  TForm1& form = Form();
  TBTHardware* hw = Device(*form.TopSheet);
  ASSERT_TRUE(hw);
  EXPECT_EQ(dynamic_cast<TBMCMemModule&>(*hw->Device).Control(), nullptr);
  {
    TDialogScript script;  // any box fails the test
    StartRun(form);
    Cycles(form, 20);
    StopRun(form);
  }
  for (TIOBauteil* c : All(*form.TopSheet, "TBTNumDisplay"))
    EXPECT_EQ(ElementOf<TNumDisplay>(c).GetNDValue(), 0.0);
  for (TIOBauteil* c : All(*form.TopSheet, "TBTLed"))
    EXPECT_FALSE(ElementOf<TPLED>(c).Eingeschaltet);
  TDialogScript script;
  script.ExpectMessage(QStringLiteral("Treiber des Herstellers"), IDOK);
  EXPECT_EQ(hw->EditProperties(), 0);
}

// The PC20 controls belong to the main window: made while it lives, freed when it closes.
TEST_F(MemAddaJourney, ThePC20ControlGoesWithTheMainWindow) {
  TFakeAutomation ax;
  ax.Register<TFakePC20>(kPC20Class, QStringLiteral("PC20"));
  auto before = NewDevice(QStringLiteral("TBMC_PC20"));
  EXPECT_FALSE(dynamic_cast<TBMC_PC20&>(*before).Control());
  Launch();
  auto device = NewDevice(QStringLiteral("TBMC_PC20"));
  EXPECT_TRUE(dynamic_cast<TBMC_PC20&>(*device).Control());
  EXPECT_EQ(ax.Alive, 1);
  QuitWithoutSaving();
  EXPECT_EQ(ax.Alive, 0);
  EXPECT_FALSE(dynamic_cast<TBMC_PC20&>(*device).Control());
}
