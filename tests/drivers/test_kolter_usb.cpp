// The Kolter mini USB modules against a model of their shift-register link on a simulated
// line: the reset at start, bit order and clocking of transfers, the turn of the sub-ports, the
// counter's commands and the D/A code.
#include <gtest/gtest.h>

#include "drivers/serial/clocked/kolter_usb.h"
#include "tests/drivers/clocked_line.h"
#include "tests/fakes/device_harness.h"

namespace {

template <class M = TKolterModule>
class TKolterRun : public TClockedLine<M> {
 public:
  explicit TKolterRun(const char* device, int32_t com = 5) : H(QString::fromLatin1(device)) {
    H.template DeviceAs<TSerialInterface>().SetComNumber(com);
  }
  TDeviceHarness H;
};

}  // namespace

TEST(KolterUsb, StartOpensAt256000SevenNoneOneAndResetsWithEightStrobes) {
  TKolterRun<> run("TOpto4In");
  run.H.Start();
  auto& m = run.Module();
  EXPECT_EQ(m.Settings.BaudRate, 256000u);
  EXPECT_EQ(m.Settings.DataBits, 7);
  EXPECT_EQ(m.Settings.Parity, TLineParity::None);
  EXPECT_EQ(m.Settings.StopBits, TLineStopBits::One);
  // Eight frames without a clock; each strobe lasts 3 ms, the first comes 5 ms after the lines
  // went off, and DTR stays low throughout.
  ASSERT_EQ(m.Frames.size(), 8u);
  for (const TFrame& f : m.Frames) EXPECT_EQ(f.Bits, 0);
  std::vector<int64_t> ups, downs;
  int64_t lastOff = 0;
  for (const auto& e : m.Events) {
    if (e.Edge == TEdge::RtsUp) ups.push_back(e.Ns);
    if (e.Edge == TEdge::RtsDown) downs.push_back(e.Ns);
    if (e.Edge == TEdge::DtrDown && ups.empty()) lastOff = e.Ns;
    if (e.Edge == TEdge::DtrUp) {
      EXPECT_TRUE(ups.empty()) << "DTR rose during the reset";
    }
  }
  ASSERT_EQ(ups.size(), 8u);
  EXPECT_EQ(ups[0] - lastOff, 5'000'000);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(downs[i] - ups[i], 3'000'000) << i;
  run.H.Stop();

  // Every start resets again.
  run.H.Start();
  EXPECT_EQ(run.Module().Frames.size(), 8u);
  run.H.Stop();
}

