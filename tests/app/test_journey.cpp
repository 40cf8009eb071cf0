// A new user's journeys through the real main window and front panel: a circuit built from
// the palette and run while edits are refused, saved and opened again, macros imported and
// placed from the macro page, a damaged file opened, a save that cannot be written, every save
// after a macro file became the project, a wire left pending as the project, the run or the tab
// changes, and the program quit.
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>
#include <QTabBar>
#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <linux/fs.h>
#include <memory>
#include <string_view>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "editor/macro.h"
#include "tests/app/user_journey.h"
#include "tests/support/dialog_script.h"

namespace {

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TPoint Centre(TBauteil* object) {
  const TRect b = object->GetBounds();
  return TPoint{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
}

bool AnyWindowVisible() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) return true;
  return false;
}

// A folder in which no file can be written, for the time of the guard: its permission bits say
// so, and where they do not stop the user (root writes anyway) the file system's immutable flag
// does, where the file system has one.
class TUnwritableFolder {
 public:
  explicit TUnwritableFolder(const QString& path) : FPath(path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    if (Writable()) SetImmutable(true);
  }
  ~TUnwritableFolder() {
    SetImmutable(false);
    QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  TUnwritableFolder(const TUnwritableFolder&) = delete;
  TUnwritableFolder& operator=(const TUnwritableFolder&) = delete;

  // Whether a file can still be created in it.
  bool Writable() const {
    QFile probe(FPath + QStringLiteral("/probe"));
    if (!probe.open(QIODevice::WriteOnly)) return false;
    probe.remove();
    return true;
  }

 private:
  void SetImmutable(bool on) {
    const int fd = ::open(FPath.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && bool(flags & FS_IMMUTABLE_FL) != on) {
      flags ^= FS_IMMUTABLE_FL;
      ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
  }

  QString FPath;
};

}  // namespace

class JourneyTest : public TUserJourney {
 protected:
  // The program with the gate page of the palette shown.
  TForm1& StartWithGates() {
    WriteGatePage();
    TForm1& form = Launch();
    PageItem(form, 2)->trigger();
    EXPECT_EQ(form.Bibo->Entries.size(), 2u);
    return form;
  }

  // An AND gate and an inverter from the palette, the gate's output wired to the inverter.
  TIOBauteil* BuildGates() {
    TIOBauteil* gate = PlaceFromPalette(0, QPoint(120, 120));
    TIOBauteil* inverter = PlaceFromPalette(1, QPoint(320, 200));
    EXPECT_TRUE(gate && inverter);
    if (gate && inverter) Wire(PinEnd(gate->Outputs[0]), PinEnd(inverter->Inputs[0]));
    return gate;
  }

  // A gate between two macro pins, written with "Als Makro speichern", then a new project.
  void SaveMacro(const QString& file) {
    TForm1& form = Form();
    TPlatine& sheet = *form.TopSheet;
    AddComponent(sheet, QStringLiteral("TBTPin"), TPoint{200, 200});
    AddComponent(sheet, QStringLiteral("TBTAnd"), TPoint{600, 200});
    AddComponent(sheet, QStringLiteral("TBTPin"), TPoint{1000, 200});
    {
      TDialogScript script;
      script.ExpectSaveFile(QStringLiteral("Makro speichern"), file);
      form.MakroSpeichern1Click();
    }
    ASSERT_TRUE(QFile::exists(file));
    TDialogScript noQuestion;  // the file holds the whole project
    form.DateiNeuBtnClick();
  }

  void SaveAs(const QString& file) { TMainWindowFixture::SaveAs(Form(), file); }

  void Open(const QString& file) { TMainWindowFixture::Open(Form(), file); }

  // A command that ends or replaces the project and asks first whether to save it, with the
  // boxes it shows before the question.
  struct TQuestionCommand {
    const char* name;
    std::function<void(TDialogScript&)> before;
    std::function<void()> command;
  };

  // Every such command: closing the main window, File > New, Open, a recent file, an example.
  // Open, the recent file and the example open `other` (a project in the recent files), the
  // example as its copy among the examples. They act on the main window shown at the time.
  std::vector<TQuestionCommand> QuestionCommands(const QString& other) {
    const QString example = Path(QStringLiteral("Beispiele/") + QFileInfo(other).fileName());
    EXPECT_TRUE(QDir().mkpath(QFileInfo(example).absolutePath()));
    QFile::remove(example);
    EXPECT_TRUE(QFile::copy(other, example));
    return {
        {"close", [](TDialogScript&) {}, [this] { Form().close(); }},
        {"New", [](TDialogScript&) {}, [this] { Form().Neu1->trigger(); }},
        {"Open", [other](TDialogScript& s) { s.ExpectOpenFile(QString(), other); },
         [this] { Form().ffnen2->trigger(); }},
        {"recent file", [](TDialogScript&) {},
         [this, other] {
           const auto& history = Form().History;
           const auto at = std::find(history.begin(), history.end(), other);
           ASSERT_NE(at, history.end());
           Form().HistoryItems[size_t(at - history.begin())]->trigger();
         }},
        {"example", [example](TDialogScript& s) { s.ExpectOpenFile(QString(), example); },
         [this] { Form().Beispiele1->trigger(); }},
    };
  }

  // The program started again when the main window was closed; the main window shown.
  TForm1& StartAgainWhenClosed() {
    if (!Form().isVisible()) {
      FForm.reset();
      delete Frontplatte;
      Frontplatte = nullptr;
      Launch();
    }
    return Form();
  }

