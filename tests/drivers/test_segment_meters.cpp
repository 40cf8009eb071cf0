// The LCD-segment meters: decoder tables from the displays they show, and the VA18B, DT 4000 ZC
// and VC 608 receive paths over a pty.
#include <gtest/gtest.h>

#include <QLocale>

#include "drivers/serial/meters/segment_decoders.h"
#include "drivers/serial/meters/segment_meters.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/drivers/meter_frames.h"
#include "tests/drivers/meter_line.h"

TEST(SegmentDecoders, Vc820ShowsDigitsPointsSignUnitsAndOverload) {
  const std::vector<TReadingCase> cases = {
      {Vc820Frame({1, 2, 3, 4}, {13, 29}), true, -1.234, "-1.234 "},
      {Vc820Frame({1, 2, 3, 4}, {13, 29, 85, 102}), true, -0.001234, "-1.234 mV"},
      {Vc820Frame({1, 2, 3, 4}, {13, 29, 85, 102, 5}), true, -0.001234, "AC -1.234 mV"},
      {Vc820Frame({0, 0, 5, 0}, {61, 79, 94, 6}), true, 5000, "DC  005.0 KOhm"},
      {Vc820Frame({1, 2, 3, 4}, {29, 102, 5, 6}, 0xE1), true, 1.234, " 1.234 °C"},
      {Vc820Frame({9, 8, 7, 6}, {45, 86, 102}), true, 98.76, " 98.76 %"},
      {Vc820Frame({1, -1, 3, 4}, {29, 102}), true, 0, "  O.L V"},
      {Vc820Frame({1, 2, 3, 4}, {}, 0xE7), false, 0, ""},
      {Vc820Frame({1, 2, 3, 4}, {}).left(13), false, 0, ""},
  };
  for (const TReadingCase& c : cases) {
    const TMeterReading r = DecodeVC8x0(c.Frame);
    EXPECT_EQ(r.Valid, c.Valid) << c.Display;
    if (!c.Valid) continue;
    EXPECT_DOUBLE_EQ(r.Value, c.Value) << c.Display;
    EXPECT_EQ(r.Display, QString::fromUtf8(c.Display));
  }
  // Segments a, b and c alone form a 7. The middle segment alone matches no digit and gives 255.
  EXPECT_EQ(SevenSegToDigit(true, true, true, false, false, false, false), 7);
  EXPECT_EQ(SevenSegToDigit(false, false, false, false, false, false, true), 255);
  // Bit 17 lies past the 16 bits of a two-byte frame and reads as off.
  EXPECT_FALSE(VC8x0SegmentBit(QByteArray(2, char(0xFF)), 17)) << "beyond the frame is off";
}

TEST(SegmentDecoders, Va18bAndDt4000ReadDigitsPointsPrefixesAndUnits) {
  // Whatever the process locale, the display uses "," and ".".
  const QLocale saved;
  // With German as the default locale, the display still groups with "," and uses "." as the
  // decimal point, as in "1,234.000 V".
  QLocale::setDefault(QLocale(QLocale::German));
  struct Case {
    QByteArray Frame;
    bool Dt4000;
    double Value;
    const char* Display;
  };
  // The same flag means different units on the two meters. {14,2} is °C on the VA18B but hFE on
  // the DT 4000 ZC, which shows °C for {14,4}.
  const std::vector<Case> cases = {
      {Va18bFrame({1, 2, 3, 4}, {{4, 8}, {10, 2}, {12, 4}}), false, 1234, "1.234 KOhm"},
      {Va18bFrame({1, 2, 3, 4}, {{13, 4}}), false, 1234, "1,234.000 V"},
      {Va18bFrame({5, 6, 7, 8}, {{2, 8}, {8, 8}, {11, 8}, {13, 4}}), false, -0.5678, "-567.800 mV"},
      {Va18bFrame({9, 0, 0, 1}, {{6, 8}, {8, 8}, {10, 8}, {12, 8}}), false, 90.01e-6, "90.010 uF"},
      {Va18bFrame({0, 0, 2, 5}, {{14, 2}}), false, 25, "25.000 °C"},
      {Va18bFrame({0, 0, 2, 5}, {{14, 2}}), true, 25, "25.000 hFE"},
      {Va18bFrame({0, 0, 2, 5}, {{14, 4}}), true, 25, "25.000 °C"},
      {Va18bFrame({1, 0, 0, 0}, {{10, 4}, {13, 2}}), false, 1000e-9, "1,000.000 nHz"},
  };
  for (const Case& c : cases) {
    const TMeterReading r = DecodeVA18B(c.Frame, c.Dt4000);
    EXPECT_TRUE(r.Valid);
    EXPECT_NEAR(r.Value, c.Value, 1e-12 * std::max(1.0, std::fabs(c.Value))) << c.Display;
    EXPECT_EQ(r.Display, QString::fromUtf8(c.Display));
  }
  EXPECT_FALSE(DecodeVA18B(QByteArray(13, 0x10), false).Valid);
  EXPECT_EQ(GroupedNumber(-1234567.5), "-1,234,567.500");
  QLocale::setDefault(saved);
}

