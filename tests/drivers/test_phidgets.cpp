// The Phidgets devices through the fake "phidget20.dll": the port sizes asked of the device in
// the dialog and at the start, the stored ports a read restores, the open by serial number, the
// exchanges of the kinds and their pauses, bad counts and texts, the missing library.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "drivers/usb_daq/phidgets.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

using Phidgets = VendorLibraryTest;

// The message that the pins now follow the device.
constexpr char kFollow[] = "folgen jetzt dem Gerät";

// Types the serial number into the device's dialog and confirms it.
void EnterSerial(TDeviceHarness& h, const QString& text) {
  ASSERT_EQ(h.Configure([&](TDefault_Dlg* d) {
    ASSERT_EQ(RowsOf<TEditProp>(d).size(), 1u);
    RowsOf<TEditProp>(d)[0]->Ed()->Edit->setText(text);
    d->OKBtn->click();
  }), 1);
}

// The kit reports these port sizes.
void ReportSizes(TFakeControl& fake, long long outputs, long long inputs, long long sensors) {
  fake.Script("CPhidgetInterfaceKit_getNumOutputs", outputs);
  fake.Script("CPhidgetInterfaceKit_getNumInputs", inputs);
  fake.Script("CPhidgetInterfaceKit_getNumSensors", sensors);
}

// Types the serial number into the dialog and confirms it; the pins then follow the device,
// and the message says so (naming `change` among the ports that changed).
void EnterSerialFollowing(TDeviceHarness& h, const QString& text,
                          const QString& change = QString::fromUtf8(kFollow)) {
  TDialogScript script;
  script.ExpectMessage(change, IDOK);
  EnterSerial(h, text);
}

}  // namespace

TEST_F(Phidgets, AnInterfaceKitTakesItsSizesFromTheDeviceAndWritesEveryOutputOnce) {
  auto [fake, h] = Board("phidget20.dll", "TPhidgets_IFK");
  ReportSizes(fake, 2, 3, 1);
  const std::string asked = CallsDuring(fake, [&] {
    EnterSerialFollowing(h, QStringLiteral("0"), QStringLiteral("Digitalausgänge: 2 statt 8"));
  });
  EXPECT_EQ(asked,
            "CPhidgetInterfaceKit_open(0,0) | CPhidgetInterfaceKit_getNumOutputs(7) | "
            "CPhidgetInterfaceKit_getNumInputs(7) | CPhidgetInterfaceKit_getNumSensors(7) | "
            "CPhidgetInterfaceKit_close(7)");
  ASSERT_TRUE(h.HasPins(2, 4));
  h.Bench.Set(0, 0).Set(1, 5);
  fake.Script("CPhidgetInterfaceKit_getInputState", 1);
  fake.Script("CPhidgetInterfaceKit_getInputState", 0);
  fake.Script("CPhidgetInterfaceKit_getInputState", 1);
  fake.Script("CPhidgetInterfaceKit_getSensorRawValue", 987);
  // The start asks the device it opened; it reports what the circuit holds, so nothing is said.
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }),
            "CPhidgetInterfaceKit_open(0,-1) | CPhidgetInterfaceKit_getNumOutputs(7) | "
            "CPhidgetInterfaceKit_getNumInputs(7) | CPhidgetInterfaceKit_getNumSensors(7)");
  int64_t waited = 0;
  EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }),
            "CPhidgetInterfaceKit_setOutputState(7,0,0) | "
            "CPhidgetInterfaceKit_setOutputState(7,1,1) | CPhidgetInterfaceKit_read(7) | "
            "CPhidgetInterfaceKit_getInputState(7,0) | CPhidgetInterfaceKit_getInputState(7,1) | "
            "CPhidgetInterfaceKit_getInputState(7,2) | CPhidgetInterfaceKit_read(7) | "
            "CPhidgetInterfaceKit_getSensorRawValue(7,0)");
  EXPECT_EQ(waited, 100);
  const std::vector<Extended> inputs{5, 0, 5, 987};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(h.DeviceInput(i), inputs[size_t(i)]) << i;
  h.Bench.Set(0, 5);
  const std::string second = CallsDuring(fake, [&] { h.Exchange(); });
  EXPECT_EQ(second.substr(0, second.find(" | ")), "CPhidgetInterfaceKit_setOutputState(7,0,1)");
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "CPhidgetInterfaceKit_close(7)");
}

