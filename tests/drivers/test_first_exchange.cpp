// Every card, USB and vendor-library device with outputs writes what its output pins say at the
// first exchange of every run: with the pins set before the start, the fake library, control,
// register model or line sees those values then - on a new device, and on one whose last run
// ended without an exchange after a run that wrote the same values. Not here: outputs that are
// commands on an edge of a clock or trigger pin (the clocked port writes, the WASCO port, the
// EASYBUS and CH341A command texts, the counter resets and loads), which their own tests cover,
// the character LCD, which clears and rewrites its whole screen at every start, and the Open
// Layers counter/timer, which starts with the frequency and pulse width its pins hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "drivers/ports_hid/ad_usb.h"
#include "drivers/ports_hid/compulab_usb.h"
#include "drivers/ports_hid/dlp_io8.h"
#include "drivers/ports_hid/serai_usb.h"
#include "drivers/usb_daq/bmc/im_ad25a.h"
#include "drivers/usb_daq/bmc/libadx.h"
#include "drivers/usb_daq/bmc/mem_control.h"
#include "drivers/usb_daq/bmc/pc20.h"
#include "drivers/usb_daq/labjack/labjack_u12.h"
#include "drivers/usb_daq/labjack/labjack_u3.h"
#include "drivers/usb_daq/labjack/labjack_ud.h"
#include "drivers/usb_daq/meilhaus/me4600.h"
#include "drivers/usb_daq/pmd/universal_library.h"
#include "drivers/usb_daq/robo_interface.h"
#include "drivers/ports_hid/open_layers.h"
#include "io/serial_device.h"
#include "platform/dynlib.h"
#include "platform/ftdi_library.h"
#include "platform/ini_file.h"
#include "tests/drivers/automation_fixture.h"
#include "tests/drivers/card_run.h"
#include "tests/drivers/clocked_line.h"
#include "tests/drivers/module_line.h"
#include "tests/fakes/kernel_usb_models.h"
#include "tests/support/temp_exe_dir.h"
#include "tests/drivers/vendor_library_fixture.h"

namespace {

// A device under the check: its harness and the output writes since the last look.
class TOutputsUnderTest {
 public:
  virtual ~TOutputsUnderTest() = default;
  virtual TDeviceHarness& H() = 0;
  virtual QStringList Writes() = 0;
};
using TMakeOutputs = std::function<std::unique_ptr<TOutputsUnderTest>()>;

// Every output pin at the same share of its range (low levels for 0), distinct per pin.
void SetOutputs(TDeviceHarness& h, bool zero) {
  const int32_t n = std::min(h.Hardware().InputCount, h.Device().OutputPinCount);
  for (int32_t i = 0; i < n; ++i) {
    const TPin& pin = *h.Device().Pins[size_t(i)];
    const Extended span = pin.Max > pin.Min ? pin.Max - pin.Min : 5;
    h.Bench.Set(i, zero ? 0.0L : pin.Min + span * (0.55L + 0.04L * (i % 8)));
  }
}

// The writes of the first `round` exchanges of a run, sorted when a round serves the outputs
// in turn.
QStringList FirstWrites(TOutputsUnderTest& d, int32_t round) {
  d.Writes();
  QStringList writes;
  for (int32_t k = 0; k < round; ++k) {
    TComponentBench::Advance(2000);  // past any pacing interval
    d.H().Exchange();
    writes << d.Writes();
  }
  if (round > 1) writes.sort();
  return writes;
}

// Starts a run with its cycle callback installed first: a device may wait at its start.
void StartRun(TDeviceHarness& h) {
  h.Hardware().SetWaitCallback([] { TComponentBench::Advance(1); });
  h.Start();
}

// A run that ends without an exchange.
void IdleRun(TDeviceHarness& h) {
  StartRun(h);
  h.Stop();
}

// The check on two new devices that `make` gives: one with its outputs in the middle of their
// ranges, one with them at 0. `round` exchanges serve every output once, in `writes` writes.
// `betweenRuns` stands for what may befall the hardware between two runs.
void ExpectTheFirstExchangeWritesThePins(const TMakeOutputs& make, qsizetype writes,
                                         int32_t round = 1,
                                         const std::function<void()>& betweenRuns = {}) {
  QStringList first, again, zeros;
  {
    auto d = make();
    SetOutputs(d->H(), false);
    StartRun(d->H());
    first = FirstWrites(*d, round);
    d->H().Stop();
    IdleRun(d->H());
    if (betweenRuns) betweenRuns();
    StartRun(d->H());
    again = FirstWrites(*d, round);
    d->H().Stop();
  }
  {
    auto d = make();
    SetOutputs(d->H(), true);
    IdleRun(d->H());
    StartRun(d->H());
    zeros = FirstWrites(*d, round);
    d->H().Stop();
  }
  EXPECT_EQ(first.size(), writes) << "every output at the first exchange: " << Joined(first);
  EXPECT_EQ(Joined(again), Joined(first)) << "the same values again after an idle run";
  EXPECT_EQ(zeros.size(), first.size()) << Joined(zeros);
  EXPECT_NE(Joined(zeros), Joined(first)) << "the pins' values do not reach the device";
}

// --- devices behind their makers' libraries ---

// A device whose output writes are the lines of a log (a fake's calls, a control's members, a
// module's outputs) that match `writes`.
class TOnLog : public TOutputsUnderTest {
 public:
  TOnLog(const char* cls, std::function<QStringList()> log, const char* writes)
      : FH(QString::fromLatin1(cls)), FLog(std::move(log)), FWrites(QString::fromLatin1(writes)) {}
  TDeviceHarness& H() override { return FH; }
  QStringList Writes() override {
    const QStringList all = FLog();
    const QStringList since = all.mid(FSeen);
    FSeen = all.size();
    return since.filter(FWrites);
  }

