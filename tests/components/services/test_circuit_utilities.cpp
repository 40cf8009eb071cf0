/*
 * Tests the range check, the jump source and target pair with its name dialog, and the test
 * point's display. The jump tests place their components on a JumpSheet, whose sheet is where a
 * target looks up sources by name. The range check and the test point run on a TComponentBench,
 * where inputs are set, Start runs once, and each Step evaluates the component. Painted output is
 * checked by counting pixels of one exact colour.
 */
#include <QComboBox>
#include <QImage>

#include "components/services/circuit_utilities.h"
#include "editor/labels.h"
#include "editor/sheet.h"
#include "platform/colors.h"
#include "tests/components/services/services_fixtures.h"
#include "tests/support/painted.h"

namespace {

using CircuitUtilities = ServicesTest;
using JumpTargetDialog = ServicesDialogTest;

// Counts only exact matches of the whole QRgb value, so anti-aliased edge pixels in a blended
// shade are not counted.
int32_t CountPixels(const QImage& image, QRgb rgb) {
  int32_t n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == rgb;
  return n;
}

// A sheet with jump sources and targets on it.
struct JumpSheet {
  // The comma expression calls TestApp() for its effect and stores 0. App is declared before
  // Sheet, so this runs before Sheet is constructed.
  JumpSheet() : App((TestApp(), 0)) { RegisterEditorClasses(); }
  int App;
  TBTJump* Jump(const QString& name, const QString& text) {
    auto* jump = static_cast<TBTJump*>(Sheet.AddObject(CreateBauteil(QStringLiteral("TBTJump"))));
    jump->SetUserText(name);
    jump->JumpText = text;
    return jump;
  }
  TBTJumpTarget* Target(const QString& name) {
    auto* target =
        static_cast<TBTJumpTarget*>(Sheet.AddObject(CreateBauteil(QStringLiteral("TBTJumpTarget"))));
    // A null name keeps the target's default text, which the jump test below expects to read "?".
    if (!name.isNull()) target->SetUserText(name);
    return target;
  }
  TPlatine Sheet;
};

}  // namespace

TEST_F(CircuitUtilities, RangeCheck) {
  struct Case {
    Extended low, x, high;
    bool oh, ok, ol;
  };
  // Trace of the first row: x=10 equals XH=10, so OH is high and OK is low. An x on the upper
  // limit counts as high, while x=0 on the lower limit of 0 is still OK.
  const Case cases[] = {
      {0, 10, 10, true, false, false}, {0, 0, 10, false, true, false}, {0, -0.1L, 10, false, false, true},
      {0, 9.99L, 10, false, true, false},
      // Limits the wrong way round: OK stays low, OH and OL may both be high.
      {10, 5, 0, true, false, true}};
  TComponentBench b("TBTRangeCheck");
  TIOBauteil& c = b.Component();
  EXPECT_EQ(c.Inputs[0].Name(), QStringLiteral("XH"));
  EXPECT_EQ(c.Inputs[2].Name(), QStringLiteral("XL"));
  EXPECT_EQ(c.Outputs[2].Name(), QStringLiteral("OH")) << "OH is the top output";
  b.Start();
  for (const Case& k : cases) {
    // Each case sets all three inputs and takes one step, so a case does not depend on the values
    // left by the previous one.
    b.Set(TBTRangeCheck::XH, k.high).Set(TBTRangeCheck::X, k.x).Set(TBTRangeCheck::XL, k.low).Step();
    EXPECT_EQ(b.High(TBTRangeCheck::OH), k.oh) << double(k.x);
    EXPECT_EQ(b.High(TBTRangeCheck::OK), k.ok) << double(k.x);
    EXPECT_EQ(b.High(TBTRangeCheck::OL), k.ol) << double(k.x);
  }
}

