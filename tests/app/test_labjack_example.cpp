// A LabJack U3 in a circuit, as a user builds it in the real main window with the UD library
// (here its fake, whose module wires DAC0 to the analog input on FIO0 and counts a pulse per
// read) in the program folder: a knob drives DAC0; in the device's dialog the user moves the
// timers and counters to FIO4, enables counter 0 and makes FIO0 an analog input through the
// pins dialog; displays show FIO0 and the counter. The project is saved, opened again and run;
// quitting leaves the library loaded, as the program never frees it.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/labjack_u3.prj was made.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "drivers/usb_daq/labjack/labjack_u3.h"
#include "io/pin_editor.h"
#include "panel/inputs/poti.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/vendor_library_journey.h"
#include "tests/core/property_dialog_modal.h"

namespace {

class LabJackExampleJourney : public TVendorLibraryJourney {
 protected:
  LabJackExampleJourney() : TVendorLibraryJourney(QStringLiteral("libLabJackUD.so"), ljud::Unload) {}

  template <class TRow>
  static TRow* Row(TDefault_Dlg* dialog, const QString& caption) {
    for (auto& prop : dialog->Props->Props)
      if (prop->Caption == caption) return dynamic_cast<TRow*>(prop.get());
    ADD_FAILURE() << "no row " << caption.toStdString();
    return nullptr;
  }
};

// Device inputs CNT0 and FIO0 (after CNT0, CNT1, T0R, T1R and CIO0..CIO3); component input DAC0
// (after |RST0, |RST1, T0V, T1V and /BUZ).
constexpr int32_t kCNT0 = 0, kFIO0 = 8, kDAC0 = 5;

}  // namespace

TEST_F(LabJackExampleJourney, AKnobOnDac0IsReadBackOnFio0AndCounter0CountsOnFio4) {
  TForm1& form = Launch();

  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteKnobAndDisplays(
      "TLabJack_U3", {.Inputs = 7, .Outputs = 24, .KnobInput = kDAC0, .Shown = {kFIO0, kCNT0}},
      hw));
  TPlatine& sheet = *form.CurrentSheet;
  auto* u3 = dynamic_cast<TLabJack_U3*>(hw->Device.get());
  ASSERT_TRUE(u3);

  // The dialog: timers and counters from FIO4 on, counter 0 enabled, FIO0 an analog input.
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [&](TDefault_Dlg* dialog) {
    Row<TComboProp>(dialog, "Pin offset")->Ed()->Combo->setCurrentIndex(4);
    Row<TCheckProp>(dialog, "Counter 0 enabled")->Ed()->Check->setChecked(true);
    TPinEdit& editor = *PinPortDlg().PinEdit;
    editor.PortListClick(TLabJack_U3::FioPort);
    editor.GridClick(0);
    ASSERT_EQ(editor.CurrentPin(), u3->Ports[TLabJack_U3::FioPort]->Pins[0].get());
    auto pinDialog = WhenModal<TDefault_Dlg>(
        [&](TDefault_Dlg* pin) {
          EXPECT_EQ(pin->windowTitle(), "Flexible FIO 0");
          Row<TComboProp>(pin, "Flexible mode")->Ed()->Combo->setCurrentIndex(kU3AnalogIn);
          pin->OKBtn->click();
        },
        dialog);
    editor.ButtonClick();
    EXPECT_TRUE(*pinDialog);
  }));
  EXPECT_EQ(u3->PinOffset, 4);
  EXPECT_TRUE(u3->Settings.Counters[0]);
  EXPECT_EQ(u3->Ports[TLabJack_U3::FioPort]->Pins[0]->Params[kU3Function], kU3AnalogIn);
  ASSERT_EQ(hw->Outputs.Count(), 24) << "FIO0 is still an input";

  // The panel: the knob over the DAC's range, the two displays beside their labels.
  ASSERT_NO_FATAL_FAILURE(LayOutKnobPanel(
      sheet, {.Title = QStringLiteral("LabJack U3 (Local ID 0)"), .TitleWidth = 250,
              .KnobLabel = QStringLiteral("DAC0 (0 .. 4,86 V)"), .Min = 0, .Max = 4.86,
              .DisplayLabels = {QStringLiteral("FIO0 (DAC0 an FIO0)"),
                                QStringLiteral("CNT0 (FIO4)")},
              .Height = 220,
              .Needs = QStringLiteral("Braucht das Modul und libLabJackUD.so im Programmordner.")}));
  TPoti& poti = Knob(sheet);
  SaveExample(form, QStringLiteral("labjack_u3.prj"));

  // The run: DAC0 follows the knob and FIO0 reads it back; counter 0 counts.
  Library().Reset();
  StartRun(form);
  // The knob turns in steps: FIO0 reads the step it stands on.
  poti.SetWert(2.5);
  const double set = double(poti.GetWert());
  EXPECT_NEAR(set, 2.5, 0.05);
  EXPECT_TRUE(ComesToShow(sheet, *hw, kFIO0, set, 1e-9))
      << Shown(sheet, *hw, kFIO0);
  const QStringList calls = Library().Calls();
  EXPECT_TRUE(calls.contains(R"(OpenLabJack(3,1,"0",0))"));
  EXPECT_TRUE(calls.contains("AddRequest(1,1000,1003,4,0,0)")) << "the pin offset";
  EXPECT_TRUE(calls.contains("ePut(1,2013,0,1,0)")) << "FIO0 made analog";
  EXPECT_FALSE(calls.contains("ePut(1,2013,4,0,0)")) << "FIO4 left to the counter";
  EXPECT_FALSE(calls.filter(QStringLiteral("AddRequest(1,20,0,")).isEmpty()) << "DAC0 written";
  EXPECT_TRUE(calls.contains("AddRequest(1,10,0,0,0,0)"));
  const double count = Shown(sheet, *hw, kCNT0);
  Cycles(form, 3);
  EXPECT_GT(Shown(sheet, *hw, kCNT0), count);
  StopRun(form);
  EXPECT_TRUE(Library().Calls().contains("ePut(1,2008,0,0,0)")) << "counter 0 off at the stop";

  // Opened again, the module is there with its settings and wiring, and runs.
  TBTHardware* reopened = Reopen(form, QStringLiteral("labjack_u3.prj"));
  ASSERT_TRUE(reopened);
  auto* back = dynamic_cast<TLabJack_U3*>(reopened->Device.get());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->PinOffset, 4);
  EXPECT_EQ(back->Ports[TLabJack_U3::FioPort]->Pins[0]->Params[kU3Function], kU3AnalogIn);
  ExpectKnobReadBack(form, *reopened, kFIO0, 1.0, 0.05);

  // The program never frees the UD library.
  QuitWithoutSaving();
  EXPECT_TRUE(ljud::Loaded());
}
