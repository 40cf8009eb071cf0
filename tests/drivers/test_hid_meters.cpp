// The multimeters on USB-HID against the fake HID system library: the device list and the
// choice among equal meters, the adapter's reports, the four protocols, the device in a circuit
// with the manual clock, records and INI.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>

#include "core/property_dialog.h"
#include "drivers/ports_hid/hid/hid_dmm.h"
#include "platform/dynlib.h"
#include "platform/hid_library.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/drivers/meter_checks.h"
#include "tests/drivers/meter_frames.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/fakes/device_harness.h"
#include "tests/fakes/fake_control.h"

namespace {

constexpr const char* kVc820Adapter = "/dev/hidraw1|1a86|e008|WCH.CN|USB to Serial";
constexpr const char* kM3890D = "/dev/hidraw2|0925|1234|Metex|USB Meter";

// Binds the library, the fake here, and tells whether its calls are there.
bool BindFakeHid() {
  BindHidLibrary();
  return HidAvailable();
}

class HidMeters : public SystemLibraryTest {
 protected:
  HidMeters()
      : SystemLibraryTest("hid_full/", "libhidapi-hidraw.so.0", BindFakeHid, UnbindHidLibrary) {}

  void List(std::initializer_list<const char*> devices) {
    for (const char* d : devices) Fake->ScriptText("hid_device", d);
  }
  void Send(const char* path, const std::vector<std::string>& reports) {
    const std::string name = std::string("hid_read:") + path;
    for (const std::string& r : reports) Fake->ScriptText(name.c_str(), r.c_str());
  }
  // The logged calls of one kind.
  QStringList Calls(const QString& prefix) const {
    QStringList calls;
    for (const QString& c : Fake->Calls())
      if (c.startsWith(prefix)) calls << c;
    return calls;
  }
  // A meter of the class on the device at path, opened as its device would.
  template <class T>
  std::unique_ptr<T> OpenMeter(const char* path) {
    auto meter = Meter<T>(0);
    meter->PollTimer.SetEnabled(false);
    meter->Handle = Hid().OpenPath(path);
    EXPECT_NE(meter->Handle, nullptr);
    return meter;
  }
  static void Close(THIDMultimeter& meter) { Hid().Close(meter.Handle); }
};

// A VC1008 frame: 20 characters, the number (6), the unit (3), the end byte "Z" (5Ah).
QByteArray Vc1008Frame(const char* number, const char* unit) {
  return QByteArray(20, '#') + QByteArray(number) + QByteArray(unit) + QByteArray("Z");
}

}  // namespace

