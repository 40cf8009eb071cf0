// An end without a question (the program's answer to SIGTERM and SIGINT) keeps unsaved work in
// a file of its own in the program folder: the next start names it and on Yes opens it as the
// project it was, unsaved, where that project lives; on No the file stays where the box says.
// The kept file stays until the work is saved under its project's name or kept again, and an end
// while the offer is open declines nothing. Two ends at the same moment keep two files, and both
// are offered. A run asked for on the command line starts at once and the status bar names the
// kept work instead. A project without changes keeps nothing. Opened kept work dropped with No at
// the save question is declined as at the offer, unless its kept file is still its only whole copy;
// kept work older than a later save of its project is offered with a note saying when that save
// was.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>

#include "components/services/register_services.h"
#include "components/services/user_library.h"
#include "platform/clock.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/user_journey.h"
#include "tests/support/dialog_script.h"

namespace {

class KeptWorkTest : public TUserJourney {
 protected:
  void SetUp() override {
    TUserJourney::SetUp();
    UseClasses({RegisterLogicClasses, RegisterServiceClasses, RegisterPanelLinkClasses});
  }

  QStringList KeptFiles() const {
    return QDir(FDir.path()).entryList({QStringLiteral("Kept_*.prj")}, QDir::Files, QDir::Name);
  }

  // The records of kept work still to be offered.
  QStringList Records() const {
    return QDir(FDir.path()).entryList({QStringLiteral("Kept_*.origin")}, QDir::Files);
  }

  QByteArray Bytes(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Pastes a gate wired to the first input of the user library `library` into `sheet`.
  static void PasteGateWiredToLibrary(TPlatine& sheet, const QString& library) {
    TDraft d;
    TIOBauteil* gate = d.Add("TBTAnd", {400, 400});
    auto owned = CreateBauteil(QStringLiteral("TBTDLL"));
    auto* dll = static_cast<TBTDLL*>(owned.get());
    dll->LoadDll(library);
    ASSERT_GT(dll->InputCount, 0) << "the library was not found beside the project";
    dll->MoveBy({1200 - dll->X, 400 - dll->Y});
    d.Sheet.AddObject(std::move(owned));
    d.Sheet.AttachPinWires(dll);
    d.Wire(gate->Outputs[0], dll->Inputs[0], 800);
    d.PasteInto(sheet);
  }

  // Ends the program as a signal does, and waits until its windows are gone.
  void EndWithoutQuestion() {
    Form().CloseWithoutQuestion();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form().isVisible(); }, 5000));
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }

  // Ends the program as a kill does: nothing is asked, kept or written.
  void Kill() {
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }

  // A program with an AND gate added, ended without the question.
  void EndWithAChange() {
    AddComponent(*Launch().TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
    EndWithoutQuestion();
  }

  // Sets the file's modification time `seconds` back from now.
  static void BackDate(const QString& path, int seconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                                 QFileDevice::FileModificationTime));
  }

  // Starts the program, lets the script answer the offer and makes the main window active.
  TForm1& StartAndAnswer(const TDialogScript& script) {
    TForm1& form = Start();
    form.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 5000)) << "nothing was offered";
    Activate();
    return form;
  }
};

TEST_F(KeptWorkTest, EndDuringARunKeepsTheChangeForTheNextStart) {
  TForm1& form = Launch();
  AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  const QByteArray circuit = CircuitBytes(*form.TopSheet);
  form.cbSpeed->setCurrentIndex(1);
  QTest::keyClick(KeyTarget(&form), Qt::Key_F9);
  ASSERT_TRUE(SimRunning);
  EndWithoutQuestion();

  const QStringList kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1) << kept.join(u' ').toStdString();
  const QString keptFile = Path(kept[0]);
  EXPECT_TRUE(Bytes(keptFile).startsWith(QByteArray("\x02\x00\x00\x2a\x00", 5)));

  // The next start names the file and on Yes opens it as the new project it was, unsaved; the
  // file stays its copy until the work is saved.
  TDialogScript script;
  script.ExpectMessage(QDir::toNativeSeparators(keptFile), IDYES);
  TForm1& again = StartAndAnswer(script);
  EXPECT_TRUE(again.ProjectFile.isEmpty());
  EXPECT_EQ(CircuitBytes(*again.TopSheet), circuit);
  EXPECT_TRUE(again.HasUnsavedChanges());
  EXPECT_EQ(KeptFiles(), kept);
}

