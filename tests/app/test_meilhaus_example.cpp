// A Meilhaus ME-4600 card in a circuit, as a user builds it in the real main window with
// "ME4000.dll" (here its fake, whose card model wires analog output k to analog input k) in the
// program folder: a knob drives analog output DA0 and a display shows input AD0. The card is
// confirmed in its dialog, the project is saved, opened again and run, and quitting the program
// frees the library.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/meilhaus.prj was made.
#include <QPushButton>
#include <QTest>

#include "drivers/usb_daq/meilhaus/me4600.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "panel/inputs/poti.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/vendor_library_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/fakes/fake_control.h"

namespace {

class MeilhausExampleJourney : public TVendorLibraryJourney {
 protected:
  MeilhausExampleJourney() : TVendorLibraryJourney("libME4000.so", meilhaus::UnloadME4000) {}
};

constexpr int32_t kAD0 = 0;

}  // namespace

TEST_F(MeilhausExampleJourney, AKnobOnDa0IsReadBackOnAd0) {
  TForm1& form = Start();
  Show();
  TFakeControl library(FDir.path() + QLatin1Char('/'), QStringLiteral("ME4000.dll"));

  TDraft d(1400, 30);
  TIOBauteil* knob = d.Add("TBTPoti", {200, 300});
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TME4600")), {2000, 200});
  ASSERT_EQ(raw->Inputs.Count(), 4) << "DA0..DA3";
  ASSERT_EQ(raw->Outputs.Count(), 4 + 32) << "AD0..AD3 and ports A..D";
  d.Wire(knob->Outputs[0], raw->Inputs[0]);
  d.NextColumn = 3400;
  d.Wire(raw->Outputs[raw->Outputs.Count() - 1 - kAD0],
         d.Add("TBTNumDisplay", {4000, 300}, 1)->Inputs[0]);
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  TBTHardware* hw = Device(sheet);
  ASSERT_TRUE(hw);

  // The user confirms card 1, four channels and every port as an input.
  auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* dialog) {
    QStringList rows;
    for (auto& prop : dialog->Props->Props) rows << prop->Caption;
    EXPECT_EQ(rows.mid(0, 8), (QStringList{"Karte", "A/D", "Kanäle", "Richtung", "Port A", "Port B",
                                           "Port C", "Port D"}));
    dialog->OKBtn->click();
  });
  ASSERT_EQ(hw->EditProperties(), 1);
  ASSERT_TRUE(*shown);

  // The panel: the knob over AD0's range of 0 to 2.5 V, the display beside it.
  Label(QStringLiteral("Meilhaus ME-4600 (Karte #1)"), 12, 8, 280)->Font.Style = fsBold;
  Label(QStringLiteral("DA0 (0 .. 2,5 V)"), 12, 40, 170);
  auto& poti = ElementOf<TPoti>(All(sheet, "TBTPoti").at(0));
  poti.SetMinWert(0);
  poti.SetMaxWert(2.5);
  poti.move(12, 62);
  const auto displays = All(sheet, "TBTNumDisplay");
  ASSERT_EQ(displays.size(), 1u);
  Label(QStringLiteral("AD0 (DA0 an AD0)"), 200, 40, 170);
  displays[0]->FrontElement->move(200, 62);
  Frontplatte->resize(420, 160);
  SaveExample(form, QStringLiteral("meilhaus.prj"));

  // The run: DA0 follows the knob and AD0 reads it back.
  library.Reset();
  StartRun(form);
  poti.SetWert(1.5);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return std::abs(Shown(sheet, *hw, kAD0) - 1.5) < 0.001; }, 5000))
      << Shown(sheet, *hw, kAD0);
  const QStringList calls = library.Calls();
  EXPECT_TRUE(calls.contains("me4000AOVoltToDigit(1.5)"));
  EXPECT_TRUE(calls.contains(
      QStringLiteral("me4000AISingle(0,0,%1,%2,%3,0,0)").arg(0x20204).arg(0x20301).arg(0x20401)));
  StopRun(form);

  // Opened again, the card is there with its wiring and runs.
  Open(form, Path(QStringLiteral("meilhaus.prj")));
  TPlatine& again = *form.TopSheet;
  TBTHardware* reopened = Device(again);
  ASSERT_TRUE(reopened);
  EXPECT_TRUE(dynamic_cast<TME4600*>(reopened->Device.get()));
  StartRun(form);
  ElementOf<TPoti>(All(again, "TBTPoti").at(0)).SetWert(0.5);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return std::abs(Shown(again, *reopened, kAD0) - 0.5) < 0.001; }, 5000));
  StopRun(form);

  // Quitting frees the library.
  QuitWithoutSaving();
  EXPECT_FALSE(meilhaus::ME4000Library().Loaded());
}
