// The help file and the forum page, opened by the desktop's real opener (xdg-open) with the web
// browser or viewer the user's environment names: with one the page or the file reaches it;
// without one, or without the help file, the program says so in the current language instead of
// doing nothing, whichever help command the user gave.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <map>
#include <optional>
#include <string>

#include "tests/app/user_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/support/dialog_script.h"
#include "tests/support/language_guard.h"

namespace {

// The environment xdg-open reads, for one test: no desktop of its own (so it uses $BROWSER
// alone), no display and empty data folders (so no other handler answers).
class TOpenerEnvironment {
 public:
  TOpenerEnvironment(const QString& dir, const QByteArray& browser) {
    Set("BROWSER", browser);
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY"})
      Set(name, {});
    for (const char* name : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME"})
      Set(name, QFile::encodeName(dir));
  }
  ~TOpenerEnvironment() {
    for (const auto& [name, value] : FSaved)
      if (value) qputenv(name.c_str(), *value);
      else qunsetenv(name.c_str());
  }

  void Set(const char* name, const QByteArray& value) {
    if (!FSaved.count(name))
      FSaved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    if (value.isEmpty()) qunsetenv(name);
    else qputenv(name, value);
  }

 private:
  std::map<std::string, std::optional<QByteArray>> FSaved;
};

class HelpCommands : public TUserJourney {
 protected:
  // A "browser" that notes what it was asked to show and what its input and outputs are (the
  // opener's, which it inherits), and ends with the exit code.
  QByteArray Browser(const QString& name = QStringLiteral("browser.sh"), int exitCode = 0) {
    const QString script = Path(name);
    const QByteArray shown = QFile::encodeName(Path(QStringLiteral("shown.txt")));
    const QByteArray streams = QFile::encodeName(Path(QStringLiteral("streams.txt")));
    WriteFile(name, "#!/bin/sh\n"
                    "printf '%s\\n' \"$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)\" > '" +
                    streams + "'\n"
                    "printf '%s' \"$1\" > '" + shown + "'\n"
                    "exit " + QByteArray::number(exitCode) + "\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFile::encodeName(script);
  }
  QString Shown() { return Text(QStringLiteral("shown.txt")); }
  // The files behind the browser's input, output and error output, one a line.
  QString Streams() { return Text(QStringLiteral("streams.txt")); }
  QString Text(const QString& name) {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // Gives the command and waits until the box of the script was shown.
  static void TriggerExpecting(const std::function<void()>& command, TDialogScript& script) {
    command();
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << "no message";
  }
  static void TriggerExpecting(QAction* command, TDialogScript& script) {
    TriggerExpecting([command] { command->trigger(); }, script);
  }
  // Offers the help document at run time and names its file, in the front panel's properties.
  static void OfferHelpDocument(TForm1& form, const QString& file) {
    const auto row = [](TDefault_Dlg* d, const char* caption) -> TProp& {
      for (const auto& prop : d->Props->Props)
        if (prop->Caption == QString::fromUtf8(caption)) return *prop;
      throw std::runtime_error(caption);
    };
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
      static_cast<TCheckProp&>(row(d, "Hilfe")).Ed()->Check->setChecked(true);
      static_cast<TFileProp&>(row(d, "Datei [Hilfe]")).Ed()->Edit->setText(file);
      d->OKBtn->click();
    });
    form.FPEigenschaften1->trigger();
    ASSERT_TRUE(*shown);
  }
};

}  // namespace

TEST_F(HelpCommands, WithABrowserThePageAndTheFileReachIt) {
  TOpenerEnvironment environment(Path(QStringLiteral("xdg")), Browser());
  WriteFile(QStringLiteral("kalvoran40.chm"), "ITSF");  // found in any letter case
  TForm1& form = Launch();
  TDialogScript none;
  form.InternetForum1->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shown().startsWith(QStringLiteral("https://")); }, 10000))
      << "the browser was given \"" << Shown().toStdString() << '"';
  QFile::remove(Path(QStringLiteral("shown.txt")));
  form.Hilfethemen1->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shown().endsWith(QStringLiteral("kalvoran40.chm")); },
                              10000))
      << "the browser was given \"" << Shown().toStdString() << '"';
  // A viewer outlives the opener: none of its streams may be a pipe of the program, which
  // closes with the opener and kills a viewer that then writes a warning.
  EXPECT_EQ(Streams().toStdString(), "/dev/null\n/dev/null\n/dev/null\n");
}