TEST_F(Phidgets, GarbageCountsAndSerialTextsLeaveSanePorts) {
  auto [fake, h] = Board("phidget20.dll", "TPhidgets_IFK");
  ReportSizes(fake, -5, 100000, 3);
  fake.Script("CPhidgetInterfaceKit_getNumSensors.result", 1);  // a failing query
  EnterSerialFollowing(h, QStringLiteral("70000"));
  EXPECT_EQ(h.Device().BaseAddress, uint16_t(70000));  // the low 16 bits
  EXPECT_EQ(h.Hardware().InputCount, 0);
  EXPECT_EQ(h.Hardware().OutputCount, TPhidgets::kMaxPins);
}

TEST_F(Phidgets, ASerialNumberThatIsNoNumberIsRefusedAndTheOldOneStays) {
  auto [fake, h] = Board("phidget20.dll", "TPhidgets_TEMP");
  EnterSerial(h, QStringLiteral("4711"));
  for (const char* text : {"12ab", "", "0x10", "2147483648", "-1"}) {
    SCOPED_TRACE(text);
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("\"Seriennummer\": \"%1\" ist nicht erlaubt.\n"
                                        "Bitte eine Zahl von 0 bis 2147483647 eingeben.")
                             .arg(QString::fromLatin1(text)),
                         IDOK);
    EXPECT_EQ(h.Configure([&](TDefault_Dlg* d) {
      RowsOf<TEditProp>(d).at(0)->Ed()->Edit->setText(QString::fromLatin1(text));
      d->OKBtn->click();
      EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
      d->Button1->click();
    }), 2);
    EXPECT_EQ(h.Device().BaseAddress, 4711);
  }
}

TEST_F(Phidgets, AReadRestoresTheStoredPortsAndTheDeviceIsAskedOnlyAtTheStart) {
  auto [fake, h] = Board("phidget20.dll", "TPhidgets_IFK");
  ReportSizes(fake, 2, 3, 1);
  EnterSerialFollowing(h, QStringLiteral("321"));
  h.Device().Ports[1]->Pins[2]->Description = QStringLiteral("Tür");
  h.Device().RebuildPinList();
  const QByteArray record = DeviceRecord(h.Device());
  TIniSection ini(QStringLiteral("1.HW1"));
  ini.Save(h.Device());

  // Unplugged: every count query fails. Neither the project nor the INI file asks the device.
  fake.Reset();
  for (const char* count : {"CPhidgetInterfaceKit_getNumOutputs.result",
                            "CPhidgetInterfaceKit_getNumInputs.result",
                            "CPhidgetInterfaceKit_getNumSensors.result"})
    fake.Script(count, 5);
  auto copy = ReadNewDevice(QStringLiteral("TPhidgets_IFK"), record);
  ini.Load(*copy);
  EXPECT_EQ(Joined(fake.Calls()), "");
  EXPECT_EQ(copy->BaseAddress, 321);
  EXPECT_EQ(DeviceRecord(*copy), record);
  ASSERT_EQ(copy->Ports[1]->Pins.size(), 3u);
  EXPECT_EQ(copy->Ports[1]->Pins[2]->Description, QStringLiteral("Tür"));

  // Confirming the dialog while it is unplugged changes nothing either.
  EnterSerial(h, QStringLiteral("321"));
  EXPECT_EQ(DeviceRecord(h.Device()), record);
  // A start with it unplugged says nothing; a start with another kit names the difference and
  // keeps the circuit's pins.
  h.Start();
  h.Stop();
  fake.Reset();
  ReportSizes(fake, 4, 3, 8);
  {
    TDialogScript script;
    script.ExpectMessage(QStringLiteral("Digitalausgänge: 4 statt 2\nSensoreingänge: 8 statt 1"),
                         IDOK);
    h.Start();
  }
  EXPECT_TRUE(h.HasPins(2, 4));
  EXPECT_EQ(h.Device().Ports[1]->Pins[2]->Description, QStringLiteral("Tür"));
  h.Stop();
  // The dialog takes the kit's sizes over; the inputs, whose size stays, keep their pins.
  EnterSerialFollowing(h, QStringLiteral("321"));
  EXPECT_TRUE(h.HasPins(4, 11));
  EXPECT_EQ(h.Device().Ports[1]->Pins[2]->Description, QStringLiteral("Tür"));
}