TEST_F(HidMeters, ListShowsMakerAndProductAndSelectsByRankAmongEqualMeters) {
  List({kVc820Adapter, "/dev/hidraw7|046d|c077|Logitech|Mouse", kM3890D,
        "/dev/hidraw3|1a86|e008|WCH.CN|USB to Serial"});
  TDeviceHarness h(QStringLiteral("THID_DMM"));
  auto& dmm = h.DeviceAs<THID_DMM>();
  ASSERT_EQ(dmm.Devices.size(), 5u);
  EXPECT_EQ(dmm.Devices[0].DisplayText, "Kein");
  EXPECT_EQ(dmm.Devices[1].DisplayText, "WCH.CN: USB to Serial");
  EXPECT_EQ(dmm.Devices[3].DisplayText, "Metex: USB Meter[3] = M-3890D USB");
  EXPECT_EQ(Calls("hid_open"), QStringList()) << "listing opens no device";

  struct Case {
    uint16_t Ordinal;
    int32_t Index;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 4}, Case{3, 0}, Case{0, 0}}) {
    TDeviceInfo wanted;
    wanted.VendorID = 0x1a86;
    wanted.ProductID = 0xe008;
    wanted.Ordinal = c.Ordinal;
    EXPECT_EQ(dmm.FindSelected(wanted), c.Index) << "ordinal " << c.Ordinal;
  }
  EXPECT_EQ(dmm.OrdinalOf(4), 2);
  EXPECT_EQ(dmm.OrdinalOf(0), 0);

  // Choosing the second of the two adapters in the dialog stores rank 2; the run opens it.
  h.Configure([&](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), "DMM (USB)");
    EXPECT_FALSE(d->PinBtn->isVisibleTo(d));
    auto* model = dynamic_cast<TComboProp*>(d->Props->Props[0].get());
    auto* driver = dynamic_cast<TComboProp*>(d->Props->Props[1].get());
    ASSERT_TRUE(model && driver);
    EXPECT_EQ(driver->Ed()->Combo->count(), 5);
    model->Ed()->Combo->setCurrentIndex(4);  // VC840
    driver->Ed()->Combo->setCurrentIndex(4);
    d->OKBtn->click();
  });
  EXPECT_EQ(dmm.Name, "VC840 (@USB via Voltcraft 121598)");
  EXPECT_EQ(dmm.MeterType, 2);
  EXPECT_NE(dynamic_cast<TVC8x0USB*>(&dmm.Meter()), nullptr);
  EXPECT_EQ(dmm.Selected.Ordinal, 2);
  EXPECT_EQ(dmm.Selected.DevicePath, "/dev/hidraw3");
  Fake->Reset();
  List({kVc820Adapter, "/dev/hidraw3|1a86|e008|WCH.CN|USB to Serial"});
  h.Start();
  EXPECT_EQ(Calls("hid_open"), QStringList{"hid_open_path(\"/dev/hidraw3\")"});
  h.Stop();
  EXPECT_EQ(Calls("hid_close"), QStringList{"hid_close(\"/dev/hidraw3\")"});
}

TEST_F(HidMeters, ModelsChooseProtocolAndPins) {
  TLanguageGuard german(0);
  TDeviceHarness h(QStringLiteral("THID_DMM"));
  auto& dmm = h.DeviceAs<THID_DMM>();
  EXPECT_EQ(dmm.Name, "Multimeter M-3890D USB");
  EXPECT_EQ(dmm.ModelList.size(), 7);
  EXPECT_NE(dynamic_cast<TMetexHID*>(&dmm.Meter()), nullptr);
  EXPECT_EQ(PinTexts(dmm), (QStringList{"Kanal 1/K1", "Kanal 2/K2", "Kanal 3/K3", "Overrange/OL",
                                        "Error/ERR"}));
  EXPECT_EQ(h.Hardware().Prefix, "DMM");
  for (auto [model, code] : {std::pair{"VC840 (@USB via Voltcraft 121598)", 2},
                             std::pair{"VC940 (@USB via Voltcraft 121598)", 1},
                             std::pair{"VC1008", 3}, std::pair{"VC 820", 0}})
    EXPECT_EQ(THID_DMM::TypeCodeOf(QString::fromLatin1(model)), code) << model;
  dmm.SetMeterType(2);
  dmm.RebuildPinList();
  EXPECT_EQ(PinTexts(dmm), (QStringList{"Kanal 1/K1", "Error/ERR"}));
  {
    TLanguageGuard english(1);  // the channel names are the same in every language
    dmm.SetMeterType(3);
    dmm.RebuildPinList();
    EXPECT_EQ(PinTexts(dmm), (QStringList{"Kanal 1/K1", "Error/ERR"}));
  }
  EXPECT_EQ(dmm.InPort().GetInputValue(1), 5.0L) << "no valid reading at design time";
}

TEST_F(HidMeters, AdapterReportsCarryUpToSevenBytesWhateverTheirCountSays) {
  List({kVc820Adapter});
  auto meter = OpenMeter<TVC8x0USB>("/dev/hidraw1");
  struct Case {
    std::string Report;
    QByteArray Frame;  // collected after it
  };
  const std::vector<Case> cases = {
      {"F3 31 32 33", "123"},
      {"F0 31 32 33", ""},
      {"F2 41 42 43 44 45 46 47", "AB"},
      {"FF 01 02 03 04 05 06 07 08 09", QByteArray::fromHex("01020304050607")},  // too long
      {"F5 41", "A"},                                                          // cut short
      {"F9", ""},
  };
  for (const Case& c : cases) {
    meter->Frame.clear();
    Send("/dev/hidraw1", {c.Report});
    meter->ReadReports();
    EXPECT_EQ(meter->Frame.toHex(), c.Frame.toHex()) << c.Report;
  }
  // Noise that never ends a frame keeps a bounded tail.
  meter->Frame.clear();
  Send("/dev/hidraw1", std::vector<std::string>(80, "F7 11 22 33 44 55 66 77"));
  meter->ReadReports();
  EXPECT_EQ(meter->Frame.size(), 256);
  for (const QString& c : Calls("hid_read_timeout"))
    EXPECT_TRUE(c.endsWith(",0)")) << "a blocking read: " << c.toStdString();
  Close(*meter);
}

