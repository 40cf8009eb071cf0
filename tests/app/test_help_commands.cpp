// The help file and the forum page from the main window's "?" menu, opened by the desktop's
// real opener (xdg-open) with the web browser the user's environment names: with one the page
// or the file reaches it; without one, or without the help file, the program says so in the
// current language instead of doing nothing.
#include <QAction>
#include <QFile>
#include <QTest>
#include <map>
#include <optional>
#include <string>

#include "tests/app/main_window_fixture.h"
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

 private:
  void Set(const char* name, const QByteArray& value) {
    FSaved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    if (value.isEmpty()) qunsetenv(name);
    else qputenv(name, value);
  }
  std::map<std::string, std::optional<QByteArray>> FSaved;
};

class HelpCommands : public TMainWindowFixture {
 protected:
  // A "browser" that notes what it was asked to show.
  QByteArray Browser() {
    const QString script = Path(QStringLiteral("browser.sh"));
    WriteFile(QStringLiteral("browser.sh"),
              "#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(Path("shown.txt")) + "'\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFile::encodeName(script);
  }
  QString Shown() {
    QFile file(Path(QStringLiteral("shown.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  // Triggers the menu command and waits until the box of the script was shown.
  static void TriggerExpecting(QAction* command, TDialogScript& script) {
    command->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.Done(); }, 10000)) << "no message";
  }
};

}  // namespace

TEST_F(HelpCommands, WithABrowserThePageAndTheFileReachIt) {
  TOpenerEnvironment environment(Path(QStringLiteral("xdg")), Browser());
  WriteFile(QStringLiteral("Kalvoran40.CHM"), "ITSF");
  TForm1& form = Launch();
  TDialogScript none;
  form.InternetForum1->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shown().startsWith(QStringLiteral("https://")); }, 10000))
      << "the browser was given \"" << Shown().toStdString() << '"';
  QFile::remove(Path(QStringLiteral("shown.txt")));
  form.Hilfethemen1->trigger();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Shown().endsWith(QStringLiteral("Kalvoran40.CHM")); },
                              10000))
      << "the browser was given \"" << Shown().toStdString() << '"';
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

TEST_F(HelpCommands, WithoutTheHelpFileTheUserIsTold) {
  TForm1& form = Launch();
  TDialogScript script;
  script.ExpectMessage(QStringLiteral("Die Hilfedatei Kalvoran40.CHM fehlt im Programmordner."),
                       IDOK);
  TriggerExpecting(form.Hilfethemen1, script);
}