 private:
  TDeviceHarness FH;
  std::function<QStringList()> FLog;
  QRegularExpression FWrites;
  qsizetype FSeen = 0;
};

// A device of a table: its class, what its writes look like and how many the first exchange
// makes, what readies a new one, and the exchanges that serve every output once.
struct TOutputDevice {
  const char* Class;
  const char* Writes;
  qsizetype Count;
  std::function<void(TDeviceHarness&)> Ready = {};
  int32_t Round = 1;
};

// The check on the devices of `d` whose writes `log` gives (`makeLog` makes it for each new
// device).
void ExpectTheFirstExchangeWritesThePins(const TOutputDevice& d,
                                         const std::function<std::function<QStringList()>()>& log,
                                         const std::function<void()>& betweenRuns = {}) {
  SCOPED_TRACE(d.Class);
  ExpectTheFirstExchangeWritesThePins(
      [&] {
        auto device = std::make_unique<TOnLog>(d.Class, log(), d.Writes);
        if (d.Ready) d.Ready(device->H());
        return device;
      },
      d.Count, d.Round, betweenRuns);
}

struct TLibraryDevice {
  const char* Library;
  TOutputDevice Device;
  // The fake's answers before the device is made; what befalls the board between two runs.
  std::function<void(TFakeControl&)> Script = {};
  std::function<void(TFakeControl&)> BetweenRuns = {};
};

class FirstExchange : public VendorLibraryTest {
 protected:
  void SetUp() override {
    VendorLibraryTest::SetUp();
    for (const char* models : {"cbw32.dll", "LabJackUD.dll"}) {
      TDynLib lib;
      ASSERT_TRUE(lib.Load(QString::fromLatin1(models), FakesDir(), false));
      for (const char* reset : {"Fake_ResetBoards", "Fake_ResetModules"})
        if (auto f = reinterpret_cast<void (*)()>(lib.Symbol(reset))) f();
    }
  }

  void Check(const TLibraryDevice& d) {
    TFakeControl fake(FakesDir(), QString::fromLatin1(d.Library));
    ExpectTheFirstExchangeWritesThePins(
        d.Device,
        [&] {
          if (d.Script) d.Script(fake);
          return [&] { return fake.Calls(); };
        },
        [&] {
          if (d.BetweenRuns) d.BetweenRuns(fake);
        });
  }
};

// Makes the pins of port `port` outputs with the given function parameter.
std::function<void(TDeviceHarness&)> LinesOut(size_t port, size_t param = 0, int32_t value = 0) {
  return [=](TDeviceHarness& h) {
    for (auto& pin : h.Device().Ports[port]->Pins) {
      pin->Direction = 1;
      if (param) pin->Params[param] = value;
    }
    h.Relook();
  };
}

}  // namespace

