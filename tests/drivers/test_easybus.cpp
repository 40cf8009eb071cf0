// The EASYBUS device through the fake "B32E.drv": the trigger edges, the turn between devices,
// the transmission on its own thread with the fake's call held on a latch, and the stop while a
// call is under way.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>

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
  TDeviceHarness first(QStringLiteral("TEasyBus"));
  TDeviceHarness second(QStringLiteral("TEasyBus"));
  first.Device().BaseAddress = 1;
  second.Device().BaseAddress = 2;
  for (TDeviceHarness* h : {&first, &second}) h->Bench.SetBits(0, 3, 0).Set(kTrg, 5);
  first.Start();
  second.Start();
  auto cycle = [&] {
    first.Exchange();
    second.Exchange();
  };
  cycle();
  fake.Reset();
  for (TDeviceHarness* h : {&first, &second}) h->Bench.Set(kTrg, 0);
  cycle();
  AwaitEntered(fake, ++entered);
  AwaitReturn(first.DeviceAs<TEasyBus>());
  EXPECT_EQ(Joined(fake.Calls()), "EBTransmit(1,0,0,0,0)");
  EXPECT_EQ(second.DeviceInput(kBsy), 5.0L);
  cycle();  // the first collects and passes the turn; the second starts in the same cycle
  AwaitEntered(fake, ++entered);
  AwaitReturn(second.DeviceAs<TEasyBus>());
  EXPECT_EQ(Joined(fake.Calls()), "EBTransmit(1,0,0,0,0) | EBTransmit(2,0,0,0,0)");
  EXPECT_EQ(second.DeviceInput(kBsy), 5.0L);
  cycle();
  cycle();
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
// open. Moved to another port, the first one takes the bus there once no call is under way. The
// last sensor stopped closes the bus.
TEST_F(EasyBus, ASensorStartedAgainDuringTheRunLeavesTheOthersTurnsAndTheBusAlone) {
  TFakeControl fake(FakesDir(), QStringLiteral("B32E.drv"));
  int entered = fake.Poke("Fake_Entered");
  TDeviceHarness first(QStringLiteral("TEasyBus"));
  TDeviceHarness second(QStringLiteral("TEasyBus"));
  for (int k = 0; k < 2; ++k) {
    TDeviceHarness& h = k == 0 ? first : second;
    h.Device().BaseAddress = uint16_t(k + 1);
    h.DeviceAs<TEasyBus>().ComNumber = 3;
    h.Bench.SetBits(0, 3, 0).Set(kTrg, 5);
  }
  first.Start();
  second.Start();
  const auto cycle = [&](int n = 1) {
    for (int i = 0; i < n; ++i) {
      first.Exchange();
      second.Exchange();
    }
  };
  const auto restartFirst = [&](const std::function<void(TEasyBus&)>& change) {
    first.Hardware().NoteSettings();
    change(first.DeviceAs<TEasyBus>());
    EXPECT_TRUE(first.Hardware().RestartIfChanged());
  };
  cycle();
  fake.Reset();
  fake.Script("EBTransmit.block", 1);
  fake.ScriptDouble("EBTransmit", 4.5);
  second.Bench.Set(kTrg, 0);
  cycle();  // the first passes the turn, the second's call begins
  AwaitEntered(fake, ++entered);
  restartFirst([](TEasyBus& bus) { bus.FunctionCode = 12; });
  fake.Poke("Fake_Release");
  AwaitReturn(second.DeviceAs<TEasyBus>());
  cycle(2);
  EXPECT_EQ(second.DeviceInput(kVal), 4.5L);
  EXPECT_EQ(second.DeviceInput(kBsy), 0.0L);
  EXPECT_EQ(Joined(fake.Calls()), "EBTransmit(2,0,0,0,0)") << "the bus was closed or opened";

  // Both go on in turn, the first with its new function.
  fake.Reset();
  for (TDeviceHarness* h : {&first, &second}) h->Bench.Set(kTrg, 5);
  cycle();
  for (TDeviceHarness* h : {&first, &second}) h->Bench.Set(kTrg, 0);
  cycle();
  EXPECT_EQ(first.DeviceInput(kBsy), 5.0L);
  EXPECT_EQ(second.DeviceInput(kBsy), 5.0L);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        cycle();
        return first.DeviceInput(kBsy) == 0 && second.DeviceInput(kBsy) == 0;
      },
      5000));
  EXPECT_EQ(first.DeviceInput(kBsy), 0.0L);
  EXPECT_EQ(second.DeviceInput(kBsy), 0.0L);
  QStringList calls = fake.Calls();
  calls.sort();
  EXPECT_EQ(calls.join(QStringLiteral(" | ")), "EBTransmit(1,12,0,0,0) | EBTransmit(2,0,0,0,0)");

  fake.Reset();
  restartFirst([](TEasyBus& bus) { bus.ComNumber = 4; });
  EXPECT_TRUE(fake.Calls().isEmpty());
  cycle();
  EXPECT_EQ(Joined(fake.Calls()), "EBCloseCom() | EBOpenCom(4,4800,8)");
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
