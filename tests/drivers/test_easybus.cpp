// The EASYBUS device through the fake "B32E.drv": the trigger edges, the turn between devices,
// the transmission on its own thread with the fake's call held on a latch, each sensor on the
// bus at its own port, the failed transmissions, and the stop while a call is under way.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <vector>

#include "drivers/ports_hid/easybus.h"
#include "tests/drivers/vendor_library_fixture.h"

namespace {

class EasyBus : public VendorLibraryTest {
 protected:
  // Component inputs: VAL, INT, PRI, |TRG; device inputs VAL, INT, PRI, BSY.
  static constexpr int32_t kVal = 0, kInt = 1, kPri = 2, kTrg = 3, kBsy = 3;

  // Waits until the fake's transmission call has been entered `count` times in all.
  static void AwaitEntered(TFakeControl& fake, int count) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake.Poke("Fake_Entered") >= count; }, 5000));
  }
  // Waits until the device's transmission call has returned.
  static void AwaitReturn(TEasyBus& bus) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return bus.TransmissionReturned(); }, 5000));
  }

  // Two sensors at addresses 1 and 2 on their ports, started in this order, their inputs low
  // and their triggers high through one exchange; a cycle exchanges the first, then the second.
  struct TPair {
    TDeviceHarness First{QStringLiteral("TEasyBus")};
    TDeviceHarness Second{QStringLiteral("TEasyBus")};
    TPair(int32_t firstCom, int32_t secondCom) {
      for (TDeviceHarness* h : {&First, &Second}) {
        h->Device().BaseAddress = h == &First ? 1 : 2;
        h->DeviceAs<TEasyBus>().ComNumber = h == &First ? firstCom : secondCom;
        h->Bench.SetBits(0, 3, 0).Set(kTrg, 5);
      }
      First.Start();
      Second.Start();
      Cycle();
    }
    void Cycle(int n = 1) {
      for (int i = 0; i < n; ++i) {
        First.Exchange();
        Second.Exchange();
      }
    }
    // The sensor's trigger rises and falls, a cycle each.
    void Pulse(TDeviceHarness& h) {
      h.Bench.Set(kTrg, 5);
      Cycle();
      h.Bench.Set(kTrg, 0);
      Cycle();
    }
    // Cycles until `done`.
    static bool Until(TPair& pair, const std::function<bool()>& done) {
      return QTest::qWaitFor(
          [&] {
            pair.Cycle();
            return done();
          },
          5000);
    }
  };

  // The device's settings changed during the run: it starts again with them.
  static void Restart(TDeviceHarness& h, const std::function<void(TEasyBus&)>& change) {
    h.Hardware().NoteSettings();
    change(h.DeviceAs<TEasyBus>());
    EXPECT_TRUE(h.Hardware().RestartIfChanged());
  }

  // VAL, INT, PRI and BSY as the sensor shows them.
  static std::vector<Extended> Shown(TDeviceHarness& h) {
    return {h.DeviceInput(kVal), h.DeviceInput(kInt), h.DeviceInput(kPri), h.DeviceInput(kBsy)};
  }
};

}  // namespace

TEST_F(EasyBus, AFallingTriggerTransmitsOnAThreadAndTheResultsFollowOneExchangeLater) {
  TFakeControl fake(FakesDir(), QStringLiteral("B32E.drv"));
  const int entered = fake.Poke("Fake_Entered");
  TDeviceHarness h(QStringLiteral("TEasyBus"));
  ASSERT_TRUE(h.HasPins(4, 4));
  auto& bus = h.DeviceAs<TEasyBus>();
  bus.ComNumber = 3;
  bus.FunctionCode = 12;
  h.Bench.Set(kVal, 1.5).Set(kInt, 2.5).Set(kPri, 3.5).Set(kTrg, 5);
  fake.Script("EBTransmit.block", 1);
  fake.Script("EBTransmit", 9);
  fake.ScriptDouble("EBTransmit", 21.25);
  fake.Script("EBTransmit.int", 77);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Start(); }), "EBOpenCom(3,4800,8)");
  h.Exchange();  // high at the first exchange: no request
  EXPECT_EQ(h.DeviceInput(kBsy), 0.0L);
  h.Bench.Set(kTrg, 0);
  h.Exchange();  // falls: requested and, holding the turn, started
  EXPECT_EQ(h.DeviceInput(kBsy), 5.0L);
  AwaitEntered(fake, entered + 1);
  EXPECT_EQ(Joined(fake.Calls()), "EBOpenCom(3,4800,8) | EBTransmit(0,12,4,1.5,2)");
  h.Exchange(3);  // the call is held: nothing arrives, busy stays
  EXPECT_EQ(h.DeviceInput(kVal), 0.0L);
  EXPECT_EQ(h.DeviceInput(kBsy), 5.0L);
  fake.Poke("Fake_Release");
  AwaitReturn(bus);
  h.Exchange();  // the results arrive, busy still shows the finished request
  EXPECT_EQ(h.DeviceInput(kVal), 21.25L);
  EXPECT_EQ(h.DeviceInput(kInt), 77.0L);
  EXPECT_EQ(h.DeviceInput(kPri), 9.0L);
  EXPECT_EQ(h.DeviceInput(kBsy), 5.0L);
  h.Exchange();
  EXPECT_EQ(h.DeviceInput(kBsy), 0.0L);
  // A rising edge requests nothing.
  h.Bench.Set(kTrg, 5);
  h.Exchange(2);
  EXPECT_EQ(h.DeviceInput(kBsy), 0.0L);
  EXPECT_EQ(CallsDuring(fake, [&] { h.Stop(); }), "EBCloseCom()");
}

