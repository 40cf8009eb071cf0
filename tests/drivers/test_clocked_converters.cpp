// The A/D converters clocked on a COM port's lines, in their register form (UART registers on
// the simulated port map) and their line form (the shared port object on a simulated line),
// against one model of each converter: control bytes and command bits in time order, results
// on the right pins, the spacing and ready rules, and the start states.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "core/property_dialog.h"
#include "drivers/serial/clocked/converters.h"
#include "drivers/serial/clocked/ltc2400.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/drivers/card_run.h"
#include "tests/drivers/clocked_line.h"
#include "tests/fakes/device_harness.h"

namespace {

class UartConverters : public PortCardTest {};

// A converter device on base 03F8h with its model attached to a fresh port map (a map keeps
// its models to its end).
template <class M>
struct TUartRun {
  explicit TUartRun(const char* device) : Model(FreshMap()), H(QString::fromLatin1(device)) {}
  static uint16_t FreshMap() {
    InstallPortBackend(nullptr);
    return 0x3F8;
  }
  TModuleUart<M> Model;
  TDeviceHarness H;
};

// A converter of the line form on COM 5.
template <class M>
struct TApiRun : TClockedLine<M> {
  explicit TApiRun(const char* device) : H(QString::fromLatin1(device)) {
    H.DeviceAs<TSerialInterface>().SetComNumber(5);
  }
  TDeviceHarness H;
};

const std::vector<uint8_t> kAds12Controls = {0x8E, 0xCE, 0x9E, 0xDE, 0xAE, 0xEE, 0xBE, 0xFE};
const std::vector<uint8_t> kSerai812Controls = {0xFE, 0xBE, 0xEE, 0xAE, 0xDE, 0x9E, 0xCE, 0x8E};
// The twelve command bits of the 8-channel interface for channel c, in time order.
uint16_t Conrad8Command(int c) {
  const uint16_t head = uint16_t(0x8 | (c & 1) << 2 | (c >> 2 & 1) << 1 | (c >> 1 & 1));
  return uint16_t(head << 8 | 0xEF);
}

template <class M>
void CheckAds12(M& m, TDeviceHarness& h) {
  for (size_t c = 0; c < 8; ++c) m.Channels[c] = uint16_t(500 * c);
  h.Exchange();  // all eight channels in one exchange
  EXPECT_EQ(m.Controls, kAds12Controls);
  for (int32_t c = 0; c < 8; ++c) EXPECT_NEAR(double(h.DeviceInput(c)), 0.5 * c, 1e-12) << c;
  // A trailing bit of 1 reads 10000, which shows as 10.0 V.
  m.Trailing = 1;
  h.Exchange();
  EXPECT_NEAR(double(h.DeviceInput(3)), 10.0, 1e-12);
}

template <class M>
void CheckConrad8(M& m, TDeviceHarness& h, int64_t gapMs) {
  for (size_t c = 0; c < 8; ++c) m.Channels[c] = uint16_t(512 * c + 1);
  m.Previous = 4095;
  for (int k = 0; k < 9; ++k) {
    h.Exchange(2);  // the second exchange comes too early
    TComponentBench::Advance(gapMs);
  }
  std::vector<uint16_t> commands;
  for (int c = 0; c < 9; ++c) commands.push_back(Conrad8Command(c % 8));
  EXPECT_EQ(m.Commands, commands);
  // The first result (whatever was addressed before) went to K7, each later one to the
  // channel requested one exchange earlier.
  for (int32_t c = 1; c < 8; ++c)
    EXPECT_NEAR(double(h.DeviceInput(c)), (512.0 * c + 1) * 5 / 4096, 1e-12) << c;
  EXPECT_NEAR(double(h.DeviceInput(0)), 1.0 * 5 / 4096, 1e-12);
}

template <class M>
void CheckSerai812(M& m, TDeviceHarness& h) {
  for (size_t c = 0; c < 8; ++c) m.Channels[c] = uint16_t(4095 - 300 * c);
  h.Exchange(8);
  EXPECT_EQ(m.Controls, kSerai812Controls);
  for (int32_t c = 0; c < 8; ++c)
    EXPECT_NEAR(double(h.DeviceInput(c)), (4095 - 300 * c) * 4.095 / 4095, 1e-12) << c;
}

template <class M>
void CheckSerai610(M& m, TDeviceHarness& h) {
  for (size_t c = 0; c < 6; ++c) m.Channels[c] = uint16_t(1023 - 200 * c);
  m.Previous = 1023;
  m.Dsr = false;  // not ready: nothing converted, but the spacing restarts
  h.Exchange();
  TComponentBench::Advance(2);
  m.Dsr = true;
  h.Exchange();
  EXPECT_TRUE(m.Addresses.empty());
  TComponentBench::Advance(1);
  for (int k = 0; k < 7; ++k) {
    h.Exchange(2);
    TComponentBench::Advance(3);
  }
  EXPECT_EQ(m.Addresses, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 0}));
  // K7 took the conversion addressed before the first; K2 .. K6 their own.
  const double ranges[6][2] = {{-5, 5}, {0, 10}, {-10, 10}, {-10, 10}, {0, 10}, {-5, 5}};
  for (int32_t c = 0; c < 6; ++c) {
    const double raw = c == 5 ? 1023 - 200 * 5 : 1023 - 200 * c;
    EXPECT_NEAR(double(h.DeviceInput(c)), raw * (ranges[c][1] - ranges[c][0]) / 1023 + ranges[c][0],
                1e-12)
        << c;
  }
}

