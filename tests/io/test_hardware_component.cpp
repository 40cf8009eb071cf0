// The hardware component: pins mapped from its device, the per-cycle exchange, records with
// the device inside (and the older component names), the hint and the configuration dialog.
#include <gtest/gtest.h>

#include "core/class_registry.h"
#include "core/property_dialog.h"
#include "core/run_failure.h"
#include "editor/palette.h"
#include "io/pin_editor.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include "platform/clock.h"
#include "tests/support/component_bench.h"
#include "platform/port_io.h"
#include "tests/fakes/device_harness.h"
#include "tests/io/io_fixtures.h"

namespace {

// Drivers that override the value hooks, at port and at device level: each logs what it was
// given and answers reads with a value of its own, 100 + index or 200 + index.
class TLoggingOutPort : public TDOutPort {
 public:
  void SetOutputValue(int32_t index, Extended value) override {
    Log.push_back({index, value});
    TDOutPort::SetOutputValue(index, value);
  }
  std::vector<std::pair<int32_t, Extended>> Log;
};
class TAnsweringInPort : public TDInPort {
 public:
  Extended GetInputValue(int32_t index) override { return 100 + index; }
};
class THookedPortsDevice : public TTestDevice89 {
 public:
  void Create() override {
    TIOInterface::Create();
    AddPort<TLoggingOutPort>();
    AddPort<TAnsweringInPort>();
    RebuildPinList();
  }
  void MachEsJetzt() override {}
};
class THookedDevice : public TTestDevice89 {
 public:
  void SetOutputValue(int32_t index, Extended value) override {
    Log.push_back({index, value});
    TTestDevice89::SetOutputValue(index, value);
  }
  Extended GetInputValue(int32_t index) override { return 200 + index; }
  std::vector<std::pair<int32_t, Extended>> Log;
};

// Keeps the levels its digital outputs hold when it starts.
template <class TBase>
class TStartRecording : public TBase {
 public:
  void SimStart() override {
    AtStart.clear();
    for (auto& pin : this->Ports[0]->Pins) AtStart.push_back(pin->Value);
    TBase::SimStart();
  }
  std::vector<Extended> AtStart;
};
using TStartRecordingDevice = TStartRecording<TTestDevice89>;
using TStartRecordingHookedDevice = TStartRecording<THookedDevice>;

static_assert(KeepsStockValueHooks<TDOutPort>() && KeepsStockValueHooks<TTestDevice89>());
static_assert(!KeepsStockValueHooks<TLoggingOutPort>() &&
              !KeepsStockValueHooks<TAnsweringInPort>() && !KeepsStockValueHooks<THookedDevice>());

// Sets its digital inputs, waits 3 ms (the cycle callback moves the manual clock), then sets
// "EXTRA".
class TWaitingDevice : public TTestDevice89 {
 public:
  void MachEsJetzt() override {
    Ports[1]->SetBits16(0x0F);
    Ports[2]->WaitMs(3);
    Ports[2]->Pins[0]->SetValue(1.0L);
  }
};

// Sets its digital inputs, lets the clock move on without waiting, then sets "EXTRA".
class TClockMovingDevice : public TTestDevice89 {
 public:
  void MachEsJetzt() override {
    Ports[1]->SetBits16(0x0F);
    TComponentBench::Clock().Counter += 2'000'000;
    Ports[2]->Pins[0]->SetValue(1.0L);
  }
};

// A device behind a maker's library that is not on this machine.
class TLibraryDevice : public TTestDevice89 {
 public:
  void SimStart() override {
    if (!FLibrary.Load()) return;  // stays stopped, as the library devices do
    TTestDevice89::SimStart();
  }