TEST_F(KeptWorkTest, YesOpensTheKeptWorkAsTheUsersProjectInItsFolder) {
  // The user's project in a folder of its own, with the user's library beside it, named
  // without a folder.
  const QString library = QStringLiteral("libuser_example.so");
  const QString folder = Path(QStringLiteral("work"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + u'/' + library,
                          folder + u'/' + library));
  const QString project = folder + QStringLiteral("/mine.prj");
  TForm1& form = Launch();
  SaveAs(form, project);
  const QByteArray saved = Bytes(project);
  auto* dll = static_cast<TBTDLL*>(
      AddComponent(*form.TopSheet, QStringLiteral("TBTDLL"), TPoint{400, 400}));
  dll->LoadDll(library);
  const int32_t inputs = dll->Inputs.Count();
  ASSERT_GT(inputs, 0) << "the library was not found beside the project";
  const QByteArray circuit = CircuitBytes(*form.TopSheet);
  EndWithoutQuestion();
  ASSERT_EQ(KeptFiles().size(), 1);
  EXPECT_EQ(Bytes(project), saved) << "the end wrote the user's file";

  TForm1* again = nullptr;
  {
    TDialogScript script;
    script.ExpectMessage(QDir::toNativeSeparators(project), IDYES);
    again = &StartAndAnswer(script);
  }
  // The user's project, where its library is found, as it was at the end and not saved yet.
  EXPECT_EQ(again->ProjectFile, project);
  EXPECT_TRUE(again->windowTitle().contains(project)) << again->windowTitle().toStdString();
  auto* opened = LastOf<TBTDLL>(*again->TopSheet, QStringLiteral("TBTDLL"));
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->Inputs.Count(), inputs);
  EXPECT_EQ(CircuitBytes(*again->TopSheet), circuit);
  {
    // Quitting asks; Cancel keeps the program.
    TDialogScript script;
    script.ExpectMessage(kSaveQuestion, IDCANCEL);
    EXPECT_FALSE(Close());
  }
  // Save writes the user's file, and the kept file goes.
  QTest::keyClick(KeyTarget(again), Qt::Key_S, Qt::ControlModifier);
  EXPECT_NE(Bytes(project), saved);
  EXPECT_TRUE(Bytes(project).contains(library.toLatin1()));
  EXPECT_FALSE(again->HasUnsavedChanges());
  EXPECT_TRUE(KeptFiles().isEmpty());
}

