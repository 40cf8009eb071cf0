// The front panel's icon file is the project's: opening a project keeps the name it holds, whether
// that icon is missing here or found under its name in the program folder, and a save writes the
// file back byte for byte; the window shows the icon it finds.
#include <QDir>
#include <QFile>
#include <QImage>
#include <optional>

#include "tests/app/main_window_fixture.h"

namespace {

bool SavePanelIcon(const QString& path, QColor colour) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(colour);
  return image.save(path, "ICO");
}

QByteArray BytesOfProject(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

using PanelIconJourney = TPanelJourneyFixture;

TEST_F(PanelIconJourney, OpenAndSaveKeepTheIconNameTheProjectHolds) {
  ASSERT_TRUE(QDir(Path(QString())).mkpath(QStringLiteral("pics")));
  const QString named = Path(QStringLiteral("pics/panel.ico"));
  const QString inProgram = Path(QStringLiteral("panel.ico"));
  const QString project = Path(QStringLiteral("anlage.prj"));
  {
    ASSERT_TRUE(SavePanelIcon(named, Qt::blue));
    TForm1& form = Launch();
    TDraft d(500);
    d.Add("TBTSchalter", {200, 200});
    d.PasteInto(*form.CurrentSheet);
    Frontplatte->LoadIcon(named);
    SaveAs(form, project);
    QuitWithoutSaving();
  }
  const QByteArray saved = BytesOfProject(project);
  ASSERT_TRUE(saved.contains(named.toUtf8()));

  // What is where when the project is opened, and what the window then shows: an icon's
  // colour, or the application's icon.
  const struct {
    const char* What;
    bool Named, InProgram;
    std::optional<QColor> Shown;
  } cases[] = {
      {"the icon missing", false, false, std::nullopt},
      {"only a copy in the program folder", false, true, QColor(Qt::red)},
      {"the icon and a copy in the program folder", true, true, QColor(Qt::red)},
      {"the icon where the project names it", true, false, QColor(Qt::blue)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    QFile::remove(named);
    QFile::remove(inProgram);
    WriteFile(QStringLiteral("anlage.prj"), saved);
    if (c.Named) ASSERT_TRUE(SavePanelIcon(named, Qt::blue));
    if (c.InProgram) ASSERT_TRUE(SavePanelIcon(inProgram, Qt::red));
    {
      TDialogScript script;
      script.ExpectOpenFile(QString(), project);
      Launch().ffnen2Click();
    }
    EXPECT_EQ(Frontplatte->IconFile, named);
    if (c.Shown)
      EXPECT_EQ(Frontplatte->windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8), *c.Shown);
    else
      EXPECT_EQ(Frontplatte->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    Form().Speichern1Click();
    EXPECT_EQ(BytesOfProject(project), saved);
    QuitWithoutSaving();
  }
}
