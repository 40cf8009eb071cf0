// The main window's start-up, settings, shutdown, captions, keyboard and edit commands,
// driven through the real window and front panel in a temporary program folder.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/library_hooks.h"
#include "core/body_drawing.h"
#include "core/class_registry.h"
#include "core/language.h"
#include "editor/compiler.h"
#include "editor/segment.h"
#include "io/register_io.h"
#include "platform/port_io.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/user_journey.h"
#include "tests/core/property_dialog_modal.h"

namespace {

// A component whose type caption has two lines.
class TTwoLineGate : public TGrundBT {
 public:
  // Runs the base creation first and then gives the gate one input, one output and the prefix Z,
  // which is enough for it to be placed on a sheet and selected in the popup test.
  void Create() override {
    TGrundBT::Create();
    SetInputCount(1);
    SetOutputCount(1);
    Prefix = QStringLiteral("Z");
  }
  // The caption holds a carriage return between its two words; the popup test expects the help
  // entry to show it as "Zwei Zeilen" on a single line.
  QString GetTypeCaption() override { return QStringLiteral("Zwei\rZeilen"); }
};

// Whether the sheet's edge-scroll timer runs.
bool SheetScrolling(TPlatine& sheet) {
  // Any active timer child of the sheet counts, not one picked by name, so any other running timer
  // on the sheet would also read as scrolling.
  for (QTimer* t : sheet.findChildren<QTimer*>())
    if (t->isActive()) return true;
  return false;
}

// Where the pointer stands in the sheet near the right edge of the circuit view, at height y.
QPoint AtRightEdgeOfView(TForm1& form, int y) {
  // Mouse events in these tests go to the sheet widget, so the point is worked out in viewport
  // coordinates and mapped back into the sheet.
  QWidget* view = form.ScrollBox->viewport();
  // The sheet height y is first mapped into the viewport, so the point keeps the same height on
  // screen whatever the scroll position.
  const int atY = form.CurrentSheet->mapTo(view, QPoint(0, y)).y();
  // The point lies 5 pixels inside the viewport's right edge, for example x 795 in a viewport 800
  // wide, and is then mapped back into sheet coordinates.
  return form.CurrentSheet->mapFrom(view, QPoint(view->width() - 5, atY));
}

}  // namespace

