// The LabJack U3 and UE9 against the UD library fake: the settings queued at start, the
// requests of one exchange and the results taken after its GoOne, the lines the timers and
// counters take, the buzzer and negative-channel codes, the pin dialogs, the records (the UE9's
// first version without its address), bad answers, and the modules without their library.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QCheckBox>
#include <QLineEdit>
#include <tuple>
#include <limits>

#include "drivers/usb_daq/labjack/labjack_u3.h"
#include "drivers/usb_daq/labjack/labjack_ue9.h"
#include "io/pin_editor.h"
#include "tests/core/property_dialog_modal.h"
#include "tests/drivers/vendor_library_fixture.h"
#include "tests/support/dialog_script.h"

namespace {

// Fixture for the U3 and UE9 tests: it loads ljud and the fake LabJackUD.dll from FakesDir. Reset
// clears the fake's log, the position Take reads from, and the fake's module state. Tests that
// build several harnesses call Reset between them so that counts and logs start from zero.
class LabJackUD : public VendorLibraryTest {
 protected:
  void SetUp() override {
    VendorLibraryTest::SetUp();
    ASSERT_TRUE(ljud::Load());
    ASSERT_TRUE(FModules.Load(QStringLiteral("LabJackUD.dll"), FakesDir(), false));
    Reset();
  }
  void Reset() {
    Fake.Reset();
    FSeen = 0;
    // Calls the fake's exported Fake_ResetModules, cast to a function taking and returning
    // nothing.
    reinterpret_cast<void (*)()>(FModules.Symbol("Fake_ResetModules"))();
  }

  // The calls since the last look in short: "t/c=v" a queued request (with "^x" for an extra
  // other than 0), "go" a GoOne, "res t/c" a result, "put t/c=v" and "get t/c=v" the direct
  // calls; OpenLabJack as logged.
  QStringList Take() {
    QStringList calls;
    const QStringList logged = Fake.Calls();
    // FSeen counts the logged calls already returned, so each Take gives only those made since the
    // previous one.
    for (const QString& call : logged.mid(FSeen)) {
      const QString name = call.section(QLatin1Char('('), 0, 0);
      // Takes the text between the brackets, split on commas; a[0] is the handle. Example:
      // AddRequest(1,15,6,0,30) becomes "15/6=0^30", and AddRequest(1,30,0,0,0) becomes "30/0=0".
      QStringList a = call.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(','));
      if (name == "AddRequest")
        calls << a[1] + "/" + a[2] + "=" + a[3] + (a[4] != "0" ? "^" + a[4] : QString());
      else if (name == "GoOne") calls << "go";
      else if (name == "GetResult") calls << "res " + a[1] + "/" + a[2];
      else if (name == "ePut") calls << "put " + a[1] + "/" + a[2] + "=" + a[3];
      else if (name == "eGet") calls << "get " + a[1] + "/" + a[2] + "=" + a[3];
      else calls << call;
    }
    FSeen = logged.size();
    return calls;
  }
  // The queued requests and results of one exchange (nothing else happens in one).
  QStringList ExchangeCalls(TDeviceHarness& h) {
    // The first Take discards earlier calls, so the list holds the exchange's own calls alone.
    Take();
    h.Exchange();
    return Take();
  }

  // Control of the fake library: it holds the call log read by Take and the scripted answers.
  TFakeControl Fake{FakesDir(), QStringLiteral("LabJackUD.dll")};

 private:
  TDynLib FModules;
  qsizetype FSeen = 0;
};

// "put 2013/c=v" for the channels first .. last.
QStringList AnalogEnable(int first, int last, int value) {
  // Channels are listed in ascending order, both ends included; first > last gives an empty list.
  QStringList calls;
  for (int c = first; c <= last; ++c) calls << QStringLiteral("put 2013/%1=%2").arg(c).arg(value);
  return calls;
}

// "t/c=0" for each channel from first to last, as Take shows an AddRequest with value 0 and extra
// 0.
QStringList Requests(int type, int first, int last) {
  QStringList calls;
  for (int c = first; c <= last; ++c) calls << QStringLiteral("%1/%2=0").arg(type).arg(c);
  return calls;
}

// "res t/c" for each channel from first to last, the GetResult form of Take.
QStringList Results(int type, int first, int last) {
  QStringList calls;
  for (int c = first; c <= last; ++c) calls << QStringLiteral("res %1/%2").arg(type).arg(c);
  return calls;
}

// Settings with the timer count, the two counter enables and the clock base, which defaults to 2.
// All other fields keep their defaults.
TLJTimerSettings Timers(int32_t timers, bool counter0, bool counter1, int32_t base = 2) {
  TLJTimerSettings s;
  s.Timers = timers;
  s.ClockBase = base;
  s.Counters = {counter0, counter1};
  return s;
}

}  // namespace

