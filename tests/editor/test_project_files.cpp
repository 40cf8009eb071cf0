// The layout shared by project, macro and library files: the random prefix of a stand-alone
// project, the five-byte header, and library pages written from a sheet.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "editor/project_files.h"
#include "tests/editor/sheet_fixtures.h"
#include "tests/support/bytes.h"

namespace {

QByteArray ReadAll(const QString& file) {
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
  return f.readAll();
}

TEST(FileHeader, ExpertProjectStartsWithTheFiveHeaderBytes) {
  TMemoryStream s;
  TWriter writer(s);
  WriteHeaderBytes(writer, ExpertFileHeader, false);
  EXPECT_EQ(s.Data(), Bytes({2, 0, 0, 42, 0}));

  // Another edition and an older version are read the same way; the low byte is the version.
  TMemoryStream other(Bytes({0, 0xE9, 0x1A, 39, 0}));
  TReader reader(other);
  const TFileHeader h = ReadHeaderBytes(reader, false);
  EXPECT_EQ(h, (TFileHeader{0, 0xE9, 0x1A, 39, 0}));
  EXPECT_EQ(HeaderFileVersion(h), 39);
  EXPECT_EQ(reader.Remaining(), 0);

  TMemoryStream cut(Bytes({2, 0, 0}));
  TReader cutReader(cut);
  EXPECT_THROW(ReadHeaderBytes(cutReader, false), EReadError);
}

TEST(FileHeader, StandAloneProjectCarries59RandomIntegersBeforeTheHeader) {
  TestApp();
  TMemoryStream s;
  TWriter writer(s);
  WriteHeaderBytes(writer, ExpertFileHeader, true);
  writer.WriteInteger(7);  // the circuit would follow

  {
    TReader reader(s);
    s.SetPosition(0);
    for (int i = 0; i < RandomPrefixCount; ++i) {
      const int32_t v = reader.ReadInteger();
      EXPECT_GE(v, 0);
      EXPECT_LT(v, RandomPrefixRange);
    }
    TFileHeader raw{};
    reader.Read(raw.data(), 5);
    EXPECT_EQ(raw, ExpertFileHeader);
  }
  {
    s.SetPosition(0);
    TReader reader(s);
    EXPECT_EQ(ReadHeaderBytes(reader, true), ExpertFileHeader);
    EXPECT_EQ(reader.ReadInteger(), 7);
  }
  {
    // Read as an ordinary project, the prefix is taken for the header.
    s.SetPosition(0);
    TReader reader(s);
    EXPECT_NE(ReadHeaderBytes(reader, false), ExpertFileHeader);
  }
  // The prefix differs from file to file.
  TMemoryStream again;
  TWriter second(again);
  WriteHeaderBytes(second, ExpertFileHeader, true);
  EXPECT_NE(again.Data(), s.Data().left(again.Data().size()));
}

TEST(LibraryPageFile, HeaderCircuitWithoutElementFlagsAndTrailer) {
  RegisterSheetTestClasses();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TPlatine sheet;
  auto* gate =
      static_cast<TIOBauteil*>(sheet.AddObject(CreateBauteil(QStringLiteral("TTestGate"))));
  gate->X = 100;
  gate->Y = 200;
  gate->SetUserText(QStringLiteral("G1"));
  const QString file = dir.filePath(QStringLiteral("page.bib"));
  WriteLibraryPage(file, sheet, ExpertFileHeader);
  EXPECT_FALSE(sheet.LibraryMode);

  TBytes expected;
  expected.Raw("\x02\x00\x00\x2a\x00", 5).Int(1).Str("TTestGate");
  expected.IORecord(100, 200, 2, 1, "G1").Trailer();
  EXPECT_EQ(ReadAll(file).toHex(' '), expected.B.toHex(' '));

  // A page that cannot be created raises the file error and leaves nothing behind.
  const QString nowhere = dir.filePath(QStringLiteral("missing/page.bib"));
  EXPECT_THROW(WriteLibraryPage(nowhere, sheet, ExpertFileHeader), EFCreateError);
  EXPECT_FALSE(QFile::exists(nowhere));
  EXPECT_FALSE(sheet.LibraryMode);
}

}  // namespace