// Only the name kalvoran40, in any letter case and without an extension, counts as the designer.
// An added .exe, another name, or the shorter kalvoran4 all count as stand-alone.
TEST(MainWindowNames, ProgramNameDecidesStandAlone) {
  const struct {
    const char* file;
    bool standAlone;
  } cases[] = {
      {"/opt/k/kalvoran40", false}, {"/opt/k/KALVORAN40", false}, {"Kalvoran40", false},
      {"/opt/k/kalvoran40.exe", true}, {"/opt/k/messplatz", true}, {"/opt/k/kalvoran4", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsStandAloneProgramName(QString::fromUtf8(c.file)), c.standAlone) << c.file;
}

// Parameters are joined with blanks up to the first empty one. A " /run" in any case is searched
// with its leading blank and taken out, even from the middle, so "/p/a.prj /Run x" becomes
// "/p/a.prj x". A lone "/RUN" has no blank in front and stays part of the name.
TEST(MainWindowNames, CommandLineJoinsParametersAndTakesOutTheRunSwitch) {
  const struct {
    QStringList params;
    const char* file;
    bool run;
  } cases[] = {
      {{"/p/a.prj"}, "/p/a.prj", false},
      {{"/p/a.prj", "/run"}, "/p/a.prj", true},
      {{"/p/a.prj", "/RUN"}, "/p/a.prj", true},
      {{"/p/mein", "projekt.prj"}, "/p/mein projekt.prj", false},
      {{"/p/a.prj", "", "/run"}, "/p/a.prj", false},  // an empty parameter ends the name
      {{"/RUN"}, "/RUN", false},  // the switch is searched with its leading blank
      {{"/p/a.prj", "/Run", "x"}, "/p/a.prj x", true},
  };
  for (const auto& c : cases) {
    // The flag starts at the opposite of the expected value, which proves that JoinCommandLine
    // sets it in every case rather than leaving it untouched.
    bool run = !c.run;
    EXPECT_EQ(TForm1::JoinCommandLine(c.params, run), QString::fromUtf8(c.file))
        << c.params.join('|').toStdString();
    EXPECT_EQ(run, c.run) << c.params.join('|').toStdString();
  }
}

using MainWindowTest = TMainWindowFixture;

TEST_F(MainWindowTest, StartUpTakesProgramFolderAndStoredSettings) {
  // The INI sets a grid step of 12, hints off, a normal-state front panel at 10,20 sized 640x210
  // and a main window at 5,6 sized 700x500. Each of these is checked below.
  WriteFile(QStringLiteral("Settings/EXPKAL.INI"),
            "[OPTIONS]\r\nRASTER=1\r\nFPGridVisible=1\r\nFPGridColor=255\r\nFPGrid=12\r\n"
            "COMPONENTHINT=0\r\nHINT=0\r\nFPMAX=0\r\nFPX=10\r\nFPY=20\r\nFPW=640\r\n"
            "FPH=210\r\n[HAUPTFENSTER]\r\nMAX=0\r\nX=5\r\nY=6\r\nW=700\r\nH=500\r\n");
  WriteFile(QStringLiteral("Settings/SPEED.INI"), "[Speed]\r\nFast=0\r\n");
  // With this folder present, the macro folder becomes Makros/TTL/. Without it, the default start
  // in CloseWritesTheSettingsItReadAsDefaults leaves MacroDir at the program folder.
  QDir(FDir.path()).mkpath(QStringLiteral("Makros/TTL"));
  TForm1& form = Launch();

  // The program folder is the temporary folder with a trailing slash, and the project folder
  // starts out the same.
  EXPECT_EQ(ExeDir, FDir.path() + u'/');
  EXPECT_FALSE(StandAlone);
  EXPECT_EQ(ProjectDir, ExeDir);
  EXPECT_EQ(form.MacroDir, ExeDir + QStringLiteral("Makros/TTL/"));
  EXPECT_EQ(form.LibraryDir, ExeDir + QStringLiteral("EXP_BIBO/"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Kalvoran Expert 4.0"));
  EXPECT_TRUE(form.TopSheet->GridVisible);
  EXPECT_TRUE(form.SB_Raster->isChecked());
  // A step without a grid button still applies; no button is pressed for it.
  EXPECT_EQ(FrontPanel->Grid().Step, 12);
  // A step of 12 matches none of the 4, 8, 16 and 32 buttons, so every one of them stays
  // unpressed.
  for (QToolButton* b : {Frontplatte->SB_R4, Frontplatte->SB_R8, Frontplatte->SB_R16,
                         Frontplatte->SB_R32})
    EXPECT_FALSE(b->isChecked());
  EXPECT_TRUE(FrontPanel->Grid().Visible);
  EXPECT_EQ(FrontPanel->Grid().Color, TColor(255));
  EXPECT_FALSE(ShowHints);
  EXPECT_FALSE(form.SB_Hint->isChecked());
  // The options menu's check marks are read only after its popup handler has run, as when the user
  // opens the menu.
  form.OptionsMenuPopup();
  EXPECT_FALSE(form.Hinweistexte1->isChecked());
  EXPECT_TRUE(form.Raster1->isChecked());
  EXPECT_FALSE(form.isMaximized());
  EXPECT_EQ(form.size(), QSize(700, 500));
  EXPECT_EQ(form.pos(), QPoint(5, 6));
  EXPECT_EQ(Frontplatte->size(), QSize(640, 210));
  EXPECT_TRUE(Frontplatte->isVisible());
  EXPECT_FALSE(form.FastMode);
  // With Fast=0 in SPEED.INI, FastMode is off and the speed box stands at its second entry.
  EXPECT_EQ(form.cbSpeed->currentIndex(), 1);
  EXPECT_TRUE(form.SB_Standard->isChecked());
  EXPECT_TRUE(form.SB_Stop->isChecked());
  EXPECT_EQ(form.OpenSheets, std::vector<TPlatine*>{form.TopSheet});
  EXPECT_EQ(form.CurrentSheet, form.TopSheet);
}

TEST(WindowPlace, TheFrameComesWhollyOntoTheScreenItWasLeftOn) {
  // A primary screen with a panel at its bottom and a lower one to its right; a frame with a
  // title bar.
  const QList<QRect> screens = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 984)};
  // A frame adds 8 pixels to the width and 32 to the height. On the primary screen (1040 high), an
  // inside height of 1000 gives a frame 1032 high, so its top may lie at most at 8. A height of
  // 1100 shrinks to 1040 − 32 = 1008.
  const QMargins frame(4, 28, 4, 4);
  const struct {
    const char* Where;
    QRect Stored, Placed;  // frame place and inside size
  } cases[] = {
      {"on the second screen", {2000, 100, 800, 600}, {2000, 100, 800, 600}},
      {"across both screens", {1500, 100, 800, 600}, {1500, 100, 800, 600}},
      {"on the primary, its frame's foot below", {100, 100, 800, 1000}, {100, 8, 800, 1000}},
      {"taller than the screen", {100, 0, 800, 1100}, {100, 0, 800, 1008}},
      {"below the second screen's foot", {2100, 900, 800, 600}, {2100, 352, 800, 600}},
      {"off the second screen's right", {3000, 50, 800, 600}, {2392, 50, 800, 600}},
      {"above the screen", {40, -20, 900, 600}, {40, 0, 900, 600}},
      {"where no screen is any more", {5000, 100, 800, 600}, {1112, 100, 800, 600}},
  };
  // On the second screen (right edge 3200, height 984), an 800x600 inside gives an 808x632 frame,
  // so the frame moves to x 3200 − 808 = 2392 or y 984 − 632 = 352. A place on no screen is put at
  // the primary's right edge, 1920 − 808 = 1112.
  for (const auto& c : cases)
    EXPECT_EQ(PlaceOnScreens(c.Stored, screens, frame), c.Placed) << c.Where;
}

TEST_F(MainWindowTest, AWindowTallerThanTheRoomLeftOpensWithItsWholeFrameOnTheScreen) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  // The stored inside height is only 10 below the available height, so the frame with its title
  // bar would overflow. The window must be moved or shrunk to fit while keeping its x of 100.
  WriteFile(QStringLiteral("Settings/EXPKAL.INI"),
            QStringLiteral("[HAUPTFENSTER]\r\nMAX=0\r\nX=100\r\nY=100\r\nW=%1\r\nH=%2\r\n")
                .arg(room.width() - 200)
                .arg(room.height() - 10)
                .toLatin1());
  TForm1& form = Launch();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_TRUE(room.contains(form.frameGeometry()))
      << "the frame lies at " << form.frameGeometry().x() << "," << form.frameGeometry().y()
      << " " << form.frameGeometry().width() << "x" << form.frameGeometry().height();
  EXPECT_EQ(form.frameGeometry().x(), 100);
}