 private:
  TVendorLibrary FLibrary{QStringLiteral("NoSuchMaker.dll"), {}};
};

// Builds its ports anew whenever it reads its record, as a device whose kind or type chooses
// its ports does.
class TRebuildingDevice : public TTestDevice89 {
 public:
  void readFromStream(TStream& stream, TReader& reader) override {
    FreePorts();
    AddTestPorts();
    TTestDevice89::readFromStream(stream, reader);
  }
};

// A port whose stop fails, as a stop that writes to a line or library that refuses it does.
class TFailingStopPort : public TDInPort {
 public:
  void SimStop() override { throw std::runtime_error("the port refused its last write"); }
};

// The test device with such a port first, and something of its own that its stop ends after the
// inherited stop (a timer, a thread): the one thing of the device a stop must not leave running.
class TFailingStopDevice : public TTestDevice89 {
 public:
  void Create() override {
    TTestDevice89::Create();
    Ports.insert(Ports.begin(), std::make_unique<TFailingStopPort>());
    Ports.front()->Create();
    RebuildPinList();
  }
  void SimStart() override {
    TTestDevice89::SimStart();
    Ticking = true;
    if (StartFails) throw std::runtime_error("the card did not answer");
  }
  void SimStop() override {
    TTestDevice89::SimStop();
    Ticking = false;
  }
  void MachEsJetzt() override { Ports[3]->Pins[0]->SetValue(7.5); }
  bool Ticking = false;
  bool StartFails = false;
};

class Hardware : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterDeviceClass<TFailingStopDevice>(QStringLiteral("TFailingStopDevice"));
    RegisterTestDevices();
    RegisterDeviceClass<TWaitingDevice>(QStringLiteral("TWaitingDevice"));
    RegisterDeviceClass<TClockMovingDevice>(QStringLiteral("TClockMovingDevice"));
    RegisterDeviceClass<THookedPortsDevice>(QStringLiteral("THookedPortsDevice"));
    RegisterDeviceClass<THookedDevice>(QStringLiteral("THookedDevice"));
    RegisterDeviceClass<TStartRecordingDevice>(QStringLiteral("TStartRecordingDevice"));
    RegisterDeviceClass<TStartRecordingHookedDevice>(
        QStringLiteral("TStartRecordingHookedDevice"));
    RegisterDeviceClass<TLibraryDevice>(QStringLiteral("TLibraryDevice"));
    RegisterDeviceClass<TRebuildingDevice>(QStringLiteral("TRebuildingDevice"));
  }
  void SetUp() override {
    if (!Default_Dlg) Default_Dlg = new TDefault_Dlg;
    InstallPortBackend(nullptr);
  }
  TLanguageGuard FLanguage{1};
};

std::unique_ptr<TBauteil> ReadStored(const QString& className, const QByteArray& record) {
  std::unique_ptr<TBauteil> object =
      FindHardwareClassHook(className) ? CreateHardwareHook(className) : CreateBauteil(className);
  ReadRecordToEnd(record, [&](TStream& s, TReader& r) {
    object->ReadData(s, r, CurrentFormatVersion);
  });
  return object;
}

QByteArray RecordOf(TBauteil& object) {
  return RecordBytes([&](TStream& s, TWriter& w) { object.WriteData(s, w); });
}

}  // namespace

TEST_F(Hardware, PinsFollowTheDeviceWithOutputsInReverseOrder) {
  TDeviceHarness h(QStringLiteral("TTestDevice89"));
  TBTHardware& hw = h.Hardware();
  EXPECT_EQ(hw.InputCount, 8);
  EXPECT_EQ(hw.OutputCount, 9);
  EXPECT_EQ(hw.Inputs[0].Name(), "DO0");
  EXPECT_EQ(hw.Outputs[0].Name(), "EXTRA");  // "A0" shows the device's last input
  EXPECT_EQ(hw.Outputs[8].Name(), "DI0");
  EXPECT_EQ(hw.Prefix, "TST");
  EXPECT_EQ(hw.BodyLabel, "TEST 8/9");
  EXPECT_EQ(hw.HelpContext, 35500);
  EXPECT_TRUE(hw.Editable);
  EXPECT_EQ(hw.GetTypeCaption(), "Hardware");
  EXPECT_EQ(hw.GetUserText(), "Test 8/9");
  hw.SetUserText(QStringLiteral("Bench rig"));
  EXPECT_EQ(h.Device().Name, "Bench rig");

  h.Bench.SetBits(0, 8, 0x81);
  h.Start();
  h.Exchange();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(h.DeviceInput(i), (0x81 >> i) & 1 ? 5.0L : 0.0L) << i;
  EXPECT_EQ(h.DeviceInput(8), 7.5L);
  EXPECT_EQ(h.Bench.Out(0), 7.5L);
  h.Stop();

  TDeviceHarness inputs(QStringLiteral("TInputOnlyDevice"));
  EXPECT_EQ(inputs.Hardware().InputCount, 0);
  EXPECT_EQ(inputs.Hardware().OutputCount, 8);
}