TEST_F(EasyBus, TwoTriggersInOneCycleTransmitOneAfterTheOtherInStartOrder) {
  TFakeControl fake(FakesDir(), QStringLiteral("B32E.drv"));
  int entered = fake.Poke("Fake_Entered");
  TPair pair(3, 3);
  TDeviceHarness &first = pair.First, &second = pair.Second;
  fake.Reset();
  for (TDeviceHarness* h : {&first, &second}) h->Bench.Set(kTrg, 0);
  pair.Cycle();
  AwaitEntered(fake, ++entered);
  AwaitReturn(first.DeviceAs<TEasyBus>());
  EXPECT_EQ(Joined(fake.Calls()), "EBTransmit(1,0,0,0,0)");
  EXPECT_EQ(second.DeviceInput(kBsy), 5.0L);
  pair.Cycle();  // the first collects and passes the turn; the second starts in the same cycle
  AwaitEntered(fake, ++entered);
  AwaitReturn(second.DeviceAs<TEasyBus>());
  EXPECT_EQ(Joined(fake.Calls()), "EBTransmit(1,0,0,0,0) | EBTransmit(2,0,0,0,0)");
  EXPECT_EQ(second.DeviceInput(kBsy), 5.0L);
  pair.Cycle(2);
  EXPECT_EQ(first.DeviceInput(kBsy), 0.0L);
  EXPECT_EQ(second.DeviceInput(kBsy), 0.0L);
  EXPECT_EQ(CallsDuring(fake, [&] {
              first.Stop();
              second.Stop();
            }),
            "EBCloseCom()");
}

// During a run the first sensor starts again with another function while the second one's call
// is under way: the second collects its results, and both go on taking turns; the bus stays
// open. Moved to another port and converter, the first one takes the bus there for its own
// transmissions only: the second one's go on at its port. The last sensor stopped closes the bus.
TEST_F(EasyBus, ASensorStartedAgainDuringTheRunLeavesTheOthersTurnsAndTheirBusAlone) {
  TFakeControl fake(FakesDir(), QStringLiteral("B32E.drv"));
  int entered = fake.Poke("Fake_Entered");
  TPair pair(3, 3);
  TDeviceHarness &first = pair.First, &second = pair.Second;
  fake.Reset();
  fake.Script("EBTransmit.block", 1);
  fake.ScriptDouble("EBTransmit", 4.5);
  second.Bench.Set(kTrg, 0);
  pair.Cycle();  // the first passes the turn, the second's call begins
  AwaitEntered(fake, ++entered);
  Restart(first, [](TEasyBus& bus) { bus.FunctionCode = 12; });
  fake.Poke("Fake_Release");
  AwaitReturn(second.DeviceAs<TEasyBus>());
  pair.Cycle(2);
  EXPECT_EQ(second.DeviceInput(kVal), 4.5L);
  EXPECT_EQ(second.DeviceInput(kBsy), 0.0L);
  EXPECT_EQ(Joined(fake.Calls()), "EBTransmit(2,0,0,0,0)") << "the bus was closed or opened";

  // Both go on in turn, the first with its new function.
  fake.Reset();
  for (TDeviceHarness* h : {&first, &second}) h->Bench.Set(kTrg, 5);
  pair.Cycle();
  for (TDeviceHarness* h : {&first, &second}) h->Bench.Set(kTrg, 0);
  pair.Cycle();
  EXPECT_EQ(first.DeviceInput(kBsy), 5.0L);
  EXPECT_EQ(second.DeviceInput(kBsy), 5.0L);
  EXPECT_TRUE(TPair::Until(pair, [&] {
    return first.DeviceInput(kBsy) == 0 && second.DeviceInput(kBsy) == 0;
  }));
  QStringList calls = fake.Calls();
  calls.sort();
  EXPECT_EQ(calls.join(QStringLiteral(" | ")), "EBTransmit(1,12,0,0,0) | EBTransmit(2,0,0,0,0)");

  fake.Reset();
  fake.ScriptDouble("EBTransmit.3", 3);
  fake.ScriptDouble("EBTransmit.4", 4);
  Restart(first, [](TEasyBus& bus) {
    bus.ComNumber = 4;
    bus.Converter = 6;
  });
  pair.Cycle(3);
  EXPECT_EQ(Joined(fake.Calls()), "") << "the bus moved before the first one's transmission";
  // Each one's transmission on its own bus, the other one's moved away under it included.
  const struct {
    TDeviceHarness* Sensor;
    const char* Calls;
    Extended Value;
  } turns[] = {
      {&first, "EBCloseCom() | EBOpenCom(4,4800,6) | EBTransmit(1,12,0,0,0)", 4},
      {&second, "EBCloseCom() | EBOpenCom(3,4800,8) | EBTransmit(2,0,0,0,0)", 3},
      {&second, "EBTransmit(2,0,0,0,0)", 3},
      {&first, "EBCloseCom() | EBOpenCom(4,4800,6) | EBTransmit(1,12,0,0,0)", 4},
  };
  for (const auto& turn : turns) {
    TDeviceHarness& h = *turn.Sensor;
    EXPECT_EQ(CallsDuring(fake, [&] {
                pair.Pulse(h);
                EXPECT_TRUE(TPair::Until(pair, [&] { return h.DeviceInput(kBsy) == 0; }));
              }),
              turn.Calls);
    EXPECT_EQ(h.DeviceInput(kVal), turn.Value);
  }
  EXPECT_EQ(CallsDuring(fake, [&] { first.Stop(); }), "");
  EXPECT_EQ(CallsDuring(fake, [&] { second.Stop(); }), "EBCloseCom()");
}