// Settings that a damaged file or another program left: sizes of 0 or less and places off
// every screen. Both windows open wholly on the screen, a size of 0 or less at the design's.
TEST_F(MainWindowTest, WindowsStoredOffTheScreenOrWithoutASizeOpenOnIt) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  // This is the design size, limited to the available room; it is what a stored size of 0 or less
  // turns into.
  const QSize mainDesign = QSize(1024, 720).boundedTo(room.size());
  const struct {
    const char* Where;
    QRect Main, Panel;  // as stored: frame place and inside size
    QSize MainSize, PanelSize;  // as opened
  } cases[] = {
      {"far above and left, negative sizes", {-5000, -3000, -10, -20}, {-5000, -3000, -10, -20},
       mainDesign, {300, 200}},
      {"on the screen, sizes of 0", {40, 30, 0, 0}, {60, 50, 0, 0}, mainDesign, {300, 200}},
      {"only the width 0", {40, 30, 0, 300}, {60, 50, 0, 150}, {mainDesign.width(), 300},
       {300, 150}},
      {"far below and right", {9000, 7000, 500, 400}, {9000, 7000, 320, 240}, {500, 400},
       {320, 240}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Where);
    // Each case writes both windows' places before its own Launch, so the windows read only that
    // case's values.
    WriteFile(QStringLiteral("Settings/EXPKAL.INI"),
              QStringLiteral("[OPTIONS]\r\nFPMAX=0\r\nFPX=%1\r\nFPY=%2\r\nFPW=%3\r\nFPH=%4\r\n"
                             "[HAUPTFENSTER]\r\nMAX=0\r\nX=%5\r\nY=%6\r\nW=%7\r\nH=%8\r\n")
                  .arg(c.Panel.x())
                  .arg(c.Panel.y())
                  .arg(c.Panel.width())
                  .arg(c.Panel.height())
                  .arg(c.Main.x())
                  .arg(c.Main.y())
                  .arg(c.Main.width())
                  .arg(c.Main.height())
                  .toLatin1());
    TForm1& form = Launch();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frontplatte));
    for (const auto& [name, window, size] :
         {std::tuple<const char*, QWidget*, QSize>{"main window", &form, c.MainSize},
          {"front panel", Frontplatte, c.PanelSize}}) {
      const QRect frame = window->frameGeometry();
      EXPECT_TRUE(room.contains(frame))
          << "the " << name << "'s frame lies at " << frame.x() << "," << frame.y() << " "
          << frame.width() << "x" << frame.height();
      // The expected size is the stored or design size, grown to the minimum the contents need and
      // then limited to the room minus the frame's own margins. For example, a 1920x1040 room with
      // 8x32 margins allows at most 1912x1008.
      const QSize least = window->minimumSize();  // what its contents need
      EXPECT_EQ(window->size(),
                size.expandedTo(least).boundedTo(room.size() - (frame.size() - window->size())))
          << name << " of " << window->width() << "x" << window->height();
    }
    // Each case quits its window without saving before the next case writes its INI and launches a
    // new one.
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  }
}

TEST_F(MainWindowTest, QuittingMaximisedKeepsThePlaceAndSizeToComeBackTo) {
  WriteFile(QStringLiteral("Settings/EXPKAL.INI"),
            "[HAUPTFENSTER]\r\nMAX=1\r\nX=50\r\nY=40\r\nW=640\r\nH=480\r\n");
  // The first start only quits while maximised. The second also returns to the normal state,
  // checks the stored place and size, and maximises again before quitting.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE(start);
    TForm1& form = Launch();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.isMaximized(); }, 5000));
    if (start == 2) {
      // The user leaves the maximised state: the window comes back as it was left.
      form.showNormal();
      // Leaving the maximised state must give back the place and size read from the INI, not a
      // size derived from the maximised window.
      EXPECT_TRUE(QTest::qWaitFor([&] { return form.size() == QSize(640, 480); }, 5000))
          << form.width() << "x" << form.height();
      EXPECT_EQ(form.pos(), QPoint(50, 40));
      form.showMaximized();
      EXPECT_TRUE(QTest::qWaitFor([&] { return form.isMaximized(); }, 5000));
    }
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
    // After either quit the INI must still hold MAX=1 and the normal place and size, so that the
    // next start can return to them.
    const TIniFile ini(Path(QStringLiteral("Settings/EXPKAL.INI")));
    for (const auto& [key, value] :
         {std::pair{"MAX", "1"}, {"X", "50"}, {"Y", "40"}, {"W", "640"}, {"H", "480"}})
      EXPECT_EQ(ini.ReadString(QStringLiteral("HAUPTFENSTER"), QString::fromLatin1(key), {}),
                QString::fromLatin1(value))
          << key;
  }
}

TEST_F(MainWindowTest, CloseWritesTheSettingsItReadAsDefaults) {
  TForm1& form = Launch();
  // Without an INI, component hints are on, the macro folder is the program folder and the fast
  // mode is on.
  EXPECT_TRUE(ShowHints);  // COMPONENTHINT defaults to on
  EXPECT_EQ(form.MacroDir, ExeDir);
  EXPECT_TRUE(form.FastMode);
  ASSERT_TRUE(Close());

  TIniFile ini(Path(QStringLiteral("Settings/EXPKAL.INI")));
  const QString o = QStringLiteral("OPTIONS");
  // Closing writes every option even though none was stored before, using the values the window
  // started with.
  EXPECT_EQ(ini.ReadString(o, QStringLiteral("FPGrid"), {}), QStringLiteral("16"));
  EXPECT_EQ(ini.ReadString(o, QStringLiteral("FPGridColor"), {}), QStringLiteral("12632256"));
  EXPECT_EQ(ini.ReadString(o, QStringLiteral("FPGridVisible"), {}), QStringLiteral("0"));
  EXPECT_EQ(ini.ReadString(o, QStringLiteral("COMPONENTHINT"), {}), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadString(o, QStringLiteral("HINT"), {}), QStringLiteral("1"));
  EXPECT_EQ(ini.ReadString(o, QStringLiteral("RASTER"), {}), QStringLiteral("0"));
  EXPECT_EQ(ini.ReadString(o, QStringLiteral("TextOnly"), {}), QStringLiteral("0"));
  EXPECT_EQ(ini.ReadString(o, QStringLiteral("UpdateInfo"), {}), QStringLiteral("0"));
  // Only the presence of the window places is checked, because their values depend on the screen
  // the test runs on.
  for (const char* key : {"FPMAX", "FPX", "FPY", "FPW", "FPH"})
    EXPECT_TRUE(ini.ValueExists(o, QString::fromLatin1(key))) << key;
  for (const char* key : {"MAX", "X", "Y", "W", "H"})
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("HAUPTFENSTER"), QString::fromLatin1(key)))
        << key;
  EXPECT_EQ(ini.ReadString(QStringLiteral("DIRECTORIES"), QStringLiteral("PROJECTS"), {}),
            ExeDir);
  EXPECT_EQ(ini.ReadString(QStringLiteral("DIRECTORIES"), QStringLiteral("MACROS"), {}),
            ExeDir);
}