TEST_F(Hardware, TextPinsPassTheirTextOthersOnlyTheValue) {
  TDeviceHarness h(QStringLiteral("TTestDevice89"));
  auto& device = h.DeviceAs<TTestDevice89>();
  // "$" names make text pins on both sides.
  device.Ports[0]->Pins[0]->Name = QStringLiteral("$TX");
  device.Ports[1]->Pins[0]->Name = QStringLiteral("$RX");
  device.Ports[0]->Pins[1]->Name = QStringLiteral("TX1");
  device.RebuildPinList();
  h.Hardware().NameInputPins();
  h.Hardware().NameOutputPins();
  h.Bench.SetText(0, QStringLiteral("hello")).SetText(1, QStringLiteral("ignored"));
  h.Start();
  h.Exchange();
  EXPECT_EQ(device.Ports[0]->Pins[0]->StringValue, "hello");
  EXPECT_EQ(device.Ports[0]->Pins[1]->StringValue, QString());
  EXPECT_EQ(h.Bench.Text(8), "hello");  // device input 0 is the bottom output
  h.Stop();
}

TEST_F(Hardware, ACycleStampsItsValuesWithOneCounterReading) {
  TDeviceHarness h(QStringLiteral("TClockMovingDevice"));
  TManualClock& clock = TComponentBench::Clock();
  auto& device = h.Device();
  h.Start();
  const int64_t start = clock.Counter;
  h.Exchange();
  for (auto& port : device.Ports)
    for (auto& pin : port->Pins) EXPECT_EQ(pin->Timestamp, start);
  // After the cycle nothing is held: a value set later carries the later reading.
  TPin& pin = *device.Ports[0]->Pins[0];
  clock.Counter = start + 2'500'000;
  pin.SetValue(1.0L);
  EXPECT_EQ(pin.Timestamp, start + 2'500'000);
  {
    const TStampScope outer;
    clock.Counter = start + 3'000'000;
    pin.SetValue(2.0L);
    EXPECT_EQ(pin.Timestamp, start + 3'000'000) << "read when the first value is stamped";
    {
      const TStampScope inner;
      clock.Counter = start + 3'500'000;
      pin.SetValue(3.0L);
      EXPECT_EQ(pin.Timestamp, start + 3'500'000);
    }
    pin.SetValue(4.0L);
    EXPECT_EQ(pin.Timestamp, start + 3'000'000) << "the inner scope restores the outer";
  }
  h.Stop();
}

TEST_F(Hardware, ValuesSetInTheExchangeCarryTheCyclesReadingOrTheOneAfterAWait) {
  TDeviceHarness h(QStringLiteral("TWaitingDevice"));
  TManualClock& clock = TComponentBench::Clock();
  auto& device = h.Device();
  h.Start();
  device.SetWaitCallback([&] { clock.Advance(1); }, nullptr);
  const int64_t start = clock.Counter;
  h.Exchange();
  for (auto& pin : device.Ports[1]->Pins) EXPECT_EQ(pin->Timestamp, start);
  EXPECT_EQ(device.Ports[2]->Pins[0]->Timestamp, start + 3'000'000);
  EXPECT_EQ(h.Bench.Out(8), 5.0L);  // DI0, set before the wait, reaches the circuit
  h.Stop();
}

TEST_F(Hardware, DriversThatOverrideTheValueHooksHaveThemCalledForEveryPin) {
  struct TCase {
    const char* DeviceClass;
    int32_t OutputCount;
    Extended FirstRead;  // what output "A0" shows: the hook's answer for the last device input
  };
  for (const TCase& c : {TCase{"THookedPortsDevice", 8, 107}, TCase{"THookedDevice", 9, 208}}) {
    SCOPED_TRACE(c.DeviceClass);
    TDeviceHarness h(QString::fromLatin1(c.DeviceClass));
    ASSERT_EQ(h.Hardware().OutputCount, c.OutputCount);
    h.Bench.SetBits(0, 8, 0xA5);
    h.Start();
    h.Exchange(2);
    for (int32_t i = 0; i < c.OutputCount; ++i)
      EXPECT_EQ(h.Bench.Out(i), c.FirstRead - i) << "output " << i;
    const auto& log = c.OutputCount == 8 ? static_cast<TLoggingOutPort&>(*h.Device().Ports[0]).Log
                                         : h.DeviceAs<THookedDevice>().Log;
    ASSERT_EQ(log.size(), 16u);
    for (size_t k = 0; k < log.size(); ++k) {
      EXPECT_EQ(log[k].first, int32_t(k % 8));
      EXPECT_EQ(log[k].second, (0xA5 >> (k % 8)) & 1 ? 5.0L : 0.0L) << k;
    }
    h.Stop();
  }
}