// The ROBO Interface copies its outputs into the library's transfer area at every exchange:
// its writes are the area's output bytes, which the look marks as unwritten again.
class TOnTransferArea : public TOutputsUnderTest {
 public:
  TOnTransferArea() : FH(QStringLiteral("TRoboInterface")) { FH.Device().BaseAddress = 1; }
  TDeviceHarness& H() override { return FH; }
  QStringList Writes() override {
    QStringList writes;
    uint8_t* area = FH.DeviceAs<TRoboInterface>().TransferArea;
    if (!area) return writes;
    for (size_t at : {0x40, 0x41, 0x42, 0x43})
      if (area[at] != kUnwritten) writes << QStringLiteral("%1=%2").arg(at).arg(area[at]);
    for (size_t at = 0x50; at < 0x70; ++at)
      if (area[at] != kUnwritten) writes << QStringLiteral("%1=%2").arg(at).arg(area[at]);
    for (size_t at = 0x40; at < 0x70; ++at) area[at] = kUnwritten;
    return writes;
  }

 private:
  static constexpr uint8_t kUnwritten = 0xAA;
  TDeviceHarness FH;
};

TEST_F(FirstExchange, RoboInterfaceTransferArea) {
  TFakeControl fake(FakesDir(), QStringLiteral("FTLib.dll"));
  ExpectTheFirstExchangeWritesThePins([] { return std::make_unique<TOnTransferArea>(); }, 36);
}

TEST_F(FirstExchange, DevicesBehindTheirMakersLibraries) {
  const auto openBoard = [](TDeviceHarness& h) {
    auto& device = h.DeviceAs<TOpenLayerDevice>();
    device.BaseAddress = 1;
    device.BoardName = QStringLiteral("DT9812(00)");
    h.Relook();
  };
  const auto opens = [](long long card) {
    return [card](TFakeControl& f) { f.Script("OpenDevice", card); };
  };
  const std::vector<TLibraryDevice> devices = {
      {"K8055D.dll", {"TK8055", "^(OutputAllAnalog|WriteAllDigital)", 2}},
      {"K8D.dll", {"TK8000", "^(IOoutput|OutputDA|OutputDAC)", 11}},
      {"iowkit.dll", {"TWarrior", "^IowKitWrite", 1}},
      {"QLIB32.dll", {"TQuancom_USBREL8", "^QAPIExtWriteDO8", 1}},
      // The kit reports the sizes the circuit holds, as one that was plugged in when it was made.
      {"phidget20.dll", {"TPhidgets_IFK", "_setOutputState", 8},
       [](TFakeControl& f) {
         for (const char* count : {"CPhidgetInterfaceKit_getNumOutputs",
                                   "CPhidgetInterfaceKit_getNumInputs",
                                   "CPhidgetInterfaceKit_getNumSensors"})
           f.Script(count, 8);
       }},
      {"phidget20.dll", {"TPhidgets_Servo", "_setMotorPosition", 4}},
      // The 32-line card writes its outputs and reads its inputs in turn.
      {"USB32IO.DLL", {"THT_USB_32In32Out", "^PB_WriteBlockInc", 1, {}, 2}, opens(0x200)},
      {"USB8IO.DLL", {"THT_USB_REL", "^PB_ReadByte", 1}, opens(0x100)},
      {"USB8IOADD.DLL", {"THT_USB_8841", "^(PB_ReadByte|I2C_Write)", 2}, opens(0x400)},
      {"UDRAVDLL.dll", {"TUSBDRAV", "^CH341SetOutput", 1}},
      {"K8061.dll", {"TK8061", "^Output", 3}},
      {"LabJackUD.dll",
       {"TLabJack_U3", "^AddRequest\\(\\d+,(20|40|300),", 11,
        LinesOut(TLabJack_U3::FioPort, kU3Function, kU3DigitalOut)}},
      {"LabJackUD.dll", {"TLabJack_UE9", "^AddRequest\\(\\d+,(20|40),", 2}},
      {"LabJackUD.dll", {"TLabJack_UE9_Timer_Counter", "^AddRequest\\(\\d+,(20|40),", 17}},
      {"ME4000.dll",
       {"TME4600", "^me4000(AOSingle|DIOSetByte)", 8,
        [](TDeviceHarness& h) {
          for (auto& port : h.Device().Ports)
            if (auto* d = dynamic_cast<TME4600DPort*>(port.get())) d->SetDirection(1);
          h.Relook();
        }}},
      {"ME8100.dll", {"TME8100", "^me8100(DOSetWord|DIOSetTristate)", 2}},
      {"ME1000.dll", {"TME1000", "^me1000DOSetLong", 1}},
      {"ME1400.dll", {"TME1400", "^me1400DOSetByte", 1}},
      {"ME9x_32.dll", {"TME95", "^me95DOSetByte", 2}},
      {"ME9x_32.dll", {"TME96", "^me96DOSetByte", 1}},
      // The card's relays are read before they are written: a card that lost them (here between
      // two runs) has them written again.
      {"ME630.dll", {"TME630", "^_me630DOSetRelayWord", 1}, {},
       [](TFakeControl& f) { f.Poke("Fake_ResetBoards"); }},
      {"cbw32.dll",
       {"TPMD1208LS", "^cb(AOut|DOut)", 4,
        [](TDeviceHarness& h) {
          for (size_t port : {2, 3}) h.Device().Ports[port]->SetInputPort(false);
          h.Relook();
        }}},
      {"cbw32.dll", {"TPMD1008", "^cb(AOut|DOut|DBitOut)", 6}},
      {"cbw32.dll",
       {"TPMD1024", "^cbDOut", 4,
        [](TDeviceHarness& h) {
          for (auto& port : h.Device().Ports)
            if (port->Pins.size() == 8) port->SetInputPort(false);
          h.Relook();
        }}},
      {"cbw32.dll", {"TPMD_Temp", "^cbDBitOut", 8, LinesOut(1)}},
      {"cbw32.dll", {"TPMD_31xx", "^cb(AOut|DBitOut)", 24, LinesOut(3)}},
      {"Oldaapi32.dll", {"TOpenLayer_DOUT", "^olDaPutSingleValue", 1, openBoard}},
      {"Oldaapi32.dll", {"TOpenLayer_DA", "^olDaPutSingleValue", 2, openBoard}},
  };
  for (const TLibraryDevice& d : devices) Check(d);
}

