// The Kolter VModul A/D and I/O modules on a COM port they open themselves, against a model of
// their shift-register link: request and result half steps, the scan of the channels, the
// range codes, the USB forms' written-character clock and inverted CTS, outputs on change and
// the spacing of input readings.
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/property_dialog.h"
#include "drivers/serial/clocked/vmodul.h"
#include "tests/drivers/clocked_line.h"
#include "tests/fakes/device_harness.h"

namespace {

template <class M>
class TVModulRun : public TClockedLine<M> {
 public:
  explicit TVModulRun(const char* device, uint16_t com = 5) : H(QString::fromLatin1(device)) {
    H.SetBase(com);
  }
  TModuleLine<M>& Start() {
    H.Start();
    return this->Module();
  }
  TDeviceHarness H;
};

}  // namespace

TEST(VModulAD, HalfStepsRequestAChannelThenReadItsResultAndTheScanWraps) {
  TVModulRun<TVModulADModule> run("TVModulAD");
  auto& m = run.Start();
  // The reset of the module at start: eight strobes.
  EXPECT_EQ(m.Frames.size(), 8u);
  m.Frames.clear();
  for (size_t c = 0; c < 16; ++c) m.Channels[c] = uint16_t(c * 4369);  // 0 .. 65535
  run.H.Exchange();  // request channel 1 (command byte 1)
  EXPECT_EQ(m.Transfers(), (std::vector<TFrame>{{1, 8}}));
  EXPECT_EQ(double(run.H.DeviceInput(0)), 0.0);
  TComponentBench::Advance(9);
  run.H.Exchange();  // its result, on A0
  EXPECT_EQ(double(run.H.DeviceInput(0)), -10.0);
  for (int32_t k = 0; k < 30; ++k) {
    TComponentBench::Advance(9);
    run.H.Exchange();
  }
  // All sixteen channels were requested in turn, and their results landed on their pins.
  std::vector<TFrame> expected;
  for (uint32_t c = 1; c <= 16; ++c) expected.push_back({c, 8});
  EXPECT_EQ(m.Transfers(), expected);
  for (int32_t c = 0; c < 16; ++c)
    EXPECT_NEAR(double(run.H.DeviceInput(c)), -10.0 + c * 4369 * 20.0 / 65535, 1e-9) << c;
  TComponentBench::Advance(9);
  run.H.Exchange();  // after A15 the scan begins again with A0
  EXPECT_EQ(m.Transfers().back(), (TFrame{1, 8}));
  run.H.Stop();
}

TEST(VModulAD, UsbFormsClockWithACharacterAndReadCtsInverted) {
  for (const char* device : {"TVModulADUSB", "TMini_AD"}) {
    SCOPED_TRACE(device);
    TVModulRun<TVModulADModule> run(device);
    auto& m = run.Start();
    m.ByteClock = true;
    m.InvertedCts = true;
    EXPECT_EQ(m.Settings.BaudRate, 256000u);
    EXPECT_EQ(m.Settings.DataBits, 7);
    EXPECT_EQ(m.Frames.size(), 16u);  // the reset runs twice
    m.Frames.clear();
    m.Channels[0] = 0xC000;
    m.Channels[1] = 0x4000;
    for (int32_t k = 0; k < 4; ++k) {
      TComponentBench::Advance(9);
      run.H.Exchange();
    }
    EXPECT_EQ(m.Count(TEdge::BreakUp), 0) << "the break line is not the clock here";
    const bool mini = QString::fromLatin1(device) == "TMini_AD";
    // The mini module has one channel and asks for it every time.
    EXPECT_EQ(m.Transfers(), (std::vector<TFrame>{{1, 8}, {mini ? 1u : 2u, 8}}));
    EXPECT_NEAR(double(run.H.DeviceInput(0)), 0xC000 * 20.0 / 65535 - 10, 1e-9);
    if (!mini) {
      EXPECT_NEAR(double(run.H.DeviceInput(1)), 0x4000 * 20.0 / 65535 - 10, 1e-9);
    }
    run.H.Stop();
  }
}

TEST(VModulAD, AnUnopenablePortReadsTheBottomOnRs232AndTheTopOnUsb) {
  for (const auto& [device, value] :
       std::vector<std::pair<const char*, double>>{{"TVModulAD", -10.0}, {"TVModulADUSB", 10.0}}) {
    SCOPED_TRACE(device);
    TVModulRun<TVModulADModule> run(device, 7);
    run.H.Start();
    run.H.Exchange();
    TComponentBench::Advance(9);
    run.H.Exchange();
    EXPECT_EQ(double(run.H.DeviceInput(0)), value);
    run.H.Stop();
  }
  // No COM port: nothing is read at all.
  TVModulRun<TVModulADModule> none("TVModulAD", 0);
  none.H.DeviceAs<TVModulAD>().Ports[0]->Pins[0]->SetValue(1.5);
  none.H.Start();
  none.H.Exchange(3);
  EXPECT_EQ(double(none.H.DeviceInput(0)), 1.5);
  none.H.Stop();
}