TEST_F(Hardware, ADeviceStartsWithWhatItsInputsHoldNotWithAnEarlierRunsValues) {
  for (const char* cls : {"TStartRecordingDevice", "TStartRecordingHookedDevice"}) {
    SCOPED_TRACE(cls);
    TDeviceHarness h(QString::fromLatin1(cls));
    const auto atStart = [&] {
      auto* plain = dynamic_cast<TStartRecordingDevice*>(&h.Device());
      return plain ? plain->AtStart : h.DeviceAs<TStartRecordingHookedDevice>().AtStart;
    };
    const auto levels = [](uint8_t mask) {
      std::vector<Extended> v;
      for (int i = 0; i < 8; ++i) v.push_back((mask >> i) & 1 ? 5.0L : 0.0L);
      return v;
    };
    h.Bench.SetBits(0, 8, 0xA5);
    h.Start();
    EXPECT_EQ(atStart(), levels(0xA5)) << "a new device";
    h.Exchange();
    h.Stop();
    // Set before the next run: the device's start has it, not the last run's values.
    h.Bench.SetBits(0, 8, 0x3C);
    h.Start();
    EXPECT_EQ(atStart(), levels(0x3C));
    if (auto* hooked = dynamic_cast<THookedDevice*>(&h.Device())) {
      EXPECT_EQ(hooked->Log.size(), 8u) << "the value hooks hear only the exchanges";
    }
    h.Stop();
  }
}

TEST_F(Hardware, TheExchangeFollowsPinsChangedDuringARun) {
  TDeviceHarness h(QStringLiteral("TTestDevice89"));
  auto& device = h.DeviceAs<TTestDevice89>();
  h.Bench.SetBits(0, 8, 0x01);
  h.Start();
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(0), 5.0L);

  // A dialog cancelled after an edit (a pin's description) reads the device back from its
  // snapshot: every pin is a new object.
  device.getKonfigData();
  const TPin* before = device.Ports[0]->Pins[1].get();
  device.Ports[0]->Pins[1]->Description = QStringLiteral("edited");
  device.RestoreKonfigData();
  ASSERT_NE(device.Ports[0]->Pins[1].get(), before);
  h.Bench.SetBits(0, 8, 0x02);
  h.Exchange();
  EXPECT_EQ(device.Ports[0]->Pins[1]->Value, 5.0L);
  EXPECT_EQ(h.DeviceInput(1), 5.0L);
  EXPECT_EQ(h.DeviceInput(0), 0.0L);

  // A port that makes its pins anew by itself; the device's pin list stays as it was.
  TIOPort& port = *device.Ports[0];
  port.ClearPins();
  for (int32_t k = 0; k < 8; ++k)
    port.AddPin(QStringLiteral("DO"), QStringLiteral("DO%1").arg(k), 0.0L, 5.0L, false);
  port.SetInputPort(false);
  h.Bench.SetBits(0, 8, 0x04);
  h.Exchange();
  EXPECT_EQ(device.Ports[0]->Pins[2]->Value, 5.0L);
  EXPECT_EQ(device.Ports[0]->Pins[1]->Value, 0.0L);

  // "EXTRA" becomes a device output: the device has one input fewer than the component has
  // outputs, and only the pins both sides have are exchanged.
  device.Ports[2]->SetInputPort(false);
  device.RebuildPinList();
  h.Bench.SetBits(0, 8, 0x80);
  h.Exchange();
  EXPECT_EQ(device.Ports[0]->Pins[7]->Value, 5.0L);
  EXPECT_EQ(h.Bench.Out(1), 5.0L);  // DI7, now the device's last input
  EXPECT_EQ(h.Bench.Out(8), 0.0L);  // DI0

  // Another device put into the running component.
  auto other = NewDevice(QStringLiteral("THookedDevice"));
  ASSERT_NE(other, nullptr);
  h.Hardware().AttachDevice(std::move(other));
  h.Hardware().SimStart();
  h.Exchange();
  EXPECT_EQ(h.Bench.Out(0), 208);
  EXPECT_EQ(h.DeviceAs<THookedDevice>().Log.size(), 8u);
  h.Stop();
}

TEST_F(Hardware, RecordCarriesTheDeviceClassAndRecord) {
  TDeviceHarness h(QStringLiteral("TTestDevice89"));
  h.Device().Ports[0]->Pins[5]->Description = QStringLiteral("Lamp");
  h.Device().BaseAddress = 0x2F8;
  h.Device().RebuildPinList();
  auto copy = h.RoundTrip();
  ASSERT_TRUE(copy->Device);
  EXPECT_EQ(copy->Device->ClassName(), "TTestDevice89");
  EXPECT_EQ(copy->Device->Ports[0]->Pins[5]->Description, "Lamp");
  EXPECT_EQ(copy->Device->BaseAddress, 0x2F8);
  EXPECT_EQ(copy->OutputCount, 9);
  EXPECT_EQ(copy->Prefix, "TST");
  EXPECT_EQ(RecordOf(*copy).toHex(' ').toStdString(), h.Bench.Record().toHex(' ').toStdString());

  // The class name follows the component record as a string.
  const QByteArray record = h.Bench.Record();
  EXPECT_TRUE(record.contains(Hex("06 0D 'TTestDevice89'")));
}