  // File > New (the save question answered No), then the macro file imported through its menu
  // command and dropped on the top level.
  void NewWithImportedMacro(TForm1& form, const QString& macroFile) {
    {
      TDialogScript script;
      if (form.HasUnsavedChanges()) script.ExpectMessage(kSaveQuestion, IDNO);
      form.Neu1->trigger();
    }
    form.SB_Standard->click();
    {
      TDialogScript script;
      script.ExpectOpenFile(QString(), macroFile);
      form.Makroimportieren1->trigger();
    }
    Drop(QPoint(200, 200));
  }
};

TEST_F(JourneyTest, RunRefusesEveryEditAndOnePressStops) {
  TForm1& form = StartWithGates();
  TIOBauteil* gate = BuildGates();
  ASSERT_TRUE(gate);
  TPlatine& sheet = *form.CurrentSheet;
  form.cbSpeed->setCurrentIndex(1);  // "Slow": the run goes on between the steps below
  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_F9);
  ASSERT_TRUE(SimRunning);
  const QByteArray circuit = CircuitBytes(sheet);

  sheet.SelectComponent(gate, true);  // a selection change tells the tools
  for (QToolButton* b : {form.SB_Cut, form.SB_Copy, form.SB_Paste, form.SB_Dupliz,
                         form.SB_Delete, form.SB_Text, form.SB_Neu, form.SB_Open})
    EXPECT_FALSE(b->isEnabled()) << b->toolTip().toStdString();
  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_Delete);
  for (Qt::Key key : {Qt::Key_X, Qt::Key_D, Qt::Key_V}) {
    QTest::keyClick(KeyTarget(&form), key, Qt::ControlModifier);
    EXPECT_EQ(sheet.EditMode, 1) << "nothing hangs at the mouse";
  }
  for (QAction* item : {form.PopDelete, form.PopCut, form.PopDuplicate, form.PopPaste,
                        form.PopFlip, form.PopToBack})
    item->trigger();
  for (QToolButton* b : {form.SB_Delete, form.SB_Cut, form.SB_Dupliz}) b->click();
  ClickEntry(0);  // the palette
  EXPECT_EQ(sheet.EditMode, 1);
  const QPoint on = Device(sheet, Centre(gate));
  QTest::mousePress(&sheet, Qt::LeftButton, {}, on);
  QTest::mouseMove(&sheet, on + QPoint(80, 80));
  QTest::mouseRelease(&sheet, Qt::LeftButton, {}, on + QPoint(80, 80));
  EXPECT_EQ(CircuitBytes(sheet), circuit) << "the circuit changed during the run";
  EXPECT_TRUE(SimRunning);

  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_Escape);
  EXPECT_FALSE(SimRunning) << "one press of Escape stops";

  // Stopped, the same key edits again.
  sheet.SelectComponent(gate, true);
  EXPECT_TRUE(form.SB_Delete->isEnabled());
  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_Delete);
  EXPECT_EQ(CountOf(sheet, QStringLiteral("TBTAnd")), 0);
}

TEST_F(JourneyTest, OnePressStopsEvenWhileTheRunIsStarting) {
  TForm1& form = StartWithGates();
  ASSERT_TRUE(BuildGates());
  form.cbSpeed->setCurrentIndex(1);
  // The presses arrive while the start still processes events (its last step runs here).
  std::function<void()> press;
  MainWindowHooks.ActivateServers = {[&] { press(); }};
  const std::pair<const char*, std::function<void()>> presses[] = {
      {"Escape", [&] { QTest::keyClick(KeyTarget(&form), Qt::Key_Escape); }},
      {"stop button", [&] { QTest::mouseClick(form.SB_Stop, Qt::LeftButton); }},
  };
  for (const auto& [name, how] : presses) {
    SCOPED_TRACE(name);
    press = how;
    Activate();
    QTest::keyClick(KeyTarget(&form), Qt::Key_F9);
    EXPECT_FALSE(SimRunning) << "the press during the start was lost";
    form.SB_StopClick();
  }
}

TEST_F(JourneyTest, SaveAndOpenGiveTheSameBytes) {
  TForm1& form = StartWithGates();
  ASSERT_TRUE(BuildGates());
  const QString project = Path(QStringLiteral("Gates.prj"));
  SaveAs(project);
  const QByteArray saved = FileBytes(project);
  ASSERT_FALSE(saved.isEmpty());
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Open(project);
    ASSERT_TRUE(Frontplatte->isVisible());
    form.Speichern1Click();
    EXPECT_EQ(FileBytes(project), saved) << "the panel block or the circuit moved";
  }
}

TEST_F(JourneyTest, ImportedMacroCanBeClickedSavedAndClosed) {
  TForm1& form = Launch();
  const QString macroFile = Path(QStringLiteral("Zaehlerbaustein.mak"));
  SaveMacro(macroFile);
  // With KAL_WRITE_MACRO set to a file name the macro file is also copied there; that is how
  // the macro seed of the circuit-reader fuzz target was made.
  if (const QByteArray copy = qgetenv("KAL_WRITE_MACRO"); !copy.isEmpty()) {
    QFile::remove(QString::fromLocal8Bit(copy));
    EXPECT_TRUE(QFile::copy(macroFile, QString::fromLocal8Bit(copy)));
  }
  TPlatine& sheet = *form.CurrentSheet;
  {
    TDialogScript script;
    script.ExpectOpenFile(QString(), macroFile);
    form.Makroimportieren1Click();
  }
  auto* macro = LastOf<TMakro>(sheet, QStringLiteral("TMakro"));
  ASSERT_TRUE(macro);
  EXPECT_TRUE(macro->GetSelected()) << "the new macro is the selection";
  EXPECT_EQ(macro->Label, QStringLiteral("Zaehlerbau"));
  Drop(QPoint(200, 200));

  sheet.SelectAll(false);
  QTest::mouseClick(&sheet, Qt::LeftButton, {}, Device(sheet, Centre(macro)));
  EXPECT_TRUE(macro->GetSelected());
  EXPECT_EQ(macro->PinTotal, 2);
  for (const TBauteilPin& pin : macro->Inputs) {
    ASSERT_TRUE(pin.Segment());
    EXPECT_EQ(pin.Segment()->Owner, macro);
  }

  SaveAs(Path(QStringLiteral("WithMacro.prj")));
  TDialogScript noQuestion;  // just saved
  EXPECT_TRUE(Close());
}

