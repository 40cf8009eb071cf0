// A WASCO card port in a circuit, as a user builds it in the real main window with the card
// maker's library (here its fake, a register file per board) in the program folder: the
// dialog lists the boards the library reports, a switch on the clock reads the register at
// each of its falls, LEDs show the bits read, and quitting the program frees the library. A
// fixed value set low on the clock before a run reads at the run's first cycle: the port
// starts with what the circuit holds, not with what an earlier run left.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "components/analog/math_functions.h"
#include "drivers/usb_daq/wasco.h"
#include "panel/inputs/switch.h"
#include "panel_instruments/leds.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/vendor_library_journey.h"

namespace {

class WascoJourney : public TVendorLibraryJourney {
 protected:
  WascoJourney() : TVendorLibraryJourney(QStringLiteral("libWasco.so"), wasco::Unload) {}
  void SetUp() override {
    TVendorLibraryJourney::SetUp();
    wasco::ForgetBoards();
  }

  // Pastes a WASCO port with the component `clockClass` on its clock and LEDs on its first two
  // inputs; the user picks the first board the library reports, reading port "OPTO_IN_B"
  // (code 1). hw is then the pasted hardware component.
  void PasteClockedPort(TForm1& form, const char* clockClass, TBTHardware*& hw) {
    TDraft d(1400, 30);
    TIOBauteil* clock = d.Add(clockClass, {200, 300});
    TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TWasco")), {2000, 200});
    ASSERT_EQ(raw->Inputs.Count(), 1) << "the clock";
    ASSERT_EQ(raw->Outputs.Count(), 8);
    d.Wire(clock->Outputs[0], raw->Inputs[0]);
    d.NextColumn = 3400;
    d.AddDisplays("TBTLed", *raw, 2, {4000, 300}, 600);
    hw = Device(d.PasteInto(*form.CurrentSheet));
    ASSERT_TRUE(hw);
    ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
      for (auto& prop : dialog->Props->Props) {
        auto* combo = dynamic_cast<TComboProp*>(prop.get());
        if (combo && prop->Caption == QStringLiteral("Board")) {
          EXPECT_EQ(combo->Ed()->Combo->count(), 3);
          combo->Ed()->Combo->setCurrentText(QStringLiteral("WASCO OPTOIO-16 #1"));
        }
        if (combo && prop->Caption == QStringLiteral("Port"))
          combo->Ed()->Combo->setCurrentText(QStringLiteral("OPTO_IN_B"));
      }
    }));
    EXPECT_EQ(hw->Device->BaseAddress, 1);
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

  // A run in whose first cycles the port reads its register `reads` times (at most once); a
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

TEST_F(WascoJourney, ASwitchOnTheClockReadsTheRegisterAtEachFall) {
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteClockedPort(form, "TBTSchalter", hw));
  TPlatine& sheet = *form.CurrentSheet;

  // The switch starts off: the clock is low at the start, so the first cycle reads.
  auto& toggle = ElementOf<TSchalter>(All(sheet, "TBTSchalter").at(0));
  const auto led = [&](int32_t number) {
    for (TIOBauteil* c : All(sheet, "TBTLed"))
      if (c->Number == number) return ElementOf<TPLED>(c).Eingeschaltet;
    return false;
  };
  Library().Reset();
  Library().Script("wasco_inportB", 0x01);
  StartRun(form);
  Cycles(form, 3);
  EXPECT_TRUE(led(1));
  EXPECT_FALSE(led(2));
  EXPECT_EQ(Library().Calls().filter("inportB"), QStringList{"wasco_inportB(257,1)"});
  // On and off again: one more read at the fall.
  Library().Reset();
  Library().Script("wasco_inportB", 0x02);
  QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
  Cycles(form, 3);
  EXPECT_TRUE(led(1)) << "a rise reads nothing";
  QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.rect().center());
  Cycles(form, 3);
  EXPECT_FALSE(led(1));
  EXPECT_TRUE(led(2));
  EXPECT_EQ(Library().Calls().filter("inportB"), QStringList{"wasco_inportB(257,1)"});
  StopRun(form);

  // Quitting frees the library.
  EXPECT_TRUE(wasco::Loaded());
  QuitWithoutSaving();
  EXPECT_FALSE(wasco::Loaded());
}

TEST_F(WascoJourney, AClockSetLowBeforeTheRunReadsAtTheFirstCycle) {
  TForm1& form = Launch();
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteClockedPort(form, "TBTFest", hw));
  auto& clock = static_cast<TBTFest&>(*All(*form.CurrentSheet, "TBTFest").at(0));
  ASSERT_NO_FATAL_FAILURE(SetFixedValue(clock, "5"));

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
