// Two gates a new user can work from the panel: switches A and B drive an AND gate, whose
// output lights one LED and, through an inverter, the other (NAND).
//
// ExampleIsMadeInTheMainWindow puts the circuit together on a scratch sheet, pastes it into
// the real main window, lays the panel out and saves the project. With KAL_WRITE_EXAMPLE set to
// a file name the project is also copied there; that is how examples/gates.prj was made.
//
// OperatorSwitchesTheGates opens that example, runs it and works the switches; the LEDs follow
// the truth table.
#include <QTest>

#include "panel/inputs/switch.h"
#include "panel_instruments/leds.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/main_window_fixture.h"

namespace {

using GatesExampleTest = TPanelJourneyFixture;

}  // namespace

TEST_F(GatesExampleTest, ExampleIsMadeInTheMainWindow) {
  TForm1& form = Launch();

  TDraft d(800, 40);
  TIOBauteil* a = d.Add("TBTSchalter", {200, 200}, 1);
  TIOBauteil* b = d.Add("TBTSchalter", {200, 600}, 2);
  TIOBauteil* gate = d.Add("TBTAnd", {1200, 300});
  TIOBauteil* inverter = d.Add("TBTInverter", {1800, 700});
  TIOBauteil* andLed = d.Add("TBTLed", {2400, 300}, 1);
  TIOBauteil* nandLed = d.Add("TBTLed", {2400, 700}, 2);
  d.Wire(a->Outputs[0], gate->Inputs[0]);
  d.Wire(b->Outputs[0], gate->Inputs[1]);
  d.Wire(gate->Outputs[0], andLed->Inputs[0], 2000);
  d.Wire(gate->Outputs[0], inverter->Inputs[0], 1600);
  d.Wire(inverter->Outputs[0], nandLed->Inputs[0], 2200);
  TPlatine& sheet = d.PasteInto(*form.CurrentSheet);

  // Each switch and LED beside the label that says what it is.
  auto place = [&](const char* cls, int32_t number, int x, int y) {
    for (TIOBauteil* c : All(sheet, cls))
      if (c->Number == number) c->FrontElement->move(x, y);
  };
  Label(QStringLiteral("Schalter A und B an einem UND-Gatter"), 12, 16, 330);
  Label(QStringLiteral("A"), 12, 64, 40);
  place("TBTSchalter", 1, 40, 56);
  Label(QStringLiteral("B"), 12, 124, 40);
  place("TBTSchalter", 2, 40, 116);
  Label(QStringLiteral("A UND B"), 160, 64, 100);
  place("TBTLed", 1, 270, 60);
  Label(QStringLiteral("NICHT (A UND B)"), 160, 124, 110);
  place("TBTLed", 2, 270, 120);
  Frontplatte->resize(360, 240);
  Frontplatte->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
  ExpectEveryElementInSight();

  SaveExample(form, QStringLiteral("gates.prj"));
}

TEST_F(GatesExampleTest, OperatorSwitchesTheGates) {
  OpenExample(QStringLiteral("gates.prj"));
  TForm1& form = Form();
  TPlatine& top = *form.TopSheet;
  const auto switches = ElementsByNumber<TSchalter>(top, "TBTSchalter", 2);
  const auto leds = ElementsByNumber<TPLED>(top, "TBTLed", 2);
  StartRun(form);
  const struct {
    bool A, B;
  } rows[] = {{false, false}, {true, false}, {true, true}, {false, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "A " << row.A << ", B " << row.B);
    for (size_t i : {0u, 1u}) {
      TSchalter& s = *switches[i];
      if (s.Eingeschaltet != (i == 0 ? row.A : row.B))
        QTest::mouseClick(&s, Qt::LeftButton, {}, s.rect().center());
    }
    Cycles(form, 3);
    EXPECT_EQ(switches[0]->Eingeschaltet, row.A);
    EXPECT_EQ(switches[1]->Eingeschaltet, row.B);
    EXPECT_EQ(leds[0]->Eingeschaltet, row.A && row.B);
    EXPECT_EQ(leds[1]->Eingeschaltet, !(row.A && row.B));
  }
  StopRun(form);
}