TEST_F(JourneyTest, MacroPagePlacesEitherOfTwoMacros) {
  TForm1& form = Launch();
  QDir(FDir.path()).mkpath(QStringLiteral("Makros"));
  SaveMacro(Path(QStringLiteral("Makros/Erster.mak")));
  SaveMacro(Path(QStringLiteral("Makros/Zweiter.mak")));  // the page is rebuilt with both
  {
    TDialogScript noBox;
    form.MakroItem->trigger();
  }
  ASSERT_EQ(form.Bibo->Entries.size(), 2u);
  EXPECT_TRUE(form.Bibo->EntryFiles[1].endsWith(QStringLiteral("Makros/Zweiter.mak")));
  ClickEntry(1);
  Drop(QPoint(300, 300));
  auto* macro = LastOf<TMakro>(*form.CurrentSheet, QStringLiteral("TMakro"));
  ASSERT_TRUE(macro);
  EXPECT_EQ(macro->Label, QStringLiteral("Zweiter"));
  EXPECT_EQ(macro->PinTotal, 2);
  EXPECT_EQ(CountOf(*macro->Sheet(), QStringLiteral("TBTAnd")), 1);
}

TEST_F(JourneyTest, ABadFileLeavesTheProjectAsItWasAndSaysWhatIsWrong) {
  TForm1& form = StartWithGates();
  ASSERT_TRUE(BuildGates());
  const QString good = Path(QStringLiteral("Good.prj"));
  SaveAs(good);
  const QByteArray bytes = FileBytes(good);
  QByteArray flipped = bytes;
  flipped[5] = char(flipped[5] ^ 0x80);  // the first value after the header loses its type
  // A change after the save, which the open asks about and a failed open keeps.
  AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{2000, 2000});
  const QByteArray circuit = CircuitBytes(*form.TopSheet);
  const QString title = form.windowTitle();
  const struct {
    const char* file;
    QByteArray content;
    uint8_t language;
    const char* question;
    const char* message;
  } cases[] = {
      {"Truncated.prj", bytes.left(bytes.size() * 2 / 3), 0, "Möchten Sie die aktuelle Schaltung",
       "Die Datei %1 ist keine Projektdatei oder sie ist beschädigt."},
      {"Flipped.prj", flipped, 1, "Save changes?",
       "The file %1 is not a project file or it is damaged."},
      {"Garbage.prj", "<html>no project</html>\n", 2, "Sauvegarder modifications",
       "Le fichier %1 n'est pas un fichier projet ou il est endommagé."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString bad = Path(QString::fromLatin1(c.file));
    {
      QFile f(bad);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.content);
    }
    Language = c.language;
    {
      TDialogScript script;
      script.ExpectOpenFile(QString(), bad)
          .ExpectMessage(QString::fromUtf8(c.question), IDNO)
          .ExpectMessage(QString(), IDOK);
      form.ffnen2Click();
      ASSERT_EQ(script.Shown().size(), 3u);
      EXPECT_EQ(script.Shown()[2].Text, QString::fromUtf8(c.message).arg(bad));
    }
    Language = 0;
    // The project is the one before, whole, under its name, with nothing selected.
    EXPECT_EQ(form.ProjectFile, good);
    EXPECT_EQ(form.windowTitle(), title);
    EXPECT_EQ(CircuitBytes(*form.TopSheet), circuit);
    for (auto& o : form.TopSheet->Objects) EXPECT_FALSE(o->GetSelected());
    EXPECT_TRUE(Frontplatte->isVisible());
    EXPECT_EQ(form.History[0], good);
    EXPECT_EQ(FileBytes(bad), c.content);
  }
  // Save writes the project, with the change, to its own file.
  form.Speichern1Click();
  Open(good);
  EXPECT_EQ(CircuitBytes(*form.TopSheet), circuit);
}

TEST_F(JourneyTest, RunStartBackupStaysOutOfTheRecentFiles) {
  TForm1& form = StartWithGates();
  ASSERT_TRUE(BuildGates());
  const QString project = Path(QStringLiteral("Gates.prj"));
  SaveAs(project);
  form.cbSpeed->setCurrentIndex(1);
  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_F9);
  ASSERT_TRUE(SimRunning);
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("Backup.prj"))));
  QTest::keyClick(KeyTarget(&form), Qt::Key_Escape);
  EXPECT_FALSE(SimRunning);

  EXPECT_EQ(form.History[0], project);
  EXPECT_TRUE(form.History[1].isEmpty());
  EXPECT_EQ(form.HistoryItems[0]->text(), QStringLiteral("&1 ") + project);
  const TIniFile settings(Path(QStringLiteral("Settings/EXPKAL.INI")));
  EXPECT_EQ(settings.ReadString(QStringLiteral("History"), QStringLiteral("D1"), QString()), project);
  EXPECT_EQ(settings.ReadString(QStringLiteral("History"), QStringLiteral("D2"), QString()),
            QString());
}

