// The library pages as the build writes them into the program's library folder: no text in them
// is "???", the word for a German word that missed its translation.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <algorithm>

#include "editor/palette_table.h"
#include "tests/support/qt_app.h"
#include "tests/support/source_path.h"

namespace {

// The folder the build writes the pages into, beside the test programs.
QString BuiltPages() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/EXP_BIBO/");
}

QString ShippedTable() {
  QFile f(SourcePath(QStringLiteral("resources/library_pages.tsv")));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll());
}

// The text around each "???" of the bytes, printable characters kept.
QStringList Untranslated(const QByteArray& bytes) {
  QStringList found;
  for (qsizetype at = bytes.indexOf("???"); at >= 0; at = bytes.indexOf("???", at + 3)) {
    QString around;
    for (char c : bytes.mid(std::max<qsizetype>(at - 24, 0), 40))
      around += c >= ' ' && c < 127 ? QChar(QLatin1Char(c)) : QChar(u'.');
    found << around;
  }
  return found;
}

}  // namespace

TEST(ShippedLibraryPage, HoldsNoWordThatMissedItsTranslation) {
  TestApp();
  QSet<QString> files;
  for (const TLibraryTablePage& page : ParseLibraryTable(ShippedTable())) files << page.FileName;
  ASSERT_GT(files.size(), 40);
  for (const QString& file : files) {
    QFile page(BuiltPages() + file);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << file.toStdString() << " was not written";
    EXPECT_EQ(Untranslated(page.readAll()).join(QStringLiteral(" | ")).toStdString(), "")
        << file.toStdString();
  }
}
