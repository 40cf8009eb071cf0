/*
 * Tests the formula component TBTFormel: its fixed identity and pin names, and the value it
 * computes after putting each input's number text in place of that input's name. It also covers
 * when it evaluates again, its record and its property dialog. Evaluation tests build a
 * TComponentBench through Bench, call Start and then Step, and read output 0. FormulaDialog adds
 * an application, translations and the shared default dialog, then drives EditProperties through
 * WhenModal so the rows can be filled in before OK or reject. Tests that change the globals
 * Language, SimRunning or StandAlone set them back afterwards.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "components/analog/formula_component.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/class_library_test.h"
#include "tests/support/component_bench.h"
#include "tests/support/locales.h"
#include "tests/support/qt_app.h"

// Lets gtest print a QString in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Fixture for the component tests; its base is parameterised with RegisterFormulaClasses, and
// every test makes TBTFormel either by its class name or by type.
class FormulaComponent : public TClassLibraryTest<RegisterFormulaClasses> {
 protected:
  // A bench with n inputs, the formula stored as the dialog stores it, inputs set.
  static std::unique_ptr<TComponentBench> Bench(
      const char* formula, int32_t n, std::initializer_list<std::pair<int, Extended>> inputs) {
    auto b = std::make_unique<TComponentBench>(QStringLiteral("TBTFormel"));
    // The input count is set first because Set(i, v) below needs input i to exist, and a new
    // component has only E0.
    b->Component().SetInputCount(n);
    // The text goes into Formula as it stands, without the upper-casing and comma-to-point change
    // the dialog makes, so each case must already be written in that stored form.
    b->As<TBTFormel>().Formula = QString::fromLatin1(formula);
    for (const auto& [i, v] : inputs) b->Set(i, v);
    return b;
  }
};

TEST_F(FormulaComponent, IdentityAndPins) {
  auto made = CreateBauteil(QStringLiteral("TBTFormel"));
  auto* c = dynamic_cast<TBTFormel*>(made.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->InputCount, 1);
  EXPECT_EQ(c->OutputCount, 1);
  EXPECT_EQ(c->Inputs[0].Name(), "E0");
  EXPECT_EQ(c->Outputs[0].Name(), "A");
  EXPECT_EQ(c->Prefix, "FRM");
  EXPECT_EQ(c->HelpContext, 18500);
  EXPECT_TRUE(c->Editable);
  EXPECT_FALSE(c->TimeDriven);
  EXPECT_TRUE(c->FrontClassName().isEmpty());
  EXPECT_TRUE(c->Formula.isEmpty());
  EXPECT_EQ(c->GetUserText(), "Formel universell");
  // Growing the component to 12 inputs names the new pins in order, so index 11 is E11.
  c->SetInputCount(12);
  EXPECT_EQ(c->Inputs[11].Name(), "E11");
  const char* captions[] = {"Formel\runiversell", "Formula", "Formule"};
  // Language is a global read by GetTypeCaption, and each of the three indices picks its own
  // caption. It is set back to 0 below so later tests see the first language.
  for (uint8_t lang = 0; lang < 3; ++lang) {
    Language = lang;
    EXPECT_EQ(c->GetTypeCaption(), captions[lang]);
  }
  Language = 0;
}

TEST_F(FormulaComponent, ValuesOfSubstitutedFormulas) {
  const struct {
    const char* Formula;
    int32_t Inputs;
    std::initializer_list<std::pair<int, Extended>> Values;
    Extended Output;
  } cases[] = {
      {"E0*E1+1", 2, {{0, 2}, {1, 3}}, 7},
      {"E10+E1", 11, {{1, 1}, {10, 10}}, 11},  // E10 is taken before E1
      {"E0^2", 1, {{0, -3}}, -9},              // the value's sign stays outside the power
      {"(E0)^2", 1, {{0, -3}}, 9},
      {"2-E0", 1, {{0, -3}}, 5},
      {"2E0", 1, {{0, 5}}, 25},     // the digit joins the value's text
      {"2E0", 1, {{0, -5}}, -3},    // ... or stands before its sign
      {"2E0", 1, {{0, 0.5}}, 2.5},  // "2" + "5.00000000000000E-0001"
      {"1/E0", 1, {{0, 0}}, 0},
      {"E5+1", 2, {{0, 7}, {1, 3}}, 1},          // not an input: a name, 0
      {"E15", 2, {{0, 7}, {1, 3}}, 300000},      // E1 and "5" extends its exponent
      {"E0*E1+1", 2, {{0, -2}, {1, -3}}, 7},     // the text starts with "+"
      {"E0--E1", 2, {{0, 2}, {1, -3}}, -1},      // three signs in a row
      {"E0-E1", 2, {{0, 2}, {1, -3}}, 5},
      {"E0*E0", 1, {{0, 1e200L}}, 0},            // beyond the double range
      {"E0", 1, {{0, 1e400L}}, 0},               // an input no double holds
      {"E0/3", 1, {{0, 1}}, 0.333333333333333L}, // the output has 15 digits
      {"E0+0", 1, {{0, 0.1000000000000000055L}}, 0.1L},
  };
  // Each case runs on a fresh bench with Start and one Step, and the output is compared exactly.
  // The expected values are therefore the evaluator's results to the last bit, such as 0 for 1/0
  // or a 15-digit third.
  for (const auto& c : cases) {
    auto b = Bench(c.Formula, c.Inputs, c.Values);
    b->Start();
    b->Step();
    EXPECT_EQ(b->Out(0), c.Output) << c.Formula;
  }
  // E0^E1^-1: the sign after the second "^" belongs to its exponent.
  auto b = Bench("E0^E1^-1", 2, {{0, 2}, {1, 3}});
  b->Start();
  b->Step();
  EXPECT_EQ(b->Out(0), 1.25992104989487L);
}

TEST_F(FormulaComponent, EvaluatesOnlyWhenTheSubstitutedTextChanges) {
  // A third input is set but not named in the formula; it is changed later to show that only the
  // substituted text decides whether the component evaluates.
  auto b = Bench("E0*E1+1", 3, {{0, 2}, {1, 3}, {2, 5}});
  b->Start();
  b->Step();
  EXPECT_EQ(b->Out(0), 7);
  b->Set(1, 4);
  b->Step();
  EXPECT_EQ(b->Out(0), 9);  // in the same cycle
  // The same text: the output is not written again.
  b->Component().Outputs[0].Value = 42;
  b->Step();
  EXPECT_EQ(b->Out(0), 42);
  // A change below the 15th digit leaves the text as it was.
  b->Set(1, 4 + 1e-17L);
  b->Step();
  EXPECT_EQ(b->Out(0), 42);
  // A change of an input the formula does not name changes nothing either.
  b->Set(2, 6);
  b->Step();
  EXPECT_EQ(b->Out(0), 42);
  // With E1 = 5 the text changes, so 2*5+1 = 11 is written over the 42.
  b->Set(1, 5);
  b->Step();
  EXPECT_EQ(b->Out(0), 11);
  // SimStart clears the output and the remembered text: the next step evaluates again.
  b->Component().Outputs[0].Value = 42;
  b->Component().SimStart();
  EXPECT_EQ(b->Out(0), 0);
  b->Step();
  EXPECT_EQ(b->Out(0), 11);
}

TEST_F(FormulaComponent, FormulaChangesTakeEffectAtTheNextStep) {
  auto b = Bench("E0+1", 1, {{0, 2}});
  b->Start();
  b->Step();
  EXPECT_EQ(b->Out(0), 3);
  b->As<TBTFormel>().Formula = QStringLiteral("E0*10");
  b->Step();
  EXPECT_EQ(b->Out(0), 20);
  // Changing the string in place, rather than assigning a new one, is noticed as well: 2/10 gives
  // 0.2.
  b->As<TBTFormel>().Formula.replace(QLatin1Char('*'), QLatin1Char('/'));
  b->Step();
  EXPECT_EQ(b->Out(0), 0.2L);
}

TEST_F(FormulaComponent, EmptyFormulaLeavesTheOutput) {
  // A formula of spaces only behaves like an empty one: Step leaves the hand-written 42.
  for (const char* formula : {"", "   "}) {
    auto b = Bench(formula, 1, {{0, 2}});
    b->Start();
    b->Component().Outputs[0].Value = 42;
    b->Step();
    EXPECT_EQ(b->Out(0), 42) << '"' << formula << '"';
  }
}

TEST_F(FormulaComponent, InvertedAndTextInputs) {
  auto b = Bench("E0-E1", 2, {{0, 2}});
  // The text "1,5" is read with a comma as the decimal sign, giving 1.5.
  b->SetText(1, QStringLiteral("1,5"));
  b->Invert(0);
  b->Start();
  b->Step();
  // E0's inversion makes it -2, so -2 - 1.5 = -3.5.
  EXPECT_EQ(b->Out(0), -3.5L);
  b->InvertOutput(0);
  b->Set(0, 1);
  b->Step();
  // With the output inverted as well, E0 = 1 reads as -1, the formula gives -1 - 1.5 = -2.5, and
  // the output shows its negation, 2.5.
  EXPECT_EQ(b->Out(0), 2.5L);
}

TEST_F(FormulaComponent, Hint) {
  auto c = NewObject<TBTFormel>();
  c->SetNumber(3);
  // The hint joins its parts with "\r": prefix and number, user text, then type caption. The
  // formula is added as a last part only once it is not empty.
  EXPECT_EQ(c->GetHint(), "FRM 3\rFormel universell\rFormel\runiversell");
  c->Formula = QStringLiteral("E0*2");
  EXPECT_EQ(c->GetHint(), "FRM 3\rFormel universell\rFormel\runiversell\rE0*2");
}

// The record: the component record, then the formula as a string.
TEST_F(FormulaComponent, RecordFixtureAndRoundTrip) {
  QByteArray fixture;
  for (int v : std::initializer_list<int>{0x02, 0x00,  // data version 0
                0x03, 0x2C, 0x01,              // X 300
                0x03, 0x90, 0x01,              // Y 400
                0x02, 0x02,                    // 2 inputs
                0x02, 0x01,                    // 1 output
                0x08,                          // not mirrored
                0x09, 0x08,                    // E0 inverted, E1 not
                0x08,                          // output not inverted
                0x09,                          // adjustable at run time
                0x06, 0x03, 'M', 'i', 'x'})    // user text
    fixture.append(static_cast<char>(v));
  const QByteArray formula = "2.5*E0+E1";
  // The formula is appended in the same form as the user text above: a 0x06 byte, a one-byte
  // length, then the text.
  fixture.append(char(0x06)).append(static_cast<char>(formula.size())).append(formula);

  auto read = TComponentBench::ReadRecord(QStringLiteral("TBTFormel"), fixture, 42);
  auto* c = dynamic_cast<TBTFormel*>(read.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->X, 300);
  EXPECT_EQ(c->Y, 400);
  EXPECT_EQ(c->InputCount, 2);
  EXPECT_EQ(c->Inputs[1].Name(), "E1");
  EXPECT_TRUE(c->Inputs[0].Inverted);
  EXPECT_TRUE(c->RuntimeAdjustable);
  EXPECT_EQ(c->GetUserText(), "Mix");
  EXPECT_EQ(c->Formula, "2.5*E0+E1");

  TComponentBench b(std::move(read));
  // Writing the read component back must give the fixture byte for byte, so reading keeps every
  // field the record holds.
  EXPECT_EQ(b.Record(), fixture);

  // Round trip with a formula outside ASCII and an empty one.
  for (const QString& text : {QStringLiteral("E0*Ä+SIN(E1)"), QString()}) {
    b.As<TBTFormel>().Formula = text;
    auto copy = b.RoundTrip();
    auto* back = dynamic_cast<TBTFormel*>(copy.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Formula, text);
    EXPECT_EQ(back->InputCount, 2);
  }
}

class FormulaDialog : public FormulaComponent {
 protected:
  void SetUp() override {
    FormulaComponent::SetUp();
    TestApp();
    LoadTranslations();
    // Default_Dlg is a global; it is made once and kept for all later dialog tests.
    if (!Default_Dlg) Default_Dlg = new TDefault_Dlg;
  }
  void TearDown() override {
    // The run-time test sets these globals, so they are cleared after every dialog test.
    SimRunning = false;
    StandAlone = false;
  }

  static int32_t Run(TBTFormel& c, const std::function<void(TDefault_Dlg*)>& act) {
    // The handler must be registered before EditProperties opens its modal dialog, since act runs
    // on that dialog while it is shown. The shown flag is checked afterwards to catch a dialog
    // that never appeared.
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) { act(d); });
    const int32_t result = c.EditProperties();
    EXPECT_TRUE(*shown) << "the dialog never showed";
    // The tests below get 1 after OK and 2 after reject.
    return result;
  }

  static QStringList Captions(TDefault_Dlg* d) {
    QStringList list;
    for (const auto& row : d->Props->Props) list << row->Caption;
    return list;
  }

  static void Type(TDefault_Dlg* d, size_t row, const char* text) {
    auto* edit = dynamic_cast<TEditProp*>(d->Props->Props.at(row).get());
    ASSERT_NE(edit, nullptr);
    // Selecting all first makes the simulated keystrokes replace the row's text instead of adding
    // to it.
    edit->Ed()->Edit->selectAll();
    QTest::keyClicks(edit->Ed()->Edit, text);
  }
};

TEST_F(FormulaDialog, OkStoresUpperCaseWithPointsAndTheInputCount) {
  auto c = NewObject<TBTFormel>();
  c->SetUserText(QStringLiteral("Mischer"));
  const int32_t result = Run(*c, [](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), "Mischer");
    EXPECT_EQ(d->HelpContext, 18500);
    EXPECT_EQ(Captions(d), QStringList({"Eingänge", "Formel", "Optionen", "Name",
                                        "Zur Laufzeit einstellbar"}));
    // Row 0 is the input count spin box, limited to 1 .. 16. The caption row "Optionen" sits at
    // index 2, so the formula is row 1 and the name is row 3.
    auto* spin = dynamic_cast<TSpinProp*>(d->Props->Props.at(0).get());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->Ed()->Spin->minimum(), 1);
    EXPECT_EQ(spin->Ed()->Spin->maximum(), 16);
    spin->Ed()->Spin->setValue(3);
    Type(d, 1, "2,5*e0 + e2");
    Type(d, 3, "Neu");
    d->OKBtn->click();
  });
  EXPECT_EQ(result, 1);
  // The typed text is stored upper-cased with its comma turned into a point, while the spaces
  // stay.
  EXPECT_EQ(c->Formula, "2.5*E0 + E2");
  EXPECT_EQ(c->InputCount, 3);
  EXPECT_EQ(c->GetUserText(), "Neu");

  TComponentBench b(std::move(c));
  b.Set(0, 2).Set(2, 1);
  b.Start();
  b.Step();
  // With E0 = 2 and E2 = 1, the stored formula gives 2.5*2 + 1 = 6, so the new third input is in
  // use.
  EXPECT_EQ(b.Out(0), 6);
}

TEST_F(FormulaDialog, CancelKeepsTheRowsButStillNormalisesTheFormula) {
  auto c = NewObject<TBTFormel>();
  c->SetInputCount(2);
  c->Formula = QStringLiteral("e0,5+x");
  const int32_t result = Run(*c, [](TDefault_Dlg* d) {
    Type(d, 1, "1+1");
    auto* spin = dynamic_cast<TSpinProp*>(d->Props->Props.at(0).get());
    ASSERT_NE(spin, nullptr);
    spin->Ed()->Spin->setValue(9);
    d->reject();
  });
  // Even after reject, the stored formula comes back upper-cased with its comma replaced, while
  // the typed "1+1" and the spin value 9 are dropped.
  EXPECT_EQ(result, 2);
  EXPECT_EQ(c->Formula, "E0.5+X");
  EXPECT_EQ(c->InputCount, 2);
}

TEST_F(FormulaDialog, DuringARunOnlyTheFormulaRowShows) {
  // Both a running simulation and the stand-alone mode show only the formula row, so it is row 0
  // there. OK still stores the upper-cased text and leaves the input count at 1.
  for (const bool standAlone : {false, true}) {
    SimRunning = !standAlone;
    StandAlone = standAlone;
    auto c = NewObject<TBTFormel>();
    const int32_t result = Run(*c, [](TDefault_Dlg* d) {
      EXPECT_EQ(Captions(d), QStringList({"Formel"}));
      Type(d, 0, "abs(-1)");
      d->OKBtn->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(c->Formula, "ABS(-1)");
    EXPECT_EQ(c->InputCount, 1);
  }
}

}  // namespace