TEST_F(LabJackUD, TheU3StartsItsSettingsInOneGoAndConfiguresEveryFreeLine) {
  TDeviceHarness h(QStringLiteral("TLabJack_U3"));
  ASSERT_EQ(h.Hardware().InputCount, 7) << "|RST0, |RST1, T0V, T1V, /BUZ, DAC0, DAC1";
  ASSERT_EQ(h.Hardware().OutputCount, 24);
  h.Start();
  QStringList expected{R"(OpenLabJack(3,1,"0",0))", "put 2017/0=0", "1000/1003=0",
                       "1000/1002=1",                "1000/1001=12", "1000/1000=0",
                       "2002/1=1",                   "go",           "put 2002/0=1",
                       "put 2002/1=1"};
  expected << AnalogEnable(16, 19, 0) << AnalogEnable(0, 15, 0);
  EXPECT_EQ(Take(), expected);
  // Buzzer and DACs at their first exchange (open inputs read 5), every digital input read.
  expected = QStringList{"300/0=0", "20/0=5", "20/1=5"};
  expected << Requests(30, 16, 19) << Requests(30, 0, 15) << "go";
  expected << Results(30, 16, 19) << Results(30, 0, 15);
  EXPECT_EQ(ExchangeCalls(h), expected);
  h.Stop();
  // With no counter enabled, the stop puts only 1000/1000=0.
  EXPECT_EQ(Take(), QStringList{"put 1000/1000=0"}) << "no timers, no counters to stop";

  // Over Ethernet, and with both counters.
  auto& u3 = h.DeviceAs<TLabJack_U3>();
  u3.Address = QStringLiteral("192.168.1.209");
  u3.Settings = Timers(0, true, true);
  h.Start();
  const QStringList start = Take();
  // An address makes the second argument 2 and passes the address as text; the default "0" gave 1.
  EXPECT_EQ(start.first(), R"(OpenLabJack(3,2,"192.168.1.209",0))");
  // Each enabled counter queues a 2008 request with 1. At the stop, each gets a put with 0 before
  // the 1000/1000 put.
  EXPECT_EQ(start.mid(2, 3), (QStringList{"1000/1003=0", "2008/0=1", "2008/1=1"}));
  h.Stop();
  EXPECT_EQ(Take(), (QStringList{"put 2008/0=0", "put 2008/1=0", "put 1000/1000=0"}));
}

// A dialog confirmed during a run changes the counter settings before the restart stops the
// module: the stop ends the counters the start enabled, not those the settings now name.
TEST_F(LabJackUD, TheU3sStopEndsTheCountersItsStartEnabled) {
  const struct {
    std::array<bool, 2> Started, Now;
    QStringList Stop;
  } cases[] = {
      {{false, true}, {false, false}, {"put 2008/1=0", "put 1000/1000=0"}},
      {{false, false}, {true, true}, {"put 1000/1000=0"}},
      {{true, false}, {false, true}, {"put 2008/0=0", "put 1000/1000=0"}},
  };
  for (const auto& c : cases) {
    TDeviceHarness h(QStringLiteral("TLabJack_U3"));
    auto& u3 = h.DeviceAs<TLabJack_U3>();
    // Counters at the start.
    u3.Settings = Timers(0, c.Started[0], c.Started[1]);
    h.Start();
    Take();
    // Counters changed between start and stop, as a confirmed dialog would do.
    u3.Settings.Counters = c.Now;
    h.Stop();
    // Only the counters enabled at the start get a 2008 put with 0. The second case enables none
    // at the start, so both counters named afterwards are left alone.
    EXPECT_EQ(Take(), c.Stop) << c.Started[0] << c.Started[1] << " then " << c.Now[0] << c.Now[1];
  }
}

TEST_F(LabJackUD, ARunLeavesTheRecordAsItWasReadOrConfigured) {
  TDeviceHarness h(QStringLiteral("TLabJack_U3"));
  auto& u3 = h.DeviceAs<TLabJack_U3>();
  // CIO1 made an output in the pin list: its record still holds the input function.
  TPin& line = *u3.Ports[TLabJack_U3::CioPort]->Pins[1];
  line.Direction = 1;
  // Writing the settings keeps the input function for CIO1 although its Direction is 1.
  u3.SetKonfigData();
  ASSERT_EQ(line.Params[kU3Function], kU3DigitalIn);
  const QByteArray stored = h.Bench.Record();
  h.Start();
  ExchangeCalls(h);
  line.Value = 5.0;  // driven directly, as the component counted its inputs before
  EXPECT_TRUE(ExchangeCalls(h).contains(QStringLiteral("40/17=1"))) << "CIO1 set high";
  h.Stop();
  // The record bytes after the run equal those before it: setting CIO1 high changed nothing
  // stored.
  EXPECT_EQ(h.Bench.Record().toHex(' ').toStdString(), stored.toHex(' ').toStdString());

  // A record whose counter takes FIO4 (pin offset 4), read back: the run marks no other line.
  u3.PinOffset = 4;
  u3.Settings = Timers(0, true, false);
  // Reads back a record whose counter 0 takes FIO4; its bytes as read are what the run must leave.
  ReadDeviceRecord(u3, DeviceRecord(u3));
  const QByteArray read = h.Bench.Record();
  h.Start();
  h.Exchange();
  h.Stop();
  EXPECT_EQ(h.Bench.Record().toHex(' ').toStdString(), read.toHex(' ').toStdString());
}