template <class M>
void CheckSerai18(M& m, TDeviceHarness& h) {
  m.Value = 0xB4;
  h.Exchange();
  EXPECT_EQ(m.Conversions, 1);
  EXPECT_NEAR(double(h.DeviceInput(0)), 0xB4 * 5.0 / 255, 1e-12);
}

}  // namespace

TEST_F(UartConverters, RegisterFormsSendTheirBitsAndReadTheirResults) {
  {
    TUartRun<TAds12Module> run("TADS12");
    run.H.Start();
    CheckAds12(run.Model, run.H);
    run.H.Stop();
  }
  {
    TUartRun<TConrad8Module> run("T8KanalInterface");
    run.H.Start();
    CheckConrad8(run.Model, run.H, 3);
    // Every register write of this protocol goes out ten times in a row.
    const auto& w = run.Model.Writes;
    ASSERT_EQ(w.size() % 10, 0u);
    for (size_t i = 0; i < w.size(); i += 10)
      for (size_t k = 1; k < 10; ++k) EXPECT_EQ(w[i + k], w[i]);
    run.H.Stop();
  }
  {
    TUartRun<TSerai812Module> run("TSerai812");
    run.H.Start();
    EXPECT_EQ(run.Model.Mcr, 0);
    EXPECT_EQ(run.Model.Lcr, 0x40);
    SimulatedPorts()->LogAccesses = true;
    CheckSerai812(run.Model, run.H);
    // The modem control register is written whole, never read; two dummy reads per write.
    int32_t mcrReads = 0, dummies = 0;
    for (const TAccess& a : SimulatedPorts()->Log) {
      mcrReads += a.Kind == TAccess::ReadByte && a.Port == 0x3FC;
      dummies += a.Kind == TAccess::ReadByte && a.Port == 0x3F8;
    }
    EXPECT_EQ(mcrReads, 0);
    EXPECT_EQ(dummies, 8 * 3 * 8 * 6);  // eight conversions of three bytes
    run.H.Stop();
  }
  {
    TUartRun<TSerai610Module> run("TSerai610");
    run.H.Start();
    // The UART's idle state: 8N1 at divisor 12, interrupts off, lines off, break on.
    const std::vector<TModuleUart<TSerai610Module>::TWrite> start = {
        {3, 0x80}, {0, 12}, {1, 0}, {3, 0x03}, {1, 0}, {4, 0}, {4, 0}, {4, 0}, {3, 0x43}};
    EXPECT_EQ(run.Model.Writes, start);
    CheckSerai610(run.Model, run.H);
    run.H.Stop();
  }
  {
    TUartRun<TSerai18Module> run("TSerai18");
    run.H.Start();
    EXPECT_EQ(run.Model.Writes, (std::vector<TModuleUart<TSerai18Module>::TWrite>{{3, 0x40}}));
    CheckSerai18(run.Model, run.H);
    run.H.Stop();
  }
}

