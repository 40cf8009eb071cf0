// Waiting inside an exchange: the busy wait on the counter, the cycle callback, the message
// pump, and nested cycles that must not re-enter the waiting exchange.
#include <gtest/gtest.h>

#include <QTimer>

#include "platform/clock.h"
#include "platform/port_io.h"
#include "tests/fakes/device_harness.h"
#include "tests/io/io_fixtures.h"

namespace {

class Waiting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterTestDevices(); }
  void SetUp() override {
    Port.Create();
    Port.Running = true;
  }
  TDOutPort Port;
};

}  // namespace

TEST_F(Waiting, PositiveWaitRunsTheCallbackEveryPassUntilTheTimeHasPassed) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  int calls = 0;
  Port.OnWait = [&] {
    ++calls;
    EXPECT_TRUE(Port.Waiting);
    clock.Advance(1);
  };
  Port.WaitMs(5);
  EXPECT_EQ(calls, 5);
  EXPECT_FALSE(Port.Waiting);
  EXPECT_EQ(clock.Counter, 5'000'000);
}

// A cycle run inside the wait that ends the run with a failure (a device beside it lost its
// line) leaves the port waiting no more: its device exchanges again in the next run.
TEST_F(Waiting, AFailureInACycleRunMeanwhileEndsTheWait) {
  Port.OnWait = [] { throw std::runtime_error("a device lost its line"); };
  EXPECT_THROW(Port.WaitMs(5), std::runtime_error);
  EXPECT_FALSE(Port.Waiting);
}

TEST_F(Waiting, ZeroOrNegativeIsAPlainBusyWait) {
  int calls = 0;
  bool posted = false;
  Port.OnWait = [&] { ++calls; };
  QTimer::singleShot(0, [&] { posted = true; });
  Port.WaitMs(-0.1);
  Port.WaitMs(0);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(posted);
  QCoreApplication::processEvents();
  EXPECT_TRUE(posted);
}

TEST_F(Waiting, APortThatIsNotRunningDoesNotWait) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  int calls = 0;
  Port.OnWait = [&] { ++calls; };
  Port.Running = false;
  Port.WaitMs(1000);  // would never end on the manual clock
  EXPECT_EQ(calls, 0);
}

TEST_F(Waiting, NoMessagePumpRunsCyclesButNoMessages) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  int calls = 0;
  int messages = 0;
  Port.OnWait = [&] {
    ++calls;
    QTimer::singleShot(0, [&] { ++messages; });
    clock.Advance(1);
  };
  Port.NoMessagePump = true;
  Port.WaitMs(10);
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(messages, 0);
  Port.NoMessagePump = false;
  Port.WaitMs(3);
  EXPECT_GE(messages, 10);
}

TEST_F(Waiting, AStopFromANestedCycleEndsTheWaitAtTheNextPass) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  for (bool deferred : {false, true}) {
    bool stopRequested = false;
    int calls = 0;
    Port.Running = true;
    Port.StopRequest = &stopRequested;
    Port.OnWait = [&] {
      clock.Advance(1);
      if (++calls == 3) {
        // A stop component in the nested cycle; the run control either stops the port or,
        // inside a cycle, records the request for the outermost loop.
        if (deferred) stopRequested = true;
        else Port.Running = false;
      }
    };
    Port.WaitMs(2000);
    EXPECT_EQ(calls, 3) << deferred;
  }
}

TEST_F(Waiting, CallbackClearedWhileItRunsStaysAliveUntilItReturns) {
  TManualClock clock;
  TManualClockGuard guard(clock);
  int calls = 0;
  Port.OnWait = [&, guard = std::make_shared<int>(1)] {
    ++calls;
    Port.OnWait = nullptr;  // as a stop in the nested cycle would
    clock.Advance(1);
    EXPECT_EQ(*guard, 1);
  };
  Port.WaitMs(3);
  EXPECT_EQ(calls, 3);
}

TEST_F(Waiting, NestedCyclesStepTheComponentWithoutReenteringTheExchange) {
  InstallPortBackend(nullptr);
  TDeviceHarness h(QStringLiteral("TFakeCard"));
  auto& card = h.DeviceAs<TFakeCard>();
  card.SettleMs = 4;
  int nested = 0;
  h.Hardware().SetWaitCallback([&] {
    ++nested;
    EXPECT_TRUE(card.IsWaiting());
    h.Exchange();  // the whole circuit steps again, this component included
    TComponentBench::Advance(1);
  });
  h.Bench.SetBits(0, 8, 0x01);
  h.Start();
  SimulatedPorts()->LogAccesses = true;
  h.Exchange();
  // One outer exchange wrote the byte once and waited 4 ms through 4 nested cycles, which
  // stepped the component but not its exchange.
  EXPECT_EQ(nested, 4);
  EXPECT_EQ(SimulatedPorts()->Registers[0x300], 1);
  using A = TSimulatedPorts::TAccess;
  const std::vector<A> expected = {{A::WriteByte, 0x300, 1}, {A::ReadByte, 0x301, 0}};
  EXPECT_EQ(SimulatedPorts()->Log, expected);
  EXPECT_FALSE(card.IsWaiting());
  h.Stop();
  EXPECT_FALSE(card.OnWait);
  EXPECT_FALSE(card.Ports[0]->OnWait);
}