TEST_F(Hardware, OlderComponentNamesLoadAndSaveBackAsTheGenericComponent) {
  // A record of the older "TBTLPT": the device record follows the component record directly.
  auto modern = TBTHardware::CreateFor(QStringLiteral("TBTLPT"));
  ASSERT_TRUE(modern->Device);
  EXPECT_EQ(modern->Device->ClassName(), "TLPTInterface");
  modern->Device->Ports[1]->Pins[2]->Description = QStringLiteral("Paper out");
  modern->Device->RebuildPinList();
  const QByteArray withName = RecordOf(*modern);
  const QByteArray devicePart = Hex("06 0D 'TLPTInterface'");
  const qsizetype at = withName.indexOf(devicePart);
  ASSERT_GT(at, 0);
  QByteArray legacy = withName;
  legacy.remove(at, devicePart.size());

  for (const char* name : {"TBTLPT", "tbtlpt", "TbTlPt"}) {
    auto loaded = ReadStored(QString::fromLatin1(name), legacy);
    auto* hw = dynamic_cast<TBTHardware*>(loaded.get());
    ASSERT_TRUE(hw && hw->Device) << name;
    EXPECT_EQ(hw->Device->ClassName(), "TLPTInterface");
    EXPECT_EQ(hw->Device->Ports[1]->Pins[2]->Description, "Paper out");
    EXPECT_EQ(hw->ClassName(), "TBTHardware");  // what the sheet writes in front
    EXPECT_EQ(RecordOf(*hw), withName);
  }
  EXPECT_EQ(FindHardwareClass(QStringLiteral("TBTHardware")), "TIOInterface");
  EXPECT_EQ(FindHardwareClass(QStringLiteral("TBT_USB_Opto4_Out")), "TOpto4Out");
  EXPECT_EQ(FindHardwareClass(QStringLiteral("TBTAnd")), QString());
  // Palette "device" rows and the search place a device in a new generic component.
  auto placed = NewHardwareComponentHook(QStringLiteral("TTestDevice89"));
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(HardwareDeviceClassHook(placed.get()), "TTestDevice89");
  EXPECT_EQ(dynamic_cast<TIOBauteil&>(*placed).OutputCount, 9);
  EXPECT_EQ(NewHardwareComponentHook(QStringLiteral("TNoSuchDevice")), nullptr);
}

TEST_F(Hardware, UnknownDeviceClassesAreReadErrorsNamingThem) {
  // An older name whose driver is not in this build.
  try {
    TBTHardware::CreateFor(QStringLiteral("TBTSIOS"));
    ADD_FAILURE() << "created without its device";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.ClassName, "TSios");
  }
  // A stored device class nobody registered.
  TDeviceHarness h(QStringLiteral("TTestDevice89"));
  QByteArray record = h.Bench.Record();
  record.replace(QByteArray("TTestDevice89"), QByteArray("TTestDeviceXX"));
  auto hw = TBTHardware::CreateFor(QStringLiteral("TBTHardware"));
  TMemoryStream stream(record);
  TReader reader(stream);
  try {
    hw->ReadData(stream, reader, CurrentFormatVersion);
    ADD_FAILURE() << "read an unknown device";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.ClassName, "TTestDeviceXX");
  }
}

TEST_F(Hardware, HintEndsWithThePortAddress) {
  TDeviceHarness h(QStringLiteral("TTestDevice89"));
  EXPECT_TRUE(h.Hardware().GetHint().endsWith(QStringLiteral("\rPort 0378h ( 888 )")))
      << h.Hardware().GetHint().toStdString();
}