TEST(KolterUsb, OutputsShiftOutLeastSignificantFirstOnePulsePerBitAndOnlyOnChange) {
  struct Case {
    const char* Device;
    std::vector<double> Pins;
    TFrame Sent;
  };
  const Case cases[] = {
      {"TOpto4Out", {5, 0, 0, 5}, {0x9, 4}},
      {"TMini_IO", {0, 5}, {0x2, 2}},
      {"TMini_Proto", {5, 5, 0, 0, 0, 0, 5, 5, 5, 0, 5, 0, 0, 5, 0, 5}, {0xA5C3, 16}},
      // The D/A code is the complement: -10 V 65535, beyond the ends clamped.
      {"TMini_DAC", {-10}, {65535, 16}},
      {"TMini_DAC", {-12.5}, {65535, 16}},
      // 0 V is 32767.5 codes up, rounded half to even: 32768, whose complement is 32767.
      {"TMini_DAC", {0}, {32767, 16}},
      // +10 V is the word 0, sent at the first exchange as any other.
      {"TMini_DAC", {10}, {0, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Device);
    TKolterRun<> run(c.Device);
    for (size_t i = 0; i < c.Pins.size(); ++i) run.H.Bench.Set(int32_t(i), c.Pins[i]);
    run.H.Start();
    auto& m = run.Module();
    const size_t strobes = m.Events.size();
    const int64_t begin = QueryPerformanceCounter();
    run.H.Exchange(2);  // a module with two ports serves its output in the second cycle
    ASSERT_EQ(m.Transfers(), std::vector<TFrame>{c.Sent});
    // One break pulse of 6 ms per bit, inside 1 ms of frame at each end.
    int32_t pulses = 0;
    bool framed = false;
    for (size_t i = strobes; i < m.Events.size(); ++i) {
      if (m.Events[i].Edge == TEdge::RtsUp || m.Events[i].Edge == TEdge::RtsDown)
        framed = m.Events[i].Edge == TEdge::RtsUp;
      if (framed && m.Events[i].Edge == TEdge::BreakUp) ++pulses;
    }
    EXPECT_EQ(pulses, c.Sent.Bits);
    EXPECT_GE(QueryPerformanceCounter() - begin, (2 + 6 * c.Sent.Bits) * 1'000'000LL);
    // Unchanged: nothing more goes out.
    run.H.Exchange(4);
    EXPECT_EQ(m.Transfers().size(), 1u);
    run.H.Stop();
  }
}

TEST(KolterUsb, TheDacSendsItsCodeOnChange) {
  TKolterRun<> run("TMini_DAC");
  run.H.Start();
  auto& m = run.Module();
  for (double volts : {-10.0, 10.0, 12.0, 0.0, 0.0}) {
    run.H.Bench.Set(0, volts);
    run.H.Exchange();
  }
  // +10 V gives 0, and 12 V, clamped, the same 0, which is not sent again.
  EXPECT_EQ(m.Transfers(), (std::vector<TFrame>{{65535, 16}, {0, 16}, {32767, 16}}));
  run.H.Stop();
}

TEST(KolterUsb, FirstExchangeOfEveryRunSendsEvenAnUnchangedPattern) {
  for (const char* device : {"TOpto4Out", "TMini_DAC"}) {
    SCOPED_TRACE(device);
    TKolterRun<> run(device);
    run.H.Bench.Set(0, 0.0);  // all off; 0 V, the word 32767
    for (int runs = 1; runs <= 2; ++runs) {
      run.H.Start();
      run.H.Exchange();
      EXPECT_EQ(run.Module().Transfers().size(), 1u) << "run " << runs;
      run.H.Stop();
    }
  }
}

TEST(KolterUsb, InputsSampleCtsBeforeEachClockLeastSignificantFirst) {
  struct Case {
    const char* Device;
    uint32_t Inputs;
    std::vector<double> Pins;  // device inputs in order
  };
  const Case cases[] = {
      {"TOpto4In", 0b1010, {0, 5, 0, 5}},
      {"TOpto4In", 0xFFF1, {5, 0, 0, 0}},  // bits beyond the fourth are never clocked in
      {"TMini_IO", 0b01, {5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Device);
    TKolterRun<> run(c.Device);
    run.H.Start();
    run.Module().Inputs = c.Inputs;
    run.H.Exchange();
    for (size_t i = 0; i < c.Pins.size(); ++i)
      EXPECT_EQ(double(run.H.DeviceInput(int32_t(i))), c.Pins[i]) << i;
    EXPECT_EQ(run.Module().Count(TEdge::BreakUp), int32_t(c.Pins.size()));
    run.H.Stop();
  }
  // Sixteen TTL inputs through the same path.
  TKolterRun<> proto("TMini_Proto");
  proto.H.Start();
  proto.Module().Inputs = 0x8001;
  proto.H.Exchange();  // the second port, the inputs, is served first
  for (int32_t i = 0; i < 16; ++i)
    EXPECT_EQ(double(proto.H.DeviceInput(i)), i == 0 || i == 15 ? 5.0 : 0.0) << i;
  proto.H.Stop();
}

TEST(KolterUsb, EachCycleServesOnePortInTurnAndNestedCyclesLeaveTheDeviceAlone) {
  TKolterRun<> run("TMini_IO");
  run.H.Bench.Set(0, 5.0).Set(1, 0.0);
  run.H.Start();
  auto& m = run.Module();
  // While a port waits, the run goes on with further cycles, which must not touch the device.
  int32_t nested = 0;
  run.H.Hardware().SetWaitCallback([&] {
    ++nested;
    run.H.Exchange();
    TComponentBench::Advance(1);
  });
  const int32_t loadsBefore = m.Count(TEdge::DtrDown);
  run.H.Exchange();  // the inputs: a load and two clocks
  EXPECT_TRUE(m.Transfers().empty());
  EXPECT_EQ(m.Count(TEdge::BreakUp), 2);
  run.H.Exchange();  // the relays
  ASSERT_EQ(m.Transfers(), (std::vector<TFrame>{{0x1, 2}}));
  EXPECT_GT(nested, 10);
  EXPECT_EQ(m.Count(TEdge::BreakUp), 4);
  EXPECT_GE(m.Count(TEdge::DtrDown) - loadsBefore, 1);
  run.H.Stop();

  // One port: served in every cycle.
  TKolterRun<> single("TOpto4In");
  single.H.Start();
  single.H.Exchange(3);
  EXPECT_EQ(single.Module().Count(TEdge::BreakUp), 12);
  single.H.Stop();
}

TEST(KolterUsb, CounterReadsLowThenHighHalfAndResetsWhenRstFalls) {
  TKolterRun<TKolterCounter> run("TMini_Counter");
  run.H.Start();
  auto& m = run.Module();
  m.Count = 0x0012FFFE;
  run.H.Exchange();  // the reset port: RST low, unchanged, nothing sent
  EXPECT_TRUE(m.Transfers().empty());
  run.H.Exchange();  // the count
  EXPECT_EQ(m.Transfers(), (std::vector<TFrame>{{0x0000, 16}, {0x8000, 16}}));
  EXPECT_EQ(double(run.H.DeviceInput(0)), double(0x0012FFFE));

  m.Frames.clear();
  run.H.Bench.Set(0, 5.0);
  run.H.Exchange(2);  // holding RST high sends nothing
  EXPECT_EQ(m.Transfers().size(), 2u);  // only the next reading
  m.Frames.clear();
  run.H.Bench.Set(0, 0.0);
  run.H.Exchange();  // RST falls
  EXPECT_EQ(m.Transfers(), (std::vector<TFrame>{{0x6000, 16}, {0x0000, 16}}));
  run.H.Stop();
}

// A transfer carries at most 16 bits: a stored port with more pins can only come from a damaged
// project, and reading it fails with the error a damaged device record gives.
TEST(KolterUsb, ARecordWithMorePinsThanATransferCarriesIsDamaged) {
  TLanguageGuard english(1);
  RegisterDriverTestClasses();
  for (size_t pins : {16u, 17u, 40u}) {
    SCOPED_TRACE(pins);
    auto device = NewDevice(QStringLiteral("TMini_Proto"));
    TIOPort& outputs = *device->Ports[0];
    while (outputs.Pins.size() < pins)
      outputs.AddPin(QStringLiteral("extra"), QStringLiteral("X"), 0, 5, false);
    device->RebuildPinList();
    const QByteArray record = DeviceRecord(*device);
    if (pins <= TKolterUSBPort::MaxPins) {
      EXPECT_EQ(ReadNewDevice(QStringLiteral("TMini_Proto"), record)->Ports[0]->Pins.size(), pins);
      continue;
    }
    try {
      ReadNewDevice(QStringLiteral("TMini_Proto"), record);
      ADD_FAILURE() << "read without an error";
    } catch (const EDeviceRecordError& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()),
                QStringLiteral("Invalid pin count %1 in \"TTL outputs\"").arg(pins));
    }
  }
}

TEST(KolterUsb, ClosedOrMissingPortLeavesPinsAloneAndTheRecordKeepsTheComNumber) {
  for (int32_t com : {0, 7}) {
    SCOPED_TRACE(com);
    TKolterRun<> run("TMini_Proto", com);
    run.H.Start();
    run.H.Exchange(4);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(double(run.H.DeviceInput(i)), 0.0);
    run.H.Stop();
    EXPECT_EQ(run.Lines.Last, nullptr);
  }
  TKolterRun<> run("TMini_Counter", 12);
  const QByteArray record = run.H.Bench.Record();
  EXPECT_EQ(uint8_t(record.back()), 12);
  auto copy = run.H.RoundTrip();
  auto* device = dynamic_cast<TMini_Counter*>(copy->Device.get());
  ASSERT_TRUE(device);
  EXPECT_EQ(device->ComNumber, 12);
  EXPECT_EQ(device->Ports.size(), 2u);
  EXPECT_EQ(copy->Prefix, "CNT");
}
