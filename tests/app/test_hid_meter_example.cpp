// A VC 820 on its USB cable: the HID multimeter placed in the real main window, set to the
// VC820 model and to the cable's HID adapter through its dialog, its reading and its "Error" pin
// wired to panel displays. The HID system library in the program folder is the fake with one
// adapter listed: while the run goes its readings reach the display, and when the cable is
// unplugged the reading is zeroed and the error LED lights after four seconds. Saved and opened
// again, the device keeps its model and its adapter.
//
// With KAL_WRITE_EXAMPLE set to a file name the saved project is also copied there; that is
// how examples/hid_meter.prj was made. Without the meter the example shows the error LED lit.
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include "app/library_hooks.h"
#include "core/property_dialog.h"
#include "drivers/ports_hid/hid/hid_dmm.h"
#include "panel/design.h"
#include "panel_instruments/decorations.h"
#include "panel_instruments/leds.h"
#include "panel_instruments/numeric_displays.h"
#include "platform/dynlib.h"
#include "platform/hid_library.h"
#include "tests/app/circuit_draft.h"
#include "tests/app/serial_journey.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/drivers/meter_frames.h"
#include "tests/fakes/fake_control.h"

namespace {

constexpr const char* kAdapter = "/dev/hidraw0";

class HidMeterJourney : public TSerialJourneyFixture {
 protected:
  void SetUp() override {
    TSerialJourneyFixture::SetUp();
    InstallDriverLibraryHooks();
    UseFakeLibrary(QStringLiteral("hid_full/libhidapi-hidraw.so.0"));
  }
  void TearDown() override {
    TSerialJourneyFixture::TearDown();
    UnbindHidLibrary();
  }
  // Readings as the adapter queues them: every frame in reports of up to seven bytes.
  static void Send(TFakeControl& hid, const QByteArray& frame, int times) {
    const std::string name = std::string("hid_read:") + kAdapter;
    for (int i = 0; i < times; ++i)
      for (const std::string& report : AdapterReports(frame))
        hid.ScriptText(name.c_str(), report.c_str());
  }
};

}  // namespace

