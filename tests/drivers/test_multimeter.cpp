// The meter protocol base: channel names and values, the text helpers every decoder uses, and
// frame collection, requests and the watchdog over a pty with the manual clock.
#include <gtest/gtest.h>

#include "drivers/serial/meters/multimeter.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/drivers/meter_line.h"

TEST(MeterText, HelpersFollowTheMetersConventions) {
  struct Prefix {
    const char* Unit;
    long double Factor;
  };
  for (const Prefix& c : std::vector<Prefix>{{"psi", 1}, {"mV", 1e-3L}, {"millibar", 1e-3L},
                                             {"MOhm", 1e6L}, {"kHz", 1e3L}, {"KOhm", 1e3L},
                                             {"Ohm", 1}, {"", 1}, {"pF", 1e-12L}, {"nA", 1e-9L},
                                             {"uA", 1e-6L}, {"GOhm", 1e9L}, {"°C", 1}})
    EXPECT_EQ(TMultimeter::PrefixFactor(QString::fromUtf8(c.Unit)), c.Factor) << c.Unit;

  struct Text {
    const char* In;
    const char* Out;
  };
  for (const Text& c : std::vector<Text>{{"T= -12.5 C", "-12.5"}, {"abc xyz", ""},
                                         {"1.5e3", "1.5"}, {"x1.5E3y", "1.5E3"}, {"", ""}})
    EXPECT_EQ(TMultimeter::ExtractNumber(QString::fromLatin1(c.In)), c.Out) << c.In;
  for (const Text& c : std::vector<Text>{{"  12.5  ", "12.5"}, {"    ", ""}, {" a b ", "a b"}})
    EXPECT_EQ(TMultimeter::TrimBlanks(QString::fromLatin1(c.In)), c.Out) << c.In;

  struct Number {
    const char* In;
    double Value;
  };
  for (const Number& c : std::vector<Number>{{"123.4", 123.4}, {"  -1.5E3", -1500}, {" O.L", 0},
                                             {"+0.25", 0.25}, {"12.5mV", 12.5}, {"", 0},
                                             {"-", 0}, {"1,5", 1}, {"inf", 0},
                                             {"-nan", 0}, {"1e999", 0}, {".5", 0.5}})
    EXPECT_EQ(MeterNumber(QByteArray(c.In)), c.Value) << c.In;
}

TEST(MeterText, ChannelsHaveNamesByLanguageAndReadZeroBeyondTheCount) {
  RegisterDriverTestClasses();
  struct Case {
    uint8_t Language;
    QStringList Long, Short;
  };
  for (const Case& c : std::vector<Case>{{1, {"Channel 1", "Channel 2", "Channel 3"}, {"CH1", "CH2", "CH3"}},
                                         {0, {"Kanal 1", "Kanal 2", "Kanal 3"}, {"K1", "K2", "K3"}},
                                         {2, {"Canal 1", "Canal 2", "Canal 3"}, {"CH1", "CH2", "CH3"}},
                                         {3, {}, {}}}) {
    TLanguageGuard language(c.Language);
    TMultimeter meter;
    meter.SetKanalAnz(3);
    EXPECT_EQ(meter.LongNames, c.Long);
    EXPECT_EQ(meter.ShortNames, c.Short);
    meter.SetValue(3, 7.5);
    EXPECT_EQ(meter.GetKanalWert(3), 7.5L);
    EXPECT_EQ(meter.GetKanalWert(4), 0.0L);
    EXPECT_EQ(meter.GetKanalWert(0), 0.0L);
  }
}

namespace {

// Keeps every frame it is given; channel 1 := the frame as a number.
class TRecordingMeter : public TSerialMultimeter {
 public:
  void ParseFrame() override {
    Frames << Frame;
    SetValue(1, MeterNumber(Frame));
  }
  QList<QByteArray> Frames;
};

}  // namespace

TEST(SerialMeter, WindowRequestAndWatchdogOnTheMainThread) {
  RegisterDriverTestClasses();
  TMeterLine line;
  TRecordingMeter meter;
  meter.Create();
  meter.SetComPort(3);
  ASSERT_TRUE(meter.Comm->IsOpen());
  EXPECT_EQ(line.Received(), "D");

  // First chunk: cut at the zero byte; the window's chunk keeps its zeros.
  line.Send(QByteArray("12.5\0xx", 7));
  ASSERT_TRUE(TMeterLine::Pump([&] { return meter.ReadTimer.Enabled(); }));
  EXPECT_TRUE(meter.DataValid);
  EXPECT_EQ(meter.Frame, "12.5");
  line.Send(QByteArray("7\0z", 3));
  EXPECT_TRUE(line.Delivered());
  EXPECT_EQ(meter.Frame, "12.5") << "bytes inside the window wait for its end";
  line.Advance(199);
  EXPECT_TRUE(meter.Frames.isEmpty());
  line.Advance(1);
  ASSERT_EQ(meter.Frames.size(), 1);
  EXPECT_EQ(meter.Frames[0], QByteArray("12.57\0z", 7));
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), 12.57);
  EXPECT_FALSE(meter.ReadTimer.Enabled());
  EXPECT_EQ(line.Received(), "D") << "the next reading is asked for";

  // Watchdog: the tick after a frame only clears the flag; the first silent tick repeats
  // the request and clears DataValid; the second zeroes the channels.
  line.Advance(1800);  // 2000 ms since the start
  EXPECT_EQ(meter.Misses, 0);
  EXPECT_TRUE(meter.DataValid);
  EXPECT_EQ(line.Received(), "");
  line.Advance(2000);
  EXPECT_EQ(meter.Misses, 1);
  EXPECT_FALSE(meter.DataValid);
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), 12.57);
  EXPECT_EQ(line.Received(), "D");
  line.Advance(2000);
  EXPECT_EQ(meter.Misses, 2);
  EXPECT_EQ(meter.GetKanalWert(1), 0.0L);
  line.Advance(2000);
  EXPECT_EQ(meter.Misses, 2);

  // The next frame restores the value, the tick after it the count.
  line.Received();
  line.Send("3.25");
  ASSERT_TRUE(TMeterLine::Pump([&] { return meter.ReadTimer.Enabled(); }));
  line.Advance(200);
  EXPECT_EQ(meter.GetKanalWert(1), 3.25L);
  line.Advance(2000);
  EXPECT_EQ(meter.Misses, 0);

  // Closed: requests write nothing and nothing arrives.
  line.Received();
  meter.SetComPort(0);
  EXPECT_FALSE(meter.Comm->IsOpen());
  line.Advance(4000);
  EXPECT_EQ(line.Received(), "");
  EXPECT_EQ(meter.GetKanalWert(1), 0.0L);
}
