// What the panel holds at a run's start reaches a device at its start and at the run's first
// exchange, whatever the sheet's order: here the device comes before the knob or switch that
// drives it, as the board does in examples/k8055.prj. The user sets the knob or switch before
// each run (its preset, which the panel takes at every start). The makers' libraries are their
// fakes in the program folder.
#include <QTest>

#include "core/language.h"
#include "drivers/ports_hid/open_layers.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "drivers/usb_daq/wasco.h"
#include "io/hardware_component.h"
#include "panel/inputs/poti.h"
#include "panel/inputs/switch.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/vendor_library_journey.h"

namespace {

class PmdFirstExchangeJourney : public TVendorLibraryJourney {
 protected:
  PmdFirstExchangeJourney() : TVendorLibraryJourney(QStringLiteral("libcbw32.so"), ul::Unload) {}

  // A PMD-1208LS and, after it, a knob from 0 to 5 V on DA0; the knob's element.
  TPoti& PasteDeviceThenKnob(TForm1& form) {
    TDraft d(1400, 30);
    TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TPMD1208LS")), {2000, 200});
    TIOBauteil* knob = d.Add("TBTPoti", {200, 300});
    d.Wire(knob->Outputs[0], raw->Inputs[0]);  // DA0
    TBTHardware* hw = Device(d.PasteInto(*form.CurrentSheet));
    EXPECT_TRUE(hw);
    if (hw) EditDevice(*hw, [](TDefault_Dlg*) {});
    TPoti& poti = Knob(*form.TopSheet);
    poti.SetMinWert(0);
    poti.SetMaxWert(5);
    return poti;
  }
};

class WascoFirstExchangeJourney : public TVendorLibraryJourney {
 protected:
  WascoFirstExchangeJourney()
      : TVendorLibraryJourney(QStringLiteral("libWasco.so"), wasco::Unload) {}
  void SetUp() override {
    TVendorLibraryJourney::SetUp();
    wasco::ForgetBoards();
  }
};

class OpenLayersFirstExchangeJourney : public TVendorLibraryJourney {
 protected:
  OpenLayersFirstExchangeJourney()
      : TVendorLibraryJourney(QStringLiteral("libOldaapi32.so"), open_layers::Unload) {}
};

// Starts a slow run and waits for the first call of the library that matches `call`.
std::string FirstCall(TForm1& form, TFakeControl& library, const char* call) {
  library.Reset();
  form.cbSpeed->setCurrentIndex(1);
  form.StartSimulation();
  EXPECT_TRUE(SimRunning);
  QStringList calls;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    calls = library.Calls().filter(QString::fromLatin1(call));
    return !calls.isEmpty();
  }));
  return calls.value(0).toStdString();
}

}  // namespace

TEST_F(PmdFirstExchangeJourney, AKnobSetBeforeARunIsWhatDa0IsFirstWritten) {
  TForm1& form = Launch();
  TPoti& knob = PasteDeviceThenKnob(form);
  const auto setBeforeRun = [&](double volts) {
    knob.Vorgabe = volts;
    knob.ResetToDefault();
  };

  setBeforeRun(2.5);
  EXPECT_EQ(FirstCall(form, Library(), "cbAOut(0,0,"), "cbAOut(0,0,101,2048)");
  StopRun(form);
  setBeforeRun(4.0);
  EXPECT_EQ(FirstCall(form, Library(), "cbAOut(0,0,"), "cbAOut(0,0,101,3276)");
  StopRun(form);
  QuitWithoutSaving();
}

// The panel remembers the operator's last settings: opened again, the project starts with the
// knob where the last run left it, which its file does not hold.
TEST_F(PmdFirstExchangeJourney, ARememberedKnobIsWhatDa0IsFirstWritten) {
  TForm1& form = Launch();
  TPoti& knob = PasteDeviceThenKnob(form);
  Frontplatte->Options.AutoSave = true;
  SaveAs(form, Path(QStringLiteral("remembered.prj")));
  StartRun(form);
  knob.SetWert(1.0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Library().Calls().contains("cbAOut(0,0,101,819)"); }));
  StopRun(form);

  ASSERT_TRUE(Reopen(form, QStringLiteral("remembered.prj")));
  EXPECT_EQ(FirstCall(form, Library(), "cbAOut(0,0,"), "cbAOut(0,0,101,819)");
  StopRun(form);
  QuitWithoutSaving();
}