TEST_F(JourneyTest, QuitEndsWithNoWindowLeft) {
  TForm1& form = StartWithGates();
  ASSERT_TRUE(BuildGates());
  ASSERT_TRUE(Frontplatte->isVisible());
  TDialogScript script;
  script.ExpectMessage(kSaveQuestion, IDNO);
  form.Beenden1->trigger();
  EXPECT_FALSE(AnyWindowVisible());
}

TEST_F(JourneyTest, QuitDuringARunStopsItAndEndsWithNoWindowLeft) {
  TForm1& form = StartWithGates();
  ASSERT_TRUE(BuildGates());
  form.cbSpeed->setCurrentIndex(1);
  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_F9);
  ASSERT_TRUE(SimRunning);
  TDialogScript script;
  script.ExpectMessage(kSaveQuestion, IDNO);
  form.Beenden1Click();
  EXPECT_FALSE(SimRunning);
  EXPECT_TRUE(QTest::qWaitFor([] { return !AnyWindowVisible(); }, 3000));
}

// Save and Save As belong to the top level: coming back from a run on a macro's tab does not
// offer them.
TEST_F(JourneyTest, SaveStaysOffOnAMacroTabAfterARun) {
  TForm1& form = Launch();
  const QString macroFile = Path(QStringLiteral("Zaehler.mak"));
  SaveMacro(macroFile);
  {
    TDialogScript script;
    script.ExpectOpenFile(QString(), macroFile);
    form.Makroimportieren1Click();
  }
  Drop(QPoint(200, 200));
  auto* macro = LastOf<TMakro>(*form.TopSheet, QStringLiteral("TMakro"));
  ASSERT_TRUE(macro);
  form.OpenMacroSheet(macro);
  ASSERT_NE(form.CurrentSheet, form.TopSheet);
  ASSERT_FALSE(form.Speichern1->isEnabled());
  form.cbSpeed->setCurrentIndex(1);
  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_F9);
  ASSERT_TRUE(SimRunning);
  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_Escape);
  ASSERT_FALSE(SimRunning);
  EXPECT_FALSE(form.Speichern1->isEnabled());
  EXPECT_FALSE(form.SB_Save->isEnabled());
  EXPECT_FALSE(form.Speichernals1->isEnabled());
  TDialogScript noBox;  // Ctrl+S asks for no file
  QTest::keyClick(KeyTarget(&form), Qt::Key_S, Qt::ControlModifier);
  form.ShowSheet(0);
  EXPECT_TRUE(form.Speichern1->isEnabled());
}

// One click on the start button starts the run, with no mouse move after it; one Escape
// stops it even when the key-up of a combination held before went to the front panel.
TEST_F(JourneyTest, OneClickStartsAndOneEscapeStops) {
  TForm1& form = StartWithGates();
  ASSERT_TRUE(BuildGates());
  form.cbSpeed->setCurrentIndex(1);
  Activate();
  QTest::mouseClick(form.SB_Start, Qt::LeftButton);
  ASSERT_TRUE(SimRunning) << "the click alone starts the run";

  QTest::keyPress(KeyTarget(&form), Qt::Key_C, Qt::ControlModifier);
  Frontplatte->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Frontplatte));
  QTest::keyRelease(KeyTarget(Frontplatte), Qt::Key_C, Qt::ControlModifier);
  Activate();
  QTest::keyClick(KeyTarget(&form), Qt::Key_Escape);
  EXPECT_FALSE(SimRunning) << "one press of Escape stops";
  EXPECT_TRUE(form.SB_Stop->isChecked());
}

// Closing during a run asks first; Cancel leaves the run going with its rate shown, and the
// question is not asked again when the close goes on.
TEST_F(JourneyTest, CancelAtCloseDuringARunLeavesTheRunAsItWas) {
  TForm1& form = StartWithGates();
  ASSERT_TRUE(BuildGates());
  StartRun(form);
  {
    TDialogScript script;
    script.ExpectMessage(kSaveQuestion, IDCANCEL);
    EXPECT_FALSE(Close());
  }
  EXPECT_TRUE(SimRunning);
  EXPECT_TRUE(form.SB_Start->isChecked());
  Cycles(form, 30);
  ASSERT_TRUE(SimRunning);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.Status->text().endsWith(QStringLiteral("Hz")); },
                              3000))
      << form.Status->text().toStdString();

  TDialogScript script;
  script.ExpectMessage(kSaveQuestion, IDNO);
  form.close();
  EXPECT_FALSE(SimRunning);
  EXPECT_TRUE(form.SB_Stop->isChecked());
  EXPECT_TRUE(QTest::qWaitFor([] { return !AnyWindowVisible(); }, 3000));
}

// The component hint goes when the mouse leaves the circuit view, when a dialog takes over and
// when wiring starts.
TEST_F(JourneyTest, ComponentHintGoesWhenTheMouseLeavesADialogOpensOrWiringStarts) {
  TForm1& form = StartWithGates();
  TIOBauteil* gate = PlaceFromPalette(0, QPoint(150, 150));
  ASSERT_TRUE(gate);
  TPlatine& sheet = *form.CurrentSheet;
  QDialog dialog(&form);
  const std::pair<const char*, std::function<void()>> endings[] = {
      {"mouse left the view", [&] { QTest::mouseMove(form.Bibo, QPoint(20, 20)); }},
      {"dialog opened",
       [&] {
         dialog.open();
         ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
       }},
      {"wiring",
       [&] {
         form.SB_Verbindungen->click();
         QTest::mouseMove(&sheet, Device(sheet, Centre(gate)) + QPoint(2, 2));
       }},
  };
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    dialog.close();
    form.SB_Standard->click();
    Activate();
    // From elsewhere: a move to where the mouse already is moves nothing.
    QTest::mouseMove(&sheet, QPoint(5, 5));
    QTest::mouseMove(&sheet, Device(sheet, Centre(gate)));
    ASSERT_TRUE(form.HintBox->isVisible());
    end();
    EXPECT_FALSE(form.HintBox->isVisible());
  }
}

