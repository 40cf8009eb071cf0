/*
 * Tests for the tagged binary stream format. TWriter writes each value as a tag byte and a
 * payload. TReader reads the values back and records in AsWritten whether each came in the form
 * the writer itself would choose. Raw helpers write fixed-size untagged fields. TMemoryStream and
 * TFileStream carry the bytes, and an fmCreate file stream replaces its target only on Commit.
 * Malformed, truncated or mistyped input must raise EReadError, whose message follows the global
 * Language.
 */
#include "core/stream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <vector>

#include "core/globals.h"
#include "tests/support/bytes.h"

namespace {

// Runs the write against a fresh memory stream and returns the bytes it produced.
QByteArray Written(const std::function<void(TWriter&)>& write) {
  TMemoryStream stream;
  TWriter writer(stream);
  write(writer);
  return stream.Data();
}

// The value is written as exactly `bytes`, and `bytes` read back give the value with nothing
// left over.
template <class T, class In>
void ExpectStoredAs(const T& value, const QByteArray& bytes, void (TWriter::*write)(In),
                    T (TReader::*read)()) {
  EXPECT_EQ(Written([&](TWriter& w) { (w.*write)(value); }), bytes);
  TMemoryStream stream(bytes);
  TReader reader(stream);
  EXPECT_EQ((reader.*read)(), value);
  EXPECT_EQ(reader.Remaining(), 0);
  EXPECT_TRUE(reader.AsWritten());
}

struct IntCase {
  int32_t value;
  QByteArray bytes;
};

// Tag 2 carries one byte, 3 two and 4 four, little-endian and signed. The writer picks the
// shortest that holds the value: 127 fits tag 2, 128 needs tag 3, and -129 is 0xFF7F in 16 bits.
const std::vector<IntCase> kIntegers = {
    {0, Bytes({2, 0x00})},
    {-1, Bytes({2, 0xFF})},
    {127, Bytes({2, 0x7F})},
    {-128, Bytes({2, 0x80})},
    {128, Bytes({3, 0x80, 0x00})},
    {-129, Bytes({3, 0x7F, 0xFF})},
    {32767, Bytes({3, 0xFF, 0x7F})},
    {-32768, Bytes({3, 0x00, 0x80})},
    {32768, Bytes({4, 0x00, 0x80, 0x00, 0x00})},
    {-32769, Bytes({4, 0xFF, 0x7F, 0xFF, 0xFF})},
    {std::numeric_limits<int32_t>::max(), Bytes({4, 0xFF, 0xFF, 0xFF, 0x7F})},
    {std::numeric_limits<int32_t>::min(), Bytes({4, 0x00, 0x00, 0x00, 0x80})},
};

TEST(Stream, IntegersTakeTheShortestTaggedForm) {
  for (const auto& c : kIntegers) {
    SCOPED_TRACE(c.value);
    ExpectStoredAs(c.value, c.bytes, &TWriter::WriteInteger, &TReader::ReadInteger);
  }
}

TEST(Stream, ReaderAcceptsEveryIntegerWidth) {
  // A small value stored in a wider form, as other writers may have done.
  const QByteArray bytes = Bytes({4, 0x05, 0, 0, 0, 3, 0xFB, 0xFF, 2, 0x07});
  TMemoryStream stream(bytes);
  TReader reader(stream);
  // Each width is sign-extended from its own size, so tag 3 with FB FF is -5.
  EXPECT_EQ(reader.ReadInteger(), 5);
  EXPECT_EQ(reader.ReadInteger(), -5);
  EXPECT_EQ(reader.ReadInteger(), 7);
}

// Values stored in a form the writer does not give them read as usual, but the reader tells:
// writing them again would not give the bytes read.
TEST(Stream, ReaderTellsValuesStoredUnlikeTheWriterStoresThem) {
  const struct {
    const char* what;
    QByteArray bytes;
    std::function<void(TReader&)> read;
  } cases[] = {
      {"small integer in 16 bits", Bytes({3, 0x7F, 0x00}), [](TReader& r) { r.ReadInteger(); }},
      {"16-bit integer in 32 bits", Bytes({4, 0x80, 0x00, 0, 0}), [](TReader& r) { r.ReadInteger(); }},
      {"Boolean from another tag", Bytes({2}), [](TReader& r) { r.ReadBoolean(); }},
      {"short string with a character above 127", Bytes({6, 1, 0xE9}),
       [](TReader& r) { r.ReadString(); }},
      {"short text as a long string", Bytes({12, 2, 0, 0, 0, 'H', 'i'}),
       [](TReader& r) { r.ReadString(); }},
      {"plain text as UTF-8", Bytes({20, 2, 0, 0, 0, 'H', 'i'}), [](TReader& r) { r.ReadString(); }},
      {"UTF-8 outside Windows-1252", Bytes({20, 2, 0, 0, 0, 0xCE, 0xA9}),
       [](TReader& r) { r.ReadString(); }},
      {"UTF-16 text", Bytes({18, 1, 0, 0, 0, 'H', 0}), [](TReader& r) { r.ReadString(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // An integer 1 follows each case, showing the reader goes on normally after the odd value.
    TMemoryStream stream(c.bytes + Bytes({2, 1}));
    TReader reader(stream);
    c.read(reader);
    EXPECT_FALSE(reader.AsWritten());
    // Once told, it stays told.
    EXPECT_EQ(reader.ReadInteger(), 1);
    EXPECT_FALSE(reader.AsWritten());
  }
  // Every value here is in the writer's own form: 5 in one byte, 128 in two, 32768 in four, false,
  // true and a one-character short string.
  TMemoryStream plain(Bytes({2, 5, 3, 0x80, 0, 4, 0, 0x80, 0, 0, 8, 9, 6, 1, 'a'}));
  TReader reader(plain);
  reader.ReadInteger();
  reader.ReadInteger();
  reader.ReadInteger();
  reader.ReadBoolean();
  reader.ReadBoolean();
  reader.ReadString();
  EXPECT_TRUE(reader.AsWritten());
}

// Tag 5 is followed by the ten bytes of the 80-bit value in little-endian order: eight mantissa
// bytes, then two of sign and exponent.
TEST(Stream, FloatsAreTheTenBytesOfThe80BitValue) {
  const struct {
    Extended value;
    QByteArray bytes;
  } cases[] = {
      {2.5L, Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0x40})},
      {1.0L / 3, Bytes({5, 0xAB, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xFD, 0x3F})},
      {-1.0L, Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xBF})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(double(c.value));
    ExpectStoredAs(c.value, c.bytes, &TWriter::WriteFloat, &TReader::ReadFloat);
  }
}

// False is tag 8 and true is tag 9, with no payload.
TEST(Stream, Booleans) {
  EXPECT_EQ(Written([](TWriter& w) {
              w.WriteBoolean(false);
              w.WriteBoolean(true);
            }),
            Bytes({8, 9}));
  // Only tag 9 is true; any other tag byte is consumed and reads false.
  TMemoryStream stream(Bytes({9, 8, 2, 0x7F, 9}));
  TReader reader(stream);
  EXPECT_TRUE(reader.ReadBoolean());
  EXPECT_FALSE(reader.ReadBoolean());
  EXPECT_FALSE(reader.ReadBoolean());  // the tag of an Integer
  EXPECT_FALSE(reader.ReadBoolean());  // its payload byte
  EXPECT_TRUE(reader.ReadBoolean());
  EXPECT_EQ(reader.Remaining(), 0);
}

// Tag 6 has a one-byte length and up to 255 ASCII characters, and longer ASCII takes tag 12 with a
// four-byte length. Text with a character above 127 becomes tag 20: a four-byte count of UTF-8
// bytes, then the bytes, so "é" has count 2.
TEST(Stream, StringsPickTheirFormByLengthAndCharacters) {
  const QByteArray a255(255, 'a');
  const QByteArray a256(256, 'a');
  const struct {
    QString text;
    QByteArray bytes;
  } cases[] = {
      {"", Bytes({6, 0})},
      {"Hi", Bytes({6, 2, 'H', 'i'})},
      {QString::fromLatin1(a255), Bytes({6, 0xFF}) + a255},
      {QString::fromLatin1(a256), Bytes({12, 0x00, 0x01, 0, 0}) + a256},
      {QStringLiteral("é"), Bytes({20, 2, 0, 0, 0, 0xC3, 0xA9})},
      {QStringLiteral("5 €"), Bytes({20, 5, 0, 0, 0, '5', ' ', 0xE2, 0x82, 0xAC})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(10).toStdString());
    ExpectStoredAs(c.text, c.bytes, &TWriter::WriteString, &TReader::ReadString);
  }
}

TEST(Stream, TextOutsideWindows1252BecomesQuestionMarks) {
  // Written: the 8-bit text is stored, so "Ω" is already "?" and the string is plain ASCII.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteString(QStringLiteral("Ω=1")); }),
            Bytes({6, 3, '?', '=', '1'}));
  // Read: UTF-8 and UTF-16 text is narrowed the same way.
  const QByteArray bytes = Bytes({20, 4, 0, 0, 0, 0xCE, 0xA9, 0xC3, 0xA9,           // "Ωé"
                                  18, 3, 0, 0, 0, 'H', 0, 0xE9, 0, 0xA9, 0x03,      // "HéΩ"
                                  6, 2, 0xE9, 0x80,                                 // 8-bit "é€"
                                  12, 1, 0, 0, 0, 0xFC});                          // 8-bit "ü"
  // Tag 20 counts bytes while tag 18 counts UTF-16 units (3 units, 6 bytes). The bytes of tags 6
  // and 12 are read as Windows-1252 characters.
  TMemoryStream stream(bytes);
  TReader reader(stream);
  EXPECT_EQ(reader.ReadString(), QStringLiteral("?é"));
  EXPECT_EQ(reader.ReadString(), QStringLiteral("Hé?"));
  EXPECT_EQ(reader.ReadString(), QStringLiteral("é€"));
  EXPECT_EQ(reader.ReadString(), QStringLiteral("ü"));
  EXPECT_EQ(reader.Remaining(), 0);
}

