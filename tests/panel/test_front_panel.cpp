/*
 * Tests the front panel window TFrontplatte. The cases cover which toolbar buttons and border
 * style each mode and option set gives, and how keys reach element hotkeys, global receivers and
 * the function-key tools. Further cases cover managing several panel tabs, placing the hint box,
 * closing during a run, filtering help files, collapsing the tool row, the properties dialog, icon
 * lookup and copying to the clipboard. Helpers send key events the way the window system would,
 * list the visible buttons, find property-dialog rows by caption and write small icon files. Modal
 * dialogs are driven by WhenModal callbacks or a TDialogScript, which records what was shown.
 */
#include "panel/front_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <optional>

#include "core/globals.h"
#include "core/hotkey.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "panel/design.h"
#include "panel/hint_box.h"
#include "panel/selection_frame.h"
#include "platform/keys.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/panel/front_panel_fixtures.h"
#include "tests/support/dialog_script.h"
#include "tests/support/qt_app.h"
#include "tests/support/temp_exe_dir.h"

namespace {

// The global HotkeyReceivers list is emptied before and after each test because tests push
// pointers to stack objects into it. StandAlone is reset because several tests switch that global
// on.
class FrontPanelWindow : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    HotkeyReceivers.clear();
  }
  void TearDown() override {
    HotkeyReceivers.clear();
    StandAlone = false;
  }
};

// Delivers a key as the window system would: to the focus widget, else to the window.
void SendKey(QWidget* window, QEvent::Type type, Qt::Key key,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
  // If nothing has focus, or the focus sits in another top-level window, the event goes to the
  // window itself, so it always reaches the panel under test.
  QWidget* target = QApplication::focusWidget();
  if (!target || target->window() != window) target = window;
  // The text is empty, so matching can rest only on the key code and modifiers; autoRepeat lets
  // tests mimic a held key.
  QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
  QApplication::sendEvent(target, &event);
}

// One full keystroke, used where a test only cares that the key's action ran once.
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  SendKey(window, QEvent::KeyPress, key, modifiers);
  SendKey(window, QEvent::KeyRelease, key, modifiers);
}

// Names come out in the fixed toolbar order, so tests compare against an ordered list. Only
// isHidden is consulted, which reflects explicit hiding and works even while the window has never
// been shown.
QStringList VisibleButtons(const TFrontplatte& w) {
  QStringList names;
  const std::pair<const char*, QToolButton*> buttons[] = {
      {"Open", w.OpenBtn}, {"Save", w.SaveBtn}, {"Print", w.PrintBtn},
      {"Copy", w.CopyBtn}, {"Internal", w.InternalBtn}, {"HW", w.HWBtn},
      {"Dlg", w.DlgBtn},   {"Hint", w.HintBtn}, {"Help", w.HelpBtn}};
  for (const auto& [name, button] : buttons)
    if (!button->isHidden()) names << name;
  return names;
}

// A fresh window has one panel, and its tab bar stays hidden while there is only one tab. It
// starts in edit mode with the status bar shown.
TEST_F(FrontPanelWindow, StartsInEditModeWithOneTab) {
  TFrontplatte w;
  EXPECT_EQ(w.Titel, "Frontplatte");
  EXPECT_EQ(w.Root->BauteilName, "Frontplatte");
  ASSERT_EQ(w.TabControl1->count(), 1);
  EXPECT_EQ(w.TabControl1->tabText(0), "Frontplatte 1");
  EXPECT_TRUE(w.TabControl1->isHidden());
  EXPECT_FALSE(w.Running);
  EXPECT_TRUE(w.Root->isEditing);
  EXPECT_FALSE(w.Statusbar->isHidden());
  EXPECT_EQ(w.ShownDesign, w.Root);
  EXPECT_EQ(w.ToolbarMode, 0);
  EXPECT_TRUE(bool(EinstellungenLadenHook));
}