// A device started again during a run (its dialog confirmed: the COM-lines and VModul I/O
// devices restart to send their outputs anew) writes its own outputs again; the other devices
// of the run write nothing they wrote already, and the counter/timer keeps counting.
TEST_F(FirstExchange, ARestartDuringARunConcernsTheRestartedDeviceAlone) {
  TFakeControl fake(FakesDir(), QStringLiteral("Oldaapi32.dll"));
  fake.Poke("Fake_ResetBoards");
  const auto onBoard1 = [](TDeviceHarness& h) {
    auto& device = h.DeviceAs<TOpenLayerDevice>();
    device.BaseAddress = 1;
    device.BoardName = QStringLiteral("DT9812(00)");
    h.Relook();
  };
  for (const char* restarting : {"TCOM_D", "TVModul"}) {
    SCOPED_TRACE(restarting);
    TDeviceHarness da(QStringLiteral("TOpenLayer_DA")), dout(QStringLiteral("TOpenLayer_DOUT")),
        ct(QStringLiteral("TOpenLayer_CT")), other(QString::fromLatin1(restarting));
    for (TDeviceHarness* h : {&da, &dout, &ct}) {
      onBoard1(*h);
      for (int32_t i = 0; i < h->Hardware().InputCount; ++i) h->Bench.Set(i, 2.0);
    }
    for (TDeviceHarness* h : {&da, &dout, &ct, &other}) StartRun(*h);
    for (TDeviceHarness* h : {&da, &dout, &ct}) h->Exchange();
    EXPECT_EQ(other.Configure([](TDefault_Dlg* d) { d->OKBtn->click(); }), 1);
    EXPECT_EQ(CallsDuring(fake, [&] { for (TDeviceHarness* h : {&da, &dout, &ct}) h->Exchange(); }),
              "olDaReadEvents(150)");
    for (TDeviceHarness* h : {&da, &dout, &ct, &other}) h->Stop();
  }
}