// The user's project lived on a drive that is not there at the next start: its library, named
// without a folder, is not found, and the circuit opened lacks the library's pins and their
// wires. The kept file, the only whole copy, stays and is offered again; once the folder is
// back the work opens whole, and once saved the file goes.
TEST_F(KeptWorkTest, KeptWorkThatCannotOpenWholeStaysAndIsOfferedAgain) {
  // A name of its own: the example library beside the program is found wherever a project is.
  const QString library = QStringLiteral("libmine.so");
  const QString folder = Path(QStringLiteral("work"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QFile::copy(
      QCoreApplication::applicationDirPath() + QStringLiteral("/libuser_example.so"),
      folder + u'/' + library));
  const QString project = folder + QStringLiteral("/mine.prj");
  TForm1& form = Launch();
  SaveAs(form, project);
  ASSERT_NO_FATAL_FAILURE(PasteGateWiredToLibrary(*form.TopSheet, library));
  const QByteArray circuit = CircuitBytes(*form.TopSheet);
  EndWithoutQuestion();
  const QStringList kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1);

  // The drive is away: the library with it.
  const QString away = Path(QStringLiteral("away"));
  ASSERT_TRUE(QDir().rename(folder, away));
  {
    TDialogScript script;
    script.ExpectMessage(QDir::toNativeSeparators(project), IDYES)
        .ExpectMessage(QStringLiteral("nicht vorhanden"), IDOK);
    StartAndAnswer(script);
  }
  EXPECT_NE(CircuitBytes(*Form().TopSheet), circuit) << "the library was found after all";
  // Saved elsewhere, as the program advises, the work lacks what was dropped.
  SaveAs(Form(), Path(QStringLiteral("elsewhere.prj")));
  EXPECT_EQ(KeptFiles(), kept) << "the only whole copy of the work is gone";
  EXPECT_EQ(Records().size(), 1u);
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());

  // The drive is back.
  ASSERT_TRUE(QDir().rename(away, folder));
  {
    TDialogScript script;
    script.ExpectMessage(QDir::toNativeSeparators(project), IDYES);
    StartAndAnswer(script);
  }
  EXPECT_EQ(CircuitBytes(*Form().TopSheet), circuit);
  QTest::keyClick(KeyTarget(&Form()), Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(KeptFiles().isEmpty());
  EXPECT_TRUE(Records().isEmpty());
}

TEST_F(KeptWorkTest, TwoEndsAtOneMomentKeepTwoFilesAndBothAreOffered) {
  // Two instances ended by one logout within one second, as two ends of one program: the first
  // with one gate, the second with two.
  TManualClock clock;
  clock.DateTime = 45000.5;
  TForm1& form = Launch();
  AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  {
    const TManualClockGuard moment(clock);
    form.KeepUnsavedWork();
  }
  AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 600});
  {
    const TManualClockGuard moment(clock);
    EndWithoutQuestion();
  }
  const QStringList kept = KeptFiles();
  ASSERT_EQ(kept.size(), 2) << kept.join(u' ').toStdString();

  // Each is offered: the first declined stays where the box says and is offered no more, the
  // second opened stays until it is saved.
  {
    TDialogScript script;
    script.ExpectMessage(kept[0], IDNO).ExpectMessage(kept[1], IDYES);
    StartAndAnswer(script);
    EXPECT_TRUE(script.Shown()[0].Text.contains(QStringLiteral("Bei Nein bleibt die Datei dort")));
  }
  EXPECT_EQ(KeptFiles(), kept);
  EXPECT_EQ(CountOf(*Form().TopSheet, QStringLiteral("TBTAnd")), 2);
  EXPECT_EQ(Records(), QStringList{QFileInfo(kept[1]).completeBaseName() + QStringLiteral(".origin")});
}

TEST_F(KeptWorkTest, NoChangeKeepsNothingAndNoIsNotAskedAgain) {
  // An end with nothing unsaved writes no file.
  Launch();
  EndWithoutQuestion();
  EXPECT_TRUE(KeptFiles().isEmpty());

  // No leaves the kept file where it is, and the start after asks no more.
  EndWithAChange();
  ASSERT_EQ(KeptFiles().size(), 1);
  const QString keptFile = Path(KeptFiles()[0]);
  const QByteArray keptBytes = Bytes(keptFile);
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Kept_"), IDNO);
    TForm1& again = StartAndAnswer(script);
    EXPECT_TRUE(again.ProjectFile.isEmpty());
  }
  // A run start writes its backup beside it and leaves the kept file as it was.
  TForm1& again = Form();
  const QString backup = Path(QStringLiteral("Backup.prj"));
  QFile::remove(backup);
  again.cbSpeed->setCurrentIndex(1);
  QTest::keyClick(KeyTarget(&again), Qt::Key_F9);
  ASSERT_TRUE(SimRunning);
  EXPECT_TRUE(QFile::exists(backup));
  QTest::keyClick(KeyTarget(&again), Qt::Key_Escape);
  EXPECT_FALSE(SimRunning);
  EXPECT_EQ(Bytes(keptFile), keptBytes);
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());

  TDialogScript none;
  Launch();
  EXPECT_EQ(KeptFiles(), QStringList{QFileInfo(keptFile).fileName()});
}