// A help document in the project's folder whose name begins with "-" reaches the viewer as a
// file, not as an option of the opener.
TEST_F(HelpCommands, ARunsHelpDocumentNamedLikeAnOptionReachesTheViewer) {
  TOpenerEnvironment environment(Path(QStringLiteral("xdg")), Browser());
  QDir(FDir.path()).mkpath(QStringLiteral("project"));
  WriteFile(QStringLiteral("project/-manual.pdf"), "%PDF-1.4\n");
  TForm1& form = Launch();
  // Names in a project resolve from its folder, which opening it makes the current one.
  const QString before = QDir::currentPath();
  QDir::setCurrent(Path(QStringLiteral("project")));
  Frontplatte->HelpFile = QStringLiteral("-manual.pdf");
  Frontplatte->Options.HelpBtn = true;
  StartRun(form);
  const QString document = Path(QStringLiteral("project/-manual.pdf"));
  {
    TDialogScript none;
    Frontplatte->HelpBtn->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown() == document || !none.Shown().empty(); },
                                10000))
        << "the browser was given \"" << Shown().toStdString() << '"';
  }
  StopRun(form);
  QDir::setCurrent(before);
}

// The opener says that the file it was given is not there (here the help file is a link whose
// target was removed): the user is told so, not that no program was found.
TEST_F(HelpCommands, AHelpFileTheOpenerDoesNotFindIsToldAsMissing) {
  TOpenerEnvironment environment(Path(QStringLiteral("xdg")), Browser());
  ASSERT_TRUE(
      QFile::link(Path(QStringLiteral("removed.chm")), Path(QStringLiteral("Kalvoran40.CHM"))));
  TForm1& form = Launch();
  const struct {
    uint8_t Language;
    const char* Text;
  } languages[] = {{0, "Die Datei %1 wurde nicht gefunden."},
                   {1, "The file %1 was not found."},
                   {2, "Le fichier %1 est introuvable."}};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.Text);
    TLanguageGuard language(l.Language);
    TDialogScript script;
    script.ExpectMessage(QString::fromUtf8(l.Text).arg(Path(QStringLiteral("Kalvoran40.CHM"))),
                         IDOK);
    TriggerExpecting(form.Hilfethemen1, script);
  }
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(HelpCommands, WithoutABrowserTheUserIsToldInTheCurrentLanguage) {
  TOpenerEnvironment environment(Path(QStringLiteral("xdg")), "kal-no-such-browser");
  WriteFile(QStringLiteral("Kalvoran40.CHM"), "ITSF");
  TForm1& form = Launch();
  const struct {
    uint8_t Language;
    const char* Text;
  } languages[] = {{0, "Kein Programm zum Anzeigen von"}, {1, "No program was found to show"}};
  for (const auto& l : languages) {
    SCOPED_TRACE(l.Text);
    TLanguageGuard language(l.Language);
    for (QAction* command : {form.InternetForum1, form.Hilfethemen1}) {
      TDialogScript script;
      script.ExpectMessage(QString::fromUtf8(l.Text), IDOK);
      TriggerExpecting(command, script);
    }
  }
}

TEST_F(HelpCommands, WithoutAViewerTheRunsHelpDocumentSaysSo) {
  TOpenerEnvironment environment(Path(QStringLiteral("xdg")), "kal-no-such-browser");
  WriteFile(QStringLiteral("manual.pdf"), "%PDF-1.4\n");
  TForm1& form = Launch();
  Frontplatte->HelpFile = Path(QStringLiteral("manual.pdf"));
  Frontplatte->Options.HelpBtn = true;
  StartRun(form);
  TDialogScript script;
  script.ExpectMessage(QStringLiteral("Kein Programm zum Anzeigen von ") +
                           Path(QStringLiteral("manual.pdf")),
                       IDOK);
  TriggerExpecting([] { Frontplatte->HelpBtn->click(); }, script);
  StopRun(form);
}

// The front panel's help document is not there: whether the user asks for it with the help
// button or with F1 on the panel during the run, the program says which file it did not find, in
// the current language, as it does for the program's own help file.
TEST_F(HelpCommands, AMissingHelpDocumentOfTheFrontPanelIsToldAsMissing) {
  TOpenerEnvironment environment(Path(QStringLiteral("xdg")), Browser());
  TForm1& form = Launch();
  const QString document = Path(QStringLiteral("handbuch.pdf"));
  ASSERT_NO_FATAL_FAILURE(OfferHelpDocument(form, document));
  StartRun(form);
  const std::pair<const char*, std::function<void()>> routes[] = {
      {"the help button", [] { Frontplatte->HelpBtn->click(); }},
      {"F1 on the panel",
       [] {
         Frontplatte->activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(Frontplatte));
         QTest::keyClick(KeyTarget(Frontplatte), Qt::Key_F1);
       }},
  };
  const struct {
    uint8_t Language;
    const char* Text;
  } languages[] = {{0, "Die Datei %1 wurde nicht gefunden."},
                   {1, "The file %1 was not found."},
                   {2, "Le fichier %1 est introuvable."}};
  for (const auto& [route, give] : routes) {
    for (const auto& l : languages) {
      SCOPED_TRACE(std::string(route) + ": " + l.Text);
      TLanguageGuard language(l.Language);
      TDialogScript script;
      script.ExpectMessage(QString::fromUtf8(l.Text).arg(document), IDOK);
      TriggerExpecting(give, script);
    }
  }
  StopRun(form);
  EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(HelpCommands, WithoutTheHelpFileTheUserIsTold) {
  TForm1& form = Launch();
  TDialogScript script;
  script.ExpectMessage(QStringLiteral("Die Hilfedatei Kalvoran40.CHM fehlt im Programmordner."),
                       IDOK);
  TriggerExpecting(form.Hilfethemen1, script);
}