TEST_F(HidMeters, EndBytesDecodeWithTheSerialMetersDecoders) {
  List({kVc820Adapter});
  auto vc820 = OpenMeter<TVC8x0USB>("/dev/hidraw1");
  // An E8h inside the first 13 bytes ends nothing.
  QByteArray frame = Vc820Frame({1, 2, 3, 4}, {13, 29, 85, 102});
  Send("/dev/hidraw1", AdapterReports(QByteArray(1, char(0xE8)) + frame));
  vc820->ReadReports();
  EXPECT_DOUBLE_EQ(double(vc820->GetKanalWert(1)), 0) << "a 15-byte frame ending at its 15th";
  Send("/dev/hidraw1", AdapterReports(frame));
  vc820->ReadReports();
  EXPECT_DOUBLE_EQ(double(vc820->GetKanalWert(1)), -0.001234);
  EXPECT_EQ(vc820->DisplayText, "-1.234 mV");
  EXPECT_EQ(vc820->Countdown, 20);
  Close(*vc820);

  auto vc920 = OpenMeter<TVC9x0USB>("/dev/hidraw1");
  const QByteArray digits = Vc920Frame({1, 2, 3, 4, 5}, 2, 1);
  // A CR without the leading 8Ah only clears the frame.
  Send("/dev/hidraw1", AdapterReports(digits + "\r\r" + QByteArray(1, char(0x8A)) + digits + "\r"));
  vc920->ReadReports();
  EXPECT_NEAR(double(vc920->GetKanalWert(1)), 12.345, 1e-9);
  EXPECT_EQ(vc920->DisplayText, " 12.345 V");
  Close(*vc920);
}

TEST_F(HidMeters, Vc1008WaitsOutOverloadsAndRangeChanges) {
  auto meter = Meter<TVC1008>(3);
  meter->PollTimer.SetEnabled(false);
  const auto frames = [](int n, const char* number, const char* unit) {
    return std::vector<TFrameCase>(size_t(n), TFrameCase{Vc1008Frame(number, unit), {9}, ""});
  };
  // A new point position drops that frame and the five after it.
  Check(*meter, frames(6, " 1.234", "mV "));
  Check(*meter, {{Vc1008Frame(" 1.234", "mV "), {0.001234}, " 1.234 mV "}});
  // Three overloads in a row are dropped, the fourth shows.
  Check(*meter, frames(3, " 0.L  ", "M? "));
  Check(*meter, {{Vc1008Frame(" 0.L  ", "M? "), {0}, " O.L MOhm "},
                 {Vc1008Frame(" 12.34", "uA "), {9}, ""}});
  Check(*meter, frames(5, " 56.78", "uA "));
  Check(*meter, {{Vc1008Frame(" 56.78", "uA "), {56.78e-6}, " 56.78 \xB5" "A "},
                 {Vc1008Frame(" 47.11", "k? "), {47110}, " 47.11 kOhm "}});
  meter->DisplayText.clear();
  Check(*meter, {{QByteArray("short"), {9}, ""}});  // cut frames read blanks, never past the end
}