namespace {

// A VC 608 frame of 15 bytes sent as "[" + nibble pairs + "]".
QByteArray Hc608Wire(const std::vector<int>& digits, std::initializer_list<int> bits) {
  // These are the 1-based segment bit numbers of the five digits, in segment order a..g.
  static const int seg[5][7] = {{45, 49, 51, 48, 47, 46, 50}, {53, 57, 59, 56, 55, 54, 58},
                                {61, 65, 67, 64, 63, 62, 66}, {89, 93, 95, 92, 91, 90, 94},
                                {97, 101, 103, 100, 99, 98, 102}};
  QByteArray f(15, 0);
  // Bit n is 1-based: it sits in byte (n - 1) / 8 at bit (n - 1) % 8. For example, 52 is byte 6,
  // bit 3.
  auto set = [&](int n) { f[(n - 1) / 8] = char(uint8_t(f[(n - 1) / 8]) | (1 << ((n - 1) % 8))); };
  for (size_t k = 0; k < digits.size(); ++k) {
    const uint8_t code = digits[k] == 7 ? 0x27 : kSevenSeg[digits[k]];
    for (int s = 0; s < 7; ++s)
      if (code & (1 << s)) set(seg[k][s]);
  }
  for (int n : bits) set(n);
  // The 15 bytes become 30 characters between the brackets, two per byte.
  QByteArray wire("[");
  for (char b : f) {
    wire.append(char(uint8_t(b) & 0x0F));         // low nibble as is
    wire.append(char(0x30 + (uint8_t(b) >> 4)));  // high nibble; 30h * 16 vanishes
  }
  return wire + "]";
}

}  // namespace

// A reading is taken only when the decimal point is where the previous whole frame had it. A frame
// with a new point place is only remembered. Frames may arrive in pieces.
TEST(SegmentMeters, Vc608TakesAReadingOnlyWhenThePointStaysAndNeedsWholeFrames) {
  RegisterDriverTestClasses();
  TMeterLine line;
  THC608 meter;
  meter.Create();
  meter.SetComPort(3);
  // The meter sends on its own; nothing is written to it.
  EXPECT_EQ(line.Received(), "") << "the meter is not asked";
  auto feed = [&](const QByteArray& bytes) {
    line.Send(bytes);
    EXPECT_TRUE(line.Consumed());
  };
  const QByteArray at2 = Hc608Wire({0, 1, 2, 3, 4}, {52, 114});  // 0.1234 V, point state 1
  const QByteArray at3 = Hc608Wire({0, 1, 2, 7, 4}, {60, 119, 114});  // 01.274 mV, state 2
  feed(at2);
  EXPECT_TRUE(meter.DataValid);
  EXPECT_EQ(meter.GetKanalWert(1), 0.0L) << "a new point place is only remembered";
  feed(at2);
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), 0.1234);
  EXPECT_EQ(meter.DisplayText, "0.1234 V");
  feed(at3.left(10));
  feed(at3.mid(10));
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), 0.1234) << "moved point: frame dropped";
  // The repeated at3 is accepted, and the five bytes of at2 wait for the rest of their frame.
  feed(at3 + at2.left(5));
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), 0.001274);
  EXPECT_EQ(meter.DisplayText, "01.274 mV");
  // A short frame and endless noise without "]" change nothing and stay bounded.
  feed("[0102]");
  line.Send(QByteArray(3000, '7'));
  EXPECT_TRUE(line.ReadFromLast());
  // Pending stays bounded while no "]" arrives.
  EXPECT_LE(meter.Pending.size(), 200);
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), 0.001274);
  line.Advance(10000);
  EXPECT_TRUE(meter.DataValid) << "no watchdog";
}

