// The libraries that live as long as the main window, as a user starting and quitting the
// program meets them: the HID system library is bound when the window starts and released when
// it closes; a vendor library that a driver loaded and registered for unloading is freed, once,
// when the window goes. Both are fakes under the real file names in the program folder.
#include <QFile>

#include "app/library_hooks.h"
#include "platform/dynlib.h"
#include "platform/hid_library.h"
#include "tests/app/main_window_fixture.h"
#include "tests/fakes/fake_control.h"

namespace {

int (*VendorInit)() = nullptr;
TVendorLibrary* VendorLibrary = nullptr;
int Unloads = 0;

void UnloadFakeVendor() {
  ++Unloads;
  VendorLibrary->Unload();
}

class DriverLibrariesJourney : public TMainWindowFixture {
 protected:
  void SetUp() override {
    TMainWindowFixture::SetUp();
    InstallDriverLibraryHooks();
    UseFakeLibrary(QStringLiteral("hid_full/libhidapi-hidraw.so.0"));
    UseFakeLibrary(QStringLiteral("libFakeVendor.so"));
  }

  void TearDown() override {
    TMainWindowFixture::TearDown();
    UnbindHidLibrary();
  }
};

}  // namespace

TEST_F(DriverLibrariesJourney, StartBindsHidQuitReleasesItAndUnloadsVendorLibrariesOnce) {
  TFakeControl hid(Folder(), QStringLiteral("libhidapi-hidraw.so.0"));
  TFakeControl vendor(Folder(), QStringLiteral("FakeVendor.dll"));
  TVendorLibrary library(QStringLiteral("FakeVendor.dll"), {{"Vendor_Init", &VendorInit}});
  VendorLibrary = &library;
  Unloads = 0;
  RegisterLibraryUnloader(UnloadFakeVendor);  // as the driver's class registration does

  Launch();
  EXPECT_TRUE(HidAvailable());
  EXPECT_EQ(hid.Calls(), QStringList{"hid_init()"});

  // A device of that maker starts and loads its library on first need.
  ASSERT_TRUE(library.Load());
  EXPECT_EQ(VendorInit(), 0);
  EXPECT_EQ(vendor.Calls(), QStringList{"Vendor_Init()"});

  ASSERT_TRUE(Close());
  EXPECT_FALSE(HidAvailable());
  EXPECT_EQ(hid.Calls(), (QStringList{"hid_init()", "hid_exit()"}));
  EXPECT_TRUE(library.Loaded());  // vendor libraries go with the window itself

  FForm.reset();
  EXPECT_EQ(Unloads, 1);
  EXPECT_FALSE(library.Loaded());
  EXPECT_EQ(VendorInit, nullptr);
  RunLibraryUnloaders();  // nothing is left registered to run twice
  EXPECT_EQ(Unloads, 1);
  VendorLibrary = nullptr;
}
