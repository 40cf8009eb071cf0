/*
 * Checks TIniFile against the profile rules these tests spell out: section and key lookup ignores
 * case and the first spelling wins, values are trimmed but otherwise kept as written, integers
 * take decimal or three hex spellings, floats are written with a point whatever the locale, and
 * changes stay in memory until UpdateFile writes the whole file. Each test works in a fresh
 * temporary folder, so no test sees another's file. The last test hands the written file to
 * Python's configparser, reading cp1252, to confirm an outside reader gets the same values.
 */
#include "tests/support/locales.h"
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <optional>

#include "platform/codec.h"
#include "tests/support/python_script.h"

namespace {

// Writes the bytes as given, with no line-ending or encoding conversion, so each fixture sets
// exactly what TIniFile parses; a failed open fails the test but the name is still returned.
QString WriteFixture(const QTemporaryDir& dir, const QByteArray& bytes) {
  QString name = dir.filePath("fixture.ini");
  QFile f(name);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return name;
}

// A missing or unreadable file yields an empty array, which never equals the non-empty contents
// these tests expect.
QByteArray ReadAll(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}


TEST(IniFile, ReadsWithWindowsProfileSemantics) {
  QTemporaryDir dir;
  QString name = WriteFixture(dir,
      "; comment\r\n"
      "[Main]\r\n"
      "Width=640\r\n"
      "width=999\r\n"                      // a second spelling of the same key: ignored
      "Path = C:\\Kal\\x;y \"q\" %HOME% \r\n"  // kept as written, blanks around dropped
      "Name=M\xFC" "ller\r\n"
      "\r\n"
      "[main]\r\n"                         // a second section of the same name: ignored
      "Width=1\r\n"
      "Extra=2\r\n"
      "[Other]\r\n"
      "Key=\r\n");
  TIniFile ini(name);
  EXPECT_FALSE(ini.ReadFailed());
  // Lookups ignore case on both names: MAIN/WIDTH finds the first Width=640, while the later
  // width=999 and the second [main] section with Width=1 are never consulted.
  EXPECT_EQ(ini.ReadInteger("MAIN", "WIDTH", 0), 640);
  EXPECT_EQ(ini.ReadString("main", "path", ""), "C:\\Kal\\x;y \"q\" %HOME%");
  EXPECT_EQ(ini.ReadString("Main", "Name", ""), QString::fromUtf8("Müller"));
  // Extra exists only in the ignored duplicate section, so it counts as absent and the default
  // comes back.
  EXPECT_EQ(ini.ReadString("Main", "Extra", "none"), "none");
  EXPECT_EQ(ini.ReadString("Other", "Key", "def"), "");  // present but empty
  EXPECT_EQ(ini.ReadString("Missing", "Key", "def"), "def");
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_TRUE(ini.ValueExists("other", "KEY"));
  EXPECT_FALSE(ini.ValueExists("Main", "Extra"));
  // Keys come back in file order with the spelling stored in the file, not the spelling asked for.
  EXPECT_EQ(ini.ReadSection("main"), (QStringList{"Width", "Path", "Name"}));
  EXPECT_EQ(ini.ReadSections(), (QStringList{"Main", "Other"}));
}

TEST(IniFile, NumbersAndBooleans) {
  QTemporaryDir dir;
  TIniFile ini(dir.filePath("n.ini"));
  struct Case { const char* text; int32_t value; };
  // The cases pin the integer grammar: leading blanks and a sign are allowed, and $, 0x/0X or a
  // bare x mark hex. Eight hex digits wrap into int32, so $FFFFFFFF is -1. Anything out of range,
  // fractional, empty, prefix-only or followed by other text gives the default -99.
  for (Case k : {Case{"42", 42}, Case{"-17", -17}, Case{"+5", 5}, Case{"  7", 7}, Case{"$1F", 31},
                 Case{"0x1f", 31}, Case{"0XFF", 255}, Case{"x10", 16}, Case{"$FFFFFFFF", -1},
                 Case{"2147483647", 2147483647}, Case{"-2147483648", INT32_MIN},
                 Case{"2147483648", -99}, Case{"$100000000", -99}, Case{"12abc", -99},
                 Case{"1.5", -99}, Case{"", -99}, Case{"$", -99}, Case{"0x", -99},
                 Case{"yes", -99}}) {
    ini.WriteString("S", "K", k.text);
    EXPECT_EQ(ini.ReadInteger("S", "K", -99), k.value) << k.text;
  }
  // ReadBool goes through the integer reader: any nonzero number is true, and text that is no
  // number, such as true, falls back to the default false.
  for (auto [text, value] : {std::pair{"1", true}, {"0", false}, {"-1", true}, {"2", true},
                             {"true", false}, {"$0", false}}) {
    ini.WriteString("S", "B", text);
    EXPECT_EQ(ini.ReadBool("S", "B", false), value) << text;
  }
  EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
  ini.WriteBool("S", "On", true);
  ini.WriteBool("S", "Off", false);
  EXPECT_EQ(ini.ReadString("S", "On", ""), "1");
  EXPECT_EQ(ini.ReadString("S", "Off", ""), "0");
}

TEST(IniFile, FloatsIgnoreTheLocale) {
  UnderGermanAndC([] {
    QTemporaryDir dir;
    TIniFile ini(dir.filePath("f.ini"));
    // Under both the German and the C locale, each value must be written with a point and read
    // back bit for bit, 1.0/3 included.
    for (double v : {0.1, -2.5, 1e-7, 123456789.125, 1.0 / 3}) {
      ini.WriteFloat("S", "Z", v);
      EXPECT_FALSE(ini.ReadString("S", "Z", "").contains(',')) << v;
      EXPECT_EQ(ini.ReadFloat("S", "Z", 0), v);
    }
    ini.WriteFloat("S", "Z", 2.5);
    EXPECT_EQ(ini.ReadString("S", "Z", ""), "2.5");
    // Written by the Windows program on a German system, or by hand.
    struct Case { const char* text; double value; };
    // Reading is looser than writing: a comma also serves as the decimal mark and blanks are
    // trimmed, but text with two separators such as 1,2,3 is rejected and yields the default 9.0.
    for (Case k : {Case{"1,25", 1.25}, Case{"1.25", 1.25}, Case{"-3,5E-3", -0.0035},
                   Case{" 7 ", 7.0}, Case{"abc", 9.0}, Case{"", 9.0}, Case{"1,2,3", 9.0}}) {
      ini.WriteString("S", "Z", k.text);
      EXPECT_EQ(ini.ReadFloat("S", "Z", 9.0), k.value) << k.text;
    }
  });
}

TEST(IniFile, WritesInPlaceAndWholeFiles) {
  QTemporaryDir dir;
  QString name = WriteFixture(dir, "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  {
    TIniFile ini(name);
    ini.WriteString("a", "X", "10");       // replaces, keeps the stored spelling of the key
    ini.WriteString("A", "New", "v=w");   // appended to its section, before the blank line
    ini.WriteString("C", "Text", QString::fromUtf8("Grüße\r\n[Evil]\nk=1"));
    ini.DeleteKey("B", "Y");
    EXPECT_TRUE(ini.Modified());
    // Nothing reaches the disk before UpdateFile, and the destructor does not write.
  }
  // The file is byte for byte unchanged after the first TIniFile is destroyed with unsaved
  // changes.
  EXPECT_EQ(ReadAll(name), QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"));

  TIniFile ini(name);
  ini.WriteString("a", "X", "10");
  ini.WriteString("A", "New", "v=w");
  ini.WriteString("C", "Text", QString::fromUtf8("Grüße\r\n[Evil]\nk=1"));
  ini.DeleteKey("B", "Y");
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_FALSE(ini.Modified());
  // X keeps the file's lowercase x. New goes after the last key of [A], ahead of its blank line.
  // The emptied [B] keeps its header, and [C] is appended. Each CR or LF in the value becomes a
  // blank, so [Evil] stays inside the value, and ü and ß take one byte each.
  EXPECT_EQ(ReadAll(name), QByteArray("[A]\r\nx=10\r\nNew=v=w\r\n\r\n[B]\r\n\r\n"
                                      "[C]\r\nText=Gr\xFC\xDF" "e  [Evil] k=1\r\n"));
  // Only the fixture remains in the folder, so UpdateFile leaves no side file behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"fixture.ini"});

  TIniFile again(name);
  EXPECT_EQ(again.ReadString("A", "new", ""), "v=w");
  EXPECT_FALSE(again.SectionExists("Evil"));
  again.EraseSection("b");
  EXPECT_FALSE(again.SectionExists("B"));
  EXPECT_EQ(again.ReadSections(), (QStringList{"A", "C"}));
}

TEST(IniFile, MissingAndUnreadableFiles) {
  QTemporaryDir dir;
  TIniFile missing(dir.filePath("none.ini"));
  // A file that does not exist is not a read failure; it reads as empty, so every default comes
  // back.
  EXPECT_FALSE(missing.ReadFailed());
  EXPECT_TRUE(missing.ReadSections().isEmpty());
  EXPECT_EQ(missing.ReadInteger("S", "K", 3), 3);

  // A folder in the file's place cannot be read: nothing is lost by writing over it.
  QString blocked = dir.filePath("blocked.ini");
  ASSERT_TRUE(QDir().mkdir(blocked));
  TIniFile unreadable(blocked);
  // A directory under the file's name makes the read fail; UpdateFile then returns false and the
  // directory is left in place.
  EXPECT_TRUE(unreadable.ReadFailed());
  unreadable.WriteString("S", "K", "v");
  EXPECT_FALSE(unreadable.UpdateFile());
  EXPECT_TRUE(QFileInfo(blocked).isDir());

  TIniFile noFolder(dir.filePath("no/such/folder.ini"));
  noFolder.WriteString("S", "K", "v");
  // The missing parent folders are not created, so the write fails.
  EXPECT_FALSE(noFolder.UpdateFile());
}

TEST(IniFile, AnOutsideReaderSeesWhatWasWritten) {
  if (!QFile::exists("/usr/bin/python3")) GTEST_SKIP() << "/usr/bin/python3 is missing";
  QTemporaryDir dir;
  QString name = dir.filePath("out.ini");
  TIniFile ini(name);
  ini.WriteString("Main", "Title", QString::fromUtf8("Übersicht 50% ; done"));
  ini.WriteInteger("Main", "Count", -12);
  ini.WriteBool("Flags", "Grid", true);
  ini.WriteFloat("Flags", "Zoom", 2.75);
  ASSERT_TRUE(ini.UpdateFile());

  // RawConfigParser without interpolation or inline comments takes % and ; literally, and it folds
  // key names to lowercase, hence title and count.
  const std::optional<QByteArray> out =
      RunPython({"-c",
                 "import configparser, sys\n"
                 "c = configparser.RawConfigParser(interpolation=None,"
                 " inline_comment_prefixes=None)\n"
                 "c.read(sys.argv[1], encoding='cp1252')\n"
                 "print(c['Main']['title'], c['Main']['count'], c['Flags'].getboolean('grid'),"
                 " c['Flags'].getfloat('zoom'), sep='|')\n",
                 name});
  ASSERT_TRUE(out);
  // getboolean turns the written 1 into True, and the float comes back as 2.75.
  EXPECT_EQ(QString::fromUtf8(*out).trimmed(),
            QString::fromUtf8("Übersicht 50% ; done|-12|True|2.75"));
}

}  // namespace
