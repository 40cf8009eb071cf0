// The digit-code meters: VC 920 decoder table, MS-1280 frames, and the MS-1280 over a pty.
#include <gtest/gtest.h>

#include "drivers/serial/meters/digit_decoders.h"
#include "drivers/serial/meters/digit_meters.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/drivers/meter_frames.h"
#include "tests/drivers/meter_line.h"

// Each case decodes one frame and checks validity, value and display text; the cases vary the
// digits and the two trailing arguments, a digit of 10 shows as overload with value 0, and a frame
// cut to 8 bytes is invalid.
TEST(DigitDecoders, Vc920PlacesPointPrefixAndUnitByFunctionAndRange) {
  const std::vector<TReadingCase> cases = {
      {Vc920Frame({1, 2, 3, 4, 5}, 2, 1), true, 12.345, " 12.345 V"},
      {Vc920Frame({1, 2, 3, 4, 5}, 2, 4), true, 1234, " 1.234 kOhm"},
      {Vc920Frame({1, 2, 3, 4, 5}, 2, 4, true), true, -1234, "-1.234 kOhm"},
      {Vc920Frame({0, 2, 5, 5, 0}, 0, 6), true, 255.0, " 0255.0 °C"},
      {Vc920Frame({1, 2, 3, 4, 5}, 1, 3), true, 1.2345, " 1234.5 mV"},
      {Vc920Frame({1, 2, 3, 4, 5}, 6, 12), true, 12.345e6, " 12.345 MHz"},
      {Vc920Frame({1, 2, 3, 4, 5}, 9, 2), true, 12345, " 12345. V"},
      {Vc920Frame({1, 10, 3, 4, 5}, 2, 1), true, 0, " O.L V"},
      {Vc920Frame({1, 2, 3, 4, 5}, 2, 1).left(8), false, 0, ""},
  };
  for (const TReadingCase& c : cases) {
    const TMeterReading r = DecodeVC9x0(c.Frame);
    EXPECT_EQ(r.Valid, c.Valid) << c.Display;
    // An invalid frame's expected value and text are never compared, so only its validity counts.
    if (!c.Valid) continue;
    // The tolerance is relative but at least 1e-9; for 12.345e6 it is about 0.012.
    EXPECT_NEAR(r.Value, c.Value, 1e-9 * std::max(1.0, std::fabs(c.Value))) << c.Display;
    EXPECT_EQ(r.Display, QString::fromUtf8(c.Display));
  }
  EXPECT_EQ(VC9x0DecimalPos(5, 7), 2);
  EXPECT_EQ(VC9x0Prefix(5, 7), "m");
  EXPECT_EQ(VC9x0Prefix(12, 7), "M");
}

TEST(DigitDecoders, Ms1280MainSubOverrangeAndFixedTexts) {
  auto frame = [](uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4, uint8_t b5 = 0, uint8_t b6 = 0,
                  uint8_t b7 = 0) {
    // Each frame is 9 bytes, zero at both ends, with seven payload bytes; the ones not passed
    // default to 0.
    const char bytes[9] = {0, char(b1), char(b2), char(b3), char(b4), char(b5), char(b6), char(b7), 0};
    return QByteArray(bytes, 9);
  };
  TMS1280Reading r = DecodeMS1280(frame(0x00, 0x14, 0x01, 0x23));
  ASSERT_TRUE(r.Valid);
  EXPECT_EQ(r.Display, "-01.23 mV");
  // The display shows millivolts, but Main holds the value in base units: -01.23 mV gives
  // -0.00123.
  EXPECT_DOUBLE_EQ(r.Main, -0.00123);
  // The main reading overranges while the sub reading stays valid on its own.
  r = DecodeMS1280(frame(0x11, 0x20, 0x01, 0x23, 0x08, 0x12, 0x34));
  EXPECT_TRUE(r.Overrange);
  EXPECT_EQ(r.Display, "O.L V");
  EXPECT_TRUE(r.SubValid);
  EXPECT_DOUBLE_EQ(r.Sub, 1234.0) << "1.234 KHz";
  r = DecodeMS1280(frame(0xB0, 0x00, 0x00, 0x77, 0x20));
  EXPECT_EQ(r.Display, "400 Hz");
  EXPECT_FALSE(r.SubValid);
  // A fixed-text code that is not in the decoder's list makes the whole frame invalid.
  EXPECT_FALSE(DecodeMS1280(frame(0xB0, 0x00, 0x00, 0x78)).Valid) << "fixed text not listed";
  // An 8-byte frame is rejected.
  EXPECT_FALSE(DecodeMS1280(QByteArray(8, 0)).Valid);
  EXPECT_EQ(MS1280UnitText(0xE1, false), "");
  EXPECT_EQ(MS1280UnitText(0x42, true), "");
}

TEST(DigitMeters, Ms1280AsksAndDropsOverlongFrames) {
  RegisterDriverTestClasses();
  TLanguageGuard english(1);
  TMeterLine line;
  TMetexMS1280 meter;
  meter.Create();
  EXPECT_EQ(meter.LongNames, (QStringList{"Channel 1", "Channel 2", "Overrange"}));
  EXPECT_EQ(meter.ShortNames, (QStringList{"CH1", "CH2", "OL"}));
  // Opening the port sends the request "D" at once.
  meter.SetComPort(3);
  EXPECT_EQ(line.Received(), "D");
  // Sends bytes, pumps events until the read timer runs again, checks they were delivered, then
  // moves the clock 200 ms; the ASSERT only leaves the lambda.
  auto reading = [&](const QByteArray& bytes) {
    line.Send(bytes);
    ASSERT_TRUE(TMeterLine::Pump([&] { return meter.ReadTimer.Enabled(); }));
    EXPECT_TRUE(line.Delivered());
    line.Advance(200);
  };
  reading(QByteArray("\x00\x00\x14\x01\x23\x00\x00\x00\x00", 9));
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), -0.00123);
  EXPECT_EQ(meter.GetKanalWert(3), 0.0L);
  // After decoding, the frame buffer is empty and the next request has been sent.
  EXPECT_TRUE(meter.Frame.isEmpty());
  EXPECT_EQ(line.Received(), "D");
  // Twelve bytes are too long for a frame: they are dropped, the display reads "----" and channel
  // 1 keeps its last value.
  reading(QByteArray(12, '\x01'));
  EXPECT_EQ(meter.DisplayText, "----");
  EXPECT_FALSE(meter.DataValid);
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), -0.00123);
  // This frame only sets channel 3 to 5.
  reading(QByteArray("\x00\x01\x20\x00\x00\x00\x00\x00\x00", 9));
  EXPECT_EQ(meter.GetKanalWert(3), 5.0L);
  EXPECT_DOUBLE_EQ(double(meter.GetKanalWert(1)), -0.00123) << "overrange keeps the value";
}