TEST_F(Hardware, CancelRestoresEditedPinsAndOkTakesTheRows) {
  TDeviceHarness h(QStringLiteral("TFakeCard"));
  TIOInterface& device = h.Device();
  const int32_t cancelled = h.Configure([&](TDefault_Dlg* d) {
    EXPECT_TRUE(d->PinBtn->isVisibleTo(d));
    EXPECT_EQ(d->windowTitle(), "Fake card");
    // The pins button opens the pin editor on the card's ports; a typed description reaches
    // the live pin.
    auto pins = WhenModal<TPinPortDlg>([](TPinPortDlg* p) {
      EXPECT_EQ(p->windowTitle(), "Fake card");
      p->PinEdit->Grid->item(0, 1)->setText(QStringLiteral("Pump"));
      p->OKBtn->click();
    }, d);
    d->PinBtn->click();
    EXPECT_TRUE(*pins);
    EXPECT_EQ(device.Ports[0]->Pins[0]->Description, "Pump");
    device.Ports[1]->Pins[0]->Direction = 1;
    device.RebuildPinList();
    d->reject();
  });
  EXPECT_EQ(cancelled, 2);
  EXPECT_EQ(device.Ports[0]->Pins[0]->Description, "Bit 0");
  EXPECT_EQ(device.GetOutputPinDescription(0), "Bit 0");
  EXPECT_EQ(h.Hardware().InputCount, 8);
  EXPECT_EQ(h.Hardware().OutputCount, 10);
  EXPECT_FALSE(ConfigSnapshot);

  const int32_t ok = h.Configure([&](TDefault_Dlg* d) {
    // Rows as data: base address, settling time, then the run-time check.
    ASSERT_EQ(d->Props->Props.size(), 3u);
    auto* address = dynamic_cast<TEditProp*>(d->Props->Props[0].get());
    ASSERT_NE(address, nullptr);
    address->Ed()->Edit->setText(QStringLiteral("2f8"));
    auto* runtime = dynamic_cast<TCheckProp*>(d->Props->Props[2].get());
    ASSERT_NE(runtime, nullptr);
    runtime->Ed()->Check->setChecked(true);
    device.Ports[1]->Pins[0]->Direction = 1;  // one input made an output
    device.RebuildPinList();
    d->OKBtn->click();
  });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(device.BaseAddress, 0x2F8);
  EXPECT_EQ(device.Ports[2]->BaseAddress, 0x2F8);
  EXPECT_TRUE(h.Hardware().RuntimeAdjustable);
  EXPECT_EQ(h.Hardware().InputCount, 9);
  EXPECT_EQ(h.Hardware().OutputCount, 9);
  EXPECT_EQ(h.Hardware().Inputs[8].Name(), "DI0");
  EXPECT_EQ(device.ConfigDialog, nullptr);
}

TEST_F(Hardware, ReferenceCardExchangesThroughPortMapAndVendorLibrary) {
  TDeviceHarness h(QStringLiteral("TFakeCard"));
  auto& card = h.DeviceAs<TFakeCard>();
  TSimulatedPorts* ports = SimulatedPorts();
  ports->LogAccesses = true;
  ports->Registers[0x301] = 0x5A;
  h.Bench.SetBits(0, 8, 0xC3);
  TDynLib control;  // the same loaded fake, for its script and log
  ASSERT_TRUE(control.Load(QStringLiteral("FakeIO.dll"), TFakeCard::LibraryDir));
  auto reset = reinterpret_cast<void (*)()>(control.Symbol("Fake_Reset"));
  auto script = reinterpret_cast<void (*)(const char*, long long)>(control.Symbol("Fake_Script"));
  auto count = reinterpret_cast<int (*)()>(control.Symbol("Fake_CallCount"));
  auto call = reinterpret_cast<const char* (*)(int)>(control.Symbol("Fake_Call"));
  reset();
  script("FakeIO_ReadAnalog", 512);
  script("FakeIO_ReadAnalog", 1023);
  h.Start();
  ASSERT_TRUE(card.LibraryLoaded());
  h.Exchange();
  EXPECT_NEAR(double(h.DeviceInput(8)), 512 * 10.0 / 1023, 1e-9);
  EXPECT_NEAR(double(h.DeviceInput(9)), 10.0, 1e-9);
  h.Exchange(2);
  QStringList calls;
  for (int i = 0; i < count(); ++i) calls << QString::fromLatin1(call(i));
  EXPECT_EQ(calls.mid(0, 4), (QStringList{"FakeIO_Open(768)", "FakeIO_WriteDigital(195)",
                                          "FakeIO_ReadAnalog(0)", "FakeIO_ReadAnalog(1)"}));
  EXPECT_EQ(calls.count(QStringLiteral("FakeIO_WriteDigital(195)")), 1);
  EXPECT_EQ(ports->Registers[0x300], 0xC3);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(h.DeviceInput(i), (0x5A >> i) & 1 ? 5.0L : 0.0L) << i;
  // Written once, read every cycle.
  const auto writes = std::count_if(ports->Log.begin(), ports->Log.end(), [](const auto& a) {
    return a.Kind == TSimulatedPorts::TAccess::WriteByte;
  });
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(PortGranted(0x300) && PortGranted(0x301) && !PortGranted(0x302));
  h.Stop();
  EXPECT_FALSE(card.LibraryLoaded());
  EXPECT_EQ(QString::fromLatin1(call(count() - 1)), "FakeIO_Close()");
  ports->LogAccesses = false;

  // Stream and INI round trips keep the card's own field and selection.
  card.SettleMs = 7;
  auto copy = h.RoundTrip();
  EXPECT_EQ(dynamic_cast<TFakeCard&>(*copy->Device).SettleMs, 7);
  card.BaseAddress = 0x280;
  auto other = NewDevice(QStringLiteral("TFakeCard"));
  h.CopyIni(*other);
  EXPECT_EQ(other->BaseAddress, 0x280);
}