namespace {

// --- devices behind their makers' controls ---

class FirstExchangeOnControls : public AutomationDevice {
 protected:
  void SetUp() override {
    AutomationDevice::SetUp();
    Ax.Register<TFakeLabJackU12>(kLabJackU12Class, QStringLiteral("U12"));
    Ax.Register<TFakeLibadx>(kLibadxClass, QStringLiteral("LIBADX"));
    Ax.Register<TFakeMemAdda>(kMemAddaClass, QStringLiteral("meMADDA"));
    Ax.Register<TFakeMemAdda>(kMemAdfoClass, QStringLiteral("meMADfo"));
    Ax.Register<TFakeMemPio>(kMemPioClass, QStringLiteral("meMPIO"));
    Ax.Register<TFakePC20>(kPC20Class, QStringLiteral("PC20"));
    Ax.Register<TFakeAdUsb>(kAdUsb4Class, QStringLiteral("AD-USB 4"));
    Ax.Register<TFakeAdUsb>(kAdUsb3Class, QStringLiteral("AD-USB 3"));
    CreatePC20Owner();
  }
  void TearDown() override { FreePC20Owner(); }

};

constexpr int32_t kLibadxRound = 101;

// A LibadX device on its own string, with the function of item `function` of its list.
std::function<void(TDeviceHarness&)> LibadxWithFunction(int function) {
  return [function](TDeviceHarness& h) {
    h.Configure([&](TDefault_Dlg* d) {
      Row<TEditProp>(d, QStringLiteral("Open"))
          ->Ed()
          ->Edit->setText(QStringLiteral("first:%1").arg(function));
      Row<TComboProp>(d, QStringLiteral("Function"))->Ed()->Combo->setCurrentIndex(function);
      d->OKBtn->click();
    });
  };
}

}  // namespace

TEST_F(FirstExchangeOnControls, DevicesBehindTheirMakersControls) {
  const std::vector<TOutputDevice> devices = {
      {"TLabJack_U12", "AOUpdate", 1},
      // Their port exchanges once in 101 cycles, on a count that runs on across runs.
      {"TBMC_LIBADX", "AnalogOut", 1, LibadxWithFunction(1), kLibadxRound},
      {"TBMC_LIBADX", "DigitalOut\\(", 1, LibadxWithFunction(3), kLibadxRound},
      {"TBMC_LIBADX", "DigitalOutLine", 1, LibadxWithFunction(5), kLibadxRound},
      {"TBMC_LIBADX", "DigitalDirection", 1, LibadxWithFunction(6), kLibadxRound},
      {"TBMC_AD25A", "DigitalOutLine", 4,
       [](TDeviceHarness& h) { h.DeviceAs<TBMC_AD25A>().IPAddress = QStringLiteral("192.0.2.1"); },
       kLibadxRound},
      {"TBMCMEMADDA", "AnalogOut|DigitalOut", 2},
      {"TBMC_USB_AD12", "AnalogOut|DigitalOut", 2},
      {"TBMCMEMADFO", "AnalogOut|DigitalOut", 2},
      {"TBMCMEMPIO", "DigitalOut", 2},
      {"TBMCUSBPIO", "DigitalOut", 2},
      {"TBMC_PC20", "AnalogOut|DigitalOut", 10,
       [](TDeviceHarness& h) {
         h.Configure([&](TDefault_Dlg* d) {
           Row<TEditProp>(d, Translate(QStringLiteral("Gerät")))
               ->Ed()
               ->Edit->setText(QStringLiteral("12"));
           Row<TComboProp>(d, Translate(QStringLiteral("Digital")) + QStringLiteral(" [09..16]"))
               ->Ed()
               ->Combo->setCurrentIndex(1);
           d->OKBtn->click();
         });
       }},
      {"TVoltcraft_AD_USB4", "SetAnalog|SetDigital", 3, {}, 4},
      {"TVoltcraft_AD_USB3", "SetAnalog|SetDigital", 3, {}, 4},
  };
  for (const TOutputDevice& d : devices)
    ExpectTheFirstExchangeWritesThePins(d, [&] { return [&] { return Ax.Log; }; });
}

namespace {

// --- cards at an I/O base address ---

// The register writes on the simulated map, as "0302=8C" (a word as "W0300=FFFF").
QStringList RegisterWrites() {
  QStringList writes;
  for (const TAccess& a : SimulatedPorts()->Log) {
    if (a.Kind != TAccess::WriteByte && a.Kind != TAccess::WriteWord) continue;
    const bool word = a.Kind == TAccess::WriteWord;
    writes << QStringLiteral("%1%2=%3")
                  .arg(word ? "W" : "")
                  .arg(a.Port, 4, 16, QLatin1Char('0'))
                  .arg(a.Value, word ? 4 : 2, 16, QLatin1Char('0'))
                  .toUpper();
  }
  return writes;
}

class FirstExchangeOnCards : public PortCardTest {};

}  // namespace