TEST(VModulAD, TheRangeCodeStandsBeforeTheRecordAndScalesEveryPin) {
  TVModulRun<TVModulADModule> run("TVModulAD");
  auto& ad = run.H.DeviceAs<TVModulAD>();
  const int32_t ok = run.H.Configure([](TDefault_Dlg* d) {
    TComboProp* range = LastRowOf<TComboProp>(d);
    ASSERT_TRUE(range);
    range->Ed()->Combo->setCurrentIndex(5);
    d->OKBtn->click();
  });
  ASSERT_EQ(ok, 1);
  EXPECT_EQ(ad.RangeCode, 5);
  auto copy = run.H.RoundTrip();
  auto& again = dynamic_cast<TVModulAD&>(*copy->Device);
  EXPECT_EQ(again.RangeCode, 5);
  EXPECT_EQ(again.BaseAddress, 5);
  for (auto& pin : again.Ports[0]->Pins) {
    EXPECT_EQ(double(pin->Min), 0.0);
    EXPECT_EQ(double(pin->Max), 25.0);
    EXPECT_EQ(pin->RawMax, 65535);
  }
}

TEST(VModulIO, OutputsGoOutOnChangeAndTheFirstCycleSendsWhateverItFinds) {
  struct Case {
    const char* Device;
    bool Usb;
    std::vector<double> Pins;
    uint32_t Pattern;
  };
  const Case cases[] = {
      {"TVModul", false, {}, 0x0000},           // all off: switched off explicitly
      {"TVModul", false, {5}, 0x0001},          // only the first relay on: sent too
      {"TVModulUSB", true, {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, 0x8002},
      {"TxcomUSB", true, {5, 5}, 0x0003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Device);
    TVModulRun<TKolterModule> run(c.Device);
    for (size_t i = 0; i < 16; ++i) run.H.Bench.Set(int32_t(i), i < c.Pins.size() ? c.Pins[i] : 0);
    auto& m = run.Start();
    m.ByteClock = c.Usb;
    m.Frames.clear();
    run.H.Exchange();
    EXPECT_EQ(m.Transfers(), (std::vector<TFrame>{{c.Pattern, 16}}));
    EXPECT_EQ(m.Count(TEdge::BreakUp), c.Usb ? 0 : 32) << "16 output and 16 input clocks";
    TComponentBench::Advance(20);
    run.H.Exchange();
    EXPECT_EQ(m.Transfers().size(), 1u) << "unchanged outputs are not sent again";
    run.H.Bench.Set(2, 5.0);
    run.H.Exchange();
    EXPECT_EQ(m.Transfers().back().Value, c.Pattern | 4);
    run.H.Stop();
  }
}

TEST(VModulIO, InputsAreSampledBeforeEachClockAndSpacedBySixteenOrElevenMs) {
  struct Case {
    const char* Device;
    bool Usb;
    int64_t Gap;
  };
  for (const Case& c : {Case{"TVModul", false, 11}, Case{"TVModulUSB", true, 16}}) {
    SCOPED_TRACE(c.Device);
    TVModulRun<TKolterModule> run(c.Device);
    auto& m = run.Start();
    m.ByteClock = c.Usb;
    m.Inputs = 0x8001;
    run.H.Exchange();
    for (int32_t i = 0; i < 16; ++i)
      EXPECT_EQ(double(run.H.DeviceInput(i)), i == 0 || i == 15 ? 5.0 : 0.0) << i;
    m.Inputs = 0x0002;
    TComponentBench::Advance(c.Gap - 1);
    run.H.Exchange();
    EXPECT_EQ(double(run.H.DeviceInput(1)), 0.0) << "read again too early";
    TComponentBench::Advance(1);
    run.H.Exchange();
    EXPECT_EQ(double(run.H.DeviceInput(1)), 5.0);
    run.H.Stop();
  }
  // A stored time ahead of the tick count is taken back to it instead of stalling the input.
  TVModulRun<TKolterModule> usb("TVModulUSB");
  auto& m = usb.Start();
  m.ByteClock = true;
  m.Inputs = 1;
  auto& in = dynamic_cast<TVModulUSBInPort&>(*usb.H.Device().Ports[1]);
  in.LastReading = GetTickCount() + 100'000;
  usb.H.Exchange();
  EXPECT_EQ(double(usb.H.DeviceInput(0)), 0.0);
  TComponentBench::Advance(16);
  usb.H.Exchange();
  EXPECT_EQ(double(usb.H.DeviceInput(0)), 5.0);
  usb.H.Stop();
}

TEST(VModulIO, WithoutComPortNothingIsTouchedAndTheInputsKeepTheirValues) {
  TVModulRun<TKolterModule> run("TVModul", 0);
  run.H.Device().Ports[1]->Pins[3]->SetValue(5.0);
  run.H.Start();
  run.H.Exchange(3);
  EXPECT_EQ(double(run.H.DeviceInput(3)), 5.0);
  EXPECT_EQ(run.Lines.Last, nullptr);
  run.H.Stop();
  TDeviceHarness copy(QStringLiteral("TVModul"));
  run.H.Device().BaseAddress = 9;
  run.H.CopyIni(copy.Device());
  EXPECT_EQ(copy.Device().BaseAddress, 9);
  EXPECT_EQ(copy.Device().Ports[0]->BaseAddress, 9);
}