// A run, a dialog cancelled during it, or a device restarted during it (its stop while the
// run goes on) leave the record as it was; each run's end gives the pins the record's values
// back, so that the next run starts from them.
// A port's stop that throws stops nothing else: the device's later ports stop, its own stop goes
// on to end what it runs, its pins take their values of before the run back, and the failure is
// said once, naming the component. The next run starts and exchanges.
TEST_F(Hardware, AStopThatThrowsInsideADeviceLeavesNothingOfItRunning) {
  TDeviceHarness h(QStringLiteral("TFailingStopDevice"));
  auto& device = h.DeviceAs<TFailingStopDevice>();
  const QByteArray stored = h.Bench.Record();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    h.Bench.SetBits(0, 8, 0x5A + run);
    h.Start();
    h.Exchange(2);
    ASSERT_EQ(h.PortPin(3, 0), 7.5L) << "the run moved the pins";
    ASSERT_TRUE(device.Ticking);
    try {
      h.Stop();
      ADD_FAILURE() << "the failed stop was not said";
    } catch (const ERunFailure& e) {
      EXPECT_EQ(e.Text(), QStringLiteral("Test 8/9 (TST%1): the port refused its last write")
                              .arg(h.Hardware().Number));
    }
    for (const auto& port : device.Ports) EXPECT_FALSE(port->Running);
    EXPECT_FALSE(device.Running);
    EXPECT_FALSE(device.Ticking) << "what the device's stop ends goes on";
    EXPECT_EQ(h.PortPin(3, 0), 0.0L) << "the pins keep the run's values";
    EXPECT_TRUE(h.Bench.Record() == stored) << "the run changed the record";
    EXPECT_EQ(device.TakeFailure(), QString()) << "said twice";
  }
}

// A restart during the run whose start fails is stopped at once, and what that stop met is said
// with the start's failure.
TEST_F(Hardware, ARestartThatFailsLetsGoAndSaysWhatItsStopMet) {
  TDeviceHarness h(QStringLiteral("TFailingStopDevice"));
  auto& device = h.DeviceAs<TFailingStopDevice>();
  h.Start();
  h.Exchange();
  h.Hardware().NoteSettings();
  device.Ports[3]->Pins[0]->Factor = 2;
  device.StartFails = true;
  const QString name = QStringLiteral("Test 8/9 (TST%1): ").arg(h.Hardware().Number);
  try {
    h.Hardware().RestartIfChanged();
    ADD_FAILURE() << "the failed restart was not said";
  } catch (const ERunFailure& e) {
    EXPECT_EQ(e.Text().toStdString(), (name + QStringLiteral("the card did not answer\n") + name +
                                       QStringLiteral("the port refused its last write"))
                                          .toStdString());
  }
  EXPECT_FALSE(device.Ticking) << "what the failed start took goes on";
  for (const auto& port : device.Ports) EXPECT_FALSE(port->Running);
  EXPECT_EQ(device.TakeFailure(), QString()) << "said twice";
}

TEST_F(Hardware, RunsLeaveThePinValuesTheRecordHolds) {
  TDeviceHarness h(QStringLiteral("TTestDevice89"));
  const QByteArray stored = h.Bench.Record();
  h.Bench.SetBits(0, 8, 0xA5);
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    h.Start();
    h.Exchange(3);
    ASSERT_EQ(h.DeviceInput(8), 7.5L) << "the run moved the pins";
    EXPECT_TRUE(h.Bench.Record() == stored) << "a save during the run stores the run's values";
    h.Configure([](TDefault_Dlg* d) { d->reject(); });
    h.Hardware().SimStop();
    h.Hardware().SimStart();
    h.Exchange();
    EXPECT_EQ(h.DeviceInput(0), 5.0L);
    EXPECT_EQ(h.DeviceInput(8), 7.5L);
    h.Stop();
    EXPECT_EQ(h.PortPin(2, 0), 0.0L) << "the pins take the record's values back";
    EXPECT_TRUE(h.Bench.Record() == stored) << "the run changed the record";
  }
}

