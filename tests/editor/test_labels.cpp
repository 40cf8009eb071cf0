/*
 * Tests for the text label and the jump component: the hover hint, the hit box before and after
 * the first paint, how a jump's step turns its input into text, which sheet collects which jumps,
 * and the jump's bounds. It also drives the text and jump property dialogs, typing into their rows
 * and pressing OK or Cancel. The `Edit` helper arranges the work on the modal dialog before
 * opening it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "core/globals.h"
#include "core/property_dialog.h"
#include "editor/labels.h"
#include "editor/macro.h"
#include "editor/sheet.h"
#include "platform/canvas.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/editor/sheet_fixtures.h"

namespace {

class Labels : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so class registration and the shared property dialog are set up
  // a single time for every test below.
  static void SetUpTestSuite() {
    RegisterSheetTestClasses();
    SharedPropertyDialog();
  }
  // Language 0 gives the German captions the checks expect; the jump test changes it per case, so
  // each test resets it.
  void SetUp() override { Language = 0; }

  // Opens the object's dialog; `act` works on it while it is open and must close it.
  static int32_t Edit(TBauteil& object, const std::function<void(TDefault_Dlg*)>& act) {
    // The action is registered before `EditProperties`, because the modal dialog blocks that call
    // until the action closes it; afterwards `*shown` tells whether the dialog ever appeared.
    auto shown = WhenModal<TDefault_Dlg>(act);
    const int32_t result = object.EditProperties();
    EXPECT_TRUE(*shown) << "the dialog never showed";
    return result;
  }
  template <class P>
  static P* Row(TDefault_Dlg* d, size_t i) {
    // `at()` throws on a row index past the end; the cast gives null if the row is of another
    // property type.
    return dynamic_cast<P*>(d->Props->Props.at(i).get());
  }
};

TEST_F(Labels, TextHintAndBox) {
  auto text = NewObject<TText>();
  // The hint is the type name, a carriage return and the quoted text; with empty text only the
  // type name is left.
  EXPECT_EQ(text->GetHint(), "Text\r\"Text\"");
  text->Text.clear();
  EXPECT_EQ(text->GetHint(), "Text");
  text->Text = "Hallo";
  // Before the first paint the box is 200 x 200; afterwards it is the measured text.
  TPlatine sheet;
  TCanvas& canvas = sheet.MappingCanvas();
  // Point (190,190) lies inside the default 200 x 200 box.
  EXPECT_TRUE(text->HitTest(sheet.ToDevice(TPoint{190, 190}), canvas));
  QImage image(200, 100, QImage::Format_RGB32);
  {
    TCanvas paint(&image);
    text->Paint(paint);
  }
  // Painting "Hallo" measures a narrower box, so the same point now misses.
  EXPECT_LT(text->BoxWidth, 200);
  EXPECT_FALSE(text->HitTest(sheet.ToDevice(TPoint{190, 190}), canvas));
}

TEST_F(Labels, JumpSourceKeepsItsInputAsTextAndSheetsKeepTheirOwnJumps) {
  TPlatine top;
  auto* jump = static_cast<TBTJump*>(top.AddObject(CreateBauteil("TBTJump")));
  jump->JumpText = "alt";
  // With the input unconnected, a step clears the old text.
  jump->Step();
  EXPECT_EQ(jump->JumpText, "");  // unconnected input
  TBauteilPin driver;
  driver.Value = 2.5L;
  jump->Inputs[0].Source = &driver;
  jump->Step();
  // The value 2.5 is written with a comma as the decimal separator.
  EXPECT_EQ(jump->JumpText, "2,5");

  auto* macro = static_cast<TMakro*>(top.AddObject(CreateBauteil("TMakro")));
  // A macro's sub-sheet collects only its own jumps: it finds none, while the top sheet finds
  // exactly the one placed on it.
  macro->SetSheet(top.CreateSubSheet(macro));
  macro->Sheet()->CollectJumps();
  EXPECT_TRUE(macro->Sheet()->JumpList->empty());
  top.CollectJumps();
  ASSERT_EQ(top.JumpList->size(), 1u);
  EXPECT_EQ(top.JumpList->front(), jump);
  // The jump's box is the I/O component's box moved in by 20 at the top and the bottom.
  const TRect io = jump->TIOBauteil::GetBounds();
  EXPECT_EQ(jump->GetBounds().Top, io.Top + 20);
  EXPECT_EQ(jump->GetBounds().Bottom, io.Bottom - 20);
}

TEST_F(Labels, TextDialogEditsTextAndFontWithTheHeightAsSize) {
  auto text = NewObject<TText>();
  text->Font.Height = -27;
  int redraws = 0;
  text->OnNeuZeichnen = [&](TText*) { ++redraws; };
  QString title, sizeShown;
  QStringList captions;
  const int32_t result = Edit(*text, [&](TDefault_Dlg* d) {
    title = d->windowTitle();
    for (auto& p : d->Props->Props) captions << p->Caption;
    QLineEdit* edit = Row<TEditProp>(d, 0)->Ed()->Edit;
    edit->selectAll();
    // Of the 55 characters typed, the row keeps 50.
    QTest::keyClicks(edit, QString(55, 'x'));  // the row takes 50
    QComboBox* size = Row<TFontNameProp>(d, 2)->Ed()->SizeCombo;
    sizeShown = size->currentText();
    size->setCurrentText("40");
    QTest::mouseClick(Row<TFontStyleProp>(d, 3)->Ed()->ItalicBtn, Qt::LeftButton);
    d->OKBtn->click();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(title, "Text");
  EXPECT_EQ(captions, (QStringList{"Text", "Schriftart", "Name", "Stil", "Farbe"}));
  // A height of -27 is shown as size 27; choosing 40 then stores a height of 40.
  EXPECT_EQ(sizeShown, "27");  // the height in logical units, shown as the size
  EXPECT_EQ(text->Font.Height, 40);
  EXPECT_EQ(text->Font.Style, fsItalic);
  EXPECT_EQ(text->Text, QString(50, 'x'));
  // OK asks for one redraw through `OnNeuZeichnen`.
  EXPECT_EQ(redraws, 1);

  // Cancel keeps the text; the height stays the size shown, and the sheet is asked to redraw.
  EXPECT_EQ(Edit(*text, [](TDefault_Dlg* d) {
              Row<TEditProp>(d, 0)->Ed()->Edit->setText("anders");
              // `Button1` cancels, so `EditProperties` returns 2, where OK returned 1.
              d->Button1->click();
            }),
            2);
  EXPECT_EQ(text->Text, QString(50, 'x'));
  EXPECT_EQ(text->Font.Height, 40);
  EXPECT_EQ(redraws, 2);
}

TEST_F(Labels, JumpDialogNamesTheJumpWithSixCharacters) {
  auto jump = NewObject<TBTJump>();
  struct Case {
    int language;
    const char* typed;
    bool ok;
    const char* title;
    const char* caption;
    const char* name;
  };
  // The cases share one jump and run in order. "Motor12" is cut to six characters as "Motor1". The
  // second case cancels, so "Motor1" stays. The third case shows that a space is allowed.
  const std::vector<Case> cases = {
      {0, "Motor12", true, "Sprung", "Name", "Motor1"},
      {1, "Pumpe", false, "Jump", "Name", "Motor1"},
      {2, "P 2", true, "Saut", "Nom", "P 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Language = c.language;
    QString title, caption;
    const int32_t result = Edit(*jump, [&](TDefault_Dlg* d) {
      title = d->windowTitle();
      caption = d->Props->Props.at(0)->Caption;
      // The help context is checked while the dialog is still open.
      EXPECT_EQ(d->HelpContext, 18532);
      QLineEdit* edit = Row<TEditProp>(d, 0)->Ed()->Edit;
      edit->selectAll();
      QTest::keyClicks(edit, c.typed);
      (c.ok ? d->OKBtn : d->Button1)->click();
    });
    EXPECT_EQ(result, c.ok ? 1 : 2);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(jump->GetUserText(), c.name);
  }
}

}  // namespace