// These write their output registers at every exchange; the check holds them to it, and to
// start where a run starts (the ADA16-2 with channel 0).
TEST_F(FirstExchangeOnCards, CardsAtAnIoBaseAddress) {
  const std::vector<TOutputDevice> devices = {
      {"TLPTInterface", "", 2},
      {"T8255Interface", "", 5},
      {"TCSI7001", "", 19},
      // Its cycles take the inputs and the outputs in turn.
      {"TELVAnalyser", "", 55, {}, 2},
      {"TPCIDigitalkarte", "", 1},
      {"TPCIAnalogkarte", "^03(1|2|3)", 9},  // the D/A pairs and DO, not the converter's steps
      {"TCounter1", "", 1},
      {"TDAC416", "", 6},
      {"TDAC4", "", 4},
      {"TAD12LC", "^0300", 1,
       [](TDeviceHarness& h) {
         h.Configure([](TDefault_Dlg* d) {
           RowsOf<TComboProp>(d).back()->Ed()->Combo->setCurrentIndex(1);
           d->OKBtn->click();
         });
       }},
      {"TOpto3", "", 3},
      {"TADA162", "^030(1|2)", 2},  // one channel per cycle; base + 0 belongs to the converter
      {"TADA8", "^0302", 1},        // one channel in two cycles; the control byte is shared
      {"TPIO32", "", 2},
      {"TWatchdogRel", "", 3},
  };
  for (TOutputDevice d : devices) {
    InstallPortBackend(nullptr);
    SimulatedPorts()->LogAccesses = true;
    d.Ready = [ready = d.Ready](TDeviceHarness& h) {
      h.SetBase(0x0300);
      if (ready) ready(h);
    };
    ExpectTheFirstExchangeWritesThePins(d, [] { return RegisterWrites; });
    SimulatedPorts()->LogAccesses = false;
  }
}

namespace {

// --- devices on a converter, a (virtual) COM port, a kernel driver or a printer device ---

// Bytes as "0A" each.
QStringList ByteTexts(const QByteArray& bytes) {
  QStringList texts;
  for (char c : bytes) texts << QStringLiteral("%1").arg(uint8_t(c), 2, 16, QLatin1Char('0'));
  return texts;
}

// A device on COM 5, a simulated line; its output writes are the bytes it sent.
class TOnLine : public TOutputsUnderTest {
 public:
  TOnLine(const char* cls, const std::function<void(TIOInterface&)>& set)
      : FBench(QString::fromLatin1(cls), set) {}
  TDeviceHarness& H() override { return FBench.Harness; }
  QStringList Writes() override { return ByteTexts(FBench.Sent()); }

 private:
  TModuleBench<> FBench;
};

class FirstExchangeOnLines : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDriverTestClasses(); }
};

}  // namespace

TEST_F(FirstExchangeOnLines, DevicesOnAComPort) {
  // The relay cards: a frame for the card (a Conrad card after the frame of the start).
  ExpectTheFirstExchangeWritesThePins(
      [] { return std::make_unique<TOnLine>("TSerRelais", nullptr); }, 4);
  ExpectTheFirstExchangeWritesThePins([] { return std::make_unique<TOnLine>("TK8056", nullptr); },
                                      5);
  // The counter module's request carries the outputs.
  ExpectTheFirstExchangeWritesThePins(
      [] { return std::make_unique<TOnLine>("TTezmelFreq", nullptr); }, 5);
  // The relay card visits one relay per exchange, the DLP-IO8 one channel.
  ExpectTheFirstExchangeWritesThePins(
      [] { return std::make_unique<TOnLine>("TTezmelRelais", nullptr); }, 8, 8);
  ExpectTheFirstExchangeWritesThePins(
      [] {
        return std::make_unique<TOnLine>("TDLP_IO8", [](TIOInterface& dlp) {
          for (auto& pin : dlp.Ports[0]->Pins) {
            pin->Option2 = dlpDigital;
            pin->Direction = 1;
          }
          dlp.RebuildPinList();
        });
      },
      8, 8);
}

namespace {

// The first module, board or converter of its kind.
void OnModule1(TDeviceHarness& h) {
  h.Device().BaseAddress = 1;
  h.Relook();
}

}  // namespace