// A dialog answered during a run, as the run-time configuration shows it: the device's settings
// noted, the dialog, the device started again if the dialog changed it. Whatever the answer,
// the pins go on from what the run gave them (values, texts, time stamps), not from the
// record's values of before the run.
TEST_F(Hardware, ADialogDuringARunLeavesThePinsTheRunsValues) {
  struct Case {
    const char* Name;
    void (*Answer)(TDefault_Dlg*);
  } cases[] = {{"Cancel", [](TDefault_Dlg* d) { d->reject(); }},
               {"OK", [](TDefault_Dlg* d) { d->OKBtn->click(); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDeviceHarness h(QStringLiteral("TTestDevice89"));
    const QByteArray stored = h.Bench.Record();
    h.Bench.SetBits(0, 8, 0x01);
    h.Start();
    h.Exchange();
    TPin& received = *h.Device().Ports[1]->Pins[0];
    received.StringValue = QStringLiteral("telegram");
    const int64_t stamp = received.Timestamp;
    h.Hardware().NoteSettings();
    h.Configure(c.Answer);
    EXPECT_FALSE(h.Hardware().RestartIfChanged());
    TPin& pin = *h.Device().Ports[1]->Pins[0];
    EXPECT_EQ(pin.Value, 5.0L);
    EXPECT_EQ(pin.StringValue, "telegram");
    EXPECT_EQ(pin.Timestamp, stamp);
    EXPECT_EQ(h.PortPin(2, 0), 7.5L);
    EXPECT_TRUE(h.Bench.Record() == stored) << "the record took the run's values";
    h.Stop();
    EXPECT_EQ(h.PortPin(2, 0), 0.0L) << "the pins take the record's values back";
  }
}

// A dialog during a run leaves no port of a device unstarted. Answered untouched (Cancel or OK)
// it builds no port anew, so the device goes on as it was; a Cancel that reads the device back
// (here after a pin's description was edited) builds its ports anew, and the device starts again
// with them and the run's wait callback. Either way the inputs go on with what the run gave them.
TEST_F(Hardware, ADialogDuringARunLeavesNoPortUnstarted) {
  struct Case {
    const char* Name;
    bool EditsPin;
    bool Confirms;
  } cases[] = {{"Cancel", false, false}, {"OK", false, true}, {"Cancel of an edit", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TDeviceHarness h(QStringLiteral("TRebuildingDevice"));
    h.Bench.SetBits(0, 8, 0x05);
    h.Start();
    h.Exchange();
    std::vector<const TIOPort*> before;
    for (const auto& port : h.Device().Ports) before.push_back(port.get());
    h.Hardware().NoteSettings();
    h.Configure([&](TDefault_Dlg* d) {
      if (c.EditsPin) h.Device().Ports[1]->Pins[0]->Description = QStringLiteral("edited");
      if (c.Confirms) d->OKBtn->click();
      else d->reject();
    });
    EXPECT_EQ(h.Hardware().RestartIfChanged(), c.EditsPin);
    std::vector<const TIOPort*> after;
    for (const auto& port : h.Device().Ports) after.push_back(port.get());
    if (!c.EditsPin) EXPECT_EQ(after, before) << "ports built anew";
    for (const auto& port : h.Device().Ports) {
      EXPECT_TRUE(port->Running) << port->Name.toStdString();
      EXPECT_TRUE(port->OnWait) << port->Name.toStdString();
    }
    EXPECT_EQ(h.Device().Ports[1]->Pins[0]->Description, QStringLiteral("Bit 0"));
    EXPECT_EQ(h.Device().Ports[1]->GetBits16(), 0x05) << "the inputs lost the run's values";
    h.Bench.SetBits(0, 8, 0x0A);
    h.Exchange();
    EXPECT_EQ(h.DeviceInput(1), 5.0L) << "the device exchanges no more";
    h.Stop();
  }
}

TEST_F(Hardware, AStartMarksADeviceWithoutItsPortsOrLibrary) {
  struct Case {
    const char* device;
    bool unopened;
  } cases[] = {
      {"TTestDevice89", false},   // needs neither
      {"TFakeCard", true},        // I/O ports, reached only on the simulated register map
      {"TLibraryDevice", true},   // its maker's library is missing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    TDeviceHarness h(QString::fromLatin1(c.device));
    h.Start();
    EXPECT_EQ(h.Device().OpenFailed, c.unopened);
    h.Exchange();  // the run goes on either way
    h.Stop();
  }
}
