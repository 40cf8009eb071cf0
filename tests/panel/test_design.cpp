/*
 * Tests the front-panel design surface through the DesignTest fixture. It covers selection by
 * click and rubber band, the frames that carry selected elements, moving with grid snapping and
 * edge limits, and alignment. It also covers stacking order, duplicating and deleting, the pop-up
 * menu and its languages, copying properties, streaming of elements and decorations, edit and run
 * modes, panel tabs, hotkey forwarding, settings sections and the grid paint. Mouse input goes
 * through TPanelInput, so Qt routes it to widgets as it would real mouse events.
 */
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>

#include "core/globals.h"
#include "core/stream.h"
#include "design_fixture.h"
#include "platform/ini_file.h"
#include "../support/dialog_script.h"
#include "../support/language_guard.h"

namespace {

TEST_F(DesignTest, ClickSelectsShiftClickAddsEmptyClickClears) {
  auto* a = Add("TProbeElement", 50, 50);
  auto* b = Add("TProbeElement", 200, 50);
  // Disabled elements pass the mouse to their parent, so clicks in edit mode reach the design.
  EXPECT_FALSE(a->isEnabled());  // edit mode: the design takes the mouse
  EXPECT_TRUE(a->userEdit);

  input->Click(design, {60, 60});
  EXPECT_TRUE(Selected(0));
  // Selection reparents the element into a frame 6 px larger on each side: 50 - 6 = 44, and 40 +
  // 12 by 30 + 12 gives 52 x 42.
  EXPECT_EQ(Frame(0)->geometry(), QRect(44, 44, 52, 42));
  EXPECT_EQ(a->parentWidget(), Frame(0));
  EXPECT_EQ(a->pos(), QPoint(6, 6));

  // A plain click replaces the selection; a leaves its frame and returns to its own place on the
  // design.
  input->Click(design, {210, 60});
  EXPECT_FALSE(Selected(0));
  EXPECT_TRUE(Selected(1));
  EXPECT_EQ(a->parentWidget(), design);
  EXPECT_EQ(a->pos(), QPoint(50, 50));

  // Shift adds to the selection instead of replacing it.
  input->Click(design, {60, 60}, Qt::ShiftModifier);
  EXPECT_TRUE(Selected(0));
  EXPECT_TRUE(Selected(1));
  EXPECT_FALSE(Frame(0)->Sizeable);  // two selected: no handles

  // A click on empty space clears the selection without moving anything.
  input->Click(design, {350, 250});
  EXPECT_TRUE(design->Selection.empty());
  EXPECT_EQ(b->pos(), QPoint(200, 50));
}

TEST_F(DesignTest, RubberBandSelectsWhatItTouchesOnTheShownTabOnly) {
  Add("TProbeElement", 100, 100);                   // 100..139 x 100..129
  auto* hidden = Add("TProbeElement", 100, 180);
  // Panel number 1 puts the element on the second tab, which ShowPanelElements(0) hides.
  hidden->SetFrontplattenNR(1);
  design->ShowPanelElements(0);
  EXPECT_TRUE(hidden->isHidden());

  // Ends one pixel short of the left edge: nothing.
  input->Drag(design, {20, 20}, {99, 250});
  EXPECT_TRUE(design->Selection.empty());
  // Ends on the edge pixel itself: selected; the element on tab 1 is not.
  input->Drag(design, {20, 20}, {100, 250});
  // The band also covers the element at (100, 180), but it lies on the hidden tab and stays
  // unselected.
  EXPECT_TRUE(Selected(0));
  EXPECT_FALSE(Selected(1));
}

TEST_F(DesignTest, DraggingMovesTheSelectionByGridStepsAndStopsAtTheEdges) {
  auto* a = Add("TProbeElement", 100, 100);
  auto* b = Add("TProbeElement", 200, 100);
  design->SelectElement(0);
  design->SelectElement(1);
  // Points are in the frame's coordinates at the press; one drag moves every selected element
  // together.
  input->Drag(Frame(0), {20, 20}, {40, 20});
  EXPECT_EQ(DesignPos(a), QPoint(116, 100));  // 20 px -> one step of 16
  EXPECT_EQ(DesignPos(b), QPoint(216, 100));
  input->Drag(Frame(0), {20, 20}, {40, 20}, Qt::ControlModifier);
  EXPECT_EQ(DesignPos(a), QPoint(136, 100));  // Ctrl: no snapping
  EXPECT_EQ(DesignPos(b), QPoint(236, 100));

  // Far to the left: the leftmost frame stops 6 px beyond the edge.
  design->FramesStartMoving(Frame(0));
  Frame(0)->MoveDelta = {-500, 0};
  design->FrameChanged(Frame(0));
  EXPECT_EQ(Frame(0)->x(), -6);
  // a's frame stops at -6, so a's element sits at x 0; b moves by the same clamped amount and
  // keeps its 100 px lead.
  EXPECT_EQ(DesignPos(b), QPoint(236 - 136, 100));
  // Pushing any frame more than 6 px past the right edge cancels the horizontal move.
  Frame(0)->MoveDelta = {400, 16};
  design->FrameChanged(Frame(0));
  EXPECT_EQ(Frame(0)->x(), -6);
  // Only the horizontal part is cancelled; the frame still moves down from 94 (element top 100
  // minus 6) by 16.
  EXPECT_EQ(Frame(0)->y(), 94 + 16);
  design->FramesEndMoving(Frame(0));
  // After the move ends, the start position for new elements is back at (32, 32).
  EXPECT_EQ(ElementStartPos, (TPoint{32, 32}));
}

TEST_F(DesignTest, AlignmentSnapsOneElementAndLinesUpSeveral) {
  struct Case {
    int32_t kind;
    QPoint pos;
  };
  // Left 37, Top 21, 50 x 30, grid 16.
  const Case single[] = {{alLeftEdge, {32, 21}},   {alRightEdge, {30, 21}},  {alTopEdge, {37, 16}},
                         {alBottomEdge, {37, 18}}, {alHorzCentre, {39, 21}}, {alVertCentre, {37, 17}}};
  // Grid 16 worked through: left 37 -> 32; right edge 87 -> 80, left 30; top 21 -> 16; bottom 51
  // -> 48, top 18; horizontal centre 62 -> 64, left 39; vertical centre 36 -> 32, top 17.
  auto* e = Add("TProbeElement", 37, 21, 50, 30);
  for (const Case& c : single) {
    design->DeselectAll();
    // Each case starts from the same place with a fresh single selection, and the single element
    // stays selected after aligning.
    e->move(37, 21);
    design->SelectElement(0);
    design->AlignSelection(c.kind);
    EXPECT_EQ(DesignPos(e), c.pos) << "kind " << c.kind;
    EXPECT_TRUE(Selected(0));
  }
  design->DeselectAll();

  auto* f = Add("TProbeElement", 150, 80, 20, 10);
  design->SelectElement(0);
  design->SelectElement(1);  // the reference: selected last
  // The others line up on the reference's right edge, 150 + 20 = 170, and the selection is cleared
  // afterwards.
  design->AlignSelection(alRightEdge);
  EXPECT_EQ(e->x() + e->width(), 170);
  EXPECT_EQ(f->x() + f->width(), 170);
  EXPECT_TRUE(design->Selection.empty());
}

TEST_F(DesignTest, RestackingReordersListAndWindows) {
  Add("TProbeElement", 10, 10);
  auto* b = Add("TProbeElement", 20, 20);
  auto* c = Add("TProbeElement", 30, 30);
  auto* a = design->Element(0);
  design->SelectElement(0);
  design->SelectElement(1);
  // The list order is the stacking order, last on top; ZOrder counts from 1, so a at index 2 gets
  // 3. At (25, 25) only a and b overlap, and a is on top.
  design->BringSelectionToFront();
  ASSERT_EQ(design->ElementCount(), 3);
  EXPECT_EQ(design->Element(0), c);
  EXPECT_EQ(design->Element(1), b);  // the selected ones reverse among themselves
  EXPECT_EQ(design->Element(2), a);
  EXPECT_EQ(a->ZOrder, 3);
  EXPECT_EQ(design->childAt(25, 25), a);

  // Sending to the back moves the selected pair to the front of the list, reversing them again.
  design->SendSelectionToBack();
  EXPECT_EQ(design->Element(0), b);
  EXPECT_EQ(design->Element(1), a);
  EXPECT_EQ(design->Element(2), c);
  EXPECT_EQ(c->ZOrder, 3);

  // Stacking numbers read from a file bring the list back into their order.
  design->DeselectAll();
  a->ZOrder = 1;
  b->ZOrder = 3;
  c->ZOrder = 2;
  // RestoreZOrder sorts the list by ZOrder ascending: a 1, c 2, b 3. All three cover (35, 35), and
  // b comes out on top.
  design->RestoreZOrder();
  EXPECT_EQ(design->Element(0), a);
  EXPECT_EQ(design->Element(1), c);
  EXPECT_EQ(design->Element(2), b);
  EXPECT_EQ(design->childAt(35, 35), b);
}

// The search remembers where it last found an element; removals and restacking move the
// others, and each is still found where it now is.
TEST_F(DesignTest, EveryElementIsFoundAtItsPlaceAfterTheListChanges) {
  auto* a = Add("TProbeElement", 10, 10);
  auto* b = Add("TProbeElement", 15, 10);
  auto* c = Add("TProbeElement", 20, 10);
  auto* d = Add("TProbeElement", 25, 10);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(design->IndexOfElement(design->Element(i)), i);
  // Removing b shifts c and d down by one.
  design->RemoveElement(b);
  EXPECT_EQ(design->IndexOfElement(c), 1);
  EXPECT_EQ(design->IndexOfElement(d), 2);
  a->ZOrder = 3;
  c->ZOrder = 1;
  d->ZOrder = 2;
  // The sort by ZOrder gives c, d, a.
  design->RestoreZOrder();
  ASSERT_EQ(design->ElementCount(), 3);
  EXPECT_EQ(design->Element(0), c);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(design->IndexOfElement(design->Element(i)), i);
  EXPECT_EQ(design->childAt(30, 15), a);  // where all three lie, a is on top
  EXPECT_EQ(design->IndexOfElement(nullptr), -1);
  TDesign other;
  other.Create();
  EXPECT_EQ(other.IndexOfElement(a), -1);  // its place in this design means nothing there
}

TEST_F(DesignTest, DuplicateAndDeleteWorkOnTheWholeSelection) {
  // Labels are decorations; duplicating needs every selected element to be one.
  for (int i = 0; i < 3; ++i) Add("TBeschriftung", 10 + 50 * i, 10)->Hint = "L";
  for (int i = 0; i < 3; ++i) design->SelectElement(i);
  design->DuplicateSelection();
  ASSERT_EQ(design->ElementCount(), 6);
  EXPECT_TRUE(design->Selection.empty());
  for (int i = 0; i < 3; ++i) {
    // Copies are appended after the originals, 4 px down and right, with the same hint, and the
    // selection is cleared.
    EXPECT_EQ(design->Element(3 + i)->pos(), design->Element(i)->pos() + QPoint(4, 4));
    EXPECT_EQ(design->Element(3 + i)->Hint, "L");
  }
  design->SelectElement(0);
  design->SelectElement(4);
  // Deleting indexes 0 and 4 leaves 6 - 2 = 4.
  design->DeleteSelection();
  EXPECT_EQ(design->ElementCount(), 4);
  EXPECT_TRUE(design->Selection.empty());
}

TEST_F(DesignTest, PopupMenuFollowsTheSelection) {
  Add("TProbeElement", 10, 10);
  Add("TBeschriftung", 100, 10);
  Add("TBeschriftung", 200, 10);
  QTabBar tabs;
  tabs.addTab("Frontplatte 1");
  design->TabControl = &tabs;
  // PopupItems is indexed by the menu item constants.
  const auto enabled = [&](int item) { return design->PopupItems[size_t(item)]->isEnabled(); };

  // With nothing selected only Properties is on, for the panel's own dialog, and the panel submenu
  // is off.
  design->PopupMenuPopup();
  EXPECT_TRUE(enabled(miProperties));
  EXPECT_FALSE(enabled(miToFront));
  EXPECT_FALSE(enabled(miDelete));
  auto* sub = design->PopupMenu->findChild<QMenu*>("FPLSUB");
  ASSERT_NE(sub, nullptr);
  EXPECT_FALSE(sub->menuAction()->isEnabled());

  design->SelectElement(0);
  design->SelectElement(1);
  design->PopupMenuPopup();
  EXPECT_FALSE(enabled(miProperties));  // two classes
  EXPECT_FALSE(enabled(miFrame));
  EXPECT_TRUE(enabled(miToBack));
  EXPECT_FALSE(enabled(miDuplicate));  // not all decorations
  sub = design->PopupMenu->findChild<QMenu*>("FPLSUB");
  EXPECT_TRUE(sub->menuAction()->isEnabled());
  EXPECT_EQ(sub->actions().size(), 3);  // new panel, separator, one tab
  // The menu is rebuilt on each pop-up, yet it still holds a single panel submenu.
  EXPECT_EQ(design->PopupMenu->findChildren<QMenu*>("FPLSUB").size(), 1);

  // Two labels of one class: Properties, Delete and Duplicate all apply.
  design->Deselect(0);
  design->SelectElement(2);
  design->PopupMenuPopup();
  EXPECT_TRUE(enabled(miProperties));
  EXPECT_TRUE(enabled(miDelete));
  EXPECT_TRUE(enabled(miDuplicate));

  // "Properties..." without a selection opens the panel's own dialog.
  design->DeselectAll();
  int panelDialogs = 0;
  design->OnProperties = [&](TDesign*) { ++panelDialogs; };
  design->PopupItems[miProperties]->trigger();
  EXPECT_EQ(panelDialogs, 1);
  // TabControl must be cleared before the local tab bar is destroyed.
  design->TabControl = nullptr;
}

// The pop-up menu, built at the first right-click, speaks the language of each moment it is
// shown in, its panel entries included.
TEST_F(DesignTest, PopupMenuSpeaksTheCurrentLanguage) {
  QTabBar tabs;
  tabs.addTab("Frontplatte 1");
  design->TabControl = &tabs;
  const struct {
    uint8_t Language;
    const char *Properties, *NewPanel;
  } cases[] = {{0, "Eigenschaften...", "Neue Frontplatte hinzufügen"},
               {1, "Properties...", "Add new front panel"},
               {2, "Propriétés...", "Ajouter nouveau panneau de contrôle"}};
  for (const auto& c : cases) {
    // The guard sets Language for this case's scope only.
    TLanguageGuard guard{c.Language};
    design->PopupMenuPopup();
    EXPECT_EQ(design->PopupItems[miProperties]->text(), QString::fromUtf8(c.Properties));
    EXPECT_EQ(design->PopupMenu->findChild<QAction*>("NEUEFP")->text(),
              QString::fromUtf8(c.NewPanel));
    // Rebuilding in another language still leaves one panel submenu.
    EXPECT_EQ(design->PopupMenu->findChildren<QMenu*>("FPLSUB").size(), 1);
  }
  // TabControl must be cleared before the local tab bar is destroyed.
  design->TabControl = nullptr;
}

TEST_F(DesignTest, PropertiesOfTheFirstAreCopiedToTheOthersOnYes) {
  auto* a = Add("TProbeElement", 10, 10);
  auto* b = Add("TProbeElement", 100, 10);
  a->SetBorderWidth(3);
  a->Hint = "Neu";
  design->SelectElement(0);
  design->SelectElement(1);
  {
    // The script answers the expected message box with Yes; the closing brace ends the script
    // before the checks.
    TDialogScript script;
    script.ExpectMessage("Sämtliche Eigenschaften", IDYES);
    design->EditSelectionProperties();
  }
  // Only the first element's dialog opens, and its record is then applied to the others.
  EXPECT_EQ(a->Dialogs, 1);
  EXPECT_EQ(b->BorderWidth, 3);
  EXPECT_EQ(b->Hint, "Neu");
  EXPECT_EQ(DesignPos(b), QPoint(100, 10));  // the record holds no position
  EXPECT_TRUE(design->Selection.empty());
}

TEST_F(DesignTest, WritingASelectedElementKeepsItsFrame) {
  auto* a = Add("TProbeElement", 70, 80);
  design->SelectElement(0);
  const QRect frame = Frame(0)->geometry();
  TMemoryStream s;
  TWriter writer(s);
  // The record holds the position on the design, not the element's (6, 6) inside its frame;
  // writing leaves the frame and selection as they were.
  design->WriteElement(a, s, writer);
  EXPECT_EQ(s.Data().left(4), QByteArray::fromHex("02460250"));  // Left 70, Top 80
  EXPECT_TRUE(Selected(0));
  EXPECT_EQ(Frame(0)->geometry(), frame);
  EXPECT_EQ(a->pos(), QPoint(6, 6));

  auto* b = Add("TProbeElement", 0, 0);
  s.SetPosition(0);
  TReader reader(s);
  // Reading the record into b, format version 40, gives it that position and size.
  design->ReadElement(b, s, 40, reader);
  EXPECT_EQ(b->geometry(), QRect(70, 80, 40, 30));
}

TEST_F(DesignTest, DecorationsStreamRoundTripsAndOldVersionsLackDesignFields) {
  Add("TBeschriftung", 10, 20)->Hint = "Titel";
  Add("TProbeElement", 50, 50);  // not a decoration: not in this stream
  design->FarbeVonFrontplatte = false;
  design->SetBorderWidth(5);
  design->SetColor(0x00AA00);
  TMemoryStream s;
  TWriter writer(s);
  design->WriteDecorations(s, writer);

  // Version 39 lacks the design's own fields, so border and colour keep their defaults of 0 and
  // clBtnFace.
  for (uint8_t version : {uint8_t(40), uint8_t(39)}) {
    auto* other = new TDesign;
    other->Create();
    other->setParent(host.get());
    s.SetPosition(0);
    TReader reader(s);
    other->ReadDecorations(s, reader, version);
    ASSERT_EQ(other->ElementCount(), 1);
    EXPECT_EQ(other->Element(0)->Hint, "Titel");
    EXPECT_EQ(other->Element(0)->pos(), QPoint(10, 20));
    EXPECT_EQ(other->BorderWidth, version >= 40 ? 5 : 0);
    EXPECT_EQ(other->Color, version >= 40 ? 0x00AA00u : TColor(clBtnFace));
    delete other;
  }

  // A damaged stream takes back what it added and reports the error.
  const QByteArray cut = s.Data().left(s.Data().size() - 4);
  TMemoryStream bad(cut);
  TReader reader(bad);
  const int before = design->ElementCount();
  // The failed read throws EReadError and removes the elements it had already added.
  EXPECT_THROW(design->ReadDecorations(bad, reader, 40), EReadError);
  EXPECT_EQ(design->ElementCount(), before);
  // An unknown class is an error too and leaves the list as it was.
  EXPECT_THROW(design->AddElement("TUnbekannt"), EClassNotFound);
  EXPECT_EQ(design->ElementCount(), before);
}

TEST_F(DesignTest, FrameFreedFromItsOwnMouseHandlerIsFreedLater) {
  Add("TProbeElement", 100, 100);
  design->SelectElement(0);
  QPointer<TSizer> frame = Frame(0);
  // OnResetMoving runs at the end of a drag; deselecting there frees the frame while the frame's
  // own mouse handler is still running.
  frame->OnResetMoving = [this](TSizer*) { design->DeselectAll(); };
  // Equal start and end points give a press and a release with no real move.
  input->Drag(frame, {20, 20}, {20, 20});
  EXPECT_TRUE(design->Selection.empty());
  EXPECT_FALSE(frame.isNull());  // still alive: it was inside its handler
  EXPECT_TRUE(frame->isHidden());
  // The frame goes only when deferred deletions run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(frame.isNull());
}

TEST_F(DesignTest, ModesTabsAndForwarding) {
  auto* a = Add("TProbeElement", 10, 10);
  auto* b = Add("TProbeElement", 60, 10);
  design->SelectElement(0);
  // Run mode clears the selection and enables the elements for the user; turning edit mode back on
  // disables them again.
  design->SetisEditing(false);
  EXPECT_TRUE(design->Selection.empty());
  EXPECT_TRUE(a->isEnabled());
  EXPECT_FALSE(a->userEdit);
  design->SetisEditing(true);
  EXPECT_FALSE(b->isEnabled());

  design->SelectElement(1);
  design->MoveSelectionToPanel(2);
  EXPECT_EQ(b->FrontplattenNR, 2);
  // Showing panel 2 hides a, which is on panel 0.
  design->SetAktiveFrontplatte(2);
  EXPECT_TRUE(a->isHidden());
  EXPECT_FALSE(b->isHidden());

  QTabBar tabs;
  tabs.addTab(design->NewPanelName());
  design->TabControl = &tabs;
  int changes = 0;
  QObject::connect(&tabs, &QTabBar::currentChanged, [&](int) { ++changes; });
  // AddPanel appends a tab named by NewPanelName and selects it, which counts as the first change.
  design->AddPanel();
  EXPECT_EQ(tabs.tabText(1), "Frontplatte 2");
  EXPECT_EQ(tabs.currentIndex(), 1);
  design->MoveToPanelClick(1);  // already current: the change still runs
  EXPECT_EQ(changes, 2);
  design->TabControl = nullptr;

  // Keys go to the elements from the last to the first.
  std::vector<TFP_Element*> order;
  for (TProbeElement* e : {a, b}) {
    e->Hotkeys[0]->Taste = 'K';
    e->Hotkeys[0]->OnDruecken = [&order, e](THotkey*) { order.push_back(e); };
  }
  // The hotkey is pressed with no modifier state.
  design->HotkeyDown('K', 0);
  EXPECT_EQ(order, (std::vector<TFP_Element*>{b, a}));
}

TEST_F(DesignTest, SettingsSectionsNestUnderTheDesignsName) {
  // A local element class that stores a Status value in the section prefix.name, and reports on
  // load whether that value exists.
  class TStatusElement : public TProbeElement {
   public:
    void SaveSettings(TIniFile& ini, const QString& prefix) override {
      ini.WriteBool(prefix + u'.' + BauteilName, "Status", true);
    }
    bool LoadSettings(TIniFile& ini, const QString& prefix, bool) override {
      return ini.ValueExists(prefix + u'.' + BauteilName, "Status");
    }
  };
  RegisterElementClass<TStatusElement>("TStatusElement");
  design->BauteilName = "Panel";
  design->AddElement("TStatusElement")->BauteilName = "S1";
  // A nested design is an element of its parent; its own elements' sections nest under its name.
  auto* nested = static_cast<TDesign*>(design->AddElement("TDesign"));
  nested->BauteilName = "M1";
  nested->AddElement("TStatusElement")->BauteilName = "S2";

  QTemporaryDir dir;
  TIniFile ini(dir.filePath("a.set"));
  design->SaveSettings(ini, "MainModul");
  EXPECT_TRUE(ini.ValueExists("MainModul.Panel.S1", "Status"));
  EXPECT_TRUE(ini.ValueExists("MainModul.Panel.M1.S2", "Status"));
  // OwnsSection covers sections of nested designs too, but not names that no element has.
  EXPECT_TRUE(design->OwnsSection("MainModul", "MainModul.Panel.M1.S2"));
  EXPECT_FALSE(design->OwnsSection("MainModul", "MainModul.Panel.S3"));
  EXPECT_TRUE(design->LoadSettings(ini, "MainModul", true));
  ini.EraseSection("MainModul.Panel.S1");
  // Once one element's section is gone, loading reports false.
  EXPECT_FALSE(design->LoadSettings(ini, "MainModul", true));
}

TEST_F(DesignTest, GridIsDrawnOnTheRootDesignInEditModeOnly) {
  RasterSichtbar = true;
  RasterFarbe = RGB(255, 0, 0);
  FrontplattenFarbe = clWhite;
  // The grid follows the parent's coordinates, so a line lies at local x 13 (13 + 3 = 16) and not
  // at x 12.
  design->move(3, 0);  // grid phase -(3 mod 16)
  QImage img = design->grab().toImage();
  EXPECT_EQ(img.pixelColor(13, 5), QColor(255, 0, 0));
  EXPECT_EQ(img.pixelColor(12, 5), QColor(Qt::white));
  // While the simulation runs the grid is not drawn.
  SimRunning = true;
  img = design->grab().toImage();
  EXPECT_EQ(img.pixelColor(13, 5), QColor(Qt::white));
  // These are globals that outlive the test, so they are reset here.
  SimRunning = false;
  RasterSichtbar = false;
}

}  // namespace