TEST_F(FrontPanelWindow, ModeDecidesWhichButtonsShow) {
  TFrontplatte w;
  // In edit mode Open, Save and Hint are hidden and the editing tools are shown. Switching to run
  // mode with default Options shows the file buttons and drops Internal, HW and Help.
  EXPECT_EQ(VisibleButtons(w), QStringList({"Print", "Copy", "Internal", "HW", "Dlg", "Help"}));
  w.SetRunMode(true);
  EXPECT_EQ(VisibleButtons(w), QStringList({"Open", "Save", "Print", "Copy", "Dlg"}));
  EXPECT_TRUE(w.Statusbar->isHidden());
  EXPECT_FALSE(w.Root->isEditing);
  EXPECT_FALSE(w.Splitter1->isHidden());

  // Everything off and one tab: nothing to offer, the splitter goes too.
  w.Options = TFrontplattenOptionen{false, false, false, false, false, false, false,
                                    false, false, false, false, false, false};
  // Options are read again on each SetRunMode call, which is why every change below is followed by
  // one.
  w.SetRunMode(true);
  EXPECT_TRUE(VisibleButtons(w).isEmpty());
  EXPECT_TRUE(w.Splitter1->isHidden());

  // Turning on only these two options gives exactly these two buttons, in toolbar order.
  w.Options.HintBtn = w.Options.HelpBtn = true;
  w.SetRunMode(true);
  EXPECT_EQ(VisibleButtons(w), QStringList({"Hint", "Help"}));

  // The stand-alone program is never edited.
  StandAlone = true;
  // Stand-alone in edit mode still hides the status bar and the editing tools; Help is the only
  // button left.
  w.SetRunMode(false);
  EXPECT_TRUE(w.Statusbar->isHidden());
  EXPECT_EQ(VisibleButtons(w), QStringList({"Help"}));
}

// In the table, stand-alone acts like running. FullScreen gives None only when running or
// stand-alone. ToolTitel picks the tool-window styles, and Skalierbar picks the sizeable variant
// while running. For example, running with ToolTitel and Skalierbar gives SizeToolWin, and without
// Skalierbar it gives ToolWindow.
TEST_F(FrontPanelWindow, BorderStyleFollowsModeAndOptions) {
  struct Case {
    bool running, standAlone, toolTitel, skalierbar, fullScreen;
    TFormBorder expected;
  };
  const Case cases[] = {
      {false, false, false, false, false, TFormBorder::Sizeable},
      {true, false, false, false, false, TFormBorder::Single},
      {true, false, false, true, false, TFormBorder::Sizeable},
      {false, false, true, false, false, TFormBorder::SizeToolWin},
      {true, false, true, false, false, TFormBorder::ToolWindow},
      {true, false, true, true, false, TFormBorder::SizeToolWin},
      {false, true, false, false, false, TFormBorder::Single},
      {true, false, false, false, true, TFormBorder::None},
      {false, false, false, false, true, TFormBorder::Sizeable},  // full screen only running
      {false, true, false, false, true, TFormBorder::None},
  };
  TFrontplatte w;
  for (const Case& c : cases) {
    // Failures are labelled with the five flags printed as digits, for example 10010 for running
    // with a small title.
    SCOPED_TRACE(testing::Message() << c.running << c.standAlone << c.toolTitel << c.skalierbar
                                    << c.fullScreen);
    StandAlone = c.standAlone;
    w.Running = c.running;
    w.Options.ToolTitel = c.toolTitel;
    w.Options.Skalierbar = c.skalierbar;
    w.Options.FullScreen = c.fullScreen;
    EXPECT_EQ(w.BorderStyleFor(), c.expected);
  }
}