TEST_F(HidMeters, M3890DReadsThreeDisplaysFromTwoReports) {
  List({kM3890D});
  auto meter = OpenMeter<TMetexHID>("/dev/hidraw2");
  ASSERT_EQ(meter->KanalAnz(), 4);
  EXPECT_EQ(meter->LongNames.value(3), "Overrange");
  // The reports as read, without the report ID that counts as frame bytes 0 and 9. Display 1:
  // sign (bit 16) and the point after character 2 (bit 14), "12" "34", unit code 01h (V);
  // display 2: "05" "67", no unit; display 3: the point after character 1 (bits 86 and 87),
  // "10" "00", unit V; the second report ends in FAh.
  // One tick takes both reports.
  Send("/dev/hidraw2", {"05 00 12 34 00 01 05 67", "06 00 10 00 00 00 00 FA"});
  meter->TimerTick();
  EXPECT_TRUE(meter->DataValid);
  EXPECT_TRUE(meter->Frame.isEmpty());
  EXPECT_EQ(meter->DisplayText, "-12.34 V");
  EXPECT_DOUBLE_EQ(double(meter->GetKanalWert(1)), -12.34);
  EXPECT_DOUBLE_EQ(double(meter->GetKanalWert(2)), 567);
  EXPECT_DOUBLE_EQ(double(meter->GetKanalWert(3)), 1.0);
  EXPECT_DOUBLE_EQ(double(meter->GetKanalWert(4)), 0);
  // A meter that answers every request has a reading or more waiting at each tick: the tick
  // takes all of them and shows the last, and half a reading waits for its second report. A
  // nibble Fh shows "?": overrange.
  Send("/dev/hidraw2", {"05 00 12 34 00 01 05 67", "06 00 10 00 00 00 00 FA",
                        "00 00 F0 00 00 20 00 00", "06 00 10 00 00 00 00 FA",
                        "05 00 12 34 00 01 05 67"});
  meter->TimerTick();
  EXPECT_EQ(meter->DisplayText, "?000 Ohm");
  EXPECT_DOUBLE_EQ(double(meter->GetKanalWert(4)), 5.0);
  EXPECT_EQ(meter->Frame.size(), 9);
  Send("/dev/hidraw2", {"06 00 10 00 00 00 00 FA"});
  meter->TimerTick();
  EXPECT_EQ(meter->DisplayText, "-12.34 V");
  EXPECT_TRUE(meter->Frame.isEmpty());
  // A request that cannot be written invalidates the reading.
  Fake->Script("hid_write", -1);
  meter->SendRequest();
  EXPECT_FALSE(meter->DataValid);
  EXPECT_DOUBLE_EQ(double(meter->GetKanalWert(4)), 0);
  EXPECT_EQ(Calls("hid_write").value(0), "hid_write(\"/dev/hidraw2\",\"00 41 41\")");
  EXPECT_EQ(TMetexHID::UnitText(3, 0xE3), "°F");
  EXPECT_EQ(TMetexHID::UnitText(2, 0x42), "");
  Close(*meter);
}