TEST_F(LabJackUD, TheBuzzerSendsItsCodesOnlyWhenItsValueChanges) {
  TDeviceHarness h(QStringLiteral("TLabJack_U3"));
  const struct {
    Extended Value;
    const char* Request;  // nullptr: none
  } cases[] = {{5, "300/0=0"},   {0, "300/1=50"},  {3, "300/1=30"}, {3, nullptr},
               {5.4, "300/0=0"}, {2.5, "300/1=20"}, {10, "300/1=100"}};
  h.Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(double(c.Value));
    h.SetPin(TLabJack_U3::BuzzerPort, 0, c.Value);
    const QStringList buzzer = ExchangeCalls(h).filter(QRegularExpression("^300/"));
    EXPECT_EQ(buzzer, c.Request ? QStringList{c.Request} : QStringList{});
  }
  h.Stop();
}

TEST_F(LabJackUD, TheU3sTimersAndCountersTakeTheirLinesFromThePinOffset) {
  const struct {
    int32_t Offset;
    TLJTimerSettings Settings;
    QList<int> Taken;       // FIO0..EIO7 as 0..15
    const char* ClockCode;  // the clock base as queued
    bool Counter0After;     // the setting after the start
  } cases[] = {
      {4, Timers(2, false, true), {4, 5, 6}, "1000/1001=12", false},
      {0, Timers(1, true, true), {0, 1, 2}, "1000/1001=12", true},
      {7, Timers(2, true, false), {7, 8, 9}, "1000/1001=12", true},
      // A divisor base switches counter 0 off, in the settings too: counter 1 moves down.
      {0, Timers(0, true, true, 3), {0}, "1000/1001=13", false},
      {15, Timers(2, false, true), {15}, "1000/1001=12", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Offset);
    Reset();
    TDeviceHarness h(QStringLiteral("TLabJack_U3"));
    auto& u3 = h.DeviceAs<TLabJack_U3>();
    u3.PinOffset = c.Offset;
    u3.Settings = c.Settings;
    for (size_t p : {TLabJack_U3::FioPort, TLabJack_U3::EioPort})
      for (auto& pin : u3.Ports[p]->Pins) pin->Value = 3.3L;
    // Every result reads 1.0, which shows on an untaken line as 5 V.
    Fake.ScriptDouble("GetResult", 1.0);  // every line reads high
    h.Start();
    EXPECT_EQ(u3.Settings.Counters[0], c.Counter0After);
    const QStringList start = Take();
    EXPECT_TRUE(start.contains(QString::fromLatin1(c.ClockCode)));
    const QStringList exchange = ExchangeCalls(h);
    for (int line = 0; line < 16; ++line) {
      SCOPED_TRACE(line);
      const bool taken = c.Taken.contains(line);
      // A taken line gets neither an analog-enable put at the start nor a digital read at the
      // exchange.
      EXPECT_EQ(start.contains(QStringLiteral("put 2013/%1=0").arg(line)), !taken);
      EXPECT_EQ(exchange.contains(QStringLiteral("30/%1=0").arg(line)), !taken);
      const size_t port = line < 8 ? TLabJack_U3::FioPort : TLabJack_U3::EioPort;
      EXPECT_EQ(h.PortPin(port, size_t(line % 8)), taken ? 0.0L : 5.0L) << "a taken line shows 0";
    }
    h.Stop();
  }
}

TEST_F(LabJackUD, AnAnalogInputIsReadAgainstItsNegativeChannel) {
  TDeviceHarness h(QStringLiteral("TLabJack_U3"));
  auto& fio = *h.Device().Ports[TLabJack_U3::FioPort];
  h.SetPin(TLabJack_U3::DacPort, 0, 0.0);  // FIO0 reads DAC0
  const struct {
    int32_t Negative;
    const char* Request;
    // FIO6 reads 0.6, and a negative channel subtracts its own value. Settings 1 to 16 map to
    // channels 0 to 15 as the extra: 3 gives extra 2 and reads 0.6 - 0.2 = 0.4, and 16 gives extra
    // 15 and reads 0.6 - 1.5 = -0.9. Setting 1 gives extra 0, which Take prints without ^. 17 and
    // 18 give extras 30 and 32. 0, 19 and -4 read single-ended (type 10).
    Extended Reads;  // the model: input c reads c / 10 V
  } cases[] = {{0, "10/6=0", 0.6L},        {17, "15/6=0^30", 0.6L}, {18, "15/6=0^32", 0.6L},
               {3, "15/6=0^2", 0.4L},      {16, "15/6=0^15", -0.9L}, {1, "15/6=0", 0.6L},
               {19, "10/6=0", 0.6L},       {-4, "10/6=0", 0.6L}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Negative);
    // Set again in each case, as a run may rewrite the pin's parameters.
    fio.Pins[6]->Params[kU3Function] = kU3AnalogIn;
    fio.Pins[6]->Params[kU3NegativeChannel] = c.Negative;
    h.Start();
    const QStringList calls = ExchangeCalls(h);
    EXPECT_TRUE(calls.contains(QString::fromLatin1(c.Request))) << Joined(calls);
    EXPECT_NEAR(double(h.PortPin(TLabJack_U3::FioPort, 6)), double(c.Reads), 1e-9);
    h.Stop();
  }
}