TEST_F(KeptWorkTest, ACommandLineRunStartsAtOnceAndTheStatusBarNamesTheKeptWork) {
  const QString project = Path(QStringLiteral("station.prj"));
  SaveAs(Launch(), project);
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  EndWithAChange();
  ASSERT_EQ(KeptFiles().size(), 1);
  WriteFile(QStringLiteral("Settings/SPEED.INI"), "[Speed]\r\nFast=0\r\n");

  // Nobody is there to answer: no box, the run as asked, the kept work named.
  TDialogScript none;
  TForm1& form = Start(QStringLiteral("kalvoran40"), {project, QStringLiteral("/run")});
  form.show();
  EXPECT_TRUE(QTest::qWaitFor([] { return SimRunning; }, 5000)) << "the run did not start";
  EXPECT_EQ(form.ProjectFile, project);
  const auto* note = form.statusBar()->findChild<QLabel*>(QStringLiteral("KeptWorkNote"));
  ASSERT_TRUE(note);
  EXPECT_TRUE(note->text().contains(KeptFiles()[0])) << note->text().toStdString();
  StopRun(form);
  // Still offered at a start without a run.
  EXPECT_EQ(Records().size(), 1);
}

// Opened, kept work is not saved yet: its file stays its only copy, and a program killed now
// offers it again. Kept again at the next end, the new file replaces it; saved under its
// project's name, the file and its record go, and nothing is offered any more.
TEST_F(KeptWorkTest, KeptWorkStaysUntilItIsSavedOrKeptAgain) {
  const QString project = Path(QStringLiteral("mine.prj"));
  SaveAs(Launch(), project);
  AddComponent(*Form().TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  const QByteArray circuit = CircuitBytes(*Form().TopSheet);
  EndWithoutQuestion();
  const QStringList kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1);
  const auto openKept = [&] {
    TDialogScript script;
    script.ExpectMessage(QDir::toNativeSeparators(project), IDYES);
    return &StartAndAnswer(script);
  };

  openKept();
  EXPECT_EQ(KeptFiles(), kept);
  EXPECT_EQ(Records().size(), 1);
  Kill();
  TForm1* form = openKept();
  EXPECT_EQ(CircuitBytes(*form->TopSheet), circuit);

  AddComponent(*form->TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 800});
  EndWithoutQuestion();
  const QStringList keptAgain = KeptFiles();
  ASSERT_EQ(keptAgain.size(), 1);
  EXPECT_NE(keptAgain, kept);
  EXPECT_EQ(Records().size(), 1);

  form = openKept();
  QTest::keyClick(KeyTarget(form), Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(form->HasUnsavedChanges());
  EXPECT_TRUE(KeptFiles().isEmpty());
  EXPECT_TRUE(Records().isEmpty());
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  TDialogScript none;
  Launch();
}

// Kept work of a new project saved with Save As under its kept file's own name (the program
// folder, where a new project is saved, lists it): that file is the user's project now. It stays,
// opens again as saved, and is offered no more.
TEST_F(KeptWorkTest, KeptWorkSavedUnderItsKeptFilesNameStaysAsTheProject) {
  EndWithAChange();
  const QStringList kept = KeptFiles();
  ASSERT_EQ(kept.size(), 1);
  const QString keptFile = Path(kept[0]);
  {
    TDialogScript script;
    script.ExpectMessage(QDir::toNativeSeparators(keptFile), IDYES);
    StartAndAnswer(script);
  }
  const QByteArray circuit = CircuitBytes(*Form().TopSheet);
  SaveAs(Form(), keptFile);
  EXPECT_EQ(Form().ProjectFile, keptFile);
  EXPECT_FALSE(Form().HasUnsavedChanges());
  EXPECT_EQ(KeptFiles(), kept) << "the project just saved is gone";
  EXPECT_TRUE(Records().isEmpty());
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());

  TDialogScript none;
  TForm1& again = Launch();
  Open(again, keptFile);
  EXPECT_EQ(CircuitBytes(*again.TopSheet), circuit);
  EXPECT_FALSE(again.HasUnsavedChanges());
}

