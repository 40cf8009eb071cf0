// A device's start takes what the circuit holds when the run starts, as a user meets it in the
// real main window: a fixed value on the clock of a WASCO card port (the card maker's library
// is its fake, a register file per board), set to low before a run, lets the card read its
// register at the first cycle of that run (a clock low at the start reads at once, a high one
// waits for its fall) - after a run that ended with the clock high, and after saving and
// opening the project again.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "components/analog/math_functions.h"
#include "drivers/usb_daq/wasco.h"
#include "panel_instruments/leds.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/vendor_library_journey.h"
#include "tests/core/property_dialog_modal.h"

namespace {

class DeviceRunStartJourney : public TVendorLibraryJourney {
 protected:
  DeviceRunStartJourney() : TVendorLibraryJourney(QStringLiteral("libWasco.so"), wasco::Unload) {}
  void SetUp() override {
    TVendorLibraryJourney::SetUp();
    wasco::ForgetBoards();
  }

  // The user sets the fixed value in its dialog.
  static void SetFixedValue(TBTFest& fixed, const char* text) {
    auto shown = WhenModal<TDefault_Dlg>([text](TDefault_Dlg* dialog) {
      for (auto& prop : dialog->Props->Props)
        if (auto* edit = dynamic_cast<TEditProp*>(prop.get())) {
          edit->Ed()->Edit->setText(QString::fromLatin1(text));
          break;
        }
      dialog->OKBtn->click();
    });
    ASSERT_EQ(fixed.EditProperties(), 1);
    ASSERT_TRUE(*shown);
  }
  // A run in whose first cycles the card reads its register `reads` times (at most once); a
  // read's bit 0 comes to light the first LED.
  void ExpectReadsOfARun(TForm1& form, qsizetype reads) {
    Library().Reset();
    Library().Script("wasco_inportB", 0x01);
    StartRun(form);
    EXPECT_EQ(Library().Calls().filter("inportB").size(), reads);
    if (reads > 0) {
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return ElementOf<TPLED>(All(*form.TopSheet, "TBTLed").at(0)).Eingeschaltet; }))
          << "bit 0 of the register";
    }
    StopRun(form);
  }
};

}  // namespace

TEST_F(DeviceRunStartJourney, AClockSetLowBeforeTheRunReadsAtTheFirstCycle) {
  TForm1& form = Launch();

  TDraft d(1400, 30);
  TBTFest* fixed = d.AddFixed({200, 300}, 5);
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TWasco")), {2000, 200});
  ASSERT_EQ(raw->Inputs.Count(), 1) << "the clock";
  d.Wire(fixed->Outputs[0], raw->Inputs[0]);
  d.NextColumn = 3400;
  d.AddDisplays("TBTLed", *raw, 2, {4000, 300}, 600);
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);
  TBTHardware* hw = Device(sheet);
  ASSERT_TRUE(hw);
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    for (auto& prop : dialog->Props->Props) {
      auto* combo = dynamic_cast<TComboProp*>(prop.get());
      if (combo && prop->Caption == QStringLiteral("Board"))
        combo->Ed()->Combo->setCurrentText(QStringLiteral("WASCO OPTOIO-16 #1"));
      if (combo && prop->Caption == QStringLiteral("Port"))
        combo->Ed()->Combo->setCurrentText(QStringLiteral("OPTO_IN_B"));
    }
  }));
  auto& clock = static_cast<TBTFest&>(*All(sheet, "TBTFest").at(0));

  // High at the start: no fall, no read.
  ExpectReadsOfARun(form, 0);

  // Set low before the next run: the first cycle reads.
  ASSERT_NO_FATAL_FAILURE(SetFixedValue(clock, "0"));
  ExpectReadsOfARun(form, 1);

  // Saved with the clock low and opened again after a run that ended with it high.
  ASSERT_NO_FATAL_FAILURE(SetFixedValue(clock, "5"));
  ExpectReadsOfARun(form, 0);
  ASSERT_NO_FATAL_FAILURE(SetFixedValue(clock, "0"));
  SaveAs(form, Path(QStringLiteral("clocked.prj")));
  ASSERT_TRUE(Reopen(form, QStringLiteral("clocked.prj")));
  ExpectReadsOfARun(form, 1);

  QuitWithoutSaving();
}