TEST_F(LabJackUD, U3OutputsGoAtTheFirstExchangeAndOnChangeAndDisabledLinesShowZero) {
  TDeviceHarness h(QStringLiteral("TLabJack_U3"));
  auto& u3 = h.DeviceAs<TLabJack_U3>();
  TIOPort& fio = *u3.Ports[TLabJack_U3::FioPort];
  fio.Pins[0]->Params[kU3Function] = kU3DigitalOut;
  fio.Pins[0]->Direction = 1;
  fio.Pins[1]->Params[kU3Function] = kU3AnalogIn;
  fio.Pins[1]->Params[kLJDisabled] = 1;
  fio.Pins[2]->Params[kLJDisabled] = 1;
  fio.Pins[2]->Value = 5;
  u3.Ports[TLabJack_U3::DacPort]->Pins[1]->Params[kLJDisabled] = 1;
  u3.SetKonfigData();
  h.SetPin(TLabJack_U3::DacPort, 0, 0.0);
  h.Start();
  QStringList start = Take();
  // The disabled DAC1 is switched off at start, and the analog FIO1 is enabled.
  EXPECT_TRUE(start.contains("put 2002/1=0")) << "the disabled DAC switched off";
  EXPECT_TRUE(start.contains("put 2013/1=1")) << "the analog input enabled";
  QStringList calls = ExchangeCalls(h);
  // The first exchange sends DAC0 and FIO0 even though both are at 0.
  EXPECT_EQ(calls.filter(QRegularExpression("^(40|20)/")), (QStringList{"20/0=0", "40/0=0"}))
      << "a low output too";
  EXPECT_FALSE(calls.contains("10/1=0"));
  EXPECT_FALSE(calls.contains("30/2=0"));
  // The disabled FIO2 is not read and shows 0, even with Value 5.
  EXPECT_EQ(h.PortPin(TLabJack_U3::FioPort, 2), 0.0L);
  // FIO0 became an output after the component counted its inputs: it is driven directly.
  fio.Pins[0]->Value = 5.0;
  h.SetPin(TLabJack_U3::DacPort, 0, 1.5);
  calls = ExchangeCalls(h);
  EXPECT_EQ(calls.filter(QRegularExpression("^(40|20)/")), (QStringList{"20/0=1.5", "40/0=1"}));
  // Nothing changed, so nothing is sent.
  EXPECT_EQ(ExchangeCalls(h).filter(QRegularExpression("^(40|20)/")), QStringList{});
  h.Stop();
  // The next run sends them again, unchanged as they are.
  h.Start();
  fio.Pins[0]->Value = 5.0;
  // A new run sends the outputs once more, though their values match the last run's.
  EXPECT_EQ(ExchangeCalls(h).filter(QRegularExpression("^(40|20)/")),
            (QStringList{"20/0=1.5", "40/0=1"}));
  h.Stop();
}

