// Loading libraries by the Windows-style names drivers give them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/dynlib.h"

TEST(DynLib, CandidateNamesForWindowsAndPlainNames) {
  // The directory part is dropped; the candidates are then the name as given, "lib" plus the stem
  // plus ".so", and the stem plus ".so", where the stem loses a final ".dll" in any case.
  EXPECT_EQ(TDynLib::CandidateNames(QStringLiteral("K8055D.dll")),
            (QStringList{"K8055D.dll", "libK8055D.so", "K8055D.so"}));
  EXPECT_EQ(TDynLib::CandidateNames(QStringLiteral("C:\\Windows\\System32\\FakeIO.DLL")),
            (QStringList{"FakeIO.DLL", "libFakeIO.so", "FakeIO.so"}));
  // A name without ".dll" keeps its whole text as the stem, so "libm.so.6" gives
  // "liblibm.so.6.so".
  EXPECT_EQ(TDynLib::CandidateNames(QStringLiteral("libm.so.6")),
            (QStringList{"libm.so.6", "liblibm.so.6.so", "libm.so.6.so"}));
}

TEST(DynLib, FindsAFakeInTheProgramFolderAndCallsItsExports) {
  TDynLib lib;
  ASSERT_TRUE(lib.Load(QStringLiteral("FakeIO.dll"), QStringLiteral(KAL_FAKES_DIR)))
      << lib.LastError().toStdString();
  // The program folder holds the second candidate, the lib-prefixed one.
  EXPECT_TRUE(lib.LoadedPath().endsWith(QStringLiteral("/libFakeIO.so")));
  auto reset = reinterpret_cast<void (*)()>(lib.Symbol("Fake_Reset"));
  auto open = reinterpret_cast<int (*)(int)>(lib.Symbol("FakeIO_Open"));
  auto script = reinterpret_cast<void (*)(const char*, long long)>(lib.Symbol("Fake_Script"));
  auto read = reinterpret_cast<int (*)(int)>(lib.Symbol("FakeIO_ReadAnalog"));
  auto count = reinterpret_cast<int (*)()>(lib.Symbol("Fake_CallCount"));
  auto call = reinterpret_cast<const char* (*)(int)>(lib.Symbol("Fake_Call"));
  ASSERT_TRUE(reset && open && script && read && count && call);
  EXPECT_EQ(lib.Symbol("NoSuchExport"), nullptr);
  reset();
  // Queues two answers for FakeIO_ReadAnalog, used in order.
  script("FakeIO_ReadAnalog", 100);
  script("FakeIO_ReadAnalog", 200);
  EXPECT_EQ(open(3), 0);
  EXPECT_EQ(read(0), 100);
  EXPECT_EQ(read(1), 200);
  EXPECT_EQ(read(1), 200);  // the last answer repeats
  // One open and three reads make four logged calls, so call(3) is the last read.
  ASSERT_EQ(count(), 4);
  EXPECT_STREQ(call(0), "FakeIO_Open(3)");
  EXPECT_STREQ(call(3), "FakeIO_ReadAnalog(1)");
  lib.Unload();
  EXPECT_FALSE(lib.Loaded());
  // After Unload, Symbol gives null rather than an address from the unloaded library.
  EXPECT_EQ(lib.Symbol("FakeIO_Open"), nullptr);
}

TEST(DynLib, LoaderPathAndMissingLibraries) {
  TDynLib lib;
  QTemporaryDir empty;
  // Found through the loader's path when the program folder lacks it.
  EXPECT_TRUE(lib.Load(QStringLiteral("libm.so.6"), empty.path() + QLatin1Char('/')));
  EXPECT_FALSE(lib.Load(QStringLiteral("NoSuchVendor.dll"), empty.path() + QLatin1Char('/')));
  EXPECT_FALSE(lib.Loaded());
  EXPECT_FALSE(lib.LastError().isEmpty());
  // A file that is no library is refused, not crashed on.
  QFile junk(empty.filePath(QStringLiteral("libJunk.so")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not an ELF file");
  junk.close();
  // "Junk.dll" resolves to libJunk.so in the folder, which the loader has to refuse.
  EXPECT_FALSE(lib.Load(QStringLiteral("Junk.dll"), empty.path() + QLatin1Char('/')));
}
