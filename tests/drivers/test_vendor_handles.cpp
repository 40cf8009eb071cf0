// The handles that makers' libraries hand out are kept whole: a 64-bit library whose handles are
// pointers gives one beyond 32 bits, and every later call gets it back as it came.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "drivers/usb_daq/labjack/labjack_ud.h"
#include "tests/drivers/vendor_library_fixture.h"

namespace {

using VendorHandles = VendorLibraryTest;

// A handle beyond 32 bits; cut to 32 bits it would read 1234.
constexpr long long kWideHandle = 0x7F000004D2ll;

}  // namespace

TEST_F(VendorHandles, AHandleBeyondThirtyTwoBitsComesBackWhole) {
  struct Case {
    const char* Library;
    const char* Class;
    const char* HandleCall;  // the call whose script gives the handle
    std::function<void(TFakeControl&, TDeviceHarness&)> Prepare;
    std::vector<std::string> Uses;  // calls that get the handle back, "@" standing for it
  };
  const std::vector<Case> cases = {
      {"iowkit.dll", "TWarrior", "IowKitGetDeviceHandle",
       [](TFakeControl&, TDeviceHarness& h) {
         h.Device().BaseAddress = 1;
         h.Bench.SetBits(0, 32, 1);
       },
       {"IowKitGetProductId(@)", "IowKitWrite(@,0,", "IowKitReadImmediate(@)"}},
      {"QLIB32.dll", "TQuancom_USBREL8", "QAPIExtOpenCard",
       [](TFakeControl&, TDeviceHarness& h) {
         h.Device().BaseAddress = 1;
         h.Bench.SetBits(0, 8, 1);
       },
       {"QAPIExtWriteDO8(@,0,1,0)", "QAPIExtCloseCard(@)"}},
      {"phidget20.dll", "TPhidgets_IFK", "CPhidgetInterfaceKit_open",
       [](TFakeControl& fake, TDeviceHarness& h) {
         for (const char* count : {"CPhidgetInterfaceKit_getNumOutputs",
                                   "CPhidgetInterfaceKit_getNumInputs",
                                   "CPhidgetInterfaceKit_getNumSensors"})
           fake.Script(count, 8);
         h.Bench.SetBits(0, 8, 1);
       },
       {"CPhidgetInterfaceKit_setOutputState(@,0,1)", "CPhidgetInterfaceKit_getInputState(@,0)",
        "CPhidgetInterfaceKit_close(@)"}},
      {"FTLib.dll", "TRoboInterface", "GetFtUsbDeviceHandle",
       [](TFakeControl&, TDeviceHarness& h) { h.Device().BaseAddress = 1; },
       {"OpenFtUsbDevice(@)", "GetFtTransferAreaAddress(@)", "CloseFtDevice(@)"}},
      {"LabJackUD.dll", "TLabJack_U3", "OpenLabJack",
       [](TFakeControl&, TDeviceHarness&) { ASSERT_TRUE(ljud::Load()); },
       {"ePut(@,2017,0,0,0)", "AddRequest(@,", "GoOne(@)"}},
  };
  const std::string handle = std::to_string(kWideHandle);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    auto [fake, h] = Board(c.Library, c.Class);
    c.Prepare(fake, h);
    fake.Script(c.HandleCall, kWideHandle);
    h.Start();
    h.Exchange();
    h.Stop();
    const std::string calls = Joined(fake.Calls());
    for (std::string use : c.Uses) {
      use.replace(use.find('@'), 1, handle);
      EXPECT_NE(calls.find(use), std::string::npos) << use << " in " << calls;
    }
    EXPECT_EQ(calls.find("(1234"), std::string::npos) << calls;
  }
}
