// What every driver leans on: waits and sleeps under the test clock, the reply deadline of
// request/answer protocols, and the level test of a port's pins.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "drivers/pin_access.h"
#include "drivers/reply_deadline.h"
#include "platform/clock.h"
#include "platform/clock_timer.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/fakes/device_harness.h"

namespace {

// A device whose exchange runs the test's action on its port, where a driver waits and sleeps.
class TActingDevice : public TIOInterface {
 public:
  void Create() override {
    TIOInterface::Create();
    Ports.push_back(std::make_unique<TDOutPort>());
    Ports.back()->Create();
    RebuildPinList();
  }
  void MachEsJetzt() override {
    if (Action) Action(*Ports[0]);
  }
  static inline std::function<void(TIOPort&)> Action;
};

class DriverClock : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterDriverTestClasses();
    KAL_REGISTER_DEVICE(TActingDevice);
  }
  void TearDown() override { TActingDevice::Action = nullptr; }
};

}  // namespace

TEST_F(DriverClock, SleepsAndBusyWaitsMoveTheClockAtOnceWhilePositiveWaitsRunPasses) {
  struct Case {
    const char* What;
    std::function<void(TIOPort&)> Action;
    int64_t Counter;  // how far the counter moves in one exchange (ns)
    uint32_t Tick;
    int Passes;     // cycle callbacks inside the exchange
    bool Messages;  // window messages processed inside the exchange
  };
  const Case cases[] = {
      {"WaitMs(-0.001)", [](TIOPort& p) { p.WaitMs(-0.001); }, 1'000, 0, 0, false},
      {"a thousand WaitMs(-0.001)",
       [](TIOPort& p) {
         for (int k = 0; k < 1000; ++k) p.WaitMs(-0.001);
       },
       1'000'000, 1, 0, false},
      {"WaitMs(-5)", [](TIOPort& p) { p.WaitMs(-5); }, 5'000'000, 5, 0, false},
      {"Sleep(10)", [](TIOPort&) { Sleep(10); }, 10'000'000, 10, 0, false},
      // The harness's default callback moves the clock 1 ms per pass, so the wait ends.
      {"WaitMs(3)", [](TIOPort& p) { p.WaitMs(3); }, 3'000'000, 3, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TActingDevice::Action = c.Action;
    TDeviceHarness h(QStringLiteral("TActingDevice"));
    h.Start();
    int passes = 0;
    const std::function<void()> step = h.Device().OnWait;
    ASSERT_TRUE(step) << "the harness sets a wait callback";
    h.Hardware().SetWaitCallback([&passes, step] {
      ++passes;
      step();
    });
    bool message = false;
    QTimer::singleShot(0, [&message] { message = true; });
    const TManualClock before = TComponentBench::Clock();
    h.Exchange();
    const TManualClock& after = TComponentBench::Clock();
    EXPECT_EQ(after.Counter - before.Counter, c.Counter);
    EXPECT_EQ(after.TickCount - before.TickCount, c.Tick);
    EXPECT_NEAR(after.DateTime - before.DateTime, c.Tick / 86'400'000.0, 1e-10);
    EXPECT_EQ(passes, c.Passes);
    EXPECT_EQ(message, c.Messages);
    h.Stop();
    QCoreApplication::processEvents();
  }
}

TEST_F(DriverClock, ATimerDueInsideASleepFiresOnceAfterItAndTheClockNeverGoesBack) {
  TActingDevice::Action = [](TIOPort&) { Sleep(10); };
  TDeviceHarness h(QStringLiteral("TActingDevice"));
  h.Start();
  const uint32_t start = GetTickCount();
  std::vector<uint32_t> fired;
  TClockTimer timer;
  timer.SetInterval(4);
  timer.OnTimer = [&fired, start] { fired.push_back(GetTickCount() - start); };
  timer.SetEnabled(true);  // due 4 and 8 ms on, both inside the sleep
  h.Exchange();
  EXPECT_TRUE(fired.empty()) << "a timer fired inside the sleep";
  TComponentBench::Advance(1);
  EXPECT_EQ(fired, std::vector<uint32_t>{10});  // once, where the clock stood
  TComponentBench::Advance(3);
  EXPECT_EQ(fired, (std::vector<uint32_t>{10, 14}));  // the next period counts from then
  h.Stop();
}

TEST_F(DriverClock, ADevicePollingTheTickCountFinishesItsRun) {
  // Drivers poll for an answer or a settling time by sleeping or busy waiting in short steps
  // until the tick count has moved far enough.
  for (bool sleeping : {false, true}) {
    SCOPED_TRACE(sleeping ? "Sleep(1)" : "WaitMs(-0.25)");
    int polls = 0;
    TActingDevice::Action = [&polls, sleeping](TIOPort& p) {
      const uint32_t t0 = GetTickCount();
      while (GetTickCount() - t0 < 5) {
        if (sleeping) Sleep(1);
        else p.WaitMs(-0.25);
        ++polls;
      }
      p.Pins[0]->SetDigital(true);
    };
    TDeviceHarness h(QStringLiteral("TActingDevice"));
    h.Start();
    const uint32_t start = GetTickCount();
    h.Exchange(10);
    EXPECT_TRUE(h.Device().Ports[0]->Pins[0]->IsHigh());
    h.Stop();
    EXPECT_EQ(GetTickCount() - start, 50u);
    EXPECT_EQ(polls, sleeping ? 50 : 200);
  }
}

TEST(ReplyDeadline, ExpiresTwoSecondsAfterArmingAcrossTheTickWrap) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  TReplyDeadline deadline;
  clock.Advance(5000);
  EXPECT_FALSE(deadline.Armed());
  EXPECT_FALSE(deadline.Expired()) << "never armed";

  clock.TickCount = 0xFFFFF830u;  // 2,000 ms before the wrap
  deadline.Arm();
  EXPECT_TRUE(deadline.Armed());
  clock.Advance(1999);
  EXPECT_FALSE(deadline.Expired());
  clock.Advance(1);
  EXPECT_EQ(clock.TickCount, 0u);
  EXPECT_TRUE(deadline.Expired());

  deadline.Arm();  // a new request: the time starts again
  clock.Advance(1999);
  EXPECT_FALSE(deadline.Expired());
  clock.Advance(1);
  EXPECT_TRUE(deadline.Expired());

  deadline.Disarm();
  EXPECT_FALSE(deadline.Armed());
  clock.Advance(100'000);
  EXPECT_FALSE(deadline.Expired()) << "disarmed";
}

TEST(PinAccess, PinHighIsThePinsOwnLevelTestAndFalseForAMissingPin) {
  TDOutPort port;
  port.Create();
  // The integer bit clear with the exponent of 5.0: the x87 unit refuses such a number.
  Extended unnormal = 5.0L;
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&unnormal);
  bytes[7] &= 0x7F;
  const Extended inf = std::numeric_limits<Extended>::infinity();
  struct Case {
    const char* What;
    Extended Value;
    bool High;
  };
  const Case cases[] = {
      {"2.5", 2.5L, false},
      {"the next value above 2.5", std::nextafter(2.5L, inf), true},
      {"5", 5.0L, true},
      {"-5", -5.0L, false},
      {"+inf", inf, true},
      {"-inf", -inf, false},
      {"NaN", std::numeric_limits<Extended>::quiet_NaN(), false},
      {"-NaN", -std::numeric_limits<Extended>::quiet_NaN(), false},
      {"denormal", std::numeric_limits<Extended>::denorm_min(), false},
      {"unnormal", unnormal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    port.Pins[3]->SetValue(c.Value);
    EXPECT_EQ(port.Pins[3]->IsHigh(), c.High);
    EXPECT_EQ(PinHigh(port, 3), c.High);
  }
  EXPECT_FALSE(PinHigh(port, port.Pins.size()));
}

TEST(DriverDependencies, TheFtdiAndJoystickLibrariesAreInstalled) {
  // scripts/deps installs them for the USB converter and game-pad drivers.
  QProcess pkgConfig;
  pkgConfig.start(QStringLiteral("pkg-config"),
                  {QStringLiteral("--exists"), QStringLiteral("libftdi1"), QStringLiteral("sdl2")});
  ASSERT_TRUE(pkgConfig.waitForFinished(30000));
  EXPECT_EQ(pkgConfig.exitCode(), 0) << "run scripts/deps";
}