// Save As offers the project's own name (nothing for a new one), never a pattern.
TEST_F(JourneyTest, SaveAsOffersTheProjectsName) {
  TForm1& form = StartWithGates();
  ASSERT_TRUE(BuildGates());
  const QString project = Path(QStringLiteral("Gates.prj"));
  for (const QString& offered : {QString(), QStringLiteral("Gates.prj")}) {
    TDialogScript script;
    script.ExpectSaveFile(QStringLiteral("Projekt speichern"), project);
    form.Speichernals1Click();
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Value, offered);
  }
}

// Saving as a macro offers the name of what is saved, not "*.mak": on the top level the
// project's name (none for a new project), on a macro's tab the macro's.
TEST_F(JourneyTest, SaveAsMacroOffersTheNameOfWhatIsSaved) {
  TForm1& form = Launch();
  TPlatine& top = *form.TopSheet;
  AddComponent(top, QStringLiteral("TBTPin"), TPoint{200, 200});
  AddComponent(top, QStringLiteral("TBTAnd"), TPoint{600, 200});
  AddComponent(top, QStringLiteral("TBTPin"), TPoint{1000, 200});
  const auto offered = [&] {
    TDialogScript script;
    script.ExpectSaveFile(QStringLiteral("Makro speichern"), QString());  // cancelled
    form.MakroSpeichern1Click();
    EXPECT_EQ(script.Shown().size(), 1u);
    return script.Shown().empty() ? QStringLiteral("(no box)") : script.Shown()[0].Value;
  };
  EXPECT_EQ(offered(), QString());
  SaveAs(Path(QStringLiteral("Pumpe.prj")));
  EXPECT_EQ(offered(), QStringLiteral("Pumpe.mak"));

  const QString macroFile = Path(QStringLiteral("Zaehler.mak"));
  {
    TDialogScript script;
    script.ExpectSaveFile(QStringLiteral("Makro speichern"), macroFile);
    form.MakroSpeichern1Click();
  }
  {
    TDialogScript script;
    script.ExpectOpenFile(QString(), macroFile);
    form.Makroimportieren1Click();
  }
  Drop(QPoint(1200, 600));
  auto* macro = LastOf<TMakro>(top, QStringLiteral("TMakro"));
  ASSERT_TRUE(macro);
  macro->Label = QStringLiteral("Regler/2");
  form.OpenMacroSheet(macro);
  ASSERT_NE(form.CurrentSheet, form.TopSheet);
  EXPECT_EQ(offered(), QStringLiteral("Regler_2.mak"));
}

TEST_F(JourneyTest, SearchButtonPutsTheCursorInTheSearchField) {
  TForm1& form = StartWithGates();
  Activate();
  QTest::mouseClick(form.SB_Search, Qt::LeftButton);
  ASSERT_TRUE(form.SearchPanel->isVisible());
  EXPECT_TRUE(form.SearchEdit->hasFocus());
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("and"));
  EXPECT_EQ(form.SearchEdit->text(), QStringLiteral("and"));
}

// A drag that starts on the free end of a pin draws a wire; the component stays.
TEST_F(JourneyTest, ADragFromAPinEndStartsAWire) {
  TForm1& form = StartWithGates();
  TIOBauteil* gate = PlaceFromPalette(0, QPoint(150, 150));
  ASSERT_TRUE(gate);
  TPlatine& sheet = *form.CurrentSheet;
  // At the usual zoom and zoomed out with the zoom button, where ten units are under a pixel;
  // the press lies on the pin a few pixels from its end.
  for (int zoomOuts : {0, 4}) {
    for (int i = 0; i < zoomOuts; ++i) form.SB_ZoomMinus->click();
    sheet.SelectAll(false);
    const TPoint before{gate->X, gate->Y};
    const QPoint end = Device(sheet, PinEnd(gate->Outputs[0])) - QPoint(3, 0);
    QTest::mouseMove(&sheet, end);
    QTest::mousePress(&sheet, Qt::LeftButton, {}, end);
    QTest::mouseMove(&sheet, end + QPoint(60, 0));
    QTest::mouseRelease(&sheet, Qt::LeftButton, {}, end + QPoint(60, 0));
    EXPECT_EQ(gate->X, before.X) << zoomOuts;
    EXPECT_EQ(gate->Y, before.Y) << zoomOuts;
    EXPECT_EQ(sheet.EditMode, 2) << "a wire hangs at the mouse; zoomed out " << zoomOuts;
    QTest::mouseClick(&sheet, Qt::RightButton, {}, end + QPoint(60, 0));
    QTest::mouseClick(&sheet, Qt::RightButton, {}, end + QPoint(60, 0));
  }
}