TEST_F(LabJackUD, TimersAndCountersAreReadAndAFallOfResetResetsItsCounter) {
  const struct {
    const char* Class;
    size_t Port;         // the timer/counter port
    int32_t Timers;
    std::array<int32_t, 2> Modes;
    QStringList ValueRequests;  // with T0V at 7, T1V at 9
  } cases[] = {
      {"TLabJack_U3", TLabJack_U3::TimerPort, 2, {6, 1}, {"2006/0=7", "2006/1=9"}},
      {"TLabJack_U3", TLabJack_U3::TimerPort, 2, {2, 7}, {"2006/1=9"}},
      // The UE9 sends no value in mode 6.
      {"TLabJack_UE9_Timer_Counter", 0, 2, {6, 0}, {"2006/1=9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Class);
    Reset();
    TDeviceHarness h(QString::fromLatin1(c.Class));
    auto& device = dynamic_cast<TLabJackUD&>(h.Device());
    device.Settings = Timers(c.Timers, true, true);
    device.Settings.Modes[0] = c.Modes[0];
    device.Settings.Modes[1] = c.Modes[1];
    auto& port = dynamic_cast<TLJTimerCounterPort&>(*device.Ports[c.Port]);
    // Index of T0V: 4 + the port's timer count, so 6 and 7 with two timers.
    const size_t value0 = size_t(4 + port.Timers);
    h.SetPin(c.Port, 2, 0.0);
    h.SetPin(c.Port, value0, 7);
    h.SetPin(c.Port, value0 + 1, 9);
    h.SetPin(c.Port, 3, 5.0);  // |RST1 high
    h.Start();
    QStringList calls = ExchangeCalls(h);
    QStringList expected{"50/0=0", "50/1=0"};
    for (int k = 0; k < 2; ++k) {
      if (c.ValueRequests.contains(QStringLiteral("2006/%1=%2").arg(k).arg(k ? 9 : 7)))
        expected << QStringLiteral("2006/%1=%2").arg(k).arg(k ? 9 : 7);
      expected << QStringLiteral("60/%1=0").arg(k);
    }
    EXPECT_EQ(calls.filter(QRegularExpression("^(50|60|2006|2012)/")), expected);
    // The fake's counter counts one per read, so counter 0 reads 1 after the first exchange.
    EXPECT_EQ(h.PortPin(c.Port, 0), 1.0L) << "counter 0's first pulse";
    h.Exchange(2);
    EXPECT_EQ(h.PortPin(c.Port, 1), 3.0L);
    h.SetPin(c.Port, 3, 0.0);  // |RST1 falls
    calls = ExchangeCalls(h);
    // The falling |RST1 queues the counter read first and the 2012 reset after it.
    EXPECT_EQ(calls.filter(QRegularExpression("^(50/1|2012/)")),
              (QStringList{"50/1=0", "2012/1=1"}));
    // Counter 1 reads 4 in the exchange that resets it, because the read comes before the reset in
    // the same GoOne.
    EXPECT_EQ(h.PortPin(c.Port, 1), 4.0L) << "read before the reset in the same GoOne";
    // The pin stays low, so no further reset is sent: only a fall resets.
    EXPECT_EQ(ExchangeCalls(h).filter(QRegularExpression("^2012/")), QStringList{});
    EXPECT_EQ(h.PortPin(c.Port, 1), 1.0L) << "counting again from the reset";
    EXPECT_EQ(h.PortPin(c.Port, 4), c.ValueRequests.contains("2006/0=7") ? 7.0L : 0.0L);
    h.Stop();
  }
}

TEST_F(LabJackUD, TheUE9SetsEveryInputsRangeAtStartAndWritesItsOutputsEveryExchange) {
  TDeviceHarness h(QStringLiteral("TLabJack_UE9"));
  // Two output pins and 14 + 8 + 8 + 4 + 3 input pins.
  ASSERT_TRUE(h.HasPins(2, 14 + 8 + 8 + 4 + 3));
  TIOPort& ain = *h.Device().Ports[0];
  ain.Pins[1]->Params[kUE9RangeIndex] = 2;
  ain.Pins[2]->Option1 = 1;
  ain.Pins[2]->Params[kUE9RangeIndex] = 3;  // bipolar whatever the index
  ain.Pins[3]->Params[kUE9RangeIndex] = 9;  // from a damaged file: a new pin's
  ain.Pins[5]->Params[kLJDisabled] = 1;
  ain.Pins[5]->Value = 4;
  TIOPort& portE = *h.Device().Ports[3];
  portE.Pins[2]->Direction = 1;
  h.Device().RebuildPinList();
  // The first two outputs at 0, seen as 20/0=0 and 20/1=0.
  h.Bench.Set(0, 0.0).Set(1, 0.0);
  h.Start();
  QStringList expected{R"(OpenLabJack(9,1,"0",0))", "put 2017/0=0", "1000/1002=1",
                       "1000/1001=0", "1000/1000=0", "2002/1=1", "go"};
  // One range code per input: index 2 gives 107, the bipolar pin gives 3, and the out-of-range
  // index 9 gives 103 like an untouched pin.
  const int codes[14] = {103, 107, 3, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103, 103};
  for (int i = 0; i < 14; ++i) expected << QStringLiteral("get 2000/%1=%2").arg(i).arg(codes[i]);
  EXPECT_EQ(Take(), expected);
  const auto outputs = [&] { return ExchangeCalls(h).filter(QRegularExpression("^(20|40)/")); };
  EXPECT_EQ(outputs(), (QStringList{"20/0=0", "20/1=0", "40/10=0"}));
  EXPECT_EQ(outputs(), QStringList{"40/10=0"}) << "digital outputs every time, DACs on change";
  const QStringList calls = ExchangeCalls(h);
  EXPECT_FALSE(calls.contains("10/5=0"));
  EXPECT_EQ(h.PortPin(0, 5), 0.0L) << "a disabled input shows 0";
  // AIN7 reads 0.7, by the fake's rule of c / 10 V.
  EXPECT_NEAR(double(h.PortPin(0, 7)), 0.7, 1e-9);
  h.Stop();
  EXPECT_EQ(Take(), QStringList{}) << "the UE9 leaves its timers at the stop";
}

TEST_F(LabJackUD, TheUE9sTimersAndCountersTakeFio0Onwards) {
  const struct {
    TLJTimerSettings Settings;
    QList<int> Taken;
  } cases[] = {{Timers(3, true, true), {0, 1, 2, 3, 4}},
               {Timers(0, false, true), {0}},
               {Timers(6, true, true), {0, 1, 2, 3, 4, 5, 6, 7}},
               {Timers(0, false, false), {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Settings.Timers);
    Reset();
    TDeviceHarness h(QStringLiteral("TLabJack_UE9_Timer_Counter"));
    auto& device = h.DeviceAs<TLabJack_UE9_Timer_Counter>();
    ASSERT_EQ(device.Ports.size(), 7u);
    EXPECT_EQ(device.Ports[4]->Pins[0]->Direction, 1) << "port E made outputs";
    device.Settings = c.Settings;
    device.Settings.ClockBase = 1;
    for (auto& pin : device.Ports[3]->Pins) pin->Value = 3.3L;
    h.Start();
    EXPECT_TRUE(Take().contains(QStringLiteral("1000/1000=%1").arg(c.Settings.Timers)));
    const QStringList calls = ExchangeCalls(h);
    for (int line = 0; line < 8; ++line) {
      SCOPED_TRACE(line);
      const bool taken = c.Taken.contains(line);
      EXPECT_EQ(calls.contains(QStringLiteral("30/%1=0").arg(line)), !taken);
      // Unlike the U3, a taken UE9 line is neither read nor cleared and keeps 3.3.
      EXPECT_EQ(h.PortPin(3, size_t(line)), taken ? 3.3L : 0.0L) << "a taken line is not read";
    }
    h.Stop();
  }
}

TEST_F(LabJackUD, RecordsKeepTheSettingsAndAFirstVersionUE9TakesItsAddressFromTheBase) {
  {
    auto device = NewDevice(QStringLiteral("TLabJack_U3"));
    auto& u3 = dynamic_cast<TLabJack_U3&>(*device);
    u3.Address = QStringLiteral("10.0.0.7");
    u3.PinOffset = 5;
    u3.Settings = Timers(2, false, true, 4);
    u3.Settings.Divisor = 30;
    u3.Settings.Modes[1] = 7;
    u3.Ports[TLabJack_U3::FioPort]->Pins[3]->Params[kU3NegativeChannel] = 17;
    TRecordCopy record(*device);
    // Nothing is left unread: the record holds exactly what reading takes.
    EXPECT_EQ(record.Reader.Remaining(), 0);
    auto& back = dynamic_cast<TLabJack_U3&>(*record.Device);
    EXPECT_EQ(back.Address, u3.Address);
    EXPECT_EQ(back.PinOffset, 5);
    EXPECT_EQ(back.Settings.Timers, 2);
    EXPECT_EQ(back.Settings.ClockBase, 4);
    EXPECT_EQ(back.Settings.Divisor, 30);
    EXPECT_EQ(back.Settings.Modes[1], 7);
    EXPECT_EQ(back.Settings.Counters, (std::array<bool, 2>{false, true}));
    EXPECT_EQ(back.Ports[TLabJack_U3::FioPort]->Pins[3]->Params[kU3NegativeChannel], 17);
    // The fields after the device record, in their order.
    TMemoryStream tail(record.Stream.Data());
    TReader fields(tail);
    auto reference = NewDevice(QStringLiteral("TLabJack_U3"));
    // Reads past the common device record, so fields continues with the U3's own fields.
    reference->TIOInterface::readFromStream(tail, fields);
    EXPECT_EQ(fields.ReadString(), "10.0.0.7");
    // Timers 2, offset 5, base 4 and divisor 30, then a 10 the test leaves as created, then mode
    // 7.
    for (int32_t v : {2, 5, 4, 30, 10, 7}) EXPECT_EQ(fields.ReadInteger(), v);
    EXPECT_FALSE(fields.ReadBoolean());
    EXPECT_TRUE(fields.ReadBoolean());
  }
  {
    auto device = NewDevice(QStringLiteral("TLabJack_UE9_Timer_Counter"));
    auto& ue9 = dynamic_cast<TLabJack_UE9_Timer_Counter&>(*device);
    ue9.Address = QStringLiteral("3");
    ue9.Settings = Timers(5, true, false, 1);
    ue9.Settings.Modes[4] = 8;
    TRecordCopy record(*device);
    {
      TMemoryStream bytes(record.Stream.Data());
      TReader reader(bytes);
      EXPECT_EQ(reader.ReadString(), "LabJack UE9^2");
    }
    // The UE9's fields are all read back, none left over.
    EXPECT_EQ(record.Reader.Remaining(), 0);
    auto& back = dynamic_cast<TLabJack_UE9_Timer_Counter&>(*record.Device);
    EXPECT_EQ(back.Address, "3");
    EXPECT_EQ(back.Settings.Timers, 5);
    EXPECT_EQ(back.Settings.Modes[4], 8);
    EXPECT_EQ(back.Settings.Counters, (std::array<bool, 2>{true, false}));
  }
  // A record of the first version: the device record alone, the local ID as base address.
  auto old = NewDevice(QStringLiteral("TLabJack_UE9"));
  // Version 1 writes the device record alone, with no address after it.
  old->StreamVersion = 1;
  old->BaseAddress = 12;
  const QByteArray record =
      RecordBytes([&](TStream& s, TWriter& w) { old->TIOInterface::writeToStream(s, w); });
  auto copy = ReadNewDevice(QStringLiteral("TLabJack_UE9"), record);
  // The base address 12 becomes the address text.
  EXPECT_EQ(dynamic_cast<TLabJack_UE9&>(*copy).Address, "12");
  EXPECT_EQ(copy->StreamVersion, 2) << "written as the second version again";
}

TEST_F(LabJackUD, TheAddressGoesToTheIniFile) {
  for (const char* name : {"TLabJack_U3", "TLabJack_UE9"}) {
    SCOPED_TRACE(name);
    TDeviceHarness h(QString::fromLatin1(name));
    dynamic_cast<TLabJackUD&>(h.Device()).Address = QStringLiteral("192.168.0.5");
    TIniSection ini(QStringLiteral("1.HW1"));
    ini.Save(h.Device());
    // The address is saved under ADDRESS next to the device's Name.
    EXPECT_EQ(ini.Text("ADDRESS"), "192.168.0.5");
    EXPECT_EQ(ini.Text("Name"), h.Device().Name);
    auto other = NewDevice(QString::fromLatin1(name));
    ini.Load(*other);
    EXPECT_EQ(dynamic_cast<TLabJackUD&>(*other).Address, "192.168.0.5");
    // Loading a section that holds no address sets it to "0".
    ini.Load(*other, QStringLiteral("none"));
    EXPECT_EQ(dynamic_cast<TLabJackUD&>(*other).Address, "0");
  }
}

TEST_F(LabJackUD, TheFlexibleLinesDialogSwitchesItsRowsAndSetsTheLine) {
  TDeviceHarness h(QStringLiteral("TLabJack_U3"));
  auto& u3 = h.DeviceAs<TLabJack_U3>();
  TPin& pin = *u3.Ports[TLabJack_U3::FioPort]->Pins[2];
  pin.Params[kU3NegativeChannel] = 5;
  const auto edit = [&](const std::function<void(TDefault_Dlg*)>& act) {
    auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) { act(d); });
    u3.EditPinSettings(pin);
    EXPECT_TRUE(*shown);
  };
  edit([&](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), "Flexible FIO 2");
    auto combos = RowsOf<TComboProp>(d);
    auto checks = RowsOf<TCheckProp>(d);
    ASSERT_EQ(combos.size(), 2u);
    ASSERT_EQ(checks.size(), 1u);
    // The stored negative channel 5 shows as 0, and its row is disabled, while the function is
    // digital input.
    EXPECT_EQ(combos[1]->ItemIndex(), 0) << "reset: a digital input has no negative channel";
    EXPECT_FALSE(combos[1]->Editor->PropPanel->isEnabled());
    combos[0]->Ed()->Combo->setCurrentIndex(kU3AnalogIn);
    EXPECT_TRUE(combos[1]->Editor->PropPanel->isEnabled());
    combos[1]->Ed()->Combo->setCurrentIndex(17);
    // Checking the box disables both combos; unchecking it before OK leaves Option2 and
    // kLJDisabled at 0.
    checks[0]->Ed()->Check->setChecked(true);
    EXPECT_FALSE(combos[0]->Editor->PropPanel->isEnabled());
    EXPECT_FALSE(combos[1]->Editor->PropPanel->isEnabled());
    checks[0]->Ed()->Check->setChecked(false);
    d->OKBtn->click();
  });
  EXPECT_EQ(pin.Params[kU3Function], kU3AnalogIn);
  EXPECT_EQ(pin.Params[kU3NegativeChannel], 17);
  EXPECT_EQ(pin.Option2, 0);
  EXPECT_EQ(pin.Params[kLJDisabled], 0);
  edit([&](TDefault_Dlg* d) {
    RowsOf<TComboProp>(d)[0]->Ed()->Combo->setCurrentIndex(kU3DigitalOut);
    RowsOf<TCheckProp>(d)[0]->Ed()->Check->setChecked(true);
    d->OKBtn->click();
  });
  EXPECT_EQ(pin.Direction, 1);
  // Choosing digital output makes the pin an output, clears the negative channel, and sets Option2
  // and kLJDisabled from the box.
  EXPECT_EQ(pin.Params[kU3NegativeChannel], 0);
  EXPECT_EQ(pin.Option2, 1);
  EXPECT_EQ(pin.Params[kLJDisabled], 1);
  // A CIO line takes its direction as its function.
  TPin& cio = *u3.Ports[TLabJack_U3::CioPort]->Pins[1];
  auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    ASSERT_EQ(RowsOf<TComboProp>(d).size(), 1u);
    // A CIO line's only combo is its direction; index 1 sets Direction 1 and the digital-output
    // function.
    RowsOf<TComboProp>(d)[0]->Ed()->Combo->setCurrentIndex(1);
    d->OKBtn->click();
  });
  EXPECT_TRUE(u3.EditPinSettings(cio));
  EXPECT_EQ(cio.Direction, 1);
  EXPECT_EQ(cio.Params[kU3Function], kU3DigitalOut);
}