namespace {

// The Kolter mini USB D/A on its modem-line link (COM 5); its writes are the words it shifts
// out, on the line of the run under way.
class TOnKolterLink : public TOutputsUnderTest {
 public:
  TOnKolterLink() { FH.DeviceAs<TSerialInterface>().SetComNumber(5); }
  TDeviceHarness& H() override { return FH; }
  QStringList Writes() override {
    QStringList writes;
    if (FLink.Lines.Last != FSeenLine) {
      FSeenLine = FLink.Lines.Last;
      FSeen = 0;
    }
    if (!FSeenLine) return writes;
    const auto transfers = FSeenLine->Transfers();
    for (size_t i = FSeen; i < transfers.size(); ++i) writes << QString::number(transfers[i].Value);
    FSeen = transfers.size();
    return writes;
  }

 private:
  TClockedLine<TKolterModule> FLink;
  TDeviceHarness FH{QStringLiteral("TMini_DAC")};
  const TModuleLine<TKolterModule>* FSeenLine = nullptr;
  size_t FSeen = 0;
};

}  // namespace

TEST_F(FirstExchangeOnLines, KolterMiniUsbConverterOnItsLink) {
  ExpectTheFirstExchangeWritesThePins([] { return std::make_unique<TOnKolterLink>(); }, 1);
}

TEST_F(FirstExchangeOnLines, DevicesOnTheirKernelDrivers) {
  {
    TEzUsbModel module;
    module.Install(0);
    ExpectTheFirstExchangeWritesThePins({"TSerai812_USB", "^write 0210", 1,
                                         [](TDeviceHarness& h) {
                                           h.DeviceAs<TSerai812_USB>().SetPortCDirection(true);
                                           OnModule1(h);
                                         }},
                                        [&] { return [&] { return module.Log; }; });
  }
  TCompulabModel module;
  module.Install(0);
  module.Blocks = {{0, 0, 0, 0, 0, 0, 0, 0}};
  ExpectTheFirstExchangeWritesThePins({"TCompulab_USB", "^out", 1, OnModule1},
                                      [&] { return [&] { return module.Log; }; });
}

TEST_F(FirstExchangeOnLines, ConvertersOnTheFtdiLibrary) {
  const QString folder = QStringLiteral(KAL_FAKES_DIR "ftdi/");
  UnloadFtdiLibrary();
  TVendorLibrary::ProgramFolder = folder;
  TFakeControl fake(folder, QStringLiteral("libftdi1.so.2"));
  ASSERT_TRUE(LoadFtdiLibrary());
  // The converter the fake lists; the UDA 7 sends one channel per exchange, the UIO88's
  // exchanges take the inputs' request and the outputs in turn.
  const std::pair<const char*, TOutputDevice> converters[] = {
      {"f069|ELV USB-DA-Wandler|UD1", {"TUDA7", "ftdi_write", 8, OnModule1, 8}},
      {"fb5f|ELV USB-I/O-Interface|IO1",
       {"TUIO88", "ftdi_write_data\\(\"IO1\",\"02 6F", 1, OnModule1, 2}},
  };
  for (const auto& [listed, converter] : converters)
    ExpectTheFirstExchangeWritesThePins(converter, [&] {
      fake.Reset();
      fake.ScriptText("ftdi_device", listed);
      return [&] { return fake.Calls(); };
    });
  UnloadFtdiLibrary();
  TVendorLibrary::ProgramFolder.clear();
}

TEST_F(FirstExchangeOnLines, RelayCardOnAPrinterDevice) {
  TTempExeDir exe;
  const QString fifo = exe.Path(QStringLiteral("lp1"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QDir(exe.Path()).mkdir(QStringLiteral("Settings"));
  TIniFile ini(exe.Path(QStringLiteral("Settings/SerialPorts.ini")));
  ini.WriteString(QStringLiteral("Printers"), QStringLiteral("LPT1"), fifo);
  ASSERT_TRUE(ini.UpdateFile());
  const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  QStringList received;
  const auto log = [&] {
    char buffer[256];
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    if (n > 0) received << ByteTexts(QByteArray(buffer, int(n)));
    return received;
  };
  ExpectTheFirstExchangeWritesThePins(
      {"TRelaiskarte", "", 1, [](TDeviceHarness& h) { h.SetBase(1); }}, [&] { return log; });
  ::close(reader);
}
