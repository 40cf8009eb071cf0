// A PMD-1208LS in a circuit, as a user builds it in the real main window with the Universal
// Library (here its fake, which wires DA0 to CH0 and counts a pulse per read) in the program
// folder: a knob drives analog output DA0, displays show input CH0 and the counter. The device
// is confirmed in its dialog, the project is saved, opened again and run, and quitting the
// program frees the library.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/pmd_1208.prj was made.
#include <QPushButton>

#include "drivers/usb_daq/pmd/pmd_1208.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "io/hardware_component.h"
#include "panel/inputs/poti.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/vendor_library_journey.h"
#include "tests/core/property_dialog_modal.h"

namespace {

class PmdExampleJourney : public TVendorLibraryJourney {
 protected:
  PmdExampleJourney() : TVendorLibraryJourney(QStringLiteral("libcbw32.so"), ul::Unload) {}
};

constexpr int32_t kCH0 = 0, kCNT = 24;

}  // namespace

TEST_F(PmdExampleJourney, AKnobOnDa0IsReadBackOnCh0AndTheCounterCounts) {
  TForm1& form = Launch();
  Library().Reset();  // only what the pasted module calls

  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteKnobAndDisplays(
      "TPMD1208LS", {.Inputs = 3, .Outputs = 25, .KnobInput = 0, .Shown = {kCH0, kCNT}}, hw));
  TPlatine& sheet = *form.CurrentSheet;
  EXPECT_EQ(Library().Calls(), QStringList()) << "placing the module touches no board";

  // The user confirms board 0 and single-ended inputs in the device's dialog.
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    for (auto& prop : dialog->Props->Props) {
      auto* combo = dynamic_cast<TComboProp*>(prop.get());
      if (combo && prop->Caption == "Modus") {
        EXPECT_EQ(combo->ItemIndex(), 0);
      }
    }
  }));
  EXPECT_TRUE(Library().Calls().contains("cbSetConfig(2,0,0,7,8)")) << "confirmed, it is set up";

  // The panel: the knob from 0 to 5 V, the two displays beside their labels.
  ASSERT_NO_FATAL_FAILURE(LayOutKnobPanel(
      sheet, {.Title = QStringLiteral("PMD-1208LS (Board #0)"), .TitleWidth = 250,
              .KnobLabel = QStringLiteral("DA0 (0 .. 5 V)"), .Min = 0, .Max = 5,
              .DisplayLabels = {QStringLiteral("CH0 (DA0 an CH0)"), QStringLiteral("CNT")},
              .Height = 220,
              .Needs = QStringLiteral("Braucht das Modul und libcbw32.so im Programmordner.")}));
  SaveExample(form, QStringLiteral("pmd_1208.prj"));

  // The run: DA0 follows the knob and CH0 reads it back; the counter counts.
  const QStringList calls = StartWithKnobAt(form, *hw, kCH0, 2.5, 0.01);
  EXPECT_TRUE(calls.contains("cbAOut(0,0,101,2048)"));
  EXPECT_TRUE(calls.contains("cbAIn(0,0,1)"));
  const double count = Shown(sheet, *hw, kCNT);
  Cycles(form, 3);
  EXPECT_GT(Shown(sheet, *hw, kCNT), count);
  Knob(sheet).SetWert(4.0);
  EXPECT_TRUE(ComesToShow(sheet, *hw, kCH0, 4.0, 0.01));
  StopRun(form);

  // Opened again, the module is there with its wiring and runs.
  ASSERT_NO_FATAL_FAILURE(
      ExpectReopenedReadsBack<TPMD1208LS>(form, QStringLiteral("pmd_1208.prj"), kCH0, 1.0, 0.01));

  // Quitting frees the library.
  QuitWithoutSaving();
  EXPECT_FALSE(ul::Loaded());
}