TEST_F(FrontPanelWindow, KeysReachShortcutsAndReceiversOnlyInRunMode) {
  TFrontplatte w;
  // The test switch counts Presses and Releases, so each check below can tell whether the hotkey
  // fired.
  TTestSchalter* s = AddSchalter(w.Root, "S1");
  s->Hotkeys[0]->Taste = 'A';
  s->Hotkeys[0]->Umschalt = ssShift;
  THotkey receiver;
  receiver.Taste = 'A';
  receiver.Umschalt = ssShift;
  // The receiver is a stack object; the fixture clears the list so no stale pointer outlives this
  // test.
  HotkeyReceivers.push_back(&receiver);

  Press(&w, Qt::Key_A, Qt::ShiftModifier);
  EXPECT_EQ(s->Presses, 0) << "edit mode keeps shortcuts quiet";
  EXPECT_FALSE(receiver.Gedrueckt);

  w.SetRunMode(true);
  // The hotkey and receiver both want Shift, so a plain A must match neither.
  SendKey(&w, QEvent::KeyPress, Qt::Key_A);  // without Shift: no match
  SendKey(&w, QEvent::KeyRelease, Qt::Key_A);
  EXPECT_EQ(s->Presses, 0);
  SendKey(&w, QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier);
  EXPECT_EQ(s->Presses, 1);
  EXPECT_TRUE(receiver.Gedrueckt);
  // X11 auto-repeat: release and press pairs while the key is held.
  for (int i = 0; i < 3; ++i) {
    // Auto-repeated release and press pairs must neither start a second press nor end the first
    // one: Presses stays 1 and Releases stays 0.
    SendKey(&w, QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, true);
    SendKey(&w, QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, true);
  }
  EXPECT_EQ(s->Presses, 1);
  EXPECT_EQ(s->Releases, 0);
  EXPECT_TRUE(receiver.Gedrueckt);
  // Shift goes up first; the release of A still ends the press.
  SendKey(&w, QEvent::KeyRelease, Qt::Key_A);
  EXPECT_EQ(s->Releases, 1);
  EXPECT_FALSE(receiver.Gedrueckt);
}

TEST_F(FrontPanelWindow, InjectedKeysTakeTheSamePath) {
  TFrontplatte w;
  TTestSchalter* s = AddSchalter(w.Root, "S1");
  // Umschalt is left untouched, and the injected calls pass modifiers 0 below, so the key code
  // alone has to match.
  s->Hotkeys[0]->Taste = VK_SPACE;
  w.SetRunMode(true);
  // FormKeyDown and FormKeyUp take platform key codes and are expected to reach the same dispatch
  // as Qt key events.
  w.FormKeyDown(VK_SPACE, 0);
  w.FormKeyUp(VK_SPACE, 0);
  EXPECT_EQ(s->Presses, 1);
  EXPECT_EQ(s->Releases, 1);
}

TEST_F(FrontPanelWindow, EscapeStopsAndF9StartsInBothModes) {
  TFrontplatte w;
  int stops = 0, starts = 0;
  w.OnStopRequest = [&] { ++stops; };
  w.OnStartRequest = [&] { ++starts; };
  // Escape calls OnStopRequest and F9 calls OnStartRequest in either mode; two passes give two of
  // each.
  for (bool running : {false, true}) {
    w.SetRunMode(running);
    Press(&w, Qt::Key_Escape);
    Press(&w, Qt::Key_F9);
  }
  EXPECT_EQ(stops, 2);
  EXPECT_EQ(starts, 2);
}

TEST_F(FrontPanelWindow, FunctionKeysRunTheToolsInRunMode) {
  TFrontplatte w;
  int hardware = 0;
  w.OnHardwareDialog = [&] { ++hardware; };
  w.Options.HWBtn = true;
  w.SetRunMode(true);
  // F8 is checked as a toggle of the hint button rather than as a fixed state, so the default
  // state does not matter.
  const bool hints = w.HintBtn->isChecked();
  Press(&w, Qt::Key_F8);
  EXPECT_NE(w.HintBtn->isChecked(), hints);
  Press(&w, Qt::Key_F6);
  EXPECT_EQ(hardware, 1);
  {
    TDialogScript script;
    script.ExpectSaveFile("", "");  // F2 proposes a settings file; cancelled
    Press(&w, Qt::Key_F2);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Value, "Neues_Projekt.EST");
  }
  // Hidden buttons do nothing through their keys.
  w.Options.HWBtn = false;
  // With HWBtn off the button is hidden after SetRunMode, and F6 must then leave the counter at 1.
  w.SetRunMode(true);
  Press(&w, Qt::Key_F6);
  EXPECT_EQ(hardware, 1);
}

// The window is shown and sized so key events have a live target.
TEST_F(FrontPanelWindow, ArrowKeysMoveTheSelectionByTheGrid) {
  TFrontplatte w;
  w.resize(600, 400);
  w.show();
  QApplication::processEvents();
  TTestSchalter* s = AddSchalter(w.Root, "S1");
  s->SetBounds(100, 100, 40, 30);
  w.Root->SelectElement(0);
  RasterSchritt = 16;
  // With a grid of 16, Right and Down each move 16 pixels and Ctrl+Left moves 1: x = 100 + 16 - 1
  // = 115 and y = 100 + 16 = 116.
  Press(&w, Qt::Key_Right);
  Press(&w, Qt::Key_Down);
  Press(&w, Qt::Key_Left, Qt::ControlModifier);  // one pixel with Ctrl
  EXPECT_EQ(RasterSchritt, 16);
  w.Root->DeselectAll();
  EXPECT_EQ(s->x(), 115);
  EXPECT_EQ(s->y(), 116);
}