TEST_F(HidMeterJourney, AVc820OnUsbShowsItsReadingAndItsUnplugging) {
  TFakeControl hid(Folder(), QStringLiteral("libhidapi-hidraw.so.0"));
  hid.ScriptText("hid_device", "/dev/hidraw0|1a86|e008|WCH.CN|USB to Serial");
  TForm1& form = Launch();
  ASSERT_TRUE(HidAvailable());

  // The meter from the library comes as the VC820; its reading and "Error" go to the panel.
  std::unique_ptr<TIOInterface> device = NewDevice(QStringLiteral("THID_DMM"));
  {
    auto& preset = dynamic_cast<THID_DMM&>(*device);
    preset.Name = QStringLiteral("VC820 (@USB via Voltcraft 121598)");
    preset.SetMeterType(THID_DMM::TypeCodeOf(preset.Name));
    preset.RebuildPinList();
  }
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(std::move(device), 2, {"TBTNumDisplay", "TBTLed"}, hw));
  TPlatine& sheet = *form.CurrentSheet;

  // The user confirms the model and picks the cable's adapter in the device's dialog.
  ASSERT_NO_FATAL_FAILURE(PickInDeviceDialog(
      *hw, {"VC820 (@USB via Voltcraft 121598)", "WCH.CN: USB to Serial"}));
  auto& dmm = dynamic_cast<THID_DMM&>(*hw->Device);
  EXPECT_EQ(dmm.MeterType, 2);
  EXPECT_EQ(dmm.Selected.DevicePath, kAdapter);
  ASSERT_EQ(hw->Outputs.Count(), 2);
  TNumDisplay& volts = ElementOf<TNumDisplay>(All(sheet, "TBTNumDisplay").at(0));
  TPLED& error = ElementOf<TPLED>(All(sheet, "TBTLed").at(0));
  volts.move(20, 40);
  volts.SetNDEinheit(QStringLiteral("V"));
  error.move(200, 60);
  error.Farbe1 = clRed;
  auto label = [](const QString& text, int x, int y) { return Label(text, x, y, 170); };
  label(QStringLiteral("VC820 an USB (HID)"), 20, 8)->Font.Style = fsBold;
  label(QStringLiteral("Fehler / kein Messgerät"), 230, 62);
  Label(QStringLiteral("Braucht das VC820 am USB-Kabel 121598 und Zugriff"), 20, 90, 400);
  Label(QStringLiteral("auf /dev/hidraw* (siehe README)."), 20, 108, 400);
  Frontplatte->resize(420, 160);

  SaveExample(form, QStringLiteral("hid_meter.prj"));

  // The run: the meter shows 5.000 V; the adapter queues its readings.
  StartRun(form);
  EXPECT_NE(dmm.Handle, nullptr);
  Send(hid, Vc820Frame({0, 0, 5, 0}, {61, 102}), 20);
  EXPECT_TRUE(Reaches(volts, 5.0));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !error.Eingeschaltet; }, 5000));
  // Unplugged: the reading is dropped after its 20 ticks, and the error LED lights.
  hid.ScriptText((std::string("hid_read:") + kAdapter).c_str(), "gone");
  EXPECT_TRUE(QTest::qWaitFor([&] { return error.Eingeschaltet; }, 8000));
  EXPECT_EQ(volts.GetNDValue(), 0.0);
  StopRun(form);
  EXPECT_EQ(dmm.Handle, nullptr) << "the device is closed at the stop";

  // Opened again, the meter keeps its model and its adapter.
  TBTHardware* again = Reopen(form, QStringLiteral("hid_meter.prj"));
  ASSERT_TRUE(again);
  auto& reopened = dynamic_cast<THID_DMM&>(*again->Device);
  EXPECT_EQ(reopened.Name, "VC820 (@USB via Voltcraft 121598)");
  EXPECT_EQ(reopened.MeterType, 2);
  EXPECT_EQ(reopened.Selected.VendorID, 0x1a86);
  EXPECT_EQ(reopened.FindSelected(reopened.Selected), 1);
  ASSERT_TRUE(Close());
}

TEST_F(HidMeterJourney, AnM3890DThatAnswersEveryRequestShowsItsNewestReading) {
  TFakeControl hid(Folder(), QStringLiteral("libhidapi-hidraw.so.0"));
  hid.ScriptText("hid_device", "/dev/hidraw0|0925|1234|Metex|USB Meter");
  TForm1& form = Launch();
  ASSERT_TRUE(HidAvailable());
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QStringLiteral("THID_DMM")), 5, {"TBTNumDisplay"}, hw));
  ASSERT_NO_FATAL_FAILURE(
      PickInDeviceDialog(*hw, {"Multimeter M-3890D USB", "Metex: USB Meter[1] = M-3890D USB"}));
  TNumDisplay& volts = ElementOf<TNumDisplay>(All(*form.CurrentSheet, "TBTNumDisplay").at(0));
  StartRun(form);
  // A reading is two reports; the meter has answered ten requests with -12.34 V before it
  // reads -56.78 V. The next poll takes them all: the display shows the newest at once, not
  // a poll per report later.
  const auto requests = [&] { return hid.Calls().filter(QStringLiteral("\"00 41 41\"")).size(); };
  const std::string name = std::string("hid_read:") + kAdapter;
  for (int i = 0; i <= 10; ++i) {
    hid.ScriptText(name.c_str(), i < 10 ? "05 00 12 34 00 01 05 67" : "05 00 56 78 00 01 05 67");
    hid.ScriptText(name.c_str(), "06 00 10 00 00 00 00 FA");
  }
  const qsizetype before = requests();
  EXPECT_TRUE(Reaches(volts, -56.78));
  EXPECT_LE(requests() - before, 2) << "polls until the newest reading showed";
  StopRun(form);
  QuitWithoutSaving();
}