TEST_F(UartConverters, BelowAddress255NoRegisterIsTouchedAndAccessCoversTheUart) {
  for (const char* device : {"TADS12", "T8KanalInterface", "TSerai812", "TSerai610", "TSerai18"}) {
    SCOPED_TRACE(device);
    TDeviceHarness h(QString::fromLatin1(device));
    EXPECT_EQ(h.Device().BaseAddress, 0x3F8);
    EXPECT_EQ(h.Device().Ports[0]->BaseAddress, 0x3F8);
    h.SetBase(0);
    SimulatedPorts()->LogAccesses = true;
    SimulatedPorts()->Log.clear();
    h.Start();
    TComponentBench::Advance(5);
    h.Exchange(3);
    h.Stop();
    EXPECT_TRUE(SimulatedPorts()->Log.empty());
    SimulatedPorts()->LogAccesses = false;

    h.Device().BaseAddress = 0x2F8;
    h.Start();
    const uint16_t last = QString::fromLatin1(device) == "TADS12" ? 0x300 : 0x2FE;
    EXPECT_TRUE(PortGranted(0x2F8));
    EXPECT_TRUE(PortGranted(last));
    h.Stop();
  }
}

TEST_F(UartConverters, TheAddressIsTypedInHexAndTheNamesFollowTheLanguage) {
  TDeviceHarness h(QStringLiteral("TSerai812"));
  const int32_t ok = h.Configure([](TDefault_Dlg* d) {
    TEditProp* address = nullptr;
    for (auto& prop : d->Props->Props)
      if (auto* edit = dynamic_cast<TEditProp*>(prop.get())) address = edit;
    ASSERT_TRUE(address);
    address->Ed()->Edit->setText(QStringLiteral("2f8"));
    d->OKBtn->click();
  });
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(h.Device().BaseAddress, 0x02F8);
  EXPECT_EQ(h.Device().Ports[0]->BaseAddress, 0x02F8);

  struct Case {
    uint8_t Language;
    const char* Pin;
  };
  for (const Case& c : {Case{0, "K1"}, Case{1, "CH1"}, Case{2, "C1"}}) {
    TLanguageGuard language(c.Language);
    TDeviceHarness api(QStringLiteral("TSerai812_API"));
    EXPECT_EQ(api.Device().Ports[0]->Pins[0]->Name, c.Pin);
    EXPECT_EQ(api.Device().Ports[0]->Pins[7]->Name, QString::fromLatin1(c.Pin).chopped(1) + "8");
    TDeviceHarness reg(QStringLiteral("TSerai812"));
    EXPECT_EQ(reg.Device().Ports[0]->Pins[0]->Name, "CH1");
  }
}

TEST_F(UartConverters, LineFormsSpeakTheSameProtocolsThroughThePortObject) {
  {
    TApiRun<TAds12Module> run("TADS12_API");
    run.H.Start();
    CheckAds12(run.Module(), run.H);
    run.H.Stop();
  }
  {
    TApiRun<TConrad8Module> run("T8KanalInterface_API");
    run.H.Start();
    CheckConrad8(run.Module(), run.H, 2);
    run.H.Stop();
  }
  {
    TApiRun<TSerai812Module> run("TSerai812_API");
    run.H.Start();
    EXPECT_TRUE(run.Module().Brk);
    CheckSerai812(run.Module(), run.H);
    run.H.Stop();
  }
  {
    TApiRun<TSerai610Module> run("TSerai610_API");
    run.H.Start();
    EXPECT_TRUE(run.Module().Brk);
    CheckSerai610(run.Module(), run.H);
    run.H.Stop();
  }
  {
    TApiRun<TSerai18Module> run("TSerai18_API");
    run.H.Start();
    CheckSerai18(run.Module(), run.H);
    run.H.Stop();
  }
}