// "Save changes?" follows a change the user made and nothing else: not an open, a save, a new
// project or a run.
TEST_F(JourneyTest, SaveQuestionComesOnlyAfterAChange) {
  TForm1& form = StartWithGates();
  ASSERT_TRUE(BuildGates());
  const QString project = Path(QStringLiteral("Gates.prj"));
  SaveAs(project);
  TPlatine& sheet = *form.TopSheet;
  auto deleteAll = [&] {
    sheet.SelectAll(true);
    form.DeleteClick();
  };
  const struct {
    const char* name;
    std::function<void()> step;
    bool asked;
  } steps[] = {
      {"saved", [] {}, false},
      {"deleted", deleteAll, true},
      {"opened", [] {}, false},
      {"ran", [&] { StartRun(form); StopRun(form); }, false},
      {"deleted and saved", [&] { deleteAll(); form.Speichern1Click(); }, false},
      {"new project", [&] { form.DateiNeuBtnClick(); }, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    s.step();
    ASSERT_FALSE(SimRunning);
    // Opening the project again asks about the changes first.
    TDialogScript script;
    script.ExpectOpenFile(QString(), project);
    if (s.asked) script.ExpectMessage(kSaveQuestion, IDNO);
    form.ffnen2Click();
  }
  TDialogScript none;
  form.Beenden1->trigger();
  EXPECT_FALSE(AnyWindowVisible());
}

// A save question answered Yes whose save does not happen cancels what it was asked for: closing
// the main window, File > New, Open, a recent file, an example. The work stays open and changed,
// under its name. The save fails where the project's folder is gone (a stick pulled out) or may
// not be written, and does not happen where Save As of a new project is cancelled.
TEST_F(JourneyTest, ASaveThatDoesNotHappenAtTheQuestionCancelsWhatItWasAskedFor) {
  TForm1& form = StartWithGates();
  // Another project, in the recent files and among the examples.
  const QString other = Path(QStringLiteral("other.prj"));
  AddComponent(*form.TopSheet, QStringLiteral("TBTInverter"), TPoint{400, 400});
  SaveAs(other);
  const std::vector<TQuestionCommand> commands = QuestionCommands(other);

  enum class TWhy { FolderGone, FolderUnwritable, SaveAsCancelled };
  const struct {
    const char* name;
    TWhy why;
  } cases[] = {{"the folder is gone", TWhy::FolderGone},
               {"the folder may not be written", TWhy::FolderUnwritable},
               {"Save As of a new project cancelled", TWhy::SaveAsCancelled}};
  const QString folder = Path(QStringLiteral("work"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TDialogScript script;
      if (form.HasUnsavedChanges()) script.ExpectMessage(kSaveQuestion, IDNO);
      form.Neu1->trigger();
    }
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString project =
        c.why == TWhy::SaveAsCancelled ? QString() : folder + QStringLiteral("/mine.prj");
    if (!project.isEmpty()) SaveAs(project);
    AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
    const QByteArray circuit = CircuitBytes(*form.TopSheet);
    const QString title = form.windowTitle();
    std::unique_ptr<TUnwritableFolder> unwritable;
    if (c.why == TWhy::FolderGone) {
      ASSERT_TRUE(QDir(folder).removeRecursively());
    } else if (c.why == TWhy::FolderUnwritable) {
      unwritable = std::make_unique<TUnwritableFolder>(folder);
      if (unwritable->Writable()) {
        std::cout << "[  SKIPPED ] " << c.name
                  << ": neither the permission bits nor an immutable flag stop a write here\n";
        continue;
      }
    }
    for (const auto& command : commands) {
      SCOPED_TRACE(command.name);
      {
        TDialogScript script;
        command.before(script);
        script.ExpectMessage(kSaveQuestion, IDYES);
        if (project.isEmpty())
          script.ExpectSaveFile(QStringLiteral("Projekt speichern"), QString());
        else
          script.ExpectMessage(QStringLiteral("konnte nicht geschrieben werden"), IDOK);
        command.command();
      }
      EXPECT_TRUE(form.isVisible());
      EXPECT_EQ(form.ProjectFile, project);
      EXPECT_EQ(form.windowTitle(), title);
      EXPECT_EQ(CircuitBytes(*form.TopSheet), circuit);
      EXPECT_TRUE(form.HasUnsavedChanges());
    }
    unwritable.reset();
    ASSERT_TRUE(QDir().mkpath(folder));
  }
}

// "Save as macro" makes the macro file the project, and so does opening a macro file. Every save
// of the whole project after that writes the whole project, which opening its file gives back:
// Yes at the save question (also while a macro's tab is shown), Save and Ctrl+S from the top tab,
// and Ctrl+S after the work was kept at an end and opened again. A macro file opened as the
// project takes it. A file "Save as macro" wrote on a macro's tab holds that level only and keeps
// its bytes: the save asks where to save the project, offering no name, as for a new project.
TEST_F(JourneyTest, EverySaveAfterAMacroFileBecameTheProjectWritesTheWholeProject) {
  Launch();
  const QString macroFile = Path(QStringLiteral("Zaehler.mak"));
  SaveMacro(macroFile);
  const QString other = Path(QStringLiteral("other.prj"));
  AddComponent(*Form().TopSheet, QStringLiteral("TBTInverter"), TPoint{400, 400});
  SaveAs(other);
  // Each route, with the boxes it shows before the save.
  struct TRoute {
    const char* name;
    std::function<void(TDialogScript&)> before;
    std::function<void()> save;
    // The route ends or replaces the project once it is saved.
    bool goesOn;
  };
  std::vector<TRoute> routes;
  for (const TQuestionCommand& c : QuestionCommands(other))
    routes.push_back({c.name,
                      [before = c.before](TDialogScript& s) {
                        before(s);
                        s.ExpectMessage(kSaveQuestion, IDYES);
                      },
                      c.command, true});
  const auto topTab = [this] {
    QTabBar& tabs = *Form().TabSet;
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
    ASSERT_EQ(Form().CurrentSheet, Form().TopSheet);
  };
  const auto ctrlS = [this] {
    Activate();
    QTest::keyClick(KeyTarget(&Form()), Qt::Key_S, Qt::ControlModifier);
  };
  routes.push_back({"Save on the top tab", [](TDialogScript&) {},
                    [this, topTab] {
                      topTab();
                      Form().SB_Save->click();
                    },
                    false});
  routes.push_back({"Ctrl+S on the top tab", [](TDialogScript&) {},
                    [topTab, ctrlS] {
                      topTab();
                      ctrlS();
                    },
                    false});
  routes.push_back({"kept at an end, opened again, Ctrl+S",
                    [](TDialogScript& s) { s.ExpectMessage(QStringLiteral("Kept_"), IDYES); },
                    [this, ctrlS] {
                      Form().CloseWithoutQuestion();
                      ASSERT_TRUE(QTest::qWaitFor([&] { return !Form().isVisible(); }, 5000));
                      FForm.reset();
                      delete Frontplatte;
                      Frontplatte = nullptr;
                      Start().show();
                      ASSERT_TRUE(QTest::qWaitFor([&] { return !Form().TopSheet->Objects.empty(); },
                                                  5000))
                          << "the kept work was not opened";
                      ctrlS();
                    },
                    false});
  // What the top level and the macro's level hold, class by class.
  const auto levels = [](TPlatine& top) {
    QStringList held;
    for (auto& o : top.Objects) held << o->ClassName();
    if (auto* macro = LastOf<TMakro>(top, QStringLiteral("TMakro")))
      for (auto& o : macro->Sheet()->Objects) held << QStringLiteral("macro: ") + o->ClassName();
    return held.join(QStringLiteral(", ")).toStdString();
  };
  const struct {
    const char* name;
    QString file;
    bool opened;
  } origins[] = {{"saved as macro on the macro's tab", Path(QStringLiteral("Innen.mak")), false},
                 {"a macro file opened", Path(QStringLiteral("Ganz.mak")), true}};
  const QString answered = Path(QStringLiteral("Projekt.prj"));
  for (const auto& origin : origins) {
    SCOPED_TRACE(origin.name);
    for (const TRoute& route : routes) {
      SCOPED_TRACE(route.name);
      TForm1& form = StartAgainWhenClosed();
      // The macro beside a gate on the top level.
      NewWithImportedMacro(form, macroFile);
      AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{1400, 400});
      if (origin.opened) {
        const QString whole = Path(QStringLiteral("Ganz.prj"));
        SaveAs(whole);
        QFile::remove(origin.file);
        ASSERT_TRUE(QFile::copy(whole, origin.file));
        Open(origin.file);
      }
      auto* macro = LastOf<TMakro>(*form.TopSheet, QStringLiteral("TMakro"));
      ASSERT_TRUE(macro);
      form.OpenMacroSheet(macro);
      ASSERT_EQ(form.CurrentSheet, macro->Sheet());
      if (!origin.opened) {
        TDialogScript script;
        script.ExpectSaveFile(QStringLiteral("Makro speichern"), origin.file);
        form.MakroSpeichern1->trigger();
      }
      ASSERT_EQ(form.ProjectFile, origin.file);
      AddComponent(*form.CurrentSheet, QStringLiteral("TBTInverter"), TPoint{600, 600});
      const std::string project = levels(*form.TopSheet);
      const QByteArray macroBytes = FileBytes(origin.file);
      QFile::remove(answered);
      const QString lands = origin.opened ? origin.file : answered;
      {
        TDialogScript script;
        route.before(script);
        if (!origin.opened) script.ExpectSaveFile(QStringLiteral("Projekt speichern"), answered);
        route.save();
        if (!origin.opened && script.Done())
          EXPECT_EQ(script.Shown().back().Value, QString()) << "Save As offered a name";
      }
      if (!origin.opened)
        EXPECT_EQ(FileBytes(origin.file), macroBytes) << "the macro file was overwritten";
      if (route.goesOn) {
        EXPECT_TRUE(!Form().isVisible() || Form().ProjectFile != lands) << "the command stopped";
      } else {
        EXPECT_EQ(Form().ProjectFile, lands);
        EXPECT_FALSE(Form().HasUnsavedChanges());
      }
      StartAgainWhenClosed();
      const QByteArray written = FileBytes(lands);
      Open(lands);
      EXPECT_EQ(levels(*Form().TopSheet), project) << "the file lost part of the project";
      TDialogScript noBox;
      Form().Speichern1->trigger();
      EXPECT_EQ(FileBytes(lands), written) << "Save writes another file";
    }
  }
}