TEST_F(LabJackUD, ABipolarUE9InputSpansFiveVoltsEachWayWithRangeCodeThree) {
  TDeviceHarness h(QStringLiteral("TLabJack_UE9"));
  auto& ue9 = h.DeviceAs<TLabJack_UE9>();
  TPin& pin = *ue9.Ports[0]->Pins[4];
  pin.Params[kUE9RangeIndex] = 2;
  auto shown = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
    auto combos = RowsOf<TComboProp>(d);
    ASSERT_EQ(combos.size(), 2u);
    EXPECT_EQ(combos[1]->ItemIndex(), 2);
    combos[0]->Ed()->Combo->setCurrentIndex(1);
    // Choosing bipolar resets the range combo to 0 and disables it, so the span is ±5 V with code
    // 3.
    EXPECT_EQ(combos[1]->ItemIndex(), 0);
    EXPECT_FALSE(combos[1]->Editor->PropPanel->isEnabled());
    d->OKBtn->click();
  });
  ASSERT_TRUE(ue9.EditPinSettings(pin));
  EXPECT_EQ(pin.Option1, 1);
  EXPECT_EQ(pin.Min, -5.0L);
  EXPECT_EQ(pin.Max, 5.0L);
  EXPECT_EQ(TLabJack_UE9AINPort::RangeCode(pin), 3);
  pin.Option1 = 0;
  for (const auto& [index, max, code] :
       {std::tuple{0, 5.0L, 103}, {1, 2.5L, 105}, {2, 1.25L, 107}, {3, 0.625L, 109}}) {
    SCOPED_TRACE(index);
    auto unipolar = WhenModal<TDefault_Dlg>([&](TDefault_Dlg* d) {
      RowsOf<TComboProp>(d)[1]->Ed()->Combo->setCurrentIndex(index);
      d->OKBtn->click();
    });
    ASSERT_TRUE(ue9.EditPinSettings(pin));
    EXPECT_EQ(pin.Min, 0.0L);
    EXPECT_EQ(pin.Max, max);
    EXPECT_EQ(TLabJack_UE9AINPort::RangeCode(pin), code);
  }
}