// Kept work is whole when nothing it holds was lost in reading, whatever bytes a save then
// writes: an example with a gate or an instrument added, opened and saved, is offered no more.
TEST_F(KeptWorkTest, WholeKeptWorkSavedIsOfferedNoMore) {
  for (const char* added : {"TBTAnd", "TBTZeiger"}) {
    SCOPED_TRACE(added);
    QFile::remove(Path(QStringLiteral("gates.prj")));
    ASSERT_NO_FATAL_FAILURE(OpenExample(QStringLiteral("gates.prj")));
    const QString project = Form().ProjectFile;
    TDraft d;
    d.Add(added, {3000, 200});
    d.PasteInto(*Form().TopSheet);
    const int32_t count = CountOf(*Form().TopSheet, QString::fromLatin1(added));
    EndWithoutQuestion();
    ASSERT_EQ(KeptFiles().size(), 1);
    {
      TDialogScript script;
      script.ExpectMessage(QDir::toNativeSeparators(project), IDYES);
      StartAndAnswer(script);
    }
    EXPECT_EQ(CountOf(*Form().TopSheet, QString::fromLatin1(added)), count);
    QTest::keyClick(KeyTarget(&Form()), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(KeptFiles().isEmpty());
    EXPECT_TRUE(Records().isEmpty());
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
    TDialogScript none;
    Launch();
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  }
}

// A logout while the offer is open cancels the box, as it cancels every box: that is no answer,
// and every kept work is offered again at the next start.
TEST_F(KeptWorkTest, AnEndWhileTheOfferIsOpenDeclinesNothing) {
  TManualClock clock;
  TForm1& form = Launch();
  for (int n = 0; n < 2; ++n) {
    clock.DateTime = 45000.5 + n;
    AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400 + 400 * n});
    const TManualClockGuard moment(clock);
    form.KeepUnsavedWork();
  }
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  const QStringList kept = KeptFiles();
  ASSERT_EQ(kept.size(), 2);

  // The real box, and the program's end as a SIGTERM brings it: every box still open is
  // rejected, then the main window closes without a question.
  TForm1& again = Start();
  const int outermost = QThread::currentThread()->loopLevel();
  bool offered = false;
  QTimer end;
  QObject::connect(&end, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    offered = offered || (box && box->text().contains(QStringLiteral("Kept_")));
    if (!offered) return;
    if (box) box->reject();
    else if (QThread::currentThread()->loopLevel() == outermost && again.isVisible())
      again.CloseWithoutQuestion();
  });
  end.start(20);
  again.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return offered && !again.isVisible(); }, 5000));
  end.stop();
  EXPECT_EQ(KeptFiles(), kept);
  EXPECT_EQ(Records().size(), 2);
  Kill();

  TDialogScript script;
  script.ExpectMessage(kept[0], IDNO).ExpectMessage(kept[1], IDNO);
  StartAndAnswer(script);
}

