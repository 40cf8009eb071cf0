// Vendor libraries as drivers bind them (handle, loaded flag, entry table), the unloaders run
// when the main window goes, and the HID system library bound at start-up, all through real
// dlopen of fake libraries built under the makers' file names.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/dynlib.h"
#include "platform/ftdi_library.h"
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

// ---- the fake pattern beyond integers ----

namespace {

// The calls of "FakeVendor.dll" that take and give floats, doubles and texts.
struct TKindEntries {
  int (*Configure)(float, double, const char*) = nullptr;
  int (*ReadVolts)(int, double*) = nullptr;
  const char* (*ErrorText)(int) = nullptr;
  int (*SerialNumber)(char*, int) = nullptr;
};

TVendorLibrary KindBinding(TKindEntries& e) {
  return TVendorLibrary(QStringLiteral("FakeVendor.dll"),
                        {{"Vendor_Configure", &e.Configure},
                         {"Vendor_ReadVolts", &e.ReadVolts},
                         {"Vendor_ErrorText", &e.ErrorText},
                         {"Vendor_SerialNumber", &e.SerialNumber}});
}

}  // namespace

TEST_F(VendorLibrary, FakesLogFloatsAndDoublesExactlyAndTextsQuotedAndBounded) {
  TFakeControl fake(FakesDir, QStringLiteral("FakeVendor.dll"));
  TKindEntries e;
  TVendorLibrary lib = KindBinding(e);
  ASSERT_TRUE(lib.Load());
  const std::string long70(70, 'x');
  struct Case {
    float Gain;
    double Offset;
    const char* Label;
    QString Logged;
  };
  // A float shows as the float it is, not as the double it widens to (0.1f is not 0.1).
  const Case cases[] = {
      {0.1f, 0.1, "ch A", R"(Vendor_Configure(0.1,0.1,"ch A"))"},
      {1e-7f, -2.5e21, "", R"(Vendor_Configure(1e-07,-2.5e+21,""))"},
      {16777217.0f, 0.30000000000000004, "x", R"(Vendor_Configure(16777216,0.30000000000000004,"x"))"},
      {std::numeric_limits<float>::infinity(), std::nan(""), nullptr,
       "Vendor_Configure(inf,nan,null)"},
      {-0.0f, 5e-324, long70.c_str(),
       "Vendor_Configure(-0,5e-324,\"" + QString(64, QLatin1Char('x')) + "\"...)"},
  };
  for (const Case& c : cases) e.Configure(c.Gain, c.Offset, c.Label);
  QStringList expected;
  for (const Case& c : cases) expected << c.Logged;
  EXPECT_EQ(fake.Calls(), expected);
}

TEST_F(VendorLibrary, FakesAnswerScriptedDoublesAndTextsAndFillOutTextsWithinTheirBuffer) {
  TFakeControl fake(FakesDir, QStringLiteral("FakeVendor.dll"));
  TKindEntries e;
  TVendorLibrary lib = KindBinding(e);
  ASSERT_TRUE(lib.Load());

  // Nothing scripted: the out-parameter keeps its value, the text its fallback.
  double volts = 7.0;
  e.ReadVolts(0, &volts);
  EXPECT_EQ(volts, 7.0);
  EXPECT_STREQ(e.ErrorText(0), "no error");

  fake.ScriptDouble("Vendor_ReadVolts", 1.25);
  fake.ScriptDouble("Vendor_ReadVolts", -3.5);
  fake.ScriptText("Vendor_ErrorText", "timeout");
  fake.ScriptText("Vendor_ErrorText", "overrun");
  std::vector<double> read;
  QStringList texts;
  for (int k = 0; k < 3; ++k) {
    e.ReadVolts(k, &volts);
    read.push_back(volts);
    texts << QString::fromLatin1(e.ErrorText(k));
  }
  EXPECT_EQ(read, (std::vector<double>{1.25, -3.5, -3.5}));  // in order, the last repeating
  EXPECT_EQ(texts, (QStringList{"timeout", "overrun", "overrun"}));

  // A text longer than the buffer is cut to it, terminating zero included; the bytes after the
  // buffer stay as they were.
  struct Case {
    const char* Text;
    int Size;
    std::string Buffer;  // all 12 bytes afterwards
  };
  for (const Case& c : {Case{"SN-0123456789", 8, std::string("SN-0123\0####", 12)},
                        Case{"AB", 8, std::string("AB\0#########", 12)},
                        Case{"AB", 1, std::string("\0###########", 12)},
                        Case{"AB", 0, std::string(12, '#')}}) {
    SCOPED_TRACE(c.Text + std::string(" into ") + std::to_string(c.Size));
    fake.Reset();
    fake.ScriptText("Vendor_SerialNumber", c.Text);
    char buffer[12];
    std::memset(buffer, '#', sizeof buffer);
    e.SerialNumber(buffer, c.Size);
    EXPECT_EQ(std::string(buffer, sizeof buffer), c.Buffer);
  }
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

// ---- the FTDI library ----

TEST_F(VendorLibrary, FtdiLibraryListsOpensAndReadsConvertersInDeviceOrder) {
  UnloadFtdiLibrary();
  TVendorLibrary::ProgramFolder = FakesDir + QStringLiteral("ftdi/");
  TFakeControl fake(TVendorLibrary::ProgramFolder, QStringLiteral("libftdi1.so.2"));
  ASSERT_TRUE(LoadFtdiLibrary());
  // FTDI's own product IDs come first, then ELV's under FTDI's vendor ID.
  for (const char* c : {"fb5f|ELV USB-I/O-Interface|IO1", "6001|FT232R USB UART|X1",
                        "f068|ELV USB-AD-Wandler|UA1"})
    fake.ScriptText("ftdi_device", c);
  const std::vector<TFtdiDeviceInfo> devices = FtdiListDevices();
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].Serial, "X1");
  EXPECT_EQ(devices[1].Description, "ELV USB-AD-Wandler");
  EXPECT_EQ(devices[2].Serial, "IO1");

  TFtdiHandle handle = FtdiOpen(1);
  ASSERT_NE(handle, nullptr);
  EXPECT_TRUE(FtdiSetBaudRate(handle, 38400));
  // What is waiting is counted before it is read, and a read takes no more than asked.
  fake.ScriptText("ftdi_read:UA1", "02 30 32");
  fake.ScriptText("ftdi_read:UA1", "35 30 03");
  EXPECT_EQ(FtdiQueueStatus(handle), 3);
  EXPECT_EQ(FtdiRead(handle, 2).toHex(), "0230");
  EXPECT_EQ(FtdiRead(handle, 9).toHex(), "32353003");
  EXPECT_EQ(FtdiRead(handle, 9), QByteArray()) << "nothing waits: no wait either";
  FtdiClose(handle);
  EXPECT_EQ(FtdiOpen(3), nullptr);
  EXPECT_EQ(fake.Calls(),
            (QStringList{"ftdi_usb_open_dev(\"UA1\")", "ftdi_set_latency_timer(\"UA1\",1)",
                         "ftdi_set_baudrate(\"UA1\",38400)", "ftdi_usb_close(\"UA1\")"}));
  UnloadFtdiLibrary();
  EXPECT_TRUE(FtdiListDevices().empty());
  EXPECT_EQ(FtdiOpen(0), nullptr);
}