// Marked "Zur Laufzeit einstellbar", the meter's dialog is cancelled and confirmed during the run
// through the front panel's configuration: the reading and "Error" stay as they were (the device
// opened again is no new run), and the meter reads on. Confirmed with a second adapter, where no
// meter answers, the dialog drops the first adapter's reading at once.
TEST_F(HidMeterJourney, TheReadingOutlastsTheDialogDuringTheRun) {
  TFakeControl hid(Folder(), QStringLiteral("libhidapi-hidraw.so.0"));
  hid.ScriptText("hid_device", "/dev/hidraw0|0925|1234|Metex|USB Meter");
  hid.ScriptText("hid_device", "/dev/hidraw1|0925|1234|Metex|USB Meter");
  TForm1& form = Launch();
  ASSERT_TRUE(HidAvailable());
  TBTHardware* hw = nullptr;
  ASSERT_NO_FATAL_FAILURE(PasteMeter(NewDevice(QStringLiteral("THID_DMM")), 5,
                                     {"TBTNumDisplay", "TBTNumDisplay", "TBTNumDisplay",
                                      "TBTNumDisplay", "TBTNumDisplay"},
                                     hw));
  ASSERT_NO_FATAL_FAILURE(EditDevice(*hw, [](TDefault_Dlg* dialog) {
    auto* driver = dynamic_cast<TComboProp*>(dialog->Props->Props.at(1).get());
    ASSERT_TRUE(driver);
    Pick(*driver, QStringLiteral("Metex: USB Meter[1] = M-3890D USB"));
    AllowAtRunTime(dialog);
  }));
  Frontplatte->Options.InternalBtn = true;
  const std::vector<TNumDisplay*> shown =
      ElementsByNumber<TNumDisplay>(*form.TopSheet, "TBTNumDisplay", 5);
  TNumDisplay& volts = *shown[0];
  TNumDisplay& error = *shown[4];
  const std::string name = std::string("hid_read:") + kAdapter;
  const auto reading = [&](const char* first) {
    hid.ScriptText(name.c_str(), first);
    hid.ScriptText(name.c_str(), "06 00 10 00 00 00 00 FA");
  };

  StartRun(form);
  reading("05 00 12 34 00 01 05 67");
  ASSERT_TRUE(Reaches(volts, -12.34));
  ASSERT_TRUE(Reaches(error, 0.0));
  for (const auto& answer : {std::function<void(TDefault_Dlg*)>(
                                 [](TDefault_Dlg* dialog) { dialog->Button1->click(); }),
                             std::function<void(TDefault_Dlg*)>(
                                 [](TDefault_Dlg* dialog) { dialog->OKBtn->click(); })}) {
    ConfigureDuringRun(*hw, answer);
    Cycles(form, 10);
    EXPECT_EQ(volts.GetNDValue(), -12.34) << "the display lost the reading";
    EXPECT_EQ(error.GetNDValue(), 0.0) << "the meter's error pin rose";
  }
  reading("05 00 56 78 00 01 05 67");
  EXPECT_TRUE(Reaches(volts, -56.78)) << "the meter reads no more";

  ConfigureDuringRun(*hw, [](TDefault_Dlg* dialog) {
    auto* driver = dynamic_cast<TComboProp*>(dialog->Props->Props.at(0).get());
    ASSERT_TRUE(driver);
    Pick(*driver, QStringLiteral("Metex: USB Meter[2] = M-3890D USB"));
    dialog->OKBtn->click();
  });
  Cycles(form, 3);
  EXPECT_EQ(volts.GetNDValue(), 0.0) << "the first adapter's reading is shown";
  EXPECT_EQ(error.GetNDValue(), 5.0) << "the first adapter's reading counts as valid";
  StopRun(form);
  QuitWithoutSaving();
}