TEST_F(FrontPanelWindow, DeletingTabs) {
  TFrontplatte w;
  w.Root->AddPanel();
  w.Root->AddPanel();
  ASSERT_EQ(w.TabControl1->count(), 3);
  TTestSchalter* first = AddSchalter(w.Root, "S1", 0);
  TTestSchalter* last = AddSchalter(w.Root, "S2", 2);

  // Panel 0 holds S1, so deleting it must be refused with a plain OK box and no icon.
  w.SelectPanelTab(0);
  {
    TDialogScript script;
    script.ExpectMessage("Es können nur leere Frontplatten gelöscht werden!", IDOK);
    w.Lschen1Click();
    EXPECT_EQ(script.Shown()[0].Caption, "Frontplatte löschen");
    EXPECT_EQ(script.Shown()[0].Type, TMsgType::Custom);  // a plain box, no icon
    EXPECT_EQ(script.Shown()[0].Buttons, TMsgButtons::OK);
  }
  EXPECT_EQ(w.TabControl1->count(), 3);

  // The deleted tab's caption is changed to show that the remaining tabs keep their own captions
  // rather than being renumbered.
  w.TabControl1->setTabText(1, "leer");
  w.SelectPanelTab(1);
  w.Lschen1Click();
  // Removing the middle of three tabs moves S2 from panel 2 to panel 1. Its tab stays current, so
  // S2 stays visible.
  ASSERT_EQ(w.TabControl1->count(), 2);
  EXPECT_EQ(w.TabControl1->tabText(1), "Frontplatte 3");
  EXPECT_EQ(w.TabControl1->currentIndex(), 1);
  EXPECT_EQ(first->FrontplattenNR, 0);
  EXPECT_EQ(last->FrontplattenNR, 1);
  EXPECT_FALSE(last->isHidden());
}

TEST_F(FrontPanelWindow, MovingTabsSwapsNumbersAndCaptions) {
  TFrontplatte w;
  w.Root->AddPanel();
  w.Root->AddPanel();
  TTestSchalter* a = AddSchalter(w.Root, "S1", 1);
  TTestSchalter* b = AddSchalter(w.Root, "S2", 2);
  w.SelectPanelTab(0);
  // Opening the popup sets the move entries by position: the first tab cannot move left, and the
  // last cannot move right.
  w.FPopupPopup();
  EXPECT_FALSE(w.Nachlinks1->isEnabled());
  EXPECT_TRUE(w.Nachrechts1->isEnabled());
  w.SelectPanelTab(2);
  w.FPopupPopup();
  EXPECT_TRUE(w.Nachlinks1->isEnabled());
  EXPECT_FALSE(w.Nachrechts1->isEnabled());

  w.SelectPanelTab(1);
  // Moving tab 1 right swaps it with tab 2. The element numbers and captions are exchanged, and
  // the selection follows to index 2, so a is shown and b is now on a hidden tab.
  w.Nachrechts1Click();
  EXPECT_EQ(a->FrontplattenNR, 2);
  EXPECT_EQ(b->FrontplattenNR, 1);
  EXPECT_EQ(w.TabControl1->tabText(1), "Frontplatte 3");
  EXPECT_EQ(w.TabControl1->tabText(2), "Frontplatte 2");
  EXPECT_EQ(w.TabControl1->currentIndex(), 2);
  EXPECT_EQ(w.Root->AktiveFrontplatte, 2);
  EXPECT_FALSE(a->isHidden());
  EXPECT_TRUE(b->isHidden());
}