// A save that writes the whole project into its macro file leaves nothing to ask about at the
// close: "Save as macro" on the top level, and Save of a macro file opened as the project.
TEST_F(JourneyTest, AProjectSavedIntoItsMacroFileIsSaved) {
  const QString file = Path(QStringLiteral("Ganz.mak"));
  const struct {
    const char* name;
    std::function<void()> save;
  } saves[] = {
      {"Save as macro on the top level",
       [&] {
         TPlatine& top = *Form().TopSheet;
         AddComponent(top, QStringLiteral("TBTPin"), TPoint{200, 200});
         AddComponent(top, QStringLiteral("TBTAnd"), TPoint{600, 200});
         AddComponent(top, QStringLiteral("TBTPin"), TPoint{1000, 200});
         TDialogScript script;
         script.ExpectSaveFile(QStringLiteral("Makro speichern"), file);
         Form().MakroSpeichern1->trigger();
       }},
      {"Save of the macro file opened",
       [&] {
         Open(file);
         AddComponent(*Form().TopSheet, QStringLiteral("TBTInverter"), TPoint{600, 600});
         Form().Speichern1->trigger();
       }},
  };
  for (const auto& save : saves) {
    SCOPED_TRACE(save.name);
    Launch();
    save.save();
    EXPECT_EQ(Form().ProjectFile, file);
    TDialogScript noQuestion;
    EXPECT_TRUE(Close());
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }
}

