// Every board behind its maker's library, with the library missing: the run goes on, the
// device calls nothing, and it warns with its caption where it is meant to.
#include <gtest/gtest.h>

#include "drivers/ports_hid/ch341a.h"
#include "drivers/ports_hid/easybus.h"
#include "drivers/ports_hid/k8061.h"
#include "drivers/ports_hid/open_layers.h"
#include "drivers/ports_hid/usb_drav.h"
#include "drivers/usb_daq/hygrosens_usb.h"
#include "drivers/usb_daq/io_warrior.h"
#include "drivers/usb_daq/k8000.h"
#include "drivers/usb_daq/k8055.h"
#include "drivers/usb_daq/labjack/labjack_ud.h"
#include "drivers/usb_daq/meilhaus/meilhaus_libraries.h"
#include "drivers/usb_daq/phidgets.h"
#include "drivers/usb_daq/quancom.h"
#include "drivers/usb_daq/robo_interface.h"
#include "drivers/usb_daq/wasco.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

using MissingVendorLibrary = VendorLibraryTest;

}  // namespace

TEST_F(MissingVendorLibrary, TheRunGoesOnAndTheDeviceCallsNothing) {
  struct Case {
    const char* File;
    void (*Release)();
    const char* Device;
    const char* Caption;  // the warning's caption, nullptr when the device stays silent
    int Warnings;         // at the start (and the stop)
    bool StaysStopped;
  };
  const std::vector<Case> cases = {
      {"K8055D.dll", [] { K8055Library().Unload(); }, "TK8055", nullptr, 0, true},
      {"K8D.dll", [] { K8000Library().Unload(); }, "TK8000", nullptr, 0, true},
      {"iowkit.dll", UnloadIowKit, "TWarrior", "IO-Warrior 24/40", 1, true},
      // The card has no handle: the port does nothing.
      {"QLIB32.dll", [] { QuancomLibrary().Unload(); }, "TQuancom_USBREL8", "Quancom", 1, false},
      {"phidget20.dll", [] { PhidgetLibrary().Unload(); }, "TPhidgets_IFK", "Interface Kit", 2,
       true},
      {"FTLib.dll", [] { FtLibrary().Unload(); }, "TRoboInterface", "ROBO Interface", 1, true},
      // No card is found: every port returns.
      {"USB32IO.DLL", UnloadUsb32IoDll, "THT_USB_32In32Out", nullptr, 0, false},
      {"USB8IO.DLL", UnloadUsb8IoDll, "THT_USB_REL", nullptr, 0, false},
      {"USB8IOADD.DLL", [] { Usb8IoAddLibrary().Unload(); }, "THT_USB_8841", nullptr, 0, false},
      {"B32E.drv", [] { EasyBusDriver().Unload(); }, "TEasyBus", nullptr, 0, true},
      {"UDRAVDLL.dll", [] { UsbDravLibrary().Unload(); }, "TUSBDRAV", "USB-DRAV", 1, true},
      {"CH341DLL.dll", [] { CH341Library().Unload(); }, "TCH341A", "CH341A", 1, true},
      {"K8061.dll", [] { K8061Library().Unload(); }, "TK8061", nullptr, 0, true},
      // The module stays inactive for the run.
      {"LabJackUD.dll", ljud::Unload, "TLabJack_U3", "LabJack U3", 1, false},
      {"LabJackUD.dll", ljud::Unload, "TLabJack_UE9", "LabJack UE9", 1, false},
      {"LabJackUD.dll", ljud::Unload, "TLabJack_UE9_Timer_Counter", "LabJack UE9", 1, false},
      // No board is opened: the port does nothing.
      {"Wasco.dll", wasco::Unload, "TWasco", "Wasco", 1, false},
      {"Oldaapi32.dll", open_layers::Unload, "TOpenLayer_CT", "Data Translation", 1, true},
      {"Oldaapi32.dll", open_layers::Unload, "TOpenLayer_DOUT", "Data Translation", 1, true},
      {"Oldaapi32.dll", open_layers::Unload, "TOpenLayer_AD", "Data Translation", 1, true},
      // The Meilhaus cards warn at the start; their ports do nothing, interrupts included.
      {"ME4000.dll", meilhaus::UnloadME4000, "TME4600", "ME4600", 1, false},
      {"ME8100.dll", meilhaus::UnloadME8100, "TME8100", "Meilhaus ME-8100 Port", 1, false},
      {"ME1000.dll", [] { meilhaus::ME1000Library().Unload(); }, "TME1000",
       "Meilhaus ME-1000 Port", 1, false},
      {"ME1400.dll", meilhaus::UnloadME1400, "TME1400", "Meilhaus ME-1400 Port", 1, false},
      {"ME9x_32.dll", meilhaus::UnloadME9x, "TME94", "Meilhaus ME-94", 1, false},
      {"ME9x_32.dll", meilhaus::UnloadME9x, "TME96", "Meilhaus ME-96", 1, false},
      {"ME630.dll", meilhaus::UnloadME630, "TME630", "ME630", 1, false},
      {"ME1400.dll", [] { meilhaus::CounterLibrary(0)->Unload(); }, "TME8254",
       "Meilhaus 8254-Z", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Device);
    TFakeControl fake(FakesDir(), QString::fromLatin1(c.File));
    TLibraryMissing missing(c.Release);
    fake.Reset();
    TDeviceHarness h(QString::fromLatin1(c.Device));
    TDialogScript script;
    for (int i = 0; i < c.Warnings; ++i) script.ExpectMessage(QString::fromLatin1(c.Caption), IDOK);
    // Every input rises and falls, so that a trigger or clock would fire.
    const int32_t inputs = h.Hardware().InputCount;
    h.Bench.SetBits(0, std::min(inputs, 32), 0xFFFFFFFFu);
    h.Start();
    TComponentBench::Advance(600);
    h.Exchange();
    h.Bench.SetBits(0, std::min(inputs, 32), 0);
    TComponentBench::Advance(600);
    h.Exchange(2);
    EXPECT_EQ(h.Device().Running, !c.StaysStopped);
    h.Stop();
    EXPECT_EQ(Joined(fake.Calls()), "");
    for (int32_t i = 0; i < h.Hardware().OutputCount; ++i) EXPECT_EQ(h.DeviceInput(i), 0.0L) << i;
  }
}
