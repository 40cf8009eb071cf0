// Vendor libraries as drivers bind them (handle, loaded flag, entry table), the unloaders run
// when the main window goes, and the HID system library bound at start-up, all through real
// dlopen of fake libraries built under the makers' file names.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>

#include "platform/dynlib.h"
#include "platform/hid_library.h"
#include "tests/fakes/fake_control.h"

namespace {

const QString FakesDir = QStringLiteral(KAL_FAKES_DIR);

// A driver's module-wide entry pointers for "FakeVendor.dll".
struct TVendorEntries {
  int (*Init)() = nullptr;
  int (*DeviceCount)() = nullptr;
  int (*Read)(int) = nullptr;

  bool AllNull() const { return !Init && !DeviceCount && !Read; }
  bool AllBound() const { return Init && DeviceCount && Read; }
};

// The device count has a newer and an older export name; the newer one is preferred.
TVendorLibrary VendorBinding(const QString& file, TVendorEntries& e,
                             TVendorLibrary::TPlace place = TVendorLibrary::TPlace::PlainName) {
  return TVendorLibrary(file,
                        {{"Vendor_Init", &e.Init},
                         {{"Vendor_DeviceCountNew", "Vendor_DeviceCountOld"}, &e.DeviceCount},
                         {"Vendor_Read", &e.Read}},
                        place);
}

class VendorLibrary : public ::testing::Test {
 protected:
  void SetUp() override { TVendorLibrary::ProgramFolder = FakesDir; }
  void TearDown() override { TVendorLibrary::ProgramFolder.clear(); }
};

}  // namespace

TEST_F(VendorLibrary, BindsEveryEntryTakingTheFirstExportedSpelling) {
  struct Case {
    const char* file;
    const char* countCall;
    int count;
  };
  for (const Case& c : {Case{"FakeVendor.dll", "Vendor_DeviceCountNew()", 2},
                        Case{"FakeVendorOld.dll", "Vendor_DeviceCountOld()", 1}}) {
    SCOPED_TRACE(c.file);
    TFakeControl fake(FakesDir, QString::fromLatin1(c.file));
    TVendorEntries e;
    TVendorLibrary lib = VendorBinding(QString::fromLatin1(c.file), e);
    ASSERT_TRUE(lib.Load());
    EXPECT_TRUE(lib.Loaded());
    ASSERT_TRUE(e.AllBound());
    fake.Script("Vendor_Read", 812);
    EXPECT_EQ(e.Init(), 0);
    EXPECT_EQ(e.DeviceCount(), c.count);
    EXPECT_EQ(e.Read(3), 812);
    EXPECT_EQ(fake.Calls(), (QStringList{"Vendor_Init()", c.countCall, "Vendor_Read(3)"}));
    EXPECT_TRUE(lib.Load());  // loaded once: a second need binds nothing anew
    lib.Unload();
    EXPECT_FALSE(lib.Loaded());
    EXPECT_TRUE(e.AllNull());
  }
}

TEST_F(VendorLibrary, ALibraryLackingAnEntryCountsAsNotLoaded) {
  TVendorEntries e;
  TVendorLibrary lib = VendorBinding(QStringLiteral("FakeVendorPartial.dll"), e);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(lib.Load());
    EXPECT_FALSE(lib.Loaded());
    // The entries found before the missing one are not left behind either.
    EXPECT_TRUE(e.AllNull());
  }
}

TEST_F(VendorLibrary, AFailedLoadIsTriedAgainAtTheNextNeed) {
  QTemporaryDir program;
  TVendorLibrary::ProgramFolder = program.path() + QLatin1Char('/');
  TVendorEntries e;
  TVendorLibrary lib = VendorBinding(QStringLiteral("FakeVendor.dll"), e);
  EXPECT_FALSE(lib.Load());
  EXPECT_TRUE(e.AllNull());
  // The user installs the maker's software; the next start of the device finds it.
  ASSERT_TRUE(QFile::copy(FakesDir + QStringLiteral("libFakeVendor.so"),
                          program.filePath(QStringLiteral("libFakeVendor.so"))));
  ASSERT_TRUE(lib.Load());
  EXPECT_EQ(e.DeviceCount(), 2);
}

TEST_F(VendorLibrary, PlainNamesAlsoSearchTheLoaderPathProgramFolderNamesDoNot) {
  QTemporaryDir program;
  TVendorLibrary::ProgramFolder = program.path() + QLatin1Char('/');
  double (*cosine)(double) = nullptr;
  TVendorLibrary byProgramFolder(QStringLiteral("libm.so.6"), {{"cos", &cosine}},
                                 TVendorLibrary::TPlace::ProgramFolder);
  EXPECT_FALSE(byProgramFolder.Load());
  EXPECT_EQ(cosine, nullptr);
  TVendorLibrary byPlainName(QStringLiteral("libm.so.6"), {{"cos", &cosine}});
  ASSERT_TRUE(byPlainName.Load());
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

  // The program folder alone holds a maker's library that the driver places there.
  TVendorLibrary::ProgramFolder = FakesDir;
  TVendorEntries e;
  TVendorLibrary inProgramFolder =
      VendorBinding(QStringLiteral("FakeVendor.dll"), e, TVendorLibrary::TPlace::ProgramFolder);
  EXPECT_TRUE(inProgramFolder.Load());
}