TEST_F(FrontPanelWindow, SelectingATabShowsItsElements) {
  TFrontplatte w;
  w.Root->AddPanel();
  TTestSchalter* a = AddSchalter(w.Root, "S1", 0);
  TTestSchalter* b = AddSchalter(w.Root, "S2", 1);
  // Only the selected panel's elements are visible. With two tabs the tab bar appears, and an
  // index past the end leaves the selection unchanged.
  w.SelectPanelTab(1);
  EXPECT_EQ(w.TabControl1->currentIndex(), 1);
  EXPECT_TRUE(a->isHidden());
  EXPECT_FALSE(b->isHidden());
  EXPECT_FALSE(w.TabControl1->isHidden());
  w.SelectPanelTab(7);  // no such tab
  EXPECT_EQ(w.TabControl1->currentIndex(), 1);
}

TEST_F(FrontPanelWindow, ElementsOnMissingTabsGetTabs) {
  TFrontplatte w;
  AddSchalter(w.Root, "S1", 0);
  AddSchalter(w.Root, "S2", 2);
  // S2 names panel 2 while only panel 0 exists, so tabs are added up to three, captioned from 1,
  // and the last is selected.
  w.CheckeFrontplattenNummern();
  ASSERT_EQ(w.TabControl1->count(), 3);
  EXPECT_EQ(w.TabControl1->tabText(2), "Frontplatte 3");
  EXPECT_EQ(w.TabControl1->currentIndex(), 2);
}

TEST_F(FrontPanelWindow, HintBoxKeepsInsideTheWindow) {
  TFrontplatte w;
  w.resize(400, 300);
  w.show();
  QApplication::processEvents();
  // The cursor is 5 pixels from the right edge at y 200.
  QCursor::setPos(w.mapToGlobal(QPoint(w.width() - 5, 200)));
  w.WMElementHint("Schalter S1");
  ASSERT_FALSE(w.HintBox->isHidden());
  // QRect right and bottom are inclusive, hence the +1. The box ends 5 pixels above the cursor, at
  // 195, and is pushed left to stay 10 pixels inside the window.
  EXPECT_EQ(w.HintBox->geometry().right() + 1, w.width() - 10);
  EXPECT_EQ(w.HintBox->geometry().bottom() + 1, 195);
  QCursor::setPos(w.mapToGlobal(QPoint(20, 200)));
  w.WMElementHint("Schalter S1");
  // Away from the edge, the box's left side lines up with the cursor x.
  EXPECT_EQ(w.HintBox->x(), 20);
  w.WMElementHint(QString());
  EXPECT_TRUE(w.HintBox->isHidden());
}

TEST_F(FrontPanelWindow, ClosingDuringARunStopsItAndStaysOpen) {
  TFrontplatte w;
  int stops = 0, closes = 0;
  w.OnStopRequest = [&] { ++stops; };
  w.OnCloseProgram = [&] { ++closes; };
  w.show();
  w.SetRunMode(true);
  // During a run, close is refused and a stop is requested instead. Stand-alone calls
  // OnCloseProgram and still refuses. Only edit mode lets the window close.
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(stops, 1);
  StandAlone = true;
  EXPECT_FALSE(w.close());
  EXPECT_EQ(closes, 1);
  StandAlone = false;
  w.SetRunMode(false);
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
}

TEST_F(FrontPanelWindow, HelpOpensOnlyDocuments) {
  QTemporaryDir dir;
  // Files are written with one byte so they exist and are not empty; the executable bit is added
  // only where asked.
  auto make = [&dir](const QString& name, bool executable) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner);
    return dir.filePath(name);
  };
  // The extension test ignores case, and scripts, desktop entries and .EXE files are refused. An
  // executable bit refuses even a document type, and a missing file or a directory is refused too.
  EXPECT_TRUE(IsHelpDocument(make("manual.PDF", false)));
  EXPECT_TRUE(IsHelpDocument(make("readme.txt", false)));
  EXPECT_FALSE(IsHelpDocument(make("setup.sh", false)));
  EXPECT_FALSE(IsHelpDocument(make("start.desktop", false)));
  EXPECT_FALSE(IsHelpDocument(make("TOOL.EXE", false)));
  EXPECT_FALSE(IsHelpDocument(make("notes.html", true)));  // executable bit set
  EXPECT_FALSE(IsHelpDocument(dir.filePath("missing.pdf")));
  EXPECT_FALSE(IsHelpDocument(dir.path()));
}