TEST_F(HelpCommands, EveryHelpCommandSaysWhenTheHelpFileIsMissing) {
  WriteGatePage();
  TForm1& form = Launch();
  PageItem(form, 2)->trigger();
  ASSERT_FALSE(form.Bibo->Entries.empty());
  TIOBauteil* pin = AddComponent(*form.TopSheet, QStringLiteral("TBTPin"), TPoint{400, 400});
  const auto select = [&] {
    form.TopSheet->SelectAll(false);
    form.TopSheet->SelectComponent(pin, true);
  };
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"F1 in the main window", [&] { QTest::keyClick(KeyTarget(&form), Qt::Key_F1); }},
      {"the help menu", [&] { form.Hilfethemen1->trigger(); }},
      {"the component pop-up",
       [&] {
         select();
         form.PopHelp->trigger();
       }},
      {"the palette's help box",
       [&] {
         TBibo& bibo = *form.Bibo;
         const TPoint at = bibo.ToDevice(TPoint{4, bibo.EntryBottoms[0] - 4});
         QTest::mouseClick(&bibo, Qt::LeftButton, {}, QPoint(at.X, at.Y));
       }},
      {"F1 in the front panel",
       [&] {
         Frontplatte->activateWindow();
         ASSERT_TRUE(QTest::qWaitForWindowActive(Frontplatte));
         QTest::keyClick(KeyTarget(Frontplatte), Qt::Key_F1);
         Activate();
       }},
      {"the front panel's help button", [&] { Frontplatte->HelpBtn->click(); }},
      {"F1 in a property dialog",
       [&] {
         select();
         auto shown = WhenModal<TDefault_Dlg>([](TDefault_Dlg* dialog) {
           EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
           QTest::keyClick(KeyTarget(dialog), Qt::Key_F1);
           dialog->reject();
         });
         form.PropertiesClick();
         EXPECT_TRUE(*shown);
       }},
  };
  for (const auto& [command, give] : commands) {
    SCOPED_TRACE(command);
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Die Hilfedatei Kalvoran40.CHM fehlt im Programmordner."),
                         IDOK);
    give();
  }
}

// A desktop's opener hands the target to the desktop's own tool and answers that tool's failure
// with one exit code, whether no program there takes the file's type (GNOME's gio finds none for
// the help file) or the viewer it ran ended with an error (KDE's opener, here a viewer that
// fails). The user is told that the file could not be shown, not that no program was found.
TEST_F(HelpCommands, ADesktopsFailureToShowTheFileIsToldAsSuch) {
  QDir(FDir.path()).mkpath(QStringLiteral("bin"));
  WriteFile(QStringLiteral("bin/gio"),
            "#!/bin/sh\n[ \"$1\" = help ] && exit 0\n"
            "echo \"gio: $2: Failed to find default application for content type\" >&2\nexit 2\n");
  QFile::setPermissions(Path(QStringLiteral("bin/gio")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  Browser(QStringLiteral("bin/kde-open5"), 1);
  WriteFile(QStringLiteral("Kalvoran40.CHM"), "ITSF");
  TForm1& form = Launch();
  for (const char* desktop : {"GNOME", "KDE"}) {
    SCOPED_TRACE(desktop);
    TOpenerEnvironment environment(Path(QStringLiteral("xdg")), {});
    environment.Set("XDG_CURRENT_DESKTOP", desktop);
    environment.Set("KDE_SESSION_VERSION", "5");
    environment.Set("PATH", QFile::encodeName(Path(QStringLiteral("bin"))) + ':' + qgetenv("PATH"));
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Kalvoran40.CHM konnte nicht angezeigt werden"), IDOK);
    TriggerExpecting(form.Hilfethemen1, script);
    EXPECT_FALSE(script.Shown().empty() ||
                 script.Shown()[0].Text.contains(QStringLiteral("Kein Programm")));
  }
  EXPECT_TRUE(Shown().endsWith(QStringLiteral("Kalvoran40.CHM"))) << "KDE's viewer had the file";
}