TEST_F(MainWindowTest, ServiceHooksRunAtTheirPlacesInOrder) {
  std::vector<std::string> calls;
  auto record = [&calls](const char* name) {
    return [&calls, name] { calls.emplace_back(name); };
  };
  // Each hook slot takes a list of callables; recording the names shows both which hooks run and
  // in what order.
  MainWindowHooks.BindSystemLibraries = {record("bind")};
  MainWindowHooks.StopPortDriver = {record("stop driver")};
  MainWindowHooks.StartPortDriver = {record("start driver")};
  MainWindowHooks.CreateCommunication = {record("create pools")};
  MainWindowHooks.UnbindSystemLibraries = {record("unbind")};
  MainWindowHooks.QuitHelp = {record("quit help")};
  MainWindowHooks.FreeCommunication = {record("free pools")};
  // Both unload hooks are expected to run, in the order they were given.
  MainWindowHooks.UnloadVendorLibraries = {record("unload"), record("unload 2")};
  // Constructing the window binds the libraries, restarts the port driver and creates the pools,
  // without showing anything.
  Start();
  EXPECT_EQ(calls, (std::vector<std::string>{"bind", "stop driver", "start driver",
                                             "create pools"}));
  calls.clear();
  Show();
  // Closing unbinds the libraries, stops the driver, quits help and frees the pools, but does not
  // unload the vendor libraries.
  ASSERT_TRUE(Close());
  EXPECT_EQ(calls,
            (std::vector<std::string>{"unbind", "stop driver", "quit help", "free pools"}));
  calls.clear();
  // The vendor libraries are unloaded only when the window object is destroyed.
  FForm.reset();
  EXPECT_EQ(calls, (std::vector<std::string>{"unload", "unload 2"}));
}

