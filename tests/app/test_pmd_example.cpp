// A PMD-1208LS in a circuit, as a user builds it in the real main window with the Universal
// Library (here its fake, which wires DA0 to CH0 and counts a pulse per read) in the program
// folder: a knob drives analog output DA0, displays show input CH0 and the counter. The device
// is confirmed in its dialog, the project is saved, opened again and run, and quitting the
// program frees the library.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/pmd_1208.prj was made.
#include <QPushButton>
#include <QTest>

#include "drivers/usb_daq/pmd/pmd_1208.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "io/hardware_component.h"
#include "panel/inputs/poti.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/numeric_displays.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/vendor_library_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/fake_control.h"

namespace {

class PmdExampleJourney : public TVendorLibraryJourney {
 protected:
  PmdExampleJourney() : TVendorLibraryJourney(QStringLiteral("libcbw32.so"), ul::Unload) {}
};

constexpr int32_t kCH0 = 0, kCNT = 24;

}  // namespace

TEST_F(PmdExampleJourney, AKnobOnDa0IsReadBackOnCh0AndTheCounterCounts) {
  TForm1& form = Start();
  Show();
  TFakeControl library(FDir.path() + QLatin1Char('/'), QStringLiteral("cbw32.dll"));

  TDraft d(1400, 30);
  TIOBauteil* knob = d.Add("TBTPoti", {200, 300});
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TPMD1208LS")), {2000, 200});
  ASSERT_EQ(raw->Inputs.Count(), 3);
  ASSERT_EQ(raw->Outputs.Count(), 25);
  d.Wire(knob->Outputs[0], raw->Inputs[0]);
  d.NextColumn = 3400;
  const auto deviceInput = [raw](int32_t i) -> TBauteilPin& {
    return raw->Outputs[raw->Outputs.Count() - 1 - i];
  };
  d.Wire(deviceInput(kCH0), d.Add("TBTNumDisplay", {4000, 300}, 1)->Inputs[0]);
  d.Wire(deviceInput(kCNT), d.Add("TBTNumDisplay", {4000, 900}, 2)->Inputs[0]);
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  TBTHardware* hw = Device(sheet);
  ASSERT_TRUE(hw);
  EXPECT_TRUE(library.Calls().contains("cbSetConfig(2,0,0,7,8)")) << "the module set up";

  // The user confirms board 0 and single-ended inputs in the device's dialog.
  auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* dialog) {
    for (auto& prop : dialog->Props->Props) {
      auto* combo = dynamic_cast<TComboProp*>(prop.get());
      if (combo && prop->Caption == "Modus") {
        EXPECT_EQ(combo->ItemIndex(), 0);
      }
    }
    dialog->OKBtn->click();
  });
  ASSERT_EQ(hw->EditProperties(), 1);
  ASSERT_TRUE(*shown);

  // The panel: the knob from 0 to 5 V, the two displays beside their labels.
  Label(QStringLiteral("PMD-1208LS (Board #0)"), 12, 8, 250)->Font.Style = fsBold;
  Label(QStringLiteral("DA0 (0 .. 5 V)"), 12, 40, 170);
  auto& poti = ElementOf<TPoti>(All(sheet, "TBTPoti").at(0));
  poti.SetMinWert(0);
  poti.SetMaxWert(5);
  poti.move(12, 62);
  const auto displays = All(sheet, "TBTNumDisplay");
  ASSERT_EQ(displays.size(), 2u);
  Label(QStringLiteral("CH0 (DA0 an CH0)"), 200, 40, 170);
  displays[0]->FrontElement->move(200, 62);
  Label(QStringLiteral("CNT"), 200, 120, 170);
  displays[1]->FrontElement->move(200, 142);
  ElementOf<TNumDisplay>(displays[1]).SetNDEinheit(QString());  // a count has no unit
  Frontplatte->resize(420, 220);
  SaveExample(form, QStringLiteral("pmd_1208.prj"));

  // The run: DA0 follows the knob and CH0 reads it back; the counter counts.
  library.Reset();
  StartRun(form);
  poti.SetWert(2.5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Shown(sheet, *hw, kCH0) - 2.5) < 0.01; },
                              5000))
      << Shown(sheet, *hw, kCH0);
  const QStringList calls = library.Calls();
  EXPECT_TRUE(calls.contains("cbAOut(0,0,101,2048)"));
  EXPECT_TRUE(calls.contains("cbAIn(0,0,1)"));
  const double count = Shown(sheet, *hw, kCNT);
  Cycles(form, 3);
  EXPECT_GT(Shown(sheet, *hw, kCNT), count);
  poti.SetWert(4.0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Shown(sheet, *hw, kCH0) - 4.0) < 0.01; },
                              5000));
  StopRun(form);

  // Opened again, the module is there with its wiring and runs.
  Open(form, Path(QStringLiteral("pmd_1208.prj")));
  TPlatine& again = *form.TopSheet;
  TBTHardware* reopened = Device(again);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(dynamic_cast<TPMD1208LS*>(reopened->Device.get()));
  StartRun(form);
  ElementOf<TPoti>(All(again, "TBTPoti").at(0)).SetWert(1.0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return std::abs(Shown(again, *reopened, kCH0) - 1.0) < 0.01; }, 5000));
  StopRun(form);

  // Quitting frees the library.
  QuitWithoutSaving();
  EXPECT_FALSE(ul::Loaded());
}