TEST_F(LabJackUD, TheDialogsRowsAndThePinHook) {
  TDeviceHarness h(QStringLiteral("TLabJack_U3"));
  h.Configure([&](TDefault_Dlg* d) {
    QStringList captions;
    for (auto& prop : d->Props->Props) captions << prop->Caption;
    EXPECT_EQ(captions.mid(0, 14), (QStringList{"Local ID", "Adresse (->LJControlPanel)", "Timers",
                                     "Number of timers enabled", "Pin offset", "Timer clock",
                                     "Base", "Divisor", "Timer mode", "Timer 0", "Timer 1",
                                     "Counter", "Counter 0 enabled", "Counter 1 enabled"}));
    EXPECT_TRUE(PinPortDlg().PinEdit->OnConfigure);
    // The first spin is the timer count, and the first edit is the address.
    RowsOf<TSpinProp>(d)[0]->Ed()->Spin->setValue(2);
    RowsOf<TEditProp>(d)[0]->Ed()->Edit->setText("7");
    d->OKBtn->click();
  });
  EXPECT_EQ(h.DeviceAs<TLabJack_U3>().Settings.Timers, 2);
  EXPECT_EQ(h.DeviceAs<TLabJack_U3>().Address, "7");
  TDeviceHarness t(QStringLiteral("TLabJack_UE9_Timer_Counter"));
  t.Configure([&](TDefault_Dlg* d) {
    EXPECT_EQ(d->Props->Props[0]->Caption, "(@USB: Local ID)   (@Ethernet: IP)");
    EXPECT_EQ(RowsOf<TComboProp>(d).size(), 1u + 6u) << "base and six timer modes";
    // The timer count of this UE9 dialog ends at 6.
    EXPECT_EQ(RowsOf<TSpinProp>(d)[0]->Ed()->Spin->maximum(), 6);
    d->reject();
  });
}