// Bytes are read only at each 300 ms poll. The two stray bytes before the first frame are skipped,
// and the last frame of a batch wins.
TEST(SegmentMeters, Va18bPollsSynchronisesAndZeroesAfterTenSilentPolls) {
  RegisterDriverTestClasses();
  TMeterLine line;
  TVA18B meter;
  meter.Create();
  meter.SetComPort(3);
  const QByteArray frame = Va18bFrame({1, 2, 3, 4}, {{4, 8}, {10, 2}, {12, 4}});
  line.Send(frame.right(2) + frame + Va18bFrame({0, 0, 0, 7}, {{13, 4}}));
  EXPECT_TRUE(line.Delivered());
  EXPECT_EQ(meter.GetKanalWert(1), 0.0L) << "nothing is read between polls";
  line.Advance(300);
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), 7.0) << "both frames of the batch";
  EXPECT_EQ(meter.DisplayText, "7.000 V");
  EXPECT_TRUE(meter.DataValid);
  EXPECT_TRUE(meter.Frame.isEmpty());
  // Nine silent polls only count misses. The tenth sets the value to 0 and clears DataValid, and
  // the next frame resets the count.
  line.Advance(300 * 9);
  EXPECT_EQ(meter.Misses, 9);
  EXPECT_TRUE(meter.DataValid);
  line.Advance(300);
  EXPECT_EQ(meter.GetKanalWert(1), 0.0L);
  EXPECT_FALSE(meter.DataValid);
  line.Send(frame);
  EXPECT_TRUE(line.Delivered());
  line.Advance(300);
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), 1234.0);
  EXPECT_EQ(meter.Misses, 0);
}

// These two meters decode as bytes arrive, without a poll. The two stray bytes ahead of the DT
// 4000 frame are skipped.
TEST(SegmentMeters, Dt4000AndVc820DecodeOnArrival) {
  RegisterDriverTestClasses();
  TMeterLine line;
  {
    TDT_4000ZC meter;
    meter.Create();
    meter.SetComPort(3);
    line.Send(QByteArray("\x05\x99", 2) + Va18bFrame({0, 1, 0, 0}, {{14, 2}}));
    ASSERT_TRUE(TMeterLine::Pump([&] { return meter.DataValid; }));
    EXPECT_TRUE(line.Consumed());
    EXPECT_EQ(meter.DisplayText, "100.000 hFE");
    EXPECT_TRUE(meter.Frame.isEmpty());
    // The meter is moved to port 0 before the VC8x0 opens port 3 on the same line.
    meter.SetComPort(0);
  }
  TVC8x0 meter;
  meter.Create();
  meter.SetComPort(3);
  EXPECT_EQ(line.Received(), "");
  line.Send(Vc820Frame({1, 2, 3, 4}, {13, 29, 85, 102}));
  // Arriving bytes start ReadTimer, and the reading shows once 200 ms have passed.
  ASSERT_TRUE(TMeterLine::Pump([&] { return meter.ReadTimer.Enabled(); }));
  line.Advance(200);
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), -0.001234);
  EXPECT_EQ(meter.DisplayText, "-1.234 mV");
}
