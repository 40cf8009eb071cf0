/*
 * Tests the helpers for Windows-style paths: taking the file name from a path, and mapping a path
 * to forward slashes with any drive dropped. It also tests finding a file whose stored letter case
 * differs from the case asked for. The search prefers the exact spelling and otherwise takes the
 * first match in name order. It reports nothing for a missing file, a missing folder, an empty
 * path or a folder.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/qt_app.h"

TEST(Files, ExtractAndMapWindowsNames) {
  struct Case { const char* path; const char* name; const char* mapped; };
  // A drive letter is dropped, and its root slash stays only when there is one: C:\Programme
  // becomes /Programme, and D:demo.kal becomes demo.kal. A trailing separator gives an empty name.
  for (Case k : {Case{"C:\\Programme\\Kal\\Settings\\Expkal.ini", "Expkal.ini",
                      "/Programme/Kal/Settings/Expkal.ini"},
                 Case{"Settings\\EXPKAL.INI", "EXPKAL.INI", "Settings/EXPKAL.INI"},
                 Case{"/home/u/a.kal", "a.kal", "/home/u/a.kal"},
                 Case{"D:demo.kal", "demo.kal", "demo.kal"},
                 Case{"plain", "plain", "plain"},
                 Case{"dir\\", "", "dir/"},
                 Case{"", "", ""}}) {
    EXPECT_EQ(ExtractFileName(k.path), k.name) << k.path;
    EXPECT_EQ(MapWindowsPath(k.path), k.mapped) << k.path;
  }
}

TEST(Files, FindsFilesInAnyLetterCase) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QDir root(tmp.path());
  ASSERT_TRUE(root.mkpath("settings/Sub"));
  // Both a.txt and A.txt exist, which needs a case-sensitive file system, so the tie rules below
  // can be checked.
  for (const char* name : {"settings/Expkal.ini", "settings/Sub/Data.DAT", "settings/a.txt",
                           "settings/A.txt"}) {
    QFile f(root.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QString base = tmp.path() + "/";
  struct Case { const char* relative; const char* found; };
  // Backslashes, a leading dot folder and inner dot folders are all accepted in the relative part.
  for (Case k : {Case{"Settings\\EXPKAL.INI", "settings/Expkal.ini"},
                 Case{"settings/sub/data.dat", "settings/Sub/Data.DAT"},
                 Case{".\\SETTINGS\\.\\expkal.ini", "settings/Expkal.ini"},
                 Case{"settings/A.txt", "settings/A.txt"},  // the exact spelling wins
                 Case{"settings/a.TXT", "settings/A.txt"},  // otherwise the first in name order
                 Case{"settings/missing.ini", nullptr},
                 Case{"nofolder/Expkal.ini", nullptr},
                 Case{"", nullptr}}) {
    QString found = FindFileNoCase(base, k.relative);
    if (!k.found) {
      EXPECT_TRUE(found.isEmpty()) << k.relative << " -> " << found.toStdString();
      continue;
    }
    // Paths are compared after cleaning, so dot parts or doubled slashes in the result do not
    // matter.
    EXPECT_EQ(QDir::cleanPath(found), QDir::cleanPath(base + k.found)) << k.relative;
  }
  EXPECT_TRUE(FileExistsNoCase(base + "SETTINGS/expkal.INI"));
  // Native separators in the base and backslashes in the rest are both accepted.
  EXPECT_TRUE(FileExistsNoCase(QDir::toNativeSeparators(base) + "settings\\sub\\DATA.dat"));
  EXPECT_FALSE(FileExistsNoCase(base + "Settings"));  // a folder is not a file
  EXPECT_FALSE(FileExistsNoCase(base + "settings/none"));
}

TEST(Files, ProgramDirIsTheExecutablesFolder) {
  TestApp();
  QString dir = ProgramDir();
  // The folder ends with a slash, so a file name can be appended directly, as the check below
  // does.
  EXPECT_TRUE(dir.endsWith('/'));
  EXPECT_TRUE(QDir::isAbsolutePath(dir));
  EXPECT_TRUE(QFile::exists(dir + QFileInfo(QCoreApplication::applicationFilePath()).fileName()))
      << dir.toStdString();
}