TEST_F(MainWindowTest, CaptionsFollowTheLanguageSetting) {
  const struct {
    const char* sprache;
    const char* fileMenu;
    const char* open;
    const char* startHint;
    const char* cleanUp;
  } cases[] = {
      {"0", "&Datei", "Ö&ffnen...", "Start (F9)", "Aufräumen"},
      {"1", "&File", "&Open...", "Start (F9)", "&Clean up"},
      {"2", "&Fichier", "&Ouvrir...", "Début (F9)", "&Éclaircir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sprache);
    // The language file is written before each Start, because the captions below are expected to
    // follow it from the moment of construction.
    WriteFile(QStringLiteral("SPRACHE.INI"), QByteArray("[Sprache]\r\nSprache=") + c.sprache);
    TForm1& form = Start();
    EXPECT_EQ(form.DateiMenu->title(), QString::fromUtf8(c.fileMenu));
    EXPECT_EQ(form.ffnen2->text(), QString::fromUtf8(c.open));
    EXPECT_EQ(form.SB_Start->toolTip(), QString::fromUtf8(c.startHint));
    EXPECT_EQ(form.Aufraeumen1->text(), QString::fromUtf8(c.cleanUp));
    // These expectations go through Translate, so they hold for whatever text the translation
    // table gives in the current language.
    EXPECT_EQ(form.Anwendung1->text(),
              u'&' + Translate(QStringLiteral("Anwendung")) + QStringLiteral("..."));
    EXPECT_EQ(form.SB_ConfigHW->toolTip(), Translate(QStringLiteral("Konfiguration")) +
                                               QStringLiteral(": ") +
                                               Translate(QStringLiteral("Hardware")) + "...");
    // The window and the front panel are torn down by hand, and the global pointer is cleared, so
    // that the next case builds both afresh.
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }
}

TEST_F(MainWindowTest, HeldCtrlCombinationActsOnce) {
  TForm1& form = Launch();
  TPlatine& sheet = *form.CurrentSheet;
  TIOBauteil* gate = AddComponent(sheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  sheet.SelectComponent(gate, true);

  QTest::keyPress(KeyTarget(&form), Qt::Key_D, Qt::ControlModifier);
  ASSERT_EQ(CountOf(sheet, QStringLiteral("TBTAnd")), 2);
  // Ctrl+D makes exactly one copy and leaves it at the mouse until a release puts it down,
  // returning the sheet to mode 1.
  ASSERT_EQ(sheet.EditMode, 3);  // the copy hangs at the mouse
  QTest::mouseRelease(&sheet, Qt::LeftButton, {}, QPoint(300, 300));
  ASSERT_EQ(sheet.EditMode, 1);

  QTest::keyPress(KeyTarget(&form), Qt::Key_D, Qt::ControlModifier);  // still held: no second copy
  EXPECT_EQ(CountOf(sheet, QStringLiteral("TBTAnd")), 2);
  // Releasing the key re-arms the combination, so the next press makes a third gate.
  QTest::keyRelease(KeyTarget(&form), Qt::Key_D, Qt::ControlModifier);
  QTest::keyPress(KeyTarget(&form), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(CountOf(sheet, QStringLiteral("TBTAnd")), 3);
  // The third copy hangs at the mouse until this release puts it down.
  QTest::mouseRelease(&sheet, Qt::LeftButton, {}, QPoint(200, 200));
}

TEST_F(MainWindowTest, DelDeletesOnlyWhileTheMainWindowIsActive) {
  TForm1& form = Launch();
  TPlatine& sheet = *form.CurrentSheet;
  TIOBauteil* gate = AddComponent(sheet, QStringLiteral("TBTOr"), TPoint{400, 400});
  sheet.SelectComponent(gate, true);

  // With the front panel active, both the Delete key and the menu command must leave the gate in
  // place.
  Frontplatte->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frontplatte));
  QTest::keyClick(KeyTarget(Frontplatte), Qt::Key_Delete);
  form.DeleteClick();  // the menu command, too, belongs to the active main window
  EXPECT_EQ(CountOf(sheet, QStringLiteral("TBTOr")), 1);

  // Once the main window is active again, the same key deletes the selected gate.
  ASSERT_NO_FATAL_FAILURE(Activate());
  QTest::keyClick(KeyTarget(&form), Qt::Key_Delete);
  EXPECT_EQ(CountOf(sheet, QStringLiteral("TBTOr")), 0);
}

TEST_F(MainWindowTest, CleanUpSelectsEveryOpenWire) {
  TForm1& form = Launch();
  TPlatine& sheet = *form.CurrentSheet;
  // A dangling corner of two wires, and a wire whose both ends touch other wires.
  TSegment* a = sheet.AddSegment(TPoint{1000, 1000}, TPoint{1200, 1000});
  TSegment* b = sheet.AddSegment(TPoint{1200, 1000}, TPoint{1200, 1200});
  TSegment* loop1 = sheet.AddSegment(TPoint{2000, 2000}, TPoint{2200, 2000});
  TSegment* loop2 = sheet.AddSegment(TPoint{2200, 2000}, TPoint{2200, 2200});
  TSegment* loop3 = sheet.AddSegment(TPoint{2200, 2200}, TPoint{2000, 2200});
  TSegment* loop4 = sheet.AddSegment(TPoint{2000, 2200}, TPoint{2000, 2000});
  // One of the loop's wires is selected beforehand; afterwards it is unselected, so clean-up
  // replaces the selection instead of adding to it.
  sheet.SelectComponent(loop1, true);
  form.CleanUpClick();
  EXPECT_TRUE(a->Selected);
  EXPECT_TRUE(b->Selected);
  for (TSegment* s : {loop1, loop2, loop3, loop4}) EXPECT_FALSE(s->Selected);
}

TEST_F(MainWindowTest, MenusAndToolsFollowSelectionAndClipboard) {
  TForm1& form = Launch();
  TPlatine& sheet = *form.CurrentSheet;
  form.EditMenuPopup();
  EXPECT_FALSE(form.Allesauswaehlen1->isEnabled());
  EXPECT_FALSE(form.Einfuegen1->isEnabled());
  EXPECT_FALSE(form.SB_Cut->isEnabled());
  TIOBauteil* gate = AddComponent(sheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  // The gate is on the sheet but not selected: "select all" has something to select, while cut has
  // nothing to act on.
  sheet.SelectAll(false);
  form.EditMenuPopup();
  EXPECT_TRUE(form.Allesauswaehlen1->isEnabled());
  EXPECT_FALSE(form.Ausschneiden1->isEnabled());
  sheet.SelectComponent(gate, true);
  // Copying fills the clipboard, which makes paste available from here on.
  form.CopyClick();
  form.EditMenuPopup();
  // The tool buttons are refreshed from the sheet's selection before they are read.
  form.PlatineAktTools(&sheet);
  for (QAction* a : {form.Ausschneiden1, form.Kopieren1, form.Duplizieren1, form.Loeschen1,
                     form.Nachvorne1, form.Nachhinten1, form.Einfuegen1})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  for (QToolButton* b : {form.SB_Cut, form.SB_Copy, form.SB_Delete, form.SB_Dupliz,
                         form.SB_ZoomMarked, form.SB_Paste, form.SB_ZoomObjects})
    EXPECT_TRUE(b->isEnabled()) << b->toolTip().toStdString();
  form.FileMenuPopup();
  EXPECT_TRUE(form.Drucken1->isEnabled());
  EXPECT_TRUE(form.Speichern1->isEnabled());
  form.PanelMenuPopup();
  EXPECT_TRUE(form.FPHinzufuegen1->isEnabled());
  EXPECT_FALSE(form.FPLoeschen1->isEnabled());  // one panel only
}

TEST_F(MainWindowTest, ComponentPopupNamesTheSelectedComponentOnOneLine) {
  // The two-line class is registered before the launch so that AddComponent can create it by name.
  RegisterBauteilClass<TTwoLineGate>(QStringLiteral("TTwoLineGate"));
  TForm1& form = Launch();
  TPlatine& sheet = *form.CurrentSheet;
  TIOBauteil* first = AddComponent(sheet, QStringLiteral("TTwoLineGate"), TPoint{400, 400});
  TIOBauteil* second = AddComponent(sheet, QStringLiteral("TBTAnd"), TPoint{900, 400});
  sheet.SelectComponent(first, true);
  form.PlatinePopupRequest(&sheet);
  EXPECT_TRUE(form.PopHelp->isVisible());
  // The help entry shows the two-line caption with its carriage return turned into a blank,
  // between the quote marks used in the menu.
  EXPECT_EQ(form.PopHelp->text(), QStringLiteral("Hilfe zu ´Zwei Zeilen´"));
  EXPECT_TRUE(form.PopFlip->isEnabled());
  EXPECT_FALSE(form.PopEditMacro->isEnabled());
  EXPECT_FALSE(form.PopMoreInfo->isVisible());  // not a hardware component
  // The menu is hidden between requests so that the second popup is built anew for the new
  // selection.
  form.BauteilMenu->hide();
  sheet.SelectComponent(second, true);
  form.PlatinePopupRequest(&sheet);
  // For the AND gate, the help entry is hidden and flip is disabled.
  EXPECT_FALSE(form.PopHelp->isVisible());
  EXPECT_FALSE(form.PopFlip->isEnabled());
  form.BauteilMenu->hide();
}

TEST_F(MainWindowTest, ModeButtonsSetEveryOpenSheet) {
  TForm1& form = Launch();
  form.SB_Verbindungen->click();
  // The wiring button sets mode 2 and also stores it as the mode to return to.
  EXPECT_EQ(form.TopSheet->EditMode, 2);
  EXPECT_EQ(form.TopSheet->PreviousMode, 2);
  form.SB_Zoom->click();
  // The zoom button gives mode 0 together with cursor 1.
  EXPECT_EQ(form.TopSheet->EditMode, 0);
  EXPECT_EQ(form.TopSheet->CursorNumber, 1);
  form.TopSheet->EditMode = 1;
  // A mode set directly on the sheet reaches the tool bar only through PlatineModeChange; mode 1
  // checks the standard button.
  form.PlatineModeChange(form.TopSheet);
  EXPECT_TRUE(form.SB_Standard->isChecked());
}

// A new user drags from a pin, which leaves a wire pending after its first corner, and then
// takes another tool from the tool bar (a mode, the text tool, or pastes a component). The tool
// ends the wire as a right click does: the temporary line goes, nothing scrolls, and the next
// press on a pin starts a new wire there instead of joining the old one to it. The tool bar
// shows the mode the tool leaves: a label is placed in select mode, a pasted component returns
// to the wiring it interrupted.
TEST_F(MainWindowTest, ChoosingAToolEndsAPendingWire) {
  TForm1& form = Launch();
  Frontplatte->hide();
  TPlatine& sheet = *form.CurrentSheet;
  TIOBauteil* s1 = AddComponent(sheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  TIOBauteil* t1 = AddComponent(sheet, QStringLiteral("TBTAnd"), TPoint{400, 900});
  // Only segments with no owner are counted, that is, the free wires on the sheet and not the
  // lines belonging to components.
  const auto wires = [&] {
    int n = 0;
    for (auto& o : sheet.Objects)
      if (auto* s = dynamic_cast<TSegment*>(o.get())) n += !s->Owner;
    return n;
  };
  const QPoint from = Device(sheet, PinEnd(s1->Outputs[0]));
  const QPoint next = Device(sheet, PinEnd(t1->Outputs[0]));
  // This point, 100 to the right of the first pin and halfway between the two pins' heights, is
  // where a label or a pasted gate is put down. For example, pins at heights 420 and 920 give 670.
  const QPoint free(from.x() + 100, (from.y() + next.y()) / 2);
  // The clipboard holds a gate to paste.
  QTest::mouseClick(&sheet, Qt::LeftButton, {}, Device(sheet, TPoint{s1->X + 30, s1->Y + 30}));
  ASSERT_TRUE(s1->GetSelected());
  QTest::mouseClick(form.SB_Copy, Qt::LeftButton);
  // Each tool is paired with the mode the tool bar must show once the tool has ended the wire.
  const std::pair<QToolButton*, QToolButton*> toolsAndModes[] = {
      {form.SB_Standard, form.SB_Standard}, {form.SB_Verbindungen, form.SB_Verbindungen},
      {form.SB_Zoom, form.SB_Zoom},         {form.SB_Text, form.SB_Standard},
      {form.SB_Paste, form.SB_Verbindungen}};
  for (const auto& [tool, mode] : toolsAndModes) {
    SCOPED_TRACE(tool->toolTip().toStdString());
    // Every round starts in select mode, so a click on a pin starts a wire.
    QTest::mouseClick(form.SB_Standard, Qt::LeftButton);
    QTest::mouseMove(&sheet, from);
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, from);
    const QPoint corner = from + QPoint(60, 0);
    QTest::mouseMove(&sheet, corner);
    // The first click starts the wire at the pin; the second fixes a corner 60 pixels to the right
    // and leaves the temporary line hanging.
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, corner);
    ASSERT_TRUE(sheet.Templine);
    // The free wires already on the sheet are counted here, so the next press can be shown not to
    // add one.
    const int drawn = wires();
    QTest::mouseClick(tool, Qt::LeftButton);
    if (tool == form.SB_Paste) {
      // The pasted gate follows the pointer until a click puts it down.
      ASSERT_EQ(sheet.EditMode, 3);
      QTest::mouseMove(&sheet, free);
      QTest::mouseClick(&sheet, Qt::LeftButton, {}, free);
      ASSERT_NE(sheet.EditMode, 3);
    }
    EXPECT_TRUE(mode->isChecked()) << "the tool bar shows another mode";
    EXPECT_FALSE(sheet.Templine) << "the temporary line stayed";
    EXPECT_FALSE(sheet.Dragging);
    EXPECT_FALSE(sheet.AutoScroll);
    // Zoom mode does not start a wire on a click, so the pin test is skipped for it.
    if (tool == form.SB_Zoom) continue;
    if (tool == form.SB_Text) {
      // The text tool places a label first; its dialog is cancelled.
      const auto shown = WhenModal<QDialog>([](QDialog* dialog) { dialog->reject(); });
      QTest::mouseClick(&sheet, Qt::LeftButton, {}, free);
      ASSERT_TRUE(*shown) << "no label was placed";
    }
    QTest::mouseMove(&sheet, next);
    QTest::mouseClick(&sheet, Qt::LeftButton, {}, next);
    // An unchanged count means no segment was drawn from the old corner to the second pin.
    EXPECT_EQ(wires(), drawn) << "the press joined the old wire to the pin";
    // The new wire starts at the second pin, proving the press began a new wire instead of ending
    // the old one.
    EXPECT_EQ(sheet.WireStart, PinEnd(t1->Outputs[0]));
    // A right click ends the new wire before the next round.
    QTest::mouseClick(&sheet, Qt::RightButton, {}, next);
  }
}

// The sheet scrolls while the pointer stands at the edge of the view during a wire or a drag,
// and stops as soon as the pointer leaves the view (it cannot be kept inside here).
TEST_F(MainWindowTest, EdgeScrollingStopsWhenThePointerLeavesTheView) {
  TForm1& form = Launch();
  Frontplatte->hide();
  TPlatine& sheet = *form.CurrentSheet;
  TIOBauteil* gate = AddComponent(sheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  const QPoint pin = Device(sheet, PinEnd(gate->Outputs[0]));
  const QPoint body = Device(sheet, TPoint{gate->X + 30, gate->Y + 30});
  const auto backToTheStart = [&] {
    // Each case starts with the view at the left edge, so any scrolling shows as an X above 0. The
    // check also confirms that the sheet follows the scroll bar.
    form.ScrollBox->horizontalScrollBar()->setValue(0);
    EXPECT_EQ(sheet.ScrollX, 0);
  };
  const struct {
    const char* What;
    std::function<void()> Begin, Leave, End;
  } cases[] = {
      {"a wire, the pointer onto the palette",
       [&] {
         QTest::mouseMove(&sheet, pin);
         QTest::mouseClick(&sheet, Qt::LeftButton, {}, pin);
         // With a wire started at the pin, the pointer waits just inside the right edge of the
         // view.
         QTest::mouseMove(&sheet, AtRightEdgeOfView(form, pin.y()));
       },
       [&] { QTest::mouseMove(form.Bibo, form.Bibo->rect().center()); },
       [&] {
         QTest::mouseMove(&sheet, pin);
         QTest::mouseClick(&sheet, Qt::RightButton, {}, pin);
         // The pending wire is ended with a right click, and the select tool is taken again for
         // the next case.
         QTest::mouseClick(form.SB_Standard, Qt::LeftButton);
       }},
      {"a component dragged out of the view",
       [&] {
         QTest::mouseMove(&sheet, body);
         // A press without a release keeps the gate dragged while the pointer moves.
         QTest::mousePress(&sheet, Qt::LeftButton, {}, body);
         QTest::mouseMove(&sheet, AtRightEdgeOfView(form, body.y()));
       },
       [&] { QTest::mouseMove(&sheet, AtRightEdgeOfView(form, body.y()) + QPoint(40, 0)); },
       [&] {
         QTest::mouseRelease(&sheet, Qt::LeftButton, {},
                             AtRightEdgeOfView(form, body.y()) + QPoint(40, 0));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    backToTheStart();
    c.Begin();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.ScrollX > 0; }, 5000)) << "no scrolling";
    c.Leave();
    // Scrolling must stop within a second once the pointer has left the view.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !SheetScrolling(sheet); }, 1000))
        << "the sheet scrolls on";
    c.End();
  }
}

TEST_F(MainWindowTest, StandAloneWithoutCompModClosesAndKeepsNoProject) {
  std::vector<int32_t> hardwareLevels;
  // The hook records each level it is called with, so the count and the level of hardware INI
  // writes can be checked.
  MainWindowHooks.SaveHardwareIni = [&](int32_t level) { hardwareLevels.push_back(level); };
  // The name "messplatz" makes the program stand-alone, as the name cases above show.
  Start(QStringLiteral("messplatz"));
  EXPECT_TRUE(StandAlone);
  FForm->show();
  // Without comp.mod the window hides itself soon after it is shown.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !FForm->isVisible(); }, 5000));
  EXPECT_FALSE(SimRunning);
  // The front panel does not remember its settings: the hardware INI is written anew,
  // "comp.mod" is not.
  EXPECT_EQ(hardwareLevels, std::vector<int32_t>{1});
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("comp.mod"))));
}

