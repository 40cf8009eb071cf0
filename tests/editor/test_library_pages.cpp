// The table the shipped library pages are written from, and the pages the palette reads back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/source_path.h"
#include "editor/palette.h"
#include "editor/palette_table.h"
#include "editor/project_files.h"
#include "tests/editor/sheet_fixtures.h"

namespace {

QString ShippedTable() {
  // The path is resolved under the source tree. A failed open is recorded as a test failure, and
  // the function then returns empty text.
  QFile f(SourcePath(QStringLiteral("resources/library_pages.tsv")));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll());
}

// The shipped table with one line replaced.
QString ShippedWith(const QString& line, const QString& replacement) {
  QString text = ShippedTable();
  // The check makes a replacement whose line no longer matches fail, rather than quietly testing
  // the unchanged table; `replace` changes every occurrence.
  EXPECT_TRUE(text.contains(line));
  return text.replace(line, replacement);
}

TEST(LibraryTable, ShippedTableAgreesWithTheProgramsPageList) {
  TestApp();
  const auto pages = ParseLibraryTable(ShippedTable());
  // An empty problem list means the table agrees with the program's page list. The count above 300
  // shows the whole table was parsed.
  EXPECT_EQ(CheckLibraryTable(pages), QStringList());
  int entries = 0;
  for (const auto& p : pages) entries += int(p.Entries.size());
  EXPECT_GT(entries, 300);
}

TEST(LibraryTable, MalformedLinesNameTheirLine) {
  // Each case must throw `ELibraryTableError` with a message starting "line ".
  const char* const cases[] = {
      "entry\tTTestGate\n",                           // before any page
      "page\t2\tgatter.bib\t1\tGatter\tGates\n",      // a field short
      "page\t52\tx.bib\t1\ta\tb\tc\n",                 // no such page
      "page\t2\tgatter.bib\t5\tGatter\tGates\tPortes\n",  // no such group
      "page\t2\tgatter.bib\t1\tGatter\tGates\tPortes\nentry\tTBTAnd\tinputs=x\n",
      "page\t2\tgatter.bib\t1\tGatter\tGates\tPortes\nentry\tTBTAnd\tcolour=3\n",
      "page\t2\tgatter.bib\t1\tGatter\tGates\tPortes\nentries\tTBTAnd\n",
  };
  for (const char* text : cases) {
    try {
      ParseLibraryTable(QString::fromUtf8(text));
      // This is reached only if a malformed text was accepted.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ELibraryTableError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("line "))) << e.what();
    }
  }
  const auto pages = ParseLibraryTable(QStringLiteral(
      "# comment\r\n\r\npage\t2\tgatter.bib\t1\tGatter\tGates\tPortes\r\n"
      "entry\tTBTAnd\tinputs=3\toutputs=1\r\ndevice\tTK8055\r\n"));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].Entries.size(), 2u);
  EXPECT_EQ(pages[0].Entries[0].Inputs, 3);
  EXPECT_EQ(pages[0].Entries[0].Outputs, 1);
  EXPECT_TRUE(pages[0].Entries[1].Device);
  EXPECT_EQ(pages[0].Entries[1].Line, 5);
}

TEST(LibraryTable, DisagreementsWithThePageListAreFound) {
  TestApp();
  // These must match shipped lines exactly, or `ShippedWith` fails its check.
  const char* const kGates = "page\t2\tgatter.bib\t1\tGatter\tGates\tPortes";
  const char* const kLogic = "page\t27\tdigital.bib\t1\tDigitales\tLogic\tLogique";
  struct TCase {
    const char* Line;
    const char* Replacement;
    const char* Problem;
  } const cases[] = {
      {kGates, "page\t2\tGatter.bib\t1\tGatter\tGates\tPortes", "file Gatter.bib"},
      {kGates, "page\t2\tgatter.bib\t2\tGatter\tGates\tPortes", "group 2"},
      {kGates, "page\t2\tgatter.bib\t1\tGatter\tGate\tPortes", "captions"},
      {kGates, "page\t3\tflipflop.bib\t1\tFlipflops\tFlip-flops\tFlip-flops",
       "page 2 is missing"},
      {kLogic, "page\t27\tdigital.bib\t1\tDigitales\tLogic\tLogique\nentry\tTBTAnd",
       "already fills"},
  };
  for (const TCase& c : cases) {
    const QStringList problems =
        CheckLibraryTable(ParseLibraryTable(ShippedWith(c.Line, c.Replacement)));
    // Only the named fragment is required; other problems may be listed alongside it.
    EXPECT_TRUE(problems.join(u'\n').contains(QString::fromUtf8(c.Problem)))
        << c.Problem << ": " << problems.join(u'\n').toStdString();
  }
}

TEST(LibraryTable, WrittenPagesReadBackInThePalette) {
  RegisterSheetTestClasses();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // `TNobody` and `TNoDevice` name no creatable class, so they are left out. Pages 17 and 27 both
  // name `digital.bib`.
  const auto pages = ParseLibraryTable(QStringLiteral(
      "page\t2\tgatter.bib\t1\tGatter\tGates\tPortes\n"
      "entry\tTTestGate\n"
      "entry\tTNobody\n"
      "entry\tTTestGate\tinputs=4\n"
      "device\tTNoDevice\n"
      "page\t17\tdigital.bib\t1\tDigitales\tLogic\tLogique\n"
      "page\t27\tdigital.bib\t1\tDigitales\tLogic\tLogique\n"));
  const QString folder = dir.filePath(QStringLiteral("EXP_BIBO"));
  const QStringList leftOut = WriteLibraryPages(pages, folder);
  // Both skipped names come in a single line prefixed by the page's file name.
  ASSERT_EQ(leftOut.size(), 1);
  EXPECT_TRUE(leftOut[0].startsWith(QStringLiteral("gatter.bib:")));
  EXPECT_TRUE(leftOut[0].contains(QStringLiteral("TNobody")));
  EXPECT_TRUE(leftOut[0].contains(QStringLiteral("TNoDevice")));
  // `digital.bib` is written once although two pages name it.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files),
            (QStringList{QStringLiteral("digital.bib"), QStringLiteral("gatter.bib")}));

  TBibo bibo;
  // The header hook decodes the file version from the raw header bytes, which are expected to give
  // 42.
  bibo.OnReadHeader = [&](TStream&, TReader& reader) {
    bibo.FileVersion = HeaderFileVersion(ReadHeaderBytes(reader, false));
  };
  bibo.LoadPage(QDir(folder).filePath(QStringLiteral("gatter.bib")));
  ASSERT_EQ(bibo.Entries.size(), 2u);
  EXPECT_EQ(bibo.FileVersion, 42);
  // The entry without an override keeps 2 inputs, while `inputs=4` overrides the second.
  EXPECT_EQ(bibo.Entries[0]->InputCount, 2);
  EXPECT_EQ(bibo.Entries[1]->InputCount, 4);
  bibo.LoadPage(QDir(folder).filePath(QStringLiteral("digital.bib")));
  // The digital pages hold no entries, and loading one leaves `Entries` empty rather than
  // appending to the previous page.
  EXPECT_TRUE(bibo.Entries.empty());
}

}  // namespace