// NextValue returns the kind of the next tag while leaving the position unchanged, and throws
// EReadError at the end.
TEST(Stream, NextValuePeeksWithoutConsuming) {
  TMemoryStream stream(Bytes({3, 0x34, 0x12}));
  TReader reader(stream);
  EXPECT_EQ(reader.NextValue(), vaInt16);
  EXPECT_EQ(reader.Remaining(), 3);
  EXPECT_EQ(reader.ReadInteger(), 0x1234);
  EXPECT_THROW(reader.NextValue(), EReadError);
}

// Each case must throw EReadError itself, not another exception: short payloads, wrong tags,
// negative lengths, a UTF-8 count beyond the data and an odd UTF-16 byte.
TEST(Stream, TruncatedOrMistypedInputRaisesReadError) {
  using Read = std::function<void(TReader&)>;
  const Read integer = [](TReader& r) { r.ReadInteger(); };
  const Read string = [](TReader& r) { r.ReadString(); };
  const Read floating = [](TReader& r) { r.ReadFloat(); };
  const Read boolean = [](TReader& r) { r.ReadBoolean(); };
  const struct {
    const char* what;
    QByteArray bytes;
    Read read;
  } cases[] = {
      {"empty integer", QByteArray(), integer},
      {"empty boolean", QByteArray(), boolean},
      {"int16 cut", Bytes({3, 0x80}), integer},
      {"int32 cut", Bytes({4, 1, 2, 3}), integer},
      {"float cut", Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0}), floating},
      {"string where an integer belongs", Bytes({6, 1, 'x'}), integer},
      {"float where an integer belongs", Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}),
       integer},
      {"integer where a float belongs", Bytes({2, 1}), floating},
      {"integer where a string belongs", Bytes({2, 1}), string},
      {"boolean where a string belongs", Bytes({9}), string},
      {"short string cut", Bytes({6, 5, 'a', 'b'}), string},
      {"short string without length", Bytes({6}), string},
      {"long string cut", Bytes({12, 3, 0, 0, 0, 'a'}), string},
      {"long string length cut", Bytes({12, 3, 0}), string},
      {"negative long length", Bytes({12, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), string},
      {"negative UTF-8 length", Bytes({20, 0, 0, 0, 0x80}), string},
      {"UTF-8 cut", Bytes({20, 4, 0, 0, 0, 0xC3, 0xA9}), string},
      {"UTF-16 odd byte", Bytes({18, 1, 0, 0, 0, 'a'}), string},
      {"negative UTF-16 count", Bytes({18, 0xFE, 0xFF, 0xFF, 0xFF}), string},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryStream stream(c.bytes);
    TReader reader(stream);
    EXPECT_THROW(c.read(reader), EReadError);
  }
}