TEST_F(MainWindowTest, StandAloneProgramKeepsOneHardwareIniInAnyLetterCase) {
  // The program's own switch for real ports lives in the file with the device sections.
  const QByteArray used = "[PortIO]\r\nRealPorts=1\r\n[9.HW9]\r\nDevice=stale\r\n";
  const QByteArray other = "[PortIO]\r\nRealPorts=0\r\n";
  const struct {
    const char* name;
    std::vector<const char*> present;  // in the settings folder before the start
    const char* used;                  // the one read and written
  } cases[] = {
      {"neither", {}, "Settings/HARDWARE.INI"},
      {"old spelling", {"Settings/Hardware.ini"}, "Settings/Hardware.ini"},
      {"compiler's spelling", {"Settings/HARDWARE.INI"}, "Settings/HARDWARE.INI"},
      {"both", {"Settings/Hardware.ini", "Settings/HARDWARE.INI"}, "Settings/HARDWARE.INI"},
      {"lower-case folder", {"settings/hardware.ini"}, "settings/hardware.ini"},
  };
  // The files below the settings folder, whatever its spelling.
  auto settingsFiles = [this] {
    QStringList files;
    for (const QString& folder : QDir(Path(QString())).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
      if (folder.compare(QLatin1String("settings"), Qt::CaseInsensitive) == 0)
        for (const QString& file : QDir(Path(folder)).entryList(QDir::Files))
          if (file.compare(QLatin1String("hardware.ini"), Qt::CaseInsensitive) == 0)
            files << folder + u'/' + file;
    files.sort();
    return files;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both spellings of the folder are removed, so that no round sees files left by the round
    // before.
    for (const char* folder : {"Settings", "settings"}) QDir(Path(folder)).removeRecursively();
    // The compiler makes the settings folder.
    if (c.present.empty()) QDir().mkpath(Path(QStringLiteral("Settings")));
    QStringList expected{QString::fromLatin1(c.used)};
    // Files present before the start stay in place; only the one in use may be new. With both
    // spellings present, HARDWARE.INI is the one used.
    for (const char* file : c.present) {
      QDir().mkpath(QFileInfo(Path(file)).absolutePath());
      WriteFile(file, qstrcmp(file, c.used) == 0 ? used : other);
      if (!expected.contains(file)) expected << file;
    }
    expected.sort();
    // The hooks are cleared and only the logic classes, the I/O and the library hooks are
    // installed, so that a round does not carry over what the previous round set.
    MainWindowHooks = TMainWindowHooks{};
    MainWindowHooks.RegisterClasses = {RegisterLogicClasses};
    InstallIo();
    // The flag starts off, so it can only be turned on by reading the file.
    RealPortsEnabled = false;
    TForm1& form = Start(QStringLiteral("messplatz"));
    InstallLibraryHooks(form);
    // Only the file in use carries RealPorts=1, so the flag is on exactly when some file existed
    // before the start.
    EXPECT_EQ(RealPortsEnabled, !c.present.empty());
    // Without "comp.mod" the program closes at once, writing its hardware INI.
    form.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000));
    EXPECT_EQ(settingsFiles(), expected);
    const TIniFile written(Path(c.used));
    EXPECT_EQ(written.ReadBool(QStringLiteral("PortIO"), QStringLiteral("RealPorts"), false),
              !c.present.empty());
    // The rewritten file no longer holds the stale device section.
    EXPECT_FALSE(written.SectionExists(QStringLiteral("9.HW9")));
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }
  // The global switches, the compiler hooks and the registered file classes are reset for the
  // tests that follow.
  RealPortsEnabled = false;
  CompilerHooks = TCompilerHooks{};
  NamedFileClasses().clear();
}