TEST_F(FrontPanelWindow, ToolRowCollapsesOnlyWhereItsModeSays) {
  TFrontplatte w;
  w.resize(400, 300);
  w.show();
  QApplication::processEvents();
  QCursor::setPos(w.mapToGlobal(QPoint(200, 150)));  // away from both bars
  // Mode 1 collapses the row to 2 pixels on a timer tick while the mouse is away from it.
  w.ToolbarMode = 1;
  w.Timer1Timer();
  EXPECT_EQ(w.NewToolPanel->height(), 2);
  // Mode 2 in run mode keeps it collapsed even under the mouse.
  w.ToolbarMode = 2;
  // Mode 2 in run mode keeps the row at a maximum of 2 even when the mouse enters, while mode 1
  // expands it to 25 on enter.
  w.SetRunMode(true);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(w.NewToolPanel, &enter);
  EXPECT_EQ(w.NewToolPanel->maximumHeight(), 2);
  w.ToolbarMode = 1;
  QApplication::sendEvent(w.NewToolPanel, &enter);
  EXPECT_EQ(w.NewToolPanel->maximumHeight(), 25);
  // Mode 0 never collapses, so a timer tick leaves the height at 25.
  w.ToolbarMode = 0;
  w.Timer1Timer();
  EXPECT_EQ(w.NewToolPanel->maximumHeight(), 25);
}

// The row of the open property dialog with this caption, as kind P.
template <class P>
P* Row(TDefault_Dlg* dlg, const QString& caption) {
  // Finds the first row with the caption and casts it to the expected kind. It records a failure
  // and returns nullptr if the caption is missing or the row is of another kind.
  for (const auto& prop : dlg->Props->Props)
    if (prop->Caption == caption) {
      auto* row = dynamic_cast<P*>(prop.get());
      EXPECT_NE(row, nullptr) << caption.toStdString() << " is of another kind";
      return row;
    }
  ADD_FAILURE() << "no row " << caption.toStdString();
  return nullptr;
}

// Captions in dialog order; tests join them with '|' so a mismatch prints the whole list in one
// message.
QStringList RowCaptions(TDefault_Dlg* dlg) {
  QStringList captions;
  for (const auto& prop : dlg->Props->Props) captions << prop->Caption;
  return captions;
}

// A uniform 16 by 16 icon, so any pixel, such as (8, 8), tells which file the window loaded. It
// returns false if no ICO writer is available.
bool WriteIcon(const QString& path, QColor colour) {
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(colour);
  return image.save(path, "ICO");
}