TEST_F(HidMeters, StartSendsBaudAndRequestThenFlushesAndPolls) {
  struct Case {
    uint8_t Code;
    QStringList Sent;
  };
  const std::vector<Case> cases = {
      {2, {"hid_send_feature_report(\"/dev/hidraw1\",\"00 18 09 00 00 03 00 00 00\")"}},
      {3, {"hid_send_feature_report(\"/dev/hidraw1\",\"00 80 25 00 00 03 00 00 00\")",
           "hid_write(\"/dev/hidraw1\",\"00 02 5A 00 00 00 00 00 00\")"}},
      {0, {"hid_write(\"/dev/hidraw1\",\"00 41 41\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Code));
    Fake->Reset();
    List({kVc820Adapter});
    TDeviceHarness h(QStringLiteral("THID_DMM"));
    auto& dmm = h.DeviceAs<THID_DMM>();
    dmm.SetMeterType(c.Code);
    dmm.Selected.CopyFrom(dmm.Devices[1]);
    dmm.Selected.Ordinal = 1;
    // Reports from before the start are stale: the start flushes them.
    Send("/dev/hidraw1", {"F3 01 02 03", "F3 01 02 03"});
    h.Start();
    QStringList sent = Calls("hid_send");
    sent += Calls("hid_write");
    EXPECT_EQ(sent, c.Sent);
    EXPECT_TRUE(dmm.Meter().Frame.isEmpty());
    EXPECT_TRUE(dmm.Meter().PollTimer.Enabled());
    h.Stop();
    EXPECT_FALSE(dmm.Meter().PollTimer.Enabled());
  }
}

TEST_F(HidMeters, Vc820InACircuitShowsItsReadingAndErrorAfterUnplugging) {
  List({kVc820Adapter});
  TDeviceHarness h(QStringLiteral("THID_DMM"));
  auto& dmm = h.DeviceAs<THID_DMM>();
  dmm.SetMeterType(2);
  dmm.RebuildPinList();
  dmm.Selected.CopyFrom(dmm.Devices[1]);
  dmm.Selected.Ordinal = 1;
  h.Start();
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(1), 5.0L) << "no reading yet";
  Send("/dev/hidraw1", AdapterReports(Vc820Frame({0, 0, 5, 0}, {61, 102})));
  TComponentBench::Advance(200);
  h.Exchange();
  EXPECT_NEAR(double(h.DeviceInput(0)), 5.0, 1e-12);
  // The first tick after a frame counts it as fresh; the reading stays valid for 20 ticks.
  TComponentBench::Advance(200);
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(1), 0.0L);
  Send("/dev/hidraw1", {"gone"});
  TComponentBench::Advance(19 * 200);
  h.Exchange();
  EXPECT_NEAR(double(h.DeviceInput(0)), 5.0, 1e-12) << "still within its 20 ticks";
  TComponentBench::Advance(2 * 200);
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(0), 0.0L);
  EXPECT_EQ(h.DeviceInput(1), 5.0L);
  h.Stop();
}

TEST_F(HidMeters, RecordKeepsIdsAsFourRawBytesAndIniTheRank) {
  List({kVc820Adapter, "/dev/hidraw3|1a86|e008|WCH.CN|USB to Serial"});
  TDeviceHarness h(QStringLiteral("THID_DMM"));
  auto& dmm = h.DeviceAs<THID_DMM>();
  dmm.Name = QStringLiteral("VC840 (@USB via Voltcraft 121598)");
  dmm.SetMeterType(2);
  dmm.RebuildPinList();
  dmm.Selected.CopyFrom(dmm.Devices[2]);
  dmm.Selected.Ordinal = 2;

  EXPECT_EQ(DeviceRecord(dmm).right(4).toHex(), "861a08e0");
  auto copy = h.RoundTrip();
  auto* read = dynamic_cast<THID_DMM*>(copy->Device.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Name, dmm.Name);
  EXPECT_EQ(read->MeterType, 2);
  EXPECT_EQ(read->Selected.VendorID, 0x1a86);
  EXPECT_EQ(read->Selected.ProductID, 0xe008);
  EXPECT_EQ(read->Selected.Ordinal, 2);
  EXPECT_EQ(read->FindSelected(read->Selected), 2);

  // INI: the rank as "DeviceIndex"; a section without it means the first.
  TIniSection ini(QStringLiteral("1.HW1"));
  ini.Save(dmm);
  EXPECT_EQ(ini.Text("DeviceIndex"), "0002");
  ini.Load(*read);
  EXPECT_EQ(read->Selected.Ordinal, 2);
  ini.Load(*read, QStringLiteral("other"));
  EXPECT_EQ(read->Selected.Ordinal, 1);
  // An unknown model name loads the M-3890D protocol and keeps the name.
  read->Name = QStringLiteral("VC 9999");
  EXPECT_EQ(THID_DMM::TypeCodeOf(read->Name), 0);
}

TEST_F(HidMeters, NoHidLibraryListsOnlyNone) {
  UnbindHidLibrary();
  TDeviceHarness h(QStringLiteral("THID_DMM"));
  auto& dmm = h.DeviceAs<THID_DMM>();
  EXPECT_EQ(dmm.Devices.size(), 1u);
  h.Start();
  EXPECT_EQ(dmm.Handle, nullptr);
  TComponentBench::Advance(400);
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(4), 5.0L);
  h.Stop();
}