TEST_F(MainWindowTest, StandAloneOpensCompModOffScreenAndRunsAtOnce) {
  {
    TForm1& designer = Launch();
    AddComponent(*designer.TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
    AddComponent(*designer.TopSheet, QStringLiteral("TBTInverter"), TPoint{900, 400});
    // The project is saved with random prefixes; the stand-alone start that follows must still
    // show the flag as off.
    designer.RandomPrefix = true;
    designer.SaveToFile(Path(QStringLiteral("comp.mod")));
    designer.RandomPrefix = false;
    // The designer window is torn down before the stand-alone window is started from the same
    // folder.
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }
  TForm1& form = Start(QStringLiteral("messplatz"));
  // The run stops on its own after 50 cycles. The assert after the wait shows the counter did not
  // pass that number.
  form.FastCycleLimit = 50;
  form.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.TopSheet->CycleCounter == 50; }, 5000));
  ASSERT_EQ(form.TopSheet->CycleCounter, 50);
  EXPECT_FALSE(SimRunning);
  EXPECT_LT(form.frameGeometry().right(), 0);  // off the screen
  EXPECT_GE(form.TopSheet->Objects.size(), 2u);
  EXPECT_FALSE(form.RandomPrefix);
  // The stand-alone front panel has a callback set for closing the program.
  EXPECT_TRUE(bool(Frontplatte->OnCloseProgram));
  EXPECT_TRUE(form.History[0].isEmpty());  // the stand-alone application keeps no history
}