// Runs in a child process with little more address space than it already uses, so that a
// buffer of the announced size cannot be allocated. Exits 0 on EReadError.
[[noreturn]] void ReadStringUnderMemoryLimit(const QByteArray& bytes) {
  // The first field of /proc/self/statm is the process size in pages; if it cannot be read, pages
  // stays 0 and the limit is just 256 MiB.
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  // 256 MiB above the current size leaves room for normal work but not for a buffer of about 2 GB.
  const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (256u << 20);
  const rlimit lim{limit, limit};
  setrlimit(RLIMIT_AS, &lim);
  TMemoryStream stream(bytes);
  TReader reader(stream);
  try {
    reader.ReadString();
  } catch (const EReadError&) {
    // _exit leaves the child without running the test framework's exit handlers; 1 means another
    // exception and 2 means none was thrown.
    _exit(0);
  } catch (...) {
    _exit(1);
  }
  _exit(2);
}

// A stream announcing about 2 GB in a few bytes must fail on the length check, not on an
// allocation.
TEST(StreamDeathTest, HugeLengthFailsBeforeAnyAllocation) {
  // Each case announces close to 2 GB while only two characters follow; the UTF-16 count is half
  // the size because each unit takes two bytes.
  const QByteArray cases[] = {
      Bytes({12, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b'}),
      Bytes({20, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b'}),
      Bytes({18, 0xF0, 0xFF, 0xFF, 0x3F, 'a', 0, 'b', 0}),
  };
  // The threadsafe style starts the child as a fresh run of the test binary, so the memory limit
  // starts from a small process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const QByteArray& bytes : cases)
    EXPECT_EXIT(ReadStringUnderMemoryLimit(bytes), ::testing::ExitedWithCode(0), "");
}

// Language 0 is German, 1 English and 2 French, as the expected texts show; the saved value is
// restored for later tests.
TEST(Stream, ReadErrorSpeaksTheCurrentLanguage) {
  const uint8_t saved = Language;
  const char* expected[] = {"Fehler beim Lesen des Streams", "Stream read error",
                            "Erreur de lecture du flux"};
  for (uint8_t lang = 0; lang < 3; ++lang) {
    Language = lang;
    EXPECT_STREQ(EReadError().what(), expected[lang]);
  }
  Language = saved;
}

// Raw fields have no tag and fixed little-endian widths: one, two and four bytes, and an
// eight-byte double. A short string is a length byte followed by exactly capacity bytes,
// zero-padded. "Arié" with capacity 7 takes 1 + 7 bytes, with é as one 8-bit byte.
TEST(Stream, RawFieldsHaveFixedSizesAndNoTags) {
  const QByteArray bytes = Written([](TWriter& w) {
    WriteRawUInt8(w, 0xC8);
    WriteRawInt16(w, -2);
    WriteRawInt32(w, 0x12345678);
    WriteRawDouble(w, 2.5);
    WriteRawShortString(w, QStringLiteral("Arié"), 7);
    WriteRawShortString(w, QStringLiteral("abcdef"), 3);  // cut to the capacity
  });
  const QByteArray expected = Bytes({0xC8, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12,
                                     0, 0, 0, 0, 0, 0, 0x04, 0x40,
                                     4, 'A', 'r', 'i', 0xE9, 0, 0, 0,
                                     3, 'a', 'b', 'c'});
  EXPECT_EQ(bytes, expected);

  TMemoryStream stream(bytes);
  TReader reader(stream);
  EXPECT_EQ(ReadRawUInt8(reader), 0xC8);
  EXPECT_EQ(ReadRawInt16(reader), -2);
  EXPECT_EQ(ReadRawInt32(reader), 0x12345678);
  EXPECT_EQ(ReadRawDouble(reader), 2.5);
  EXPECT_EQ(ReadRawShortString(reader, 7), QStringLiteral("Arié"));
  EXPECT_EQ(ReadRawShortString(reader, 3), QStringLiteral("abc"));
  EXPECT_EQ(reader.Remaining(), 0);
}

TEST(Stream, RawShortStringWithCorruptLengthStaysInItsField) {
  // The length byte 200 exceeds the capacity 3, yet exactly 1 + 3 bytes are consumed and three
  // characters returned.
  TMemoryStream stream(Bytes({200, 'a', 'b', 'c', 2, 0x2A}));
  TReader reader(stream);
  EXPECT_EQ(ReadRawShortString(reader, 3), QStringLiteral("abc"));
  EXPECT_EQ(reader.ReadInteger(), 42);  // the next field is where it belongs

  // A field of capacity 3 needs four bytes, and only two are there.
  TMemoryStream cut(Bytes({2, 'a'}));
  TReader cutReader(cut);
  EXPECT_THROW(ReadRawShortString(cutReader, 3), EReadError);
  TMemoryStream shortInt(Bytes({1}));
  TReader shortReader(shortInt);
  EXPECT_THROW(ReadRawInt16(shortReader), EReadError);
}

// Tagged and raw fields share one stream. SetPosition(0) rewinds it for reading, and -0.1 comes
// back exactly because all ten bytes are kept.
TEST(Stream, MixedRecordRoundTrips) {
  TMemoryStream stream;
  TWriter writer(stream);
  writer.WriteInteger(42);
  writer.WriteString(QStringLiteral("Schalter ä"));
  WriteRawInt16(writer, 300);
  writer.WriteFloat(-0.1L);
  writer.WriteBoolean(true);
  stream.SetPosition(0);
  TReader reader(stream);
  EXPECT_EQ(reader.ReadInteger(), 42);
  EXPECT_EQ(reader.ReadString(), QStringLiteral("Schalter ä"));
  EXPECT_EQ(ReadRawInt16(reader), 300);
  EXPECT_EQ(reader.ReadFloat(), -0.1L);
  EXPECT_TRUE(reader.ReadBoolean());
  EXPECT_EQ(reader.Remaining(), 0);
  EXPECT_FALSE(stream.IsFileStream());
}

TEST(Stream, MemoryStreamOverwritesInPlace) {
  // Writers patch a count after the entries; that must not grow or shift the stream.
  TMemoryStream stream;
  TWriter writer(stream);
  // Seven bytes in all: a four-byte raw zero, then "x" as tag 6 with length 1.
  WriteRawInt32(writer, 0);
  writer.WriteString(QStringLiteral("x"));
  stream.SetPosition(0);
  WriteRawInt32(writer, 7);
  EXPECT_EQ(stream.Data(), Bytes({7, 0, 0, 0, 6, 1, 'x'}));
  EXPECT_EQ(stream.Position(), 4);
  // A position past the end is clamped to the size.
  stream.SetPosition(100);
  EXPECT_EQ(stream.Position(), stream.Size());
}

// Contents returns "<missing>" when the file cannot be opened, so a missing file never matches
// real contents.
class FileStreamTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  static QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  static void Put(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
};

// Until Commit the target keeps its old contents, and dropping the stream without Commit leaves it
// untouched. After Commit it holds exactly the written bytes, and no other file remains in the
// folder.
TEST_F(FileStreamTest, WriteLandsWholeOnCommitOnly) {
  const QString path = Path("project.dat");
  Put(path, "old contents");
  {
    TFileStream stream(path, fmCreate);
    TWriter writer(stream);
    writer.WriteInteger(1);
    EXPECT_TRUE(stream.IsFileStream());
    EXPECT_EQ(Contents(path), "old contents");
  }  // abandoned: the old file stays
  EXPECT_EQ(Contents(path), "old contents");
  {
    TFileStream stream(path, fmCreate);
    TWriter writer(stream);
    writer.WriteInteger(1);
    writer.WriteString(QStringLiteral("é"));
    stream.Commit();
  }
  EXPECT_EQ(Contents(path), Bytes({2, 1, 20, 2, 0, 0, 0, 0xC3, 0xA9}));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"project.dat"});

  TFileStream in(path, fmOpenRead);
  TReader reader(in);
  EXPECT_TRUE(in.IsFileStream());
  EXPECT_EQ(reader.ReadInteger(), 1);
  EXPECT_EQ(reader.ReadString(), QStringLiteral("é"));
  // Reading past the end throws EReadError, and writing to an fmOpenRead stream throws
  // std::logic_error.
  EXPECT_THROW(reader.ReadInteger(), EReadError);
  EXPECT_THROW(in.Write("x", 1), std::logic_error);
}

// A missing file fails on open with EFOpenError, and a missing folder fails on creation with
// EFCreateError, before any write.
TEST_F(FileStreamTest, FailuresAreReported) {
  EXPECT_THROW(TFileStream(Path("missing.dat"), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(Path("no/such/folder/x.dat"), fmCreate), EFCreateError);

  // The folder vanishes while the file is being written: the commit cannot succeed.
  const QString sub = Path("sub");
  ASSERT_TRUE(QDir().mkpath(sub));
  TFileStream stream(sub + "/x.dat", fmCreate);
  TWriter(stream).WriteInteger(5);
  ASSERT_TRUE(QDir(sub).removeRecursively());
  EXPECT_THROW(stream.Commit(), EFCreateError);
  EXPECT_FALSE(QFile::exists(sub + "/x.dat"));
}

}  // namespace