// The project's folder is gone (a stick not there) when its kept work opens: the program says
// so, and the save the next kept work's opening asks for fails, which keeps the work open under
// its name; both kept files stay.
TEST_F(KeptWorkTest, KeptWorkWhoseFolderIsGoneSaysSoAndStaysWhenItsSaveFails) {
  const QString folder = Path(QStringLiteral("stick"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString project = folder + QStringLiteral("/mine.prj");
  TManualClock clock;
  TForm1& form = Launch();
  SaveAs(form, project);
  AddComponent(*form.TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
  const QByteArray circuit = CircuitBytes(*form.TopSheet);
  clock.DateTime = 45000.5;
  {
    const TManualClockGuard moment(clock);
    form.KeepUnsavedWork();
  }
  {
    TDialogScript script;
    script.ExpectMessage(kSaveQuestion, IDNO);
    form.Neu1->trigger();
  }
  AddComponent(*form.TopSheet, QStringLiteral("TBTInverter"), TPoint{400, 400});
  clock.DateTime = 45001.5;
  {
    const TManualClockGuard moment(clock);
    EndWithoutQuestion();
  }
  const QStringList kept = KeptFiles();
  ASSERT_EQ(kept.size(), 2);
  ASSERT_TRUE(QDir(folder).removeRecursively());

  TDialogScript script;
  script.ExpectMessage(QDir::toNativeSeparators(project), IDYES)
      .ExpectMessage(QDir::toNativeSeparators(folder), IDOK)
      .ExpectMessage(kept[1], IDYES)
      .ExpectMessage(kSaveQuestion, IDYES)
      .ExpectMessage(QStringLiteral("konnte nicht geschrieben werden"), IDOK);
  TForm1& again = StartAndAnswer(script);
  EXPECT_TRUE(script.Shown().at(1).Text.contains(QStringLiteral("nicht vorhanden")));
  EXPECT_EQ(again.ProjectFile, project);
  EXPECT_EQ(CircuitBytes(*again.TopSheet), circuit);
  EXPECT_TRUE(again.HasUnsavedChanges());
  EXPECT_EQ(KeptFiles(), kept);
  EXPECT_EQ(Records().size(), 2);
}

// Kept work opened and then dropped with No at the save question is offered no more, as if the
// offer itself had been declined: its file stays where the offer said, whichever command asked.
TEST_F(KeptWorkTest, KeptWorkDroppedAtTheSaveQuestionIsOfferedNoMore) {
  const QString other = Path(QStringLiteral("other.prj"));
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("Beispiele"))));
  const QString example = Path(QStringLiteral("Beispiele/example.prj"));
  SaveAs(Launch(), example);
  SaveAs(Form(), other);  // the most recent project
  // Each command, and the file its open box is answered with (none: no open box).
  const struct {
    const char* Name;
    QString Chosen;
    std::function<void()> Give;
  } commands[] = {
      {"closing the program", QString(),
       [&] {
         EXPECT_TRUE(Close());
         Kill();
       }},
      {"File > New", QString(), [&] { Form().Neu1->trigger(); }},
      {"File > Open", other, [&] { Form().ffnen2->trigger(); }},
      {"the examples", example, [&] { Form().Beispiele1->trigger(); }},
      {"the recent projects", QString(),
       [&] {
         ASSERT_TRUE(Form().HistoryItems[0]->isVisible());
         Form().HistoryItems[0]->trigger();
       }},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.Name);
    AddComponent(*Form().TopSheet, QStringLiteral("TBTAnd"), TPoint{400, 400});
    const QStringList before = KeptFiles();
    EndWithoutQuestion();
    ASSERT_EQ(Records().size(), 1);
    QStringList kept = KeptFiles();
    for (const QString& name : before) kept.removeOne(name);
    ASSERT_EQ(kept.size(), 1);
    {
      TDialogScript script;
      script.ExpectMessage(kept[0], IDYES);
      StartAndAnswer(script);
    }
    {
      TDialogScript script;
      if (!command.Chosen.isEmpty()) script.ExpectOpenFile(QString(), command.Chosen);
      script.ExpectMessage(kSaveQuestion, IDNO);
      command.Give();
    }
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_TRUE(QFile::exists(Path(kept[0])));
    if (FForm) {
      ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
    }
    TDialogScript none;
    Launch();
  }
}