TEST_F(MainWindowTest, ZoomButtonsKeepTheViewCentreAndTheScrollBarsFollow) {
  TForm1& form = Launch();
  TPlatine& sheet = *form.CurrentSheet;
  QWidget* view = form.ScrollBox->viewport();
  // The centre of the viewport is mapped into the sheet and then into logical coordinates, so
  // positions can be compared across zoom levels.
  auto centre = [&] {
    const QPoint c = sheet.mapFrom(view, view->rect().center());
    return sheet.ToLogical(TPoint{c.x(), c.y()});
  };
  // Zooming to everything and then in once gives a starting zoom that has room to grow.
  form.SB_ZoomAll->click();
  form.SB_ZoomPlus->click();
  const double zoom = sheet.Zoom();
  const TPoint before = centre();
  form.SB_ZoomPlus->click();
  // Each zoom-in step multiplies the zoom by 1.4, and zooming out divides by the same factor
  // exactly.
  EXPECT_NEAR(sheet.Zoom(), zoom * 1.4, 1e-9);
  const TPoint after = centre();
  // The logical point at the view centre may shift by no more than 20 units.
  EXPECT_NEAR(after.X, before.X, 20);
  EXPECT_NEAR(after.Y, before.Y, 20);
  // The sheet keeps the position the scroll bars show.
  EXPECT_EQ(sheet.ScrollX, form.ScrollBox->horizontalScrollBar()->value());
  EXPECT_EQ(sheet.ScrollY, form.ScrollBox->verticalScrollBar()->value());
  form.SB_ZoomMinus->click();
  EXPECT_NEAR(sheet.Zoom(), zoom, 1e-9);
}

TEST_F(MainWindowTest, UnknownLanguageIsGermanAndQtSpeaksTheChosenLanguage) {
  const struct {
    const char* sprache;
    uint8_t language;
    const char* cancel;
  } cases[] = {{"0", 0, "Abbrechen"}, {"1", 1, "Cancel"}, {"2", 2, "Annuler"}, {"7", 0, "Abbrechen"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sprache);
    WriteFile(QStringLiteral("SPRACHE.INI"), QByteArray("[Sprache]\r\nSprache=") + c.sprache);
    TForm1& form = Start();
    EXPECT_EQ(Language, c.language);
    // Lang3 picks the German, English or French text for the current language.
    EXPECT_EQ(form.ffnen2->text(), Lang3("Ö&ffnen...", "&Open...", "&Ouvrir..."));
    // The texts of Qt's own standard buttons and file dialogs.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }
  // Once the last window is destroyed, Qt's own texts are English again.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"))
      << "the translation goes with the window";
}

TEST_F(MainWindowTest, NamesKeepTheirCaseAndALongHistoryEntryIsShortened) {
  TForm1& form = Start();
  const QString project = QStringLiteral("/Projekte/Anlage/Kessel_A.prj");
  form.SetProjectName(project);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Kalvoran Expert 4.0 - [") + project + u']');
  form.History[0] = project;
  // This entry is 1 + 5000 + 9 = 5010 characters long: a slash, the x's and "/Ende.prj".
  form.History[1] = u'/' + QString(5000, u'x') + QStringLiteral("/Ende.prj");
  form.ShowHistory();
  EXPECT_EQ(form.HistoryItems[0]->text(), QStringLiteral("&1 ") + project);
  const QString longItem = form.HistoryItems[1]->text();
  // The menu text is cut to under 100 characters but keeps the start of the path and the file
  // name.
  EXPECT_LT(longItem.size(), 100);
  EXPECT_TRUE(longItem.startsWith(QStringLiteral("&2 /xxx")));
  EXPECT_TRUE(longItem.endsWith(QStringLiteral("/Ende.prj")));
  EXPECT_EQ(form.History[1].size(), 5010) << "only the menu shortens it";
}

TEST_F(MainWindowTest, RateTextFitsBesideTheButtonsOfTheDefaultWindow) {
  TForm1& form = Launch();
  form.setWindowState(Qt::WindowNoState);
  // The window is set to its design size, 1024x720, before the rate texts are measured.
  form.resize(1024, 720);
  QCoreApplication::processEvents();
  // The counts have 4, 7 and 8 digits, so the rate text grows with each one.
  for (int32_t cycles : {9999, 5042600, 99999999}) {
    form.Status->setText(TForm1::CycleRateText(cycles));
    QCoreApplication::processEvents();
    SCOPED_TRACE(form.Status->text().toStdString());
    // The label must be wide enough for its text, must end before the first status button and must
    // keep the hint button inside the tool panel.
    EXPECT_GE(form.Status->width(),
              form.Status->fontMetrics().horizontalAdvance(form.Status->text()));
    EXPECT_LE(form.Status->geometry().right(), form.SB_Hilo1->geometry().left());
    EXPECT_LE(form.SB_Hint->geometry().right(), form.ToolPanel->width());
  }
}

TEST_F(MainWindowTest, ComponentHintGoesWithTheProject) {
  TForm1& form = Launch();
  const QString text = QStringLiteral("UND-Gatter");
  form.WMComponentHint(&text);
  ASSERT_TRUE(form.HintBox->isVisible());
  // Starting a new project hides a hint shown for the previous one.
  form.NewProject();
  EXPECT_FALSE(form.HintBox->isVisible());
}