TEST_F(UartConverters, AClosedPortEndsTheAds12LoopAndLineFormsKeepTheirComByte) {
  TApiRun<TAds12Module> run("TADS12_API");
  run.H.Start();
  auto& m = run.Module();
  // The adapter is pulled during the first channel's wait.
  run.H.Hardware().SetWaitCallback([&] {
    run.H.DeviceAs<TSerialInterface>().Comm()->SetPort(NoPort);
    TComponentBench::Advance(1);
  });
  run.H.Exchange();
  EXPECT_EQ(m.Controls.size(), 1u);
  run.H.Exchange();
  EXPECT_EQ(m.Controls.size(), 1u);
  run.H.Stop();

  for (const char* device : {"TADS12_API", "T8KanalInterface_API", "TSerai812_API",
                             "TSerai610_API", "TSerai18_API", "TLTC2400"}) {
    SCOPED_TRACE(device);
    TDeviceHarness h(QString::fromLatin1(device));
    h.DeviceAs<TSerialInterface>().SetComNumber(9);
    auto copy = h.RoundTrip();
    EXPECT_EQ(dynamic_cast<TSerialInterface&>(*copy->Device).ComNumber, 9);
    FreeSerialPorts();
  }
}

TEST(ClockedModules, AStuckDataLineGivesTheEndsOfTheRangesAndNeverHangs) {
  struct Case {
    const char* Device;
    bool Cts;
    int32_t Input;
    double Value;
  };
  const Case cases[] = {
      {"TOpto4In", true, 3, 5.0},
      {"TMini_Counter", true, 0, 4294967295.0},
      {"TVModulAD", true, 0, 10.0},
      {"TVModulADUSB", true, 0, -10.0},  // inverted on the USB form
      {"TADS12_API", false, 0, 10.0},  // inverted: all ones, so the trailing bits read 10000
      {"T8KanalInterface_API", false, 7, 4095 * 5.0 / 4096},
      {"TSerai812_API", true, 0, 4.095},
      {"TSerai610_API", true, 5, 5.0},
      {"TSerai18_API", true, 0, 5.0},
      {"TLTC2400", true, 0, 0.0},  // converting for ever: nothing is read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Device);
    TClockedLine<TStuckModule> line;
    TDeviceHarness h(QString::fromLatin1(c.Device));
    if (auto* serial = dynamic_cast<TSerialInterface*>(&h.Device())) {
      serial->SetComNumber(5);
    } else {
      h.SetBase(5);
    }
    h.Start();
    auto& m = line.Module();
    m.Cts = c.Cts;
    m.Dsr = true;
    for (int k = 0; k < 4; ++k) {
      h.Exchange();
      TComponentBench::Advance(20);
    }
    EXPECT_NEAR(double(h.DeviceInput(c.Input)), c.Value, 1e-9);
    h.Stop();
  }
}

// --- LTC 2400 ---

TEST(Ltc2400, ReadingsAreSignedTwentyEightBitsScaledToThePinMaximum) {
  TApiRun<TLtc2400Module> run("TLTC2400");
  run.H.Start();
  auto& m = run.Module();
  // Start: break on, off, on without purging the queues, then after 10 ms an RTS pulse.
  const std::vector<QString> start = {"break 1", "break 0", "break 1", "rts 1", "rts 0"};
  std::vector<QString> calls;
  for (const QString& c : m.Calls)
    if (c.startsWith("break") || c.startsWith("rts") || c == "purge") calls.push_back(c);
  ASSERT_GE(calls.size(), start.size());
  EXPECT_EQ(std::vector<QString>(calls.end() - 5, calls.end()), start);
  EXPECT_TRUE(m.Brk);

  struct Case {
    const char* What;
    uint32_t Word;
    double Max, Value;
  };
  const Case cases[] = {
      {"sign 1, range 0, 28 ones: the maximum", 0x2FFFFFFF, 5.0, 5.0},
      {"half scale", 0x28000000, 5.0, 134217728.0 / 268435455 * 5},
      {"sign 0: below zero", 0x00000000, 5.0, -268435456.0 / 268435455 * 5},
      {"sign 1, range 1: above the maximum", 0x3FFFFFFF, 5.0, 10.0},
      {"a maximum of 2.5 scales", 0x2FFFFFFF, 2.5, 2.5},
  };
  TPin& pin = *run.H.Device().Ports[0]->Pins[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    pin.Max = c.Max;
    m.Offer(c.Word);
    run.H.Exchange();
    EXPECT_DOUBLE_EQ(double(run.H.DeviceInput(0)), c.Value);
  }
  // While CTS is on (converting) nothing is read and the pin keeps its value.
  const int32_t readings = m.Readings;
  run.H.Exchange(3);
  EXPECT_EQ(m.Readings, readings);
  EXPECT_DOUBLE_EQ(double(run.H.DeviceInput(0)), 2.5);
  run.H.Stop();
}