TEST_F(LabJackUD, BadAnswersOfTheLibraryStayBounded) {
  const struct {
    double Answer;
    Extended Count;
  } cases[] = {{-1, 4294967295.0L},
               {4294967296.0 + 5, 5},
               {std::numeric_limits<double>::quiet_NaN(), 0},
               {std::numeric_limits<double>::infinity(), 0},
               {1e300, 0},
               {2.5, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    Reset();
    TDeviceHarness h(QStringLiteral("TLabJack_UE9_Timer_Counter"));
    h.DeviceAs<TLabJackUD>().Settings = Timers(1, true, false);
    Fake.ScriptDouble("GetResult", c.Answer);
    h.Start();
    h.Exchange(2);
    EXPECT_EQ(h.PortPin(0, 0), c.Count) << "CNT0";
    EXPECT_EQ(h.PortPin(0, 4), c.Count) << "T0R";
    h.Stop();
  }
  // Another handle from the open: every call goes under it.
  Reset();
  Fake.Script("OpenLabJack", 77);
  TDeviceHarness h(QStringLiteral("TLabJack_U3"));
  h.Start();
  h.Exchange();
  // The handle 77 from the open is used for every call, and no call goes out with handle 1.
  EXPECT_TRUE(Fake.Calls().contains("GetResult(77,30,0)"));
  EXPECT_TRUE(Fake.Calls().filter(QRegularExpression("^[A-Za-z]+\\(1,")).isEmpty());
  EXPECT_EQ(h.PortPin(TLabJack_U3::FioPort, 0), 0.0L);
  h.Stop();
}

// The run without the library is in the table of test_missing_vendor_libraries.cpp.
TEST_F(LabJackUD, WithoutTheLibraryTheDialogIsNotShown) {
  // With the library unloaded, editing shows only the message with the device's name and returns
  // 2. The fake logs no call at all.
  for (const char* name : {"TLabJack_U3", "TLabJack_UE9", "TLabJack_UE9_Timer_Counter"}) {
    SCOPED_TRACE(name);
    {
      TLibraryMissing missing(ljud::Unload);
      Reset();
      TDeviceHarness h(QString::fromLatin1(name));
      EXPECT_FALSE(ljud::Loaded());
      TDialogScript script;
      script.ExpectMessage(h.Device().Name, IDOK);
      EXPECT_EQ(h.Hardware().EditProperties(), 2) << "no dialog, as cancelled";
      EXPECT_EQ(Joined(Fake.Calls()), "");
    }
    ljud::Unload();  // found again among the fakes
  }
}