// The port reads its register at every fall of its clock, and at the first cycle when the
// clock is low at the start.
TEST_F(WascoFirstExchangeJourney, ASwitchSetLowBeforeARunClocksTheFirstRead) {
  TForm1& form = Launch();
  TDraft d(1400, 30);
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TWasco")), {2000, 200});
  TIOBauteil* switchComponent = d.Add("TBTSchalter", {200, 300});
  d.Wire(switchComponent->Outputs[0], raw->Inputs[0]);  // the clock
  TBTHardware* hw = Device(d.PasteInto(*form.CurrentSheet));
  ASSERT_TRUE(hw);
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    for (auto& prop : dialog->Props->Props)
      if (auto* combo = dynamic_cast<TComboProp*>(prop.get());
          combo && prop->Caption == QStringLiteral("Board"))
        combo->Ed()->Combo->setCurrentText(QStringLiteral("WASCO OPTOIO-16 #1"));
  }));
  TSchalter& clock = ElementOf<TSchalter>(All(*form.TopSheet, "TBTSchalter").at(0));
  const auto readsOfARunFrom = [&](bool on) {
    clock.DefaultEin = on;
    clock.ResetToDefault();
    Library().Reset();
    StartRun(form);
    const qsizetype reads = Library().Calls().filter("inportB").size();
    StopRun(form);
    return reads;
  };

  EXPECT_EQ(readsOfARunFrom(true), 0);
  EXPECT_EQ(readsOfARunFrom(false), 1);
  EXPECT_EQ(readsOfARunFrom(true), 0);
  QuitWithoutSaving();
}

// The counter/timer's output frequency comes from a knob placed after it: each start configures
// the counter once, with the knob's value, and the count is not started over at the first cycle.
TEST_F(OpenLayersFirstExchangeJourney, AKnobAfterTheCounterSetsItsFrequencyOnceAtEachStart) {
  TForm1& form = Launch();
  TDraft d(1400, 30);
  TBTHardware* raw = d.AddHardware(NewDevice(QStringLiteral("TOpenLayer_CT")), {2000, 200});
  TIOBauteil* knob = d.Add("TBTPoti", {200, 300});
  d.Wire(knob->Outputs[0], raw->Inputs[0]);  // FRQ
  TBTHardware* hw = Device(d.PasteInto(*form.CurrentSheet));
  ASSERT_TRUE(hw);
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    for (auto& prop : dialog->Props->Props)
      if (auto* combo = dynamic_cast<TComboProp*>(prop.get());
          combo && prop->Caption == Translate(QStringLiteral("Gerät")))
        combo->Ed()->Combo->setCurrentText(QStringLiteral("DT9812(00)"));
  }));
  TPoti& poti = Knob(*form.TopSheet);
  poti.SetMinWert(0);
  poti.SetMaxWert(1000);

  for (const char* hertz : {"250", "500"}) {
    SCOPED_TRACE(hertz);
    poti.Vorgabe = QByteArray(hertz).toDouble();
    poti.ResetToDefault();
    Library().Reset();
    StartRun(form);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Library().Calls().count("olDaReadEvents(150)") >= 3; }));
    const QStringList calls = Library().Calls();
    EXPECT_EQ(calls.filter("olDaSetClockFrequency").join(u' ').toStdString(),
              "olDaSetClockFrequency(150," + std::string(hertz) + ")");
    EXPECT_EQ(calls.count("olDaStart(150)"), 1);
    EXPECT_EQ(calls.count("olDaStop(150)"), 0);
    StopRun(form);
  }
  QuitWithoutSaving();
}