// A difference the start named is not named again while it stands; once the pins have followed
// a kit, the circuit and that kit agree, so the same difference with the first kit plugged in
// again is named again.
TEST_F(Phidgets, ADifferenceIsNamedAgainOnceThePinsFollowedAKitInBetween) {
  auto [fake, h] = Board("phidget20.dll", "TPhidgets_IFK");
  const auto plug = [&fake](long long outputs, long long inputs, long long sensors) {
    fake.Reset();
    ReportSizes(fake, outputs, inputs, sensors);
  };
  plug(2, 3, 1);
  EnterSerialFollowing(h, QStringLiteral("0"));
  const QString difference = QStringLiteral("Digitalausgänge: 4 statt 2\nSensoreingänge: 8 statt 1");
  plug(4, 3, 8);
  {
    TDialogScript script;
    script.ExpectMessage(difference, IDOK);
    h.Start();
  }
  h.Stop();
  EnterSerialFollowing(h, QStringLiteral("0"));  // takes the 4, 3, 8 kit
  plug(2, 3, 1);
  EnterSerialFollowing(h, QStringLiteral("0"));  // and the 2, 3, 1 kit again
  ASSERT_TRUE(h.HasPins(2, 4));
  plug(4, 3, 8);
  {
    TDialogScript script;
    script.ExpectMessage(difference, IDOK);
    h.Start();
  }
  h.Stop();
}

TEST_F(Phidgets, KindsReadTheirValuesWithTheirPauses) {
  struct Case {
    const char* Class;
    const char* Read;       // the read call, or nothing
    const char* Value;      // the call per sensor pin
    bool Real;              // a double value
    int64_t Waited;         // per exchange
  };
  const std::vector<Case> cases = {
      {"TPhidgets_ACCEL", "CPhidgetAccelerometer_read(7) | ",
       "CPhidgetAccelerometer_getAcceleration", true, 10},
      {"TPhidgets_TEMP", "CPhidgetTemperatureSensor_read(7) | ",
       "CPhidgetTemperatureSensor_getTemperature", true, 200},
      {"TPhidgets_Encoder", "", "CPhidgetEncoder_getEncoderPosition", false, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Class);
    auto [fake, h] = Board("phidget20.dll", c.Class);
    EnterSerial(h, QStringLiteral("5"));  // the kind's own sizes: nothing to follow
    if (c.Real)
      fake.ScriptDouble(c.Value, -1.25);
    else
      fake.Script(c.Value, -42);
    h.Start();
    int64_t waited = 0;
    std::string expected = c.Read;
    const int32_t pins = h.Hardware().OutputCount;
    for (int32_t i = 0; i < pins; ++i)
      expected += std::string(i ? " | " : "") + c.Value + "(7," + std::to_string(i) + ")";
    EXPECT_EQ(CallsDuring(fake, [&] { waited = WaitedMs(h, [&] { h.Exchange(); }); }), expected);
    EXPECT_EQ(waited, c.Waited);
    EXPECT_EQ(h.DeviceInput(0), c.Real ? -1.25L : -42.0L);
    h.Stop();
  }
}

TEST_F(Phidgets, ServoPositionsGoOutEveryExchange) {
  auto [fake, h] = Board("phidget20.dll", "TPhidgets_Servo");
  EnterSerial(h, QStringLiteral("9"));
  ASSERT_EQ(h.Hardware().InputCount, 4);
  h.Bench.SetBits(0, 4, 0).Set(2, 90.5);
  h.Start();
  for (int k = 0; k < 2; ++k) {
    const std::string calls = CallsDuring(fake, [&] { h.Exchange(); });
    EXPECT_EQ(calls.substr(0, calls.find("CPhidgetServo_getMotorPosition")),
              "CPhidgetServo_setMotorPosition(7,0,0) | CPhidgetServo_setMotorPosition(7,1,0) | "
              "CPhidgetServo_setMotorPosition(7,2,90.5) | "
              "CPhidgetServo_setMotorPosition(7,3,0) | ");
  }
  h.Stop();
}

TEST_F(Phidgets, WithoutTheLibraryTheDialogWarnsAndIsNotShown) {
  TLibraryMissing missing([] { PhidgetLibrary().Unload(); });
  TDeviceHarness h(QStringLiteral("TPhidgets_TEMP"));
  TDialogScript script;
  script.ExpectMessage(QStringLiteral("Temp. Sensor"), IDOK);
  EXPECT_EQ(h.Hardware().EditProperties(), 2);
}
