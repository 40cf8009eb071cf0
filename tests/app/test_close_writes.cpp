// The program ends however it is closed, also when what it keeps for its next start cannot be
// written (a read-only program folder): each file that cannot be written is said once, with the
// reason, in the program's language, and a stand-alone program ends as it started.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/library_hooks.h"
#include "core/stream.h"
#include "editor/compiler.h"
#include "io/register_io.h"
#include "tests/app/main_window_fixture.h"

class CloseWritesJourney : public TPanelJourneyFixture {
 protected:
  void TearDown() override {
    CompilerHooks = TCompilerHooks{};
    NamedFileClasses().clear();
    TPanelJourneyFixture::TearDown();
  }

  // What a compile leaves in the program folder: the project as "comp.mod" with a switch on
  // the front panel and an RS flip-flop, whose state a run keeps, and with "Letzte Einstellung
  // merken" (autoSave) the panel's setting beside it.
  struct TCompiled {
    QByteArray Project, Settings;
  };
  TCompiled Compile(bool autoSave) {
    TForm1& designer = Launch();
    TDraft d(500);
    d.Add("TBTSchalter", {200, 200});
    d.Add("TBTRSFF", {800, 200});
    d.PasteInto(*designer.CurrentSheet);
    Frontplatte->Options.AutoSave = autoSave;
    const QString file = Path(QStringLiteral("compiled/comp.mod"));
    QDir().mkpath(Path(QStringLiteral("compiled")));
    designer.RandomPrefix = true;
    designer.SaveToFile(file);
    designer.RandomPrefix = false;
    if (autoSave) Frontplatte->SaveDefaultSettings(file);
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
    const auto bytes = [](const QString& path) {
      QFile f(path);
      return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    return {bytes(file), bytes(Path(QStringLiteral("compiled/COMP_Default.set")))};
  }

  // Starts the program under its own name from the compiled files in its folder, its hook for
  // the hardware INI as the program entry installs it, and lets its run begin.
  TForm1& StartProgram(const TCompiled& compiled, int language) {
    WriteFile(QStringLiteral("comp.mod"), compiled.Project);
    QFile::remove(Path(QStringLiteral("COMP_Default.set")));
    if (!compiled.Settings.isEmpty())
      WriteFile(QStringLiteral("COMP_Default.set"), compiled.Settings);
    WriteFile(QStringLiteral("SPRACHE.INI"), "[Sprache]\r\nSprache=" + QByteArray::number(language));
    // A run of a cycle per timer tick, so that the test sees it between the cycles.
    WriteFile(QStringLiteral("Settings/SPEED.INI"), "[Speed]\r\nFast=0\r\n");
    MainWindowHooks = TMainWindowHooks{};
    UseClasses({RegisterLogicClasses, RegisterAnalogClasses, RegisterPanelLinkClasses});
    InstallIo();
    TForm1& form = Start(QStringLiteral("messplatz"));
    InstallLibraryHooks(form);
    form.show();
    EXPECT_TRUE(QTest::qWaitFor([] { return SimRunning; }, 5000)) << "the run did not start";
    return form;
  }

  void EndProgram() {
    FForm.reset();
    delete Frontplatte;
    Frontplatte = nullptr;
  }
};

TEST_F(CloseWritesJourney, AFileThatCannotBeWrittenIsSaidOnceAndTheProgramEnds) {
  const TCompiled remembering = Compile(true);
  const TCompiled forgetting = Compile(false);
  const QString comp = QStringLiteral("comp.mod");
  const QString hardware = QStringLiteral("Settings/HARDWARE.INI");
  const QString settings = QStringLiteral("COMP_Default.set");
  // Every write on the way out, each one failing in turn: a folder stands where it goes.
  const struct {
    const char* What;
    const TCompiled& Compiled;
    QString Blocked;
    QStringList Written;  // the other files the close writes
  } writes[] = {
      {"the project with the last setting", remembering, comp, {hardware, settings}},
      {"the hardware INI", remembering, hardware, {comp, settings}},
      {"the panel's last setting with the retained states", remembering, settings,
       {comp, hardware}},
      {"the retained states", forgetting, settings, {hardware}},
  };
  const struct {
    const char* What;
    std::function<void(TForm1&)> Close;
  } routes[] = {
      {"the window's close", [](TForm1& form) { form.close(); }},
      {"the panel's close button", [](TForm1&) { Frontplatte->close(); }},
      // What a logout's SIGTERM does once the program entry has it.
      {"a logout", [](TForm1& form) { form.CloseWithoutQuestion(); }},
  };
  int run = 0;
  for (const auto& w : writes)
    for (const auto& r : routes) {
      const int language = run++ % 3;
      SCOPED_TRACE(std::string(w.What) + ", " + r.What + ", language " +
                   std::to_string(language));
      TForm1& form = StartProgram(w.Compiled, language);
      if (HasFailure()) return;
      // The program has read its files: the ones it writes at the end go, and a folder stands
      // where the one that fails goes.
      for (const QString& file : w.Written + QStringList{w.Blocked}) QFile::remove(Path(file));
      ASSERT_TRUE(QDir().mkpath(Path(w.Blocked)));
      {
        TDialogScript script;
        script.ExpectMessage(FileNotWrittenText(Path(w.Blocked)), IDOK);
        r.Close(form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 5000))
            << "the program stays open";
        ASSERT_EQ(script.Shown().size(), 1u);
        const QString said = script.Shown()[0].Text;
        const QString head = FileNotWrittenText(Path(w.Blocked)) + u'\r';
        // The system's reason, in the program's language too: a folder stands there.
        const char* const folder[] = {"Verzeichnis", "directory", "répertoire"};
        EXPECT_TRUE(said.startsWith(head) &&
                    said.mid(head.size()).contains(QString::fromUtf8(folder[language])))
            << said.toStdString();
      }
      EXPECT_FALSE(Frontplatte->isVisible());
      EXPECT_TRUE(StandAlone);
      EXPECT_FALSE(form.RandomPrefix);
      for (const QString& file : w.Written)
        EXPECT_TRUE(QFileInfo(Path(file)).isFile()) << file.toStdString() << " not written";
      EndProgram();
      ASSERT_TRUE(QDir(Path(w.Blocked)).removeRecursively());
    }
}

// The designer's own window settings follow the same rule.
TEST_F(CloseWritesJourney, TheDesignersSettingsThatCannotBeWrittenAreSaidAndItEnds) {
  Launch();
  const QString settings = Path(QStringLiteral("Settings/EXPKAL.INI"));
  QFile::remove(settings);
  ASSERT_TRUE(QDir().mkpath(settings));
  TDialogScript script;
  script.ExpectMessage(FileNotWrittenText(settings), IDOK);
  EXPECT_TRUE(Close());
}