// --- a dialog answered during a run ---

namespace {

// What every input shows.
std::vector<double> ShownInputs(TDeviceHarness& h) {
  std::vector<double> shown;
  for (int32_t i = 0; i < h.Hardware().OutputCount; ++i) shown.push_back(double(h.DeviceInput(i)));
  return shown;
}

// A line-form module gives reading 1 or 2 (give), and the device reads it on every input in
// `pass` exchanges: in the run's first pass as in later ones, and after the dialog was confirmed
// untouched or cancelled during the run as before it.
template <class M>
void CheckReadingsAfterDialogs(const char* device, const std::function<void(M&, int)>& give,
                               int32_t pass) {
  SCOPED_TRACE(device);
  TApiRun<M> run(device);
  run.H.Start();
  M& m = run.Module();
  m.Dsr = true;  // ready, where the module has a ready line
  const auto readingOf = [&](int n) {
    give(m, n);
    for (int32_t k = 0; k < pass; ++k) {
      TComponentBench::Advance(5);
      run.H.Exchange();
    }
    return ShownInputs(run.H);
  };
  const std::vector<double> first = readingOf(1);
  const std::vector<double> shown[2] = {readingOf(1), readingOf(2)};
  ASSERT_NE(shown[0], shown[1]);
  EXPECT_EQ(first, shown[0]) << "the run's first pass";
  struct Answer {
    const char* What;
    std::function<void(TDefault_Dlg*)> Act;
  };
  const Answer answers[] = {
      {"confirmed untouched", [](TDefault_Dlg* d) { d->OKBtn->click(); }},
      {"cancelled", [](TDefault_Dlg* d) { d->reject(); }},
  };
  for (int round = 0; round < 2; ++round)
    for (const Answer& answer : answers) {
      SCOPED_TRACE(answer.What);
      run.H.Hardware().NoteSettings();
      run.H.Configure(answer.Act);
      EXPECT_FALSE(run.H.Hardware().RestartIfChanged());
      for (int n : {1, 2}) EXPECT_EQ(readingOf(n), shown[n - 1]) << "reading " << n;
    }
  run.H.Stop();
}

}  // namespace

TEST(ClockedLineModules, ReadingsAfterADialogAnsweredDuringARunAreTheModules) {
  CheckReadingsAfterDialogs<TAds12Module>(
      "TADS12_API", [](TAds12Module& m, int n) { m.Channels.fill(uint16_t(1000 * n + 3)); }, 1);
  CheckReadingsAfterDialogs<TConrad8Module>(
      "T8KanalInterface_API",
      [](TConrad8Module& m, int n) {
        m.Channels.fill(uint16_t(1000 * n + 3));
        m.Previous = uint16_t(1000 * n + 3);
      },
      8);
  CheckReadingsAfterDialogs<TSerai812Module>(
      "TSerai812_API", [](TSerai812Module& m, int n) { m.Channels.fill(uint16_t(1000 * n + 3)); },
      8);
  CheckReadingsAfterDialogs<TSerai610Module>(
      "TSerai610_API",
      [](TSerai610Module& m, int n) {
        m.Channels.fill(uint16_t(300 * n + 3));
        m.Previous = uint16_t(300 * n + 3);
      },
      6);
  CheckReadingsAfterDialogs<TSerai18Module>(
      "TSerai18_API", [](TSerai18Module& m, int n) { m.Value = uint8_t(100 * n + 3); }, 1);
  CheckReadingsAfterDialogs<TLtc2400Module>(
      "TLTC2400", [](TLtc2400Module& m, int n) { m.Offer(0x20000000u | uint32_t(n) << 24 | 3); },
      1);
  // A Kolter module on the same port object keeps its own line settings (DTR carries its data,
  // RTS frames it).
  CheckReadingsAfterDialogs<TKolterCounter>(
      "TMini_Counter", [](TKolterCounter& m, int n) { m.Count = 70000u * uint32_t(n) + 3; }, 2);
}