TEST_F(VendorLibrary, SeveralBindingsOfOneFileShareTheLibraryAndUnloadApart) {
  TFakeControl fake(FakesDir, QStringLiteral("FakeVendor.dll"));
  int (*init)() = nullptr;
  int (*read)(int) = nullptr;
  int (*count)() = nullptr;
  TVendorLibrary io(QStringLiteral("FakeVendor.dll"), {{"Vendor_Init", &init}, {"Vendor_Read", &read}});
  TVendorLibrary list(QStringLiteral("FakeVendor.dll"), {{"Vendor_DeviceCountNew", &count}});
  ASSERT_TRUE(io.Load());
  ASSERT_TRUE(list.Load());
  init();
  io.Unload();
  EXPECT_EQ(read, nullptr);
  EXPECT_EQ(count(), 2);  // still mapped for the other binding
  EXPECT_EQ(fake.Calls(), (QStringList{"Vendor_Init()", "Vendor_DeviceCountNew()"}));
}

namespace {
QStringList Ran;
int (*UnloaderInit)() = nullptr;
TVendorLibrary* Unloaded = nullptr;
void UnloadFirst() {
  Ran << QStringLiteral("first");
  Unloaded->Unload();
}
void UnloadSecond() { Ran << QStringLiteral("second"); }
}  // namespace

TEST_F(VendorLibrary, UnloadersRunOnceEachInRegistrationOrder) {
  TVendorLibrary lib(QStringLiteral("FakeVendor.dll"), {{"Vendor_Init", &UnloaderInit}});
  ASSERT_TRUE(lib.Load());
  Unloaded = &lib;
  Ran.clear();
  RegisterLibraryUnloader(UnloadFirst);
  RegisterLibraryUnloader(UnloadSecond);
  RegisterLibraryUnloader(UnloadFirst);  // classes registered twice register their unloader once
  RunLibraryUnloaders();
  EXPECT_EQ(Ran, (QStringList{"first", "second"}));
  EXPECT_FALSE(lib.Loaded());
  EXPECT_EQ(UnloaderInit, nullptr);
  RunLibraryUnloaders();
  EXPECT_EQ(Ran.size(), 2);
  Unloaded = nullptr;
}

// ---- the HID system library ----

TEST_F(VendorLibrary, HidLibraryIsBoundOnceAndReleased) {
  TVendorLibrary::ProgramFolder = FakesDir + QStringLiteral("hid_full/");
  TFakeControl fake(TVendorLibrary::ProgramFolder, QStringLiteral("libhidapi-hidraw.so.0"));
  BindHidLibrary();
  ASSERT_TRUE(HidAvailable());
  BindHidLibrary();
  ASSERT_TRUE(Hid().Enumerate && Hid().OpenPath && Hid().Write && Hid().SendFeatureReport);
  EXPECT_EQ(Hid().Enumerate(0x0925, 0x1234), nullptr);  // no device attached
  UnbindHidLibrary();
  EXPECT_FALSE(HidAvailable());
  EXPECT_EQ(Hid().Enumerate, nullptr);
  EXPECT_EQ(fake.Calls(), (QStringList{"hid_init()", "hid_enumerate(2341,4660)", "hid_exit()"}));
  UnbindHidLibrary();  // a second close does nothing
  EXPECT_EQ(fake.Calls().size(), 3);
}

TEST_F(VendorLibrary, HidIsNotAvailableWithoutAWholeReadyLibrary) {
  struct Case {
    const char* folder;
    long long initAnswer;
    QStringList calls;
  };
  for (const Case& c : {Case{"hid_partial/", 0, {}},                 // lacks hid_write
                        Case{"hid_full/", -1, {"hid_init()"}}}) {    // initialisation fails
    SCOPED_TRACE(c.folder);
    TVendorLibrary::ProgramFolder = FakesDir + QString::fromLatin1(c.folder);
    TFakeControl fake(TVendorLibrary::ProgramFolder, QStringLiteral("libhidapi-hidraw.so.0"));
    fake.Script("hid_init", c.initAnswer);
    BindHidLibrary();
    EXPECT_FALSE(HidAvailable());
    EXPECT_EQ(Hid().Init, nullptr);
    EXPECT_EQ(Hid().Write, nullptr);
    EXPECT_EQ(fake.Calls(), c.calls);
  }
}

TEST_F(VendorLibrary, TheSystemsHidLibraryBindsEveryFunction) {
  void* system = dlopen("libhidapi-hidraw.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!system) GTEST_SKIP() << "no HID system library on this machine";
  dlclose(system);
  QTemporaryDir program;  // nothing of that name in the program folder
  TVendorLibrary::ProgramFolder = program.path() + QLatin1Char('/');
  BindHidLibrary();
  ASSERT_TRUE(HidAvailable());
  hid_device_info* devices = Hid().Enumerate(0, 0);
  for (hid_device_info* d = devices; d; d = d->next) EXPECT_NE(d->path, nullptr);
  Hid().FreeEnumeration(devices);
  UnbindHidLibrary();
  EXPECT_FALSE(HidAvailable());
}