TEST_F(EasyBus, AStopDuringACallWaitsABoundedTimeAndTheBusClosesAfterTheCall) {
  TFakeControl fake(FakesDir(), QStringLiteral("B32E.drv"));
  const int entered = fake.Poke("Fake_Entered");
  const int32_t saved = TEasyBus::StopWaitMs;
  TEasyBus::StopWaitMs = 50;
  {
    TDeviceHarness h(QStringLiteral("TEasyBus"));
    h.DeviceAs<TEasyBus>().ComNumber = 3;
    h.Bench.Set(kTrg, 5);
    fake.Script("EBTransmit.block", 1);
    h.Start();
    h.Exchange();
    h.Bench.Set(kTrg, 0);
    h.Exchange();
    AwaitEntered(fake, entered + 1);
    h.Stop();  // gives up waiting: the bus stays open until the call returns
    EXPECT_FALSE(Joined(fake.Calls()).ends_with("EBCloseCom()"));
  }  // the device is gone; its transmission lives on with the thread
  fake.Poke("Fake_Release");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return fake.Calls().size() >= 3 && fake.Calls().last() == "EBCloseCom()"; }, 5000));
  TEasyBus::StopWaitMs = saved;
}

// Whichever way a transmission fails, what the driver left in its variables is no reading: the
// sensor keeps what it showed and its busy, and its request is served at a later turn once
// the fault is gone. The other sensor, on another port, goes on meanwhile.
TEST_F(EasyBus, AFailedTransmissionIsNoReadingAndItsRequestWaits) {
  const auto setPort = [](int32_t com) {
    return [com](TFakeControl&, TDeviceHarness& h) {
      Restart(h, [com](TEasyBus& bus) { bus.ComNumber = com; });
    };
  };
  const struct {
    const char* Name;
    std::function<void(TFakeControl&, TDeviceHarness&)> Break, Mend;
    bool TriggerAgain;  // a start drops the request
  } cases[] = {
      {"the sensor does not answer",
       [](TFakeControl& fake, TDeviceHarness&) { fake.Script("EBTransmit.result.1", 4); },
       [](TFakeControl&, TDeviceHarness&) {}, false},
      {"its port does not open",
       [](TFakeControl& fake, TDeviceHarness&) { fake.Script("EBOpenCom.3", 2); },
       [](TFakeControl&, TDeviceHarness&) {}, false},
      {"it is set to no port", setPort(0), setPort(3), true},
  };
  TFakeControl fake(FakesDir(), QStringLiteral("B32E.drv"));
  // The answers at ports 3 and 4, and the integer and priority of both.
  const auto answer = [&fake](double at3, double at4, int32_t integer, int32_t priority) {
    fake.Reset();
    fake.ScriptDouble("EBTransmit.3", at3);
    fake.ScriptDouble("EBTransmit.4", at4);
    fake.Script("EBTransmit.int", integer);
    fake.Script("EBTransmit", priority);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TPair pair(3, 4);
    TDeviceHarness &sensor = pair.First, &other = pair.Second;
    answer(1.5, 3.5, 7, 8);
    pair.Pulse(sensor);
    EXPECT_TRUE(TPair::Until(pair, [&] { return sensor.DeviceInput(kBsy) == 0; }));
    pair.Pulse(other);  // the bus goes to the other's port
    EXPECT_TRUE(TPair::Until(pair, [&] { return other.DeviceInput(kBsy) == 0; }));
    EXPECT_EQ(Shown(sensor), (std::vector<Extended>{1.5, 7, 8, 0}));

    answer(666, 4.5, 666, 666);  // what a failing driver leaves
    c.Break(fake, sensor);
    pair.Cycle();
    std::vector<Extended> kept = Shown(sensor);  // a start shows no reading of the old port
    kept[kBsy] = 5;
    pair.Pulse(sensor);
    pair.Cycle(2);  // its turn has come
    pair.Pulse(other);
    EXPECT_TRUE(TPair::Until(pair, [&] { return other.DeviceInput(kVal) == 4.5; }))
        << "the other sensor shows " << double(other.DeviceInput(kVal));
    EXPECT_EQ(Shown(sensor), kept);

    answer(2.5, 5.5, 9, 10);
    c.Mend(fake, sensor);
    if (c.TriggerAgain) pair.Pulse(sensor);
    EXPECT_TRUE(TPair::Until(pair, [&] { return sensor.DeviceInput(kBsy) == 0; }));
    EXPECT_EQ(Shown(sensor), (std::vector<Extended>{2.5, 9, 10, 0}));
    pair.First.Stop();
    pair.Second.Stop();
  }
}