// A wire left pending (a press on a pin, a corner clicked) ends with what replaces the project
// (File > New, Open, a recent file, an example), with a run's start and with a change of circuit
// tab: the temporary line goes, and the next click starts a wire instead of adding one from the
// old start point. The tool bar shows the mode of the sheet shown.
TEST_F(JourneyTest, APendingWireEndsWithTheProjectTheRunAndTheTab) {
  TForm1& form = Launch();
  const QString macroFile = Path(QStringLiteral("Zaehler.mak"));
  SaveMacro(macroFile);
  const QString other = Path(QStringLiteral("other.prj"));
  AddComponent(*form.TopSheet, QStringLiteral("TBTInverter"), TPoint{400, 400});
  SaveAs(other);
  form.cbSpeed->setCurrentIndex(1);  // "Slow": the run goes on between the key presses
  struct TCommand {
    const char* name;
    std::function<void(TDialogScript&)> before;
    std::function<void()> command;
    bool asks;
  };
  std::vector<TCommand> commands;
  for (const TQuestionCommand& c : QuestionCommands(other))
    if (std::string_view(c.name) != "close")
      commands.push_back({c.name, c.before, c.command, true});
  commands.push_back({"run start", [](TDialogScript&) {},
                      [&] {
                        Activate();
                        QTest::keyClick(KeyTarget(&form), Qt::Key_F9);
                        ASSERT_TRUE(SimRunning);
                        Activate();
                        QTest::keyClick(KeyTarget(&form), Qt::Key_Escape);
                        ASSERT_FALSE(SimRunning);
                      },
                      false});
  commands.push_back({"tab change", [](TDialogScript&) {},
                      [&] {
                        form.Naechstes1->trigger();
                        ASSERT_NE(form.CurrentSheet, form.TopSheet);
                        EXPECT_TRUE(form.SB_Standard->isChecked()) << "the macro's mode";
                        form.Naechstes1->trigger();
                        ASSERT_EQ(form.CurrentSheet, form.TopSheet);
                        EXPECT_TRUE(form.SB_Verbindungen->isChecked()) << "the top level's mode";
                      },
                      false});
  TPlatine& top = *form.TopSheet;
  const auto wires = [&] {
    int n = 0;
    for (auto& o : top.Objects)
      if (auto* s = dynamic_cast<TSegment*>(o.get())) n += !s->Owner;
    return n;
  };
  for (const TCommand& command : commands) {
    SCOPED_TRACE(command.name);
    // A gate, and a macro whose tab is open behind the top level's.
    NewWithImportedMacro(form, macroFile);
    auto* macro = LastOf<TMakro>(top, QStringLiteral("TMakro"));
    ASSERT_TRUE(macro);
    form.OpenMacroSheet(macro);
    form.ShowSheet(0);
    TIOBauteil* gate = AddComponent(top, QStringLiteral("TBTAnd"), TPoint{1400, 400});
    const QPoint from = Device(top, PinEnd(gate->Outputs[0]));
    QTest::mouseMove(&top, from);
    QTest::mouseClick(&top, Qt::LeftButton, {}, from);
    const QPoint corner = from + QPoint(60, 0);
    QTest::mouseMove(&top, corner);
    QTest::mouseClick(&top, Qt::LeftButton, {}, corner);
    ASSERT_TRUE(top.Templine);
    {
      TDialogScript script;
      command.before(script);
      if (command.asks) script.ExpectMessage(kSaveQuestion, IDNO);
      command.command();
    }
    ASSERT_EQ(form.CurrentSheet, &top);
    for (TPlatine* sheet : form.OpenSheets) {
      EXPECT_FALSE(sheet->Templine) << "the temporary line stayed";
      EXPECT_FALSE(sheet->Dragging);
    }
    const int before = wires();
    const QPoint free = Device(top, TPoint{3000, 2000});
    QTest::mouseMove(&top, free);
    QTest::mouseClick(&top, Qt::LeftButton, {}, free);
    EXPECT_EQ(wires(), before) << "the click added a wire from the old start point";
    QTest::mouseClick(&top, Qt::RightButton, {}, free);
  }
}

// A save that fails says, in the user's language, that the file could not be written and why,
// as the system tells it.
TEST_F(JourneyTest, AFailedSaveSaysTheFileCouldNotBeWrittenAndWhy) {
  TForm1& form = Launch();
  const QString folder = Path(QStringLiteral("stick"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString project = folder + QStringLiteral("/mine.prj");
  SaveAs(project);
  AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  ASSERT_TRUE(QDir(folder).removeRecursively());
  QFile probe(project);
  ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
  const QString reason = probe.errorString();
  const struct {
    uint8_t language;
    const char* text;
  } cases[] = {{0, "Die Datei %1 konnte nicht geschrieben werden."},
               {1, "The file %1 could not be written."},
               {2, "Le fichier %1 n'a pas pu être écrit."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.language));
    Language = c.language;
    TDialogScript script;
    script.ExpectMessage(QString(), IDOK);
    Activate();
    QTest::keyClick(KeyTarget(&form), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].Text.toStdString(),
              (QString::fromUtf8(c.text).arg(project) + QStringLiteral("\r") + reason).toStdString());
  }
  Language = 0;
  EXPECT_EQ(form.ProjectFile, project);
  EXPECT_TRUE(form.HasUnsavedChanges());
}