TEST_F(CircuitUtilities, JumpTargetReceivesItsSourcesText) {
  JumpSheet s;
  s.Jump(QStringLiteral("A"), QStringLiteral("first"));
  // Two sources share the name "A". The one added later is the one the target must report.
  TBTJump* second = s.Jump(QStringLiteral("A"), QStringLiteral("second"));
  s.Jump(QStringLiteral("B"), QStringLiteral("other"));
  TBTJumpTarget* target = s.Target(QStringLiteral("A"));
  TBTJumpTarget* unnamed = s.Target(QString());
  TBTJumpTarget* nowhere = s.Target(QStringLiteral("C"));
  EXPECT_EQ(unnamed->GetUserText(), QStringLiteral("?"));
  EXPECT_EQ(target->Outputs[0].Name(), QStringLiteral("$"));
  // SimStart binds each target to its source and Step copies the source's text to "$".
  for (TBTJumpTarget* t : {target, unnamed, nowhere}) {
    t->SimStart();
    t->Step();
  }
  EXPECT_EQ(target->Outputs[0].Text(), QStringLiteral("second")) << "the last match wins";
  EXPECT_EQ(unnamed->Source, nullptr);
  EXPECT_EQ(unnamed->Outputs[0].Text(), QString());
  EXPECT_EQ(nowhere->Outputs[0].Text(), QString());

  // A renamed source stays bound until the next run start.
  second->SetUserText(QStringLiteral("Z"));
  second->JumpText = QStringLiteral("later");
  // Without a new SimStart the target keeps the source it bound earlier, even though that source
  // is now named "Z".
  target->Step();
  EXPECT_EQ(target->Outputs[0].Text(), QStringLiteral("later"));
  // Binding again finds only the first "A" source, because the second one was renamed.
  target->SimStart();
  target->Step();
  EXPECT_EQ(target->Outputs[0].Text(), QStringLiteral("first"));
}

TEST_F(JumpTargetDialog, OffersTheSheetsJumpNames) {
  JumpSheet s;
  s.Jump(QStringLiteral("A"), QString());
  s.Jump(QStringLiteral("B"), QString());
  TBTJumpTarget* target = s.Target(QStringLiteral("B"));
  // Row 0 is the name combo. It lists the two jump names on the sheet and shows the target's
  // current name "B".
  RunDialog(*target, [](TDefault_Dlg* d) {
    QComboBox* combo = Row<TComboProp>(d, 0)->Ed()->Combo;
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("B"));
    combo->setCurrentIndex(0);
    Ok(d);
  });
  EXPECT_EQ(target->GetUserText(), QStringLiteral("A"));
  EXPECT_EQ(target->GetTypeCaption(), QStringLiteral("Sprung (Ziel)"));
  // No source is named "gone", so the combo opens with nothing selected. Accepting it leaves the
  // target unnamed.
  TBTJumpTarget* lone = s.Target(QStringLiteral("gone"));
  RunDialog(*lone, [](TDefault_Dlg* d) {
    EXPECT_EQ(Row<TComboProp>(d, 0)->Ed()->Combo->currentIndex(), -1);
    Ok(d);
  });
  EXPECT_EQ(lone->GetUserText(), QStringLiteral("?")) << "no name chosen";
}

TEST_F(CircuitUtilities, TestPointShowsTheValueOnlyWhileRunningWithStates) {
  TComponentBench b("TBTTestpunkt");
  auto& tp = b.As<TBTTestpunkt>();
  // Calls the base class's GetBounds for comparison: the test point's own bounds are 20 smaller at
  // the top and at the bottom.
  const TRect full = tp.TIOBauteil::GetBounds();
  EXPECT_EQ(tp.GetBounds().Top, full.Top + 20);
  EXPECT_EQ(tp.GetBounds().Bottom, full.Bottom - 20);
  const QRgb red = qRgb(255, 0, 0), grey = qRgb(0x80, 0x80, 0x80);

  const QImage idle = PaintedBody(tp);
  EXPECT_GT(CountPixels(idle, grey), 0) << "\"TEST\" in grey";
  EXPECT_EQ(CountPixels(idle, red), 0);

  // Input 0 is set before Start, so the first step already reads 2.5.
  b.Set(0, 2.5);
  b.Start();
  b.Step();
  EXPECT_EQ(tp.Value, 2.5L);
  // Because ShownValue starts below the value, the first drawing with states on sees a change and
  // repaints.
  EXPECT_EQ(tp.ShownValue, -1) << "one below the value at the start: the first pass repaints";
  Painted([&](TCanvas& c) { tp.DrawStateMarkers(c); });
  EXPECT_EQ(tp.ShownValue, -1) << "no state display, nothing drawn";
  tp.ShowState = true;
  // With states shown, the changed value is drawn in red and stored in ShownValue.
  const QImage shown = Painted([&](TCanvas& c) { tp.DrawStateMarkers(c); });
  EXPECT_EQ(tp.ShownValue, 2.5L);
  EXPECT_GT(CountPixels(shown, red), 0) << "the value in red";
  // Unchanged: only the markers, no repaint of the body.
  const QImage again = Painted([&](TCanvas& c) { tp.DrawStateMarkers(c); });
  // The value is still 2.5, which equals ShownValue, so this pass draws no red.
  EXPECT_EQ(CountPixels(again, red), 0);
}