// No at the save question leaves kept work offered while its kept file is still the work's only
// whole copy: work that opened with its user library not found, and work that comes back because
// the file the command opens cannot be read. The kept file and its record stay, whichever command
// asked, and the next start offers the work again.
TEST_F(KeptWorkTest, NoAtTheQuestionKeepsKeptWorkWhoseFileIsStillItsOnlyWholeCopy) {
  const QString library = QStringLiteral("libmine.so");
  const QString folder = Path(QStringLiteral("work"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString beside = folder + u'/' + library;
  ASSERT_TRUE(QFile::copy(
      QCoreApplication::applicationDirPath() + QStringLiteral("/libuser_example.so"), beside));
  const QString project = folder + QStringLiteral("/mine.prj");
  // A project that opens and a damaged one, each in the recent projects and among the examples.
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("Beispiele"))));
  const QString other = Path(QStringLiteral("other.prj"));
  const QString damaged = Path(QStringLiteral("damaged.prj"));
  const QByteArray garbage("<html>no project</html>\n");
  SaveAs(Launch(), other);
  SaveAs(Form(), damaged);
  ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  ASSERT_TRUE(QFile::copy(other, Path(QStringLiteral("Beispiele/other.prj"))));
  for (const char* file : {"damaged.prj", "Beispiele/damaged.prj"})
    ASSERT_NO_FATAL_FAILURE(WriteFile(QString::fromLatin1(file), garbage));

  const auto recent = [this](const QString& file) {
    const auto& history = Form().History;
    const auto at = std::find(history.begin(), history.end(), file);
    ASSERT_NE(at, history.end());
    Form().HistoryItems[size_t(at - history.begin())]->trigger();
  };
  const struct {
    const char* Name;
    bool LibraryFound;  // else the file the command opens is damaged
    QString Chosen;     // what its open box is answered with (none: no open box)
    std::function<void()> Give;
  } rows[] = {
      {"library not found: closing the program", false, QString(), [&] { EXPECT_TRUE(Close()); }},
      {"library not found: File > New", false, QString(), [&] { Form().Neu1->trigger(); }},
      {"library not found: File > Open", false, other, [&] { Form().ffnen2->trigger(); }},
      {"library not found: the examples", false, Path(QStringLiteral("Beispiele/other.prj")),
       [&] { Form().Beispiele1->trigger(); }},
      {"library not found: the recent projects", false, QString(), [&] { recent(other); }},
      {"File > Open of a damaged file", true, damaged, [&] { Form().ffnen2->trigger(); }},
      {"a damaged example", true, Path(QStringLiteral("Beispiele/damaged.prj")),
       [&] { Form().Beispiele1->trigger(); }},
      {"a damaged recent project", true, QString(), [&] { recent(damaged); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    for (const QString& name : KeptFiles()) QFile::remove(Path(name));
    // The project with a gate wired to the library's first input, kept at an end.
    SaveAs(Launch(), project);
    ASSERT_NO_FATAL_FAILURE(PasteGateWiredToLibrary(*Form().TopSheet, library));
    const QByteArray circuit = CircuitBytes(*Form().TopSheet);
    EndWithoutQuestion();
    const QStringList kept = KeptFiles();
    ASSERT_EQ(kept.size(), 1);
    if (!row.LibraryFound) ASSERT_TRUE(QFile::rename(beside, beside + QStringLiteral(".away")));
    {
      TDialogScript script;
      script.ExpectMessage(QDir::toNativeSeparators(project), IDYES);
      StartAndAnswer(script);
    }
    if (!row.LibraryFound) ASSERT_TRUE(QFile::rename(beside + QStringLiteral(".away"), beside));
    EXPECT_EQ(CircuitBytes(*Form().TopSheet) == circuit, row.LibraryFound);
    {
      TDialogScript script;
      if (!row.Chosen.isEmpty()) script.ExpectOpenFile(QString(), row.Chosen);
      script.ExpectMessage(kSaveQuestion, IDNO);
      if (row.LibraryFound) script.ExpectMessage(QStringLiteral("beschädigt"), IDOK);
      row.Give();
    }
    if (row.LibraryFound) {
      EXPECT_EQ(Form().ProjectFile, project);
      EXPECT_EQ(CircuitBytes(*Form().TopSheet), circuit) << "the kept work did not come back";
    }
    EXPECT_EQ(KeptFiles(), kept);
    EXPECT_EQ(Records().size(), 1) << "the work is offered no more";
    Kill();
    TDialogScript script;
    script.ExpectMessage(QDir::toNativeSeparators(project), IDNO);
    StartAndAnswer(script);
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  }
}

// Kept work older than a later save under its project's name (the work opened with a user library
// not found and then saved, or the project itself opened and saved while the kept work was only
// named) is offered with the note that the project was saved since, and when; Yes then opens the
// kept circuit as the user asked.
TEST_F(KeptWorkTest, KeptWorkOlderThanALaterSaveOfItsProjectSaysSo) {
  const QString library = QStringLiteral("libmine.so");
  const QString folder = Path(QStringLiteral("work"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString beside = folder + u'/' + library;
  ASSERT_TRUE(QFile::copy(
      QCoreApplication::applicationDirPath() + QStringLiteral("/libuser_example.so"), beside));
  const QString project = folder + QStringLiteral("/mine.prj");
  const QString saveNote = QStringLiteral("Das Projekt wurde danach gespeichert, am ");
  const std::pair<const char*, std::function<void()>> laterSaves[] = {
      {"the kept work opened without its library and saved",
       [&] {
         ASSERT_TRUE(QFile::rename(beside, beside + QStringLiteral(".away")));
         {
           TDialogScript script;
           script.ExpectMessage(QDir::toNativeSeparators(project), IDYES);
           StartAndAnswer(script);
           EXPECT_FALSE(script.Shown().at(0).Text.contains(saveNote));
         }
         QTest::keyClick(KeyTarget(&Form()), Qt::Key_S, Qt::ControlModifier);
         EXPECT_FALSE(Form().HasUnsavedChanges());
         ASSERT_TRUE(QFile::rename(beside + QStringLiteral(".away"), beside));
       }},
      {"the project run from the command line, changed and saved",
       [&] {
         // A slow run, which lets the test stop it.
         WriteFile(QStringLiteral("Settings/SPEED.INI"), "[Speed]\r\nFast=0\r\n");
         TDialogScript none;
         TForm1& form = Start(QStringLiteral("kalvoran40"), {project, QStringLiteral("/run")});
         form.show();
         ASSERT_TRUE(QTest::qWaitFor([] { return SimRunning; }, 5000));
         StopRun(form);
         AddComponent(*form.TopSheet, QStringLiteral("TBTInverter"), TPoint{400, 1200});
         QTest::keyClick(KeyTarget(&form), Qt::Key_S, Qt::ControlModifier);
         EXPECT_FALSE(form.HasUnsavedChanges());
       }},
  };
  for (const auto& [route, saveLater] : laterSaves) {
    SCOPED_TRACE(route);
    for (const QString& name : KeptFiles()) QFile::remove(Path(name));
    // The project with a gate wired to the library's first input, kept at an end an hour ago.
    SaveAs(Launch(), project);
    ASSERT_NO_FATAL_FAILURE(PasteGateWiredToLibrary(*Form().TopSheet, library));
    const QByteArray circuit = CircuitBytes(*Form().TopSheet);
    EndWithoutQuestion();
    const QStringList kept = KeptFiles();
    ASSERT_EQ(kept.size(), 1);
    ASSERT_NO_FATAL_FAILURE(BackDate(project, 7200));
    ASSERT_NO_FATAL_FAILURE(BackDate(Path(kept[0]), 3600));

    saveLater();
    if (FForm) {
      ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
    }
    ASSERT_EQ(Records().size(), 1);
    const QString when =
        QLocale().toString(QFileInfo(project).lastModified(), QLocale::ShortFormat);
    TDialogScript script;
    script.ExpectMessage(saveNote + when, IDYES);
    StartAndAnswer(script);
    EXPECT_EQ(CircuitBytes(*Form().TopSheet), circuit);
    ASSERT_NO_FATAL_FAILURE(QuitWithoutSaving());
  }
}

}  // namespace
