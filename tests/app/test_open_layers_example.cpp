// A Data Translation board's analog output and input in a circuit, as a user builds them in
// the real main window with the Open Layers library (here its fake, which reads each A/D
// channel back from the D/A channel of its number) in the program folder: a knob drives AO0, a
// display shows AI0. Both devices get their board in their dialogs; the project is saved,
// opened again and run.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/open_layers.prj was made.
#include <QComboBox>
#include <QPushButton>

#include "core/language.h"
#include "drivers/ports_hid/open_layers.h"
#include "io/hardware_component.h"
#include "panel/inputs/poti.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/vendor_library_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/dialog_script.h"

namespace {

class OpenLayersExampleJourney : public TVendorLibraryJourney {
 protected:
  // The program never frees the library; the journey releases it for the next test.
  OpenLayersExampleJourney()
      : TVendorLibraryJourney(QStringLiteral("libOldaapi32.so"), open_layers::Unload) {}

  // The user picks board "DT9812(00)" in the device's dialog.
  static void ChooseBoard(TBTHardware& hw) {
    EditDevice(hw, [](TDefault_Dlg* dialog) {
      for (auto& prop : dialog->Props->Props) {
        auto* combo = dynamic_cast<TComboProp*>(prop.get());
        if (combo && prop->Caption == Translate(QStringLiteral("Gerät")))
          combo->Ed()->Combo->setCurrentText(QStringLiteral("DT9812(00)"));
      }
    });
  }
};

// The same program folder without the library.
class OpenLayersWithoutLibraryJourney : public TPortIoJourney {
 protected:
  void SetUp() override {
    TPortIoJourney::SetUp();
    InstallDriverLibraryHooks();
    open_layers::Unload();
    TVendorLibrary::ProgramFolder = Folder();
  }
  void TearDown() override {
    TPortIoJourney::TearDown();
    open_layers::Unload();
  }
};

}  // namespace

TEST_F(OpenLayersWithoutLibraryJourney, TheDialogWarnsOnceAndTheRunGoesOn) {
  TForm1& form = Launch();
  TDraft d(1500, 30);
  TIOBauteil* knob = d.Add("TBTPoti", {200, 1800});
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TOpenLayer_DA")), {2050, 1100});
  d.Wire(knob->Outputs[0], raw->Inputs[0]);
  TBTHardware* da = Device(d.PasteInto(*form.CurrentSheet), "TOpenLayer_DA");
  ASSERT_TRUE(da);
  // One warning, then the dialog with no board to choose; a second box would fail the script.
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Data Translation"), IDOK);
    EditDevice(*da, [](TDefault_Dlg* dialog) {
      auto* boards = dynamic_cast<TComboProp*>(dialog->Props->Props.at(0).get());
      ASSERT_TRUE(boards);
      EXPECT_EQ(boards->Ed()->Combo->count(), 1) << "only Kein";
    });
  }
  // The run warns once at its start and goes on without the device.
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Data Translation"), IDOK);
    StartRun(form);
  }
  Cycles(form, 5);
  EXPECT_TRUE(SimRunning);
  StopRun(form);
  QuitWithoutSaving();
}

TEST_F(OpenLayersExampleJourney, AKnobOnAo0IsReadBackOnAi0) {
  TForm1& form = Launch();
  Library().Reset();  // only what the pasted devices call

  // The devices right of where the front panel opens over the sheet, the knob below it.
  TDraft d(1500, 30);
  TIOBauteil* knob = d.Add("TBTPoti", {200, 1800});
  TBTHardware* rawDA = d.AddHardware(NewDevice(QStringLiteral("TOpenLayer_DA")), {2050, 1100});
  TBTHardware* rawAD = d.AddHardware(NewDevice(QStringLiteral("TOpenLayer_AD")), {2800, 1100});
  ASSERT_EQ(rawDA->Inputs.Count(), 2);
  ASSERT_EQ(rawAD->Outputs.Count(), 8);
  d.Wire(knob->Outputs[0], rawDA->Inputs[0]);
  d.NextColumn = 3400;
  d.Wire(DeviceInput(*rawAD, 0), d.Add("TBTNumDisplay", {3700, 1150})->Inputs[0]);
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  TBTHardware* da = Device(sheet, "TOpenLayer_DA");
  TBTHardware* ad = Device(sheet, "TOpenLayer_AD");
  ASSERT_TRUE(da && ad);
  EXPECT_TRUE(Library().Calls().contains("olDaEnumBoards()")) << "the boards listed";
  ChooseBoard(*da);
  ChooseBoard(*ad);
  EXPECT_EQ(static_cast<TOpenLayerDevice&>(*ad->Device).BoardName, QStringLiteral("DT9812(00)"));

  // The panel: the knob from -10 to 10 V, the display beside it.
  ASSERT_NO_FATAL_FAILURE(LayOutKnobPanel(
      sheet, {.Title = QStringLiteral("Data Translation DT9812(00)"), .TitleWidth = 250,
              .KnobLabel = QStringLiteral("AO0 (-10 .. 10 V)"), .Min = -10, .Max = 10,
              .DisplayLabels = {QStringLiteral("AI0 (AO0 an AI0)")}, .Height = 200,
              .Needs = QStringLiteral("Braucht die Karte und libOldaapi32.so im Programmordner.")}));
  SaveExample(form, QStringLiteral("open_layers.prj"));

  // The run: AO0 follows the knob and AI0 reads it back.
  const QStringList calls = StartWithKnobAt(form, *ad, 0, 2.5, 0.001);
  EXPECT_TRUE(calls.contains("olDaPutSingleValue(110,40959,0,1)"));
  EXPECT_TRUE(calls.contains("olDaGetSingleValue(100,0,1)"));
  Knob(sheet).SetWert(-4.0);
  EXPECT_TRUE(ComesToShow(sheet, *ad, 0, -4.0, 0.001));
  StopRun(form);
  EXPECT_TRUE(Library().Calls().contains("olDaTerminate(1)")) << "the board closed at the stop";

  // Opened again, both devices are there on their board and run.
  Open(form, Path(QStringLiteral("open_layers.prj")));
  TPlatine& again = *form.TopSheet;
  TBTHardware* reopened = Device(again, "TOpenLayer_AD");
  ASSERT_TRUE(reopened && Device(again, "TOpenLayer_DA"));
  EXPECT_EQ(static_cast<TOpenLayerDevice&>(*reopened->Device).BoardName,
            QStringLiteral("DT9812(00)"));
  ExpectKnobReadBack(form, *reopened, 0, 1.0, 0.001);
  QuitWithoutSaving();
}
