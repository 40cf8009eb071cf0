/*
 * Checks a schematic sheet through its public calls and simulated mouse input: zoom limits and
 * grid snapping, the deletion callback for macro pins, DDE server items that follow level names,
 * hover hints, scrolling at the edges and its timer, and placing a text label in text mode. Each
 * test builds a fresh sheet, mostly inside a host widget so that mouse positions have real
 * geometry. Tests record what the sheet reports through callbacks the test sets on it. The fixture
 * registers the test component classes once for the suite, before any test creates objects by
 * class name.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "core/globals.h"
#include "core/property_dialog.h"
#include "editor/labels.h"
#include "editor/macro.h"
#include "editor/sheet.h"
#include "editor/sheet_hooks.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/editor/sheet_fixtures.h"

namespace {

class Sheet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterSheetTestClasses(); }
};

TEST_F(Sheet, ZoomIsClampedAndSizesTheControl) {
  TPlatine s;
  EXPECT_EQ(s.Zoom(), 5.0);
  // At the default zoom of 5.0 the widget is 6299 pixels square.
  EXPECT_EQ(s.width(), 6299);
  EXPECT_EQ(s.height(), 6299);
  s.SetZoom(25);
  EXPECT_EQ(s.Zoom(), 20.0);
  s.SetZoom(0.1);
  EXPECT_EQ(s.Zoom(), 0.5);
  // On the grid of 20, 10 and 30 lie halfway and go to the even multiples 0 and 40; -11 goes to
  // the nearer -20 and 49 to 40.
  EXPECT_EQ(s.SnapToGrid({10, 30}), (TPoint{0, 40}));  // halves to even
  EXPECT_EQ(s.SnapToGrid({-11, 49}), (TPoint{-20, 40}));
}

TEST_F(Sheet, DeletingAMacroPinReportsItOnlyWhenTheSelectionIsDeleted) {
  std::vector<bool> flags;
  {
    TPlatine s;
    // Records the flag at every removal, so the list shows the order of removals as well as their
    // kind.
    s.OnEntferneBauteil = [&](TPlatine* sheet, TBauteil*) {
      flags.push_back(sheet->DeletingMacroPin);
    };
    for (int i = 0; i < 2; ++i) {
      auto* pin = static_cast<TBTPin*>(s.AddObject(CreateBauteil("TBTPin")));
      s.AttachPinWires(pin);
    }
    // Only the first pin is selected, so one pin is left on the sheet after the delete.
    s.SelectAll(false);
    s.SelectComponent(s.Objects[0].get(), true);
    s.DeleteSelection();
    EXPECT_EQ(flags, std::vector<bool>{true});
    EXPECT_EQ(Find<TBTPin>(s)->Number, 1);  // renumbered
  }
  // The pin left over is removed when the sheet goes out of scope, and that removal reports false.
  EXPECT_EQ(flags, (std::vector<bool>{true, false}));  // destroying the sheet
}

// A gate that also takes the DDE server interface, keeping the last path it was given and counting
// item creations and clears.
class FakeServer : public TTestGate, public IDdeServerComponent {
 public:
  void SetCircuitPath(const QString& path) override { Path = path; }
  void CreateItems() override { ++Created; }
  void ClearItems() override { ++Cleared; }
  QString Path;
  int Created = 0;
  int Cleared = 0;
};

TEST_F(Sheet, DdeServerItemsFollowLevelNames) {
  TPlatine top;
  TMakro* macro = static_cast<TMakro*>(top.AddObject(CreateBauteil("TMakro")));
  macro->SetSheet(top.CreateSubSheet(macro));
  TPlatine* sub = macro->Sheet();
  auto* server = static_cast<FakeServer*>(sub->AddObject(NewObject<FakeServer>()));
  // Gives the macro number 1, which the sub-level's name is built from.
  top.RenumberClass(typeid(TMakro));
  sub->CreateDdeServerItems();  // still named "MAIN": a sub-circuit being read
  EXPECT_EQ(server->Created, 0);
  // Naming the top level renames the sub-level to MAIN plus the macro's prefix and number, passes
  // that name to the server and clears its items once.
  top.SetLevelName("MAIN");
  EXPECT_EQ(sub->LevelName, "MAIN_MCR1");
  EXPECT_EQ(server->Path, "MAIN_MCR1");
  EXPECT_EQ(server->Cleared, 1);
  // Called on the top level, the creation reaches the server on the sub-sheet.
  top.CreateDdeServerItems();
  EXPECT_EQ(server->Created, 1);
}

TEST_F(Sheet, HintOfTheFirstObjectHit) {
  TSheetHost host;
  TPlatine& s = *host.Sheet;
  auto* gate = static_cast<TTestGate*>(s.AddObject(CreateBauteil("TTestGate")));
  s.RenumberClass(typeid(TTestGate));
  std::vector<QString> hints;
  // A null text asks for the hint to be hidden; it is stored as "-" so that it shows in the list.
  s.OnHint = [&](const QString* text) { hints.push_back(text ? *text : QStringLiteral("-")); };
  ShowHints = true;
  MouseMove(&s, QPoint(gate->X + 20, gate->Y + 20));
  MouseMove(&s, QPoint(5000, 5000));
  ShowHints = false;
  // With hints turned off, hovering over the gate again reports only a null text.
  MouseMove(&s, QPoint(gate->X + 20, gate->Y + 20));
  EXPECT_EQ(hints, (std::vector<QString>{"G 1\rGate", "-", "-"}));
}

TEST_F(Sheet, ScrollEdgeFollowsTheMouseNearTheHostsEdges) {
  TSheetHost host;  // 800 x 600
  TPlatine& s = *host.Sheet;
  struct Case {
    QPoint at;
    uint8_t edge;
  };
  // The bands are 20 pixels wide: x 780 lies in the right band (4) and 779 does not; x 19 lies in
  // the left band (3) and 20 does not. In the corners (790,590) and (5,5) the bottom (2) and top
  // (1) codes win over right and left.
  const std::vector<Case> cases = {
      {{780, 300}, 4}, {{779, 300}, 0}, {{19, 300}, 3}, {{20, 300}, 0}, {{400, 590}, 2},
      {{400, 5}, 1},   {{790, 590}, 2}, {{5, 5}, 1},    {{400, 300}, 0},
  };
  for (const Case& c : cases) {
    MouseMove(&s, c.at);
    EXPECT_EQ(s.ScrollEdge, c.edge) << c.at.x() << "," << c.at.y();
  }
}

TEST_F(Sheet, DraggingToAnEdgeScrollsEveryTwentyMillisecondsUntilTheRelease) {
  struct Case {
    QPoint edge;
    int dx, dy;
  };
  for (const Case& c : {Case{{790, 300}, 1, 0}, Case{{400, 3}, 0, -1}}) {
    TSheetHost host;
    TPlatine& s = *host.Sheet;
    auto* gate = static_cast<TTestGate*>(s.AddObject(CreateBauteil("TTestGate")));
    gate->MoveBy({100, 100});
    s.AttachPinWires(gate);
    int changes = 0;
    s.OnChange = [&](TPlatine*) { ++changes; };
    const QPoint centre(gate->X + 50, gate->Y + 60);
    // Pressing on the gate's body starts a drag of the gate.
    MousePress(&s, Qt::LeftButton, centre);
    MouseMove(&s, QPoint(400, 300), Qt::LeftButton);
    QTest::qWait(60);
    EXPECT_EQ(changes, 0);  // away from the edges nothing scrolls
    MouseMove(&s, c.edge, Qt::LeftButton);
    QTest::qWait(120);
    const int step = 32;  // round(Zoom x 2) at 15.875
    ASSERT_GT(changes, 0);
    // Each tick moves the sheet by one step and reports one change, so five ticks at the right
    // edge give ScrollX 160, and at the top ScrollY -160.
    EXPECT_EQ(s.ScrollX, c.dx * step * changes);
    EXPECT_EQ(s.ScrollY, c.dy * step * changes);
    // The release stops the scrolling: no tick follows it and AutoScroll is cleared.
    MouseRelease(&s, Qt::LeftButton, c.edge);
    const int after = changes;
    QTest::qWait(60);
    EXPECT_EQ(changes, after);
    EXPECT_FALSE(s.AutoScroll);
  }
}

// A project holds a sheet for every macro: a sheet wakes the program only while a drag is
// at an edge.
TEST_F(Sheet, TheScrollTimerRunsOnlyWhileADragIsAtAnEdge) {
  TSheetHost host;
  TPlatine& s = *host.Sheet;
  // Any active QTimer among the sheet's children counts as running.
  const auto running = [&] {
    for (QTimer* t : s.findChildren<QTimer*>())
      if (t->isActive()) return true;
    return false;
  };
  auto* gate = static_cast<TTestGate*>(s.AddObject(CreateBauteil("TTestGate")));
  gate->MoveBy({100, 100});
  s.AttachPinWires(gate);
  EXPECT_FALSE(running());
  // A move without a button held does not start the timer, not even on the sheet.
  MouseMove(&s, QPoint(400, 300));
  EXPECT_FALSE(running());
  const QPoint edge(790, 300);
  MousePress(&s, Qt::LeftButton, QPoint(gate->X + 50, gate->Y + 60));
  MouseMove(&s, edge, Qt::LeftButton);
  EXPECT_TRUE(running());
  MouseRelease(&s, Qt::LeftButton, edge);
  EXPECT_FALSE(running());
}

// Edit mode 4 is text mode and 1 is select mode, as the checks below show.
TEST_F(Sheet, TextModePlacesALabelOnTheGridAndOpensItsDialog) {
  SharedPropertyDialog();
  TSheetHost host;
  TPlatine& s = *host.Sheet;
  auto* gate = static_cast<TTestGate*>(s.AddObject(CreateBauteil("TTestGate")));
  s.SelectComponent(gate, true);
  int modeChanges = 0, popups = 0;
  s.OnModeChange = [&](TPlatine*) { ++modeChanges; };
  s.OnPopupRequest = [&](TPlatine*) { ++popups; };
  s.EditMode = 4;
  // Runs when the property dialog opens modally: it types "Hallo" over the first property's text
  // and confirms. The returned flag is true once it has run.
  auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) {
    QLineEdit* edit = static_cast<TEditProp*>(d->Props->Props.at(0).get())->Ed()->Edit;
    edit->selectAll();
    QTest::keyClicks(edit, "Hallo");
    d->OKBtn->click();
  });
  // The click snaps to the grid of 20: 1213 goes to 1220 and 1127 to 1120.
  MouseClick(&s, Qt::LeftButton, QPoint(1213, 1127));
  EXPECT_TRUE(*shown);
  TText* text = Find<TText>(s);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->X, 1220);
  EXPECT_EQ(text->Y, 1120);
  EXPECT_EQ(text->Text, "Hallo");
  // The new label becomes the only selection, and the sheet returns to select mode with a single
  // mode-change report.
  EXPECT_TRUE(text->Selected);
  EXPECT_FALSE(gate->Selected);
  EXPECT_EQ(s.EditMode, 1);
  EXPECT_EQ(modeChanges, 1);
  ASSERT_TRUE(text->OnNeuZeichnen);  // bound to the sheet's redraw

  // A right click in text mode only returns to select mode and asks for the pop-up menu.
  s.EditMode = 4;
  MouseClick(&s, Qt::RightButton, QPoint(3000, 3000));
  EXPECT_EQ(s.EditMode, 1);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(Count<TText>(s), 1);
}

}  // namespace