// A port that did not open is tried again at the sensor's next turn, not taken as open.
TEST_F(EasyBus, APortThatDidNotOpenIsTriedAgainAtTheNextTurn) {
  TFakeControl fake(FakesDir(), QStringLiteral("B32E.drv"));
  for (long long answer : {2, 2, 0}) fake.Script("EBOpenCom.3", answer);
  fake.ScriptDouble("EBTransmit.3", 1.5);
  TDeviceHarness h(QStringLiteral("TEasyBus"));
  h.DeviceAs<TEasyBus>().ComNumber = 3;
  h.Bench.SetBits(0, 3, 0).Set(kTrg, 5);
  h.Start();
  h.Exchange();
  h.Bench.Set(kTrg, 0);
  h.Exchange();
  EXPECT_EQ(Joined(fake.Calls()), "EBOpenCom(3,4800,8) | EBOpenCom(3,4800,8)");
  EXPECT_EQ(h.DeviceInput(kBsy), 5.0L);
  h.Exchange();
  AwaitReturn(h.DeviceAs<TEasyBus>());
  h.Exchange(2);
  EXPECT_EQ(Joined(fake.Calls()),
            "EBOpenCom(3,4800,8) | EBOpenCom(3,4800,8) | EBOpenCom(3,4800,8) | "
            "EBTransmit(0,0,0,0,0)");
  EXPECT_EQ(h.DeviceInput(kVal), 1.5L);
  EXPECT_EQ(h.DeviceInput(kBsy), 0.0L);
  h.Stop();
}

TEST_F(EasyBus, TheRecordKeepsConverterPortAndFunctionAndTheListsNameTheCodes) {
  TDeviceHarness h(QStringLiteral("TEasyBus"));
  auto& bus = h.DeviceAs<TEasyBus>();
  bus.Converter = 6;
  bus.ComNumber = 30;
  bus.FunctionCode = 254;
  bus.BaseAddress = 17;
  auto copy = h.RoundTrip();
  auto* read = dynamic_cast<TEasyBus*>(copy->Device.get());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->Converter, 6);
  EXPECT_EQ(read->ComNumber, 30);
  EXPECT_EQ(read->FunctionCode, 254);
  EXPECT_EQ(read->SendPort->BaseAddress, 17);
  EXPECT_EQ(EasyBusFunctionList().size(), 513);
  EXPECT_EQ(EasyBusFunctionList()[254], "254 EB_GetSoftwareInfo");
  EXPECT_EQ(EasyBusFunctionList()[2], "2");
  EXPECT_EQ(EasyBusConverterList()[2], "2 ");
  EXPECT_EQ(EasyBusConverterList()[8], "8 GRS3100, GRS3105 (for hand-held devices)");
  EXPECT_EQ(EasyBusComList().size(), 31);
}