TEST_F(FrontPanelWindow, PropertiesDialogTakesOverTheRowsOnOk) {
  TTempExeDir exe;
  ASSERT_TRUE(WriteIcon(exe.Path("panel.ico"), Qt::red));
  TFrontplatte w;
  TTestSchalter* s = AddSchalter(w.Root, "S1");
  // The status is set away from 0 to see the reset that OK applies in edit mode without AutoSave.
  s->Status = 5;
  // Every caption goes through the translation table, "Icon" included.
  const QString icon = Translate(QStringLiteral("Icon"));
  auto shown = WhenModal<TDefault_Dlg>([&icon](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), "Frontplatte");
    // The edit-mode dialog lists 22 rows, including the three configuration buttons that run mode
    // leaves out.
    EXPECT_EQ(d->HelpContext, 5400);
    EXPECT_EQ(RowCaptions(d).join('|'),
              QStringList({"Optionen", "Titel", "Name", "Farbe", icon,
                           "Letzte Einstellung merken", "Kleine Titelzeile",
                           "Hinweistexte anzeigen", "Laufzeit-Optionen", "Werkzeugleiste",
                           "Einstellungen laden", "Einstellungen speichern",
                           "Konfiguration: Frontplatte", "Konfiguration: Anwendung",
                           "Konfiguration: Hardware", "Hinweistexte ein-/ausschaltbar",
                           "Drucken", "Zwischenablage", "Hilfe", "Datei [Hilfe]",
                           "Grösse einstellbar", "Vollbild"})
                  .join('|'));
    EXPECT_EQ(Row<TEditProp>(d, "Name")->Ed()->Edit->text(), "Frontplatte 1");
    EXPECT_EQ(Row<TColorProp>(d, "Farbe")->Ed()->Color(), clBtnFace);
    EXPECT_EQ(Row<TFileProp>(d, icon)->Ed()->Filter, "Icons (*.ico)|*.ico");
    QComboBox* toolbar = Row<TComboProp>(d, "Werkzeugleiste")->Ed()->Combo;
    EXPECT_EQ(toolbar->count(), 3);
    EXPECT_EQ(toolbar->itemText(1), "Auto");
    EXPECT_TRUE(Row<TCheckProp>(d, "Hinweistexte anzeigen")->Ed()->Check->isChecked());
    EXPECT_TRUE(Row<TFileProp>(d, "Datei [Hilfe]")->Ed()->Filter.startsWith("Hilfedateien"));

    Row<TEditProp>(d, "Titel")->Ed()->Edit->setText("Anlage");
    Row<TEditProp>(d, "Name")->Ed()->Edit->setText("Kessel");
    Row<TColorProp>(d, "Farbe")->Ed()->SetColor(clTeal);
    // The file was written as panel.ico in the program folder, so this lookup is expected to match
    // by name regardless of case.
    Row<TFileProp>(d, icon)->Ed()->Edit->setText("PANEL.ICO");  // found in the program folder
    Row<TCheckProp>(d, "Kleine Titelzeile")->Ed()->Check->setChecked(true);
    Row<TCheckProp>(d, "Hinweistexte anzeigen")->Ed()->Check->setChecked(false);
    toolbar->setCurrentIndex(2);
    Row<TCheckProp>(d, "Einstellungen laden")->Ed()->Check->setChecked(false);
    Row<TCheckProp>(d, "Konfiguration: Hardware")->Ed()->Check->setChecked(true);
    Row<TFileProp>(d, "Datei [Hilfe]")->Ed()->Edit->setText("handbuch.pdf");
    Row<TCheckProp>(d, "Grösse einstellbar")->Ed()->Check->setChecked(true);
    d->OKBtn->click();
  });
  w.SetupBtnClick();
  ASSERT_TRUE(*shown);

  // Titel sets the window title and the root name, and Name sets only the caption of tab 0. The
  // colour goes to the global FrontplattenFarbe, and "Einstellungen laden", "Konfiguration:
  // Hardware" and "Grösse einstellbar" map to OpenBtn, HWBtn and Skalierbar.
  EXPECT_EQ(w.Titel, "Anlage");
  EXPECT_EQ(w.windowTitle(), "Anlage");
  EXPECT_EQ(w.Root->BauteilName, "Anlage");
  EXPECT_EQ(w.TabControl1->tabText(0), "Kessel");
  EXPECT_EQ(FrontplattenFarbe, clTeal);
  // The name as chosen; the window shows the copy in the program folder.
  EXPECT_EQ(w.IconFile, "PANEL.ICO");
  EXPECT_EQ(w.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
  EXPECT_TRUE(w.Options.ToolTitel);
  EXPECT_FALSE(w.HintsOn);
  EXPECT_FALSE(ShowHints);
  EXPECT_FALSE(w.HintBtn->isChecked());
  EXPECT_EQ(w.ToolbarMode, 2);
  EXPECT_FALSE(w.Options.OpenBtn);
  EXPECT_TRUE(w.Options.SaveBtn);
  EXPECT_TRUE(w.Options.HWBtn);
  EXPECT_EQ(w.HelpFile, "handbuch.pdf");
  EXPECT_TRUE(w.Options.Skalierbar);
  EXPECT_FALSE(w.Options.FullScreen);
  // Without "remember the last setting" an edited panel starts from the presets again.
  EXPECT_EQ(s->Status, 0);
  // The dialog turned the global ShowHints off, so it is restored for the tests that follow.
  ShowHints = true;
}

TEST_F(FrontPanelWindow, PropertiesDialogCancelKeepsEverything) {
  TFrontplatte w;
  TTestSchalter* s = AddSchalter(w.Root, "S1");
  s->Status = 7;
  w.SetRunMode(true);
  auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) {
    // While running, the configuration buttons are not offered.
    EXPECT_FALSE(RowCaptions(d).join('|').contains("Konfiguration"));
    // Run mode drops the three configuration rows, leaving 19 of the 22.
    EXPECT_EQ(RowCaptions(d).size(), 19);
    Row<TEditProp>(d, "Titel")->Ed()->Edit->setText("Anders");
    Row<TEditProp>(d, "Name")->Ed()->Edit->setText("Anders");
    Row<TComboProp>(d, "Werkzeugleiste")->Ed()->Combo->setCurrentIndex(1);
    Row<TCheckProp>(d, "Drucken")->Ed()->Check->setChecked(false);
    // Button1 closes without applying; title, tab caption, toolbar mode, options and the element
    // status all stay as they were.
    d->Button1->click();
  });
  w.SetupBtnClick();
  ASSERT_TRUE(*shown);
  EXPECT_EQ(w.Titel, "Frontplatte");
  EXPECT_EQ(w.TabControl1->tabText(0), "Frontplatte 1");
  EXPECT_EQ(w.ToolbarMode, 0);
  EXPECT_TRUE(w.Options.PrintBtn);
  EXPECT_EQ(s->Status, 7);

  // Confirmed during a run, or with "remember the last setting", the values stay.
  for (bool running : {true, false}) {
    // OK during a run, or OK in edit mode with AutoSave checked, leaves the element status at 7.
    w.SetRunMode(running);
    shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* d) {
      Row<TCheckProp>(d, "Letzte Einstellung merken")->Ed()->Check->setChecked(true);
      d->OKBtn->click();
    });
    w.SetupBtnClick();
    ASSERT_TRUE(*shown);
    EXPECT_TRUE(w.Options.AutoSave);
    EXPECT_EQ(s->Status, 7) << running;
    // AutoSave is cleared so the next pass starts without it and only the checkbox in the dialog
    // sets it.
    w.Options.AutoSave = false;
  }
}

TEST_F(FrontPanelWindow, IconsComeFromTheProgramFolderFirstAndKeepTheirName) {
  TTempExeDir exe;
  QTemporaryDir other;
  ASSERT_TRUE(WriteIcon(exe.Path("Panel.ico"), Qt::red));
  ASSERT_TRUE(WriteIcon(other.filePath("panel.ico"), Qt::blue));
  ASSERT_TRUE(WriteIcon(other.filePath("own.ico"), Qt::green));
  QFile broken(other.filePath("broken.ico"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("no icon at all");
  broken.close();

  TFrontplatte w;
  // What the window shows: an icon's colour, or none for the application's icon. The name is
  // kept whatever is shown.
  struct Case {
    QString file;
    std::optional<QColor> shown;
  };
  // The program folder is searched by file name first, whatever directory is given, so both
  // panel.ico paths show red. own.ico is not there and is loaded from its own path. A missing
  // file, an unreadable file or an empty name leaves the application icon.
  const Case cases[] = {
      {other.filePath("panel.ico"), QColor(Qt::red)},  // same name in the program folder
      {other.filePath("own.ico"), QColor(Qt::green)},
      {"C:\\Kalvoran\\PANEL.ICO", QColor(Qt::red)},
      {other.filePath("missing.ico"), std::nullopt},
      {other.filePath("broken.ico"), std::nullopt},
      {QString(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // IconFile always keeps the string as given, even when nothing could be loaded.
    w.LoadIcon(c.file);
    EXPECT_EQ(w.IconFile, c.file);
    if (c.shown)
      EXPECT_EQ(w.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), *c.shown);
    else
      EXPECT_EQ(w.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
  }
}

TEST_F(FrontPanelWindow, CopyPutsTheWindowImageOnTheClipboard) {
  TFrontplatte w;
  w.resize(300, 200);
  w.show();
  QApplication::processEvents();
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  w.CopyBtnClick();
  const QImage copied = clipboard->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), w.size());
  // The copy goes only to the clipboard, and the window does not keep the image.
  EXPECT_TRUE(w.Image.isNull());  // the image is not kept
  // The tool row was collapsed before the picture was taken.
  EXPECT_EQ(w.NewToolPanel->height(), 2);
  // Events are processed before the fresh grab so it also shows the collapsed tool row and matches
  // the copied picture.
  QApplication::processEvents();
  EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB32),
            w.grab().toImage().convertToFormat(QImage::Format_RGB32));

  // A button the run mode does not offer does nothing, through its key either.
  w.Options.CopyBtn = false;
  // With CopyBtn off the button is hidden, and F4 must leave the clipboard's text in place with no
  // image added.
  w.SetRunMode(true);
  clipboard->setText("kept");
  Press(&w, Qt::Key_F4);
  EXPECT_EQ(clipboard->text(), "kept");
  EXPECT_TRUE(clipboard->image().isNull());
}

}  // namespace
