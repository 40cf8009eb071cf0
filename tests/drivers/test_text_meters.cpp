// The text-line meters: each class's frames as a table of lines and what the channels and the
// display show, then the request timing of ME-32 and VC 350 and the VC 635 line path on a pty.
#include <gtest/gtest.h>

#include "drivers/serial/meters/text_meters.h"
#include "tests/drivers/driver_fixtures.h"
#include "tests/drivers/meter_checks.h"
#include "tests/drivers/meter_line.h"

TEST(TextMeters, MetexLinesGiveValuesOverrangeFreezesAndWrongLengthsAreIgnored) {
  RegisterDriverTestClasses();
  TLanguageGuard english(1);
  auto m3610 = Meter<TMetex>(0);
  EXPECT_EQ(m3610->LongNames, (QStringList{"Channel 1", "Overrange"}));
  // Each row is a frame, the channel values it should give, and the display text; the frames are
  // 14 bytes, so the row without its carriage return is one byte short, and 123.4 mV gives 0.1234.
  Check(*m3610, {{"DC  123.4  mV\r", {0.1234, 0}, "DC  123.4  mV\r"},
                 {"DC   O.L   mV\r", {9, 5}, nullptr},
                 {"TE   25.0   C\r", {25, 0}, "TE   25.0  \xB0" "C\r"},
                 {"DB  -12.0  DB\r", {-12, 0}, "dB  -12.0  dB\r"},
                 {"DC  123.4  mV", {9, 9}, nullptr}});
  auto m4660 = Meter<TMetex>(1);
  ASSERT_EQ(m4660->KanalAnz(), 5);
  const QByteArray four = "DC  1.000   V\rAC  2.000  mV\rFR  3.000    \rDC  4.000  kV\r";
  // Four 14-byte frames make one 56-byte block: left(42) holds only three and the appended 14
  // bytes make five, so neither is a block and both rows expect the same values as the short frame
  // above.
  Check(*m4660, {{four, {1, 0.002, 0.003, 4000, 0}, nullptr},
                 {four.left(42), {9, 9, 9, 9, 9}, nullptr},
                 {four + four.left(14), {9, 9, 9, 9, 9}, nullptr},
                 {"DC   O.L    V\r" + four.mid(14), {9, 9, 9, 9, 5}, nullptr}});
  auto vc630 = Meter<TVC6x0>(7);
  ASSERT_EQ(vc630->KanalAnz(), 1);
  // The same digits give 1234 under FR, shown as kHz, but stay 1.234 Hz under FG.
  Check(*vc630, {{"FR  1.234  Hz\r", {1234}, "FR  1.234 kHz\r"},
                 {"FG  1.234  Hz\r", {1.234}, "FG  1.234  Hz\r"},
                 {"DC  5.000    \r", {9}, nullptr}});
}

TEST(TextMeters, ProtekVc350AndVc635Fields) {
  RegisterDriverTestClasses();
  auto pr506 = Meter<TPR506>(2);
  // One extra space before the unit leaves -1.234 unscaled, so the unit is read only where the
  // single-space form puts it.
  Check(*pr506, {{"DC -1.234 mV\r", {-0.001234, 0}, "-1.234 mV\r"},
                 {"DC -1.234  mV\r", {-1.234, 0}, nullptr},
                 {"TEMP 25.0 ^C\r", {25, 0}, " 25.0 \xB0" "C\r"},
                 {"RES 1.5 kohm\r", {1500, 0}, " 1.5 kOhm\r"},
                 {"DC O.L mV\r", {9, 5}, nullptr},
                 {"DC 1\r", {9, 9}, nullptr}});
  auto vc350 = Meter<TVC350>(6);
  Check(*vc350, {{"  -1.234mV \r", {-0.001234, 0}, "  -1.234mV "},
                 {"   1.234kHz\r", {1234, 0}, "   1.234kHz"},
                 {"   1.234k\xEA \r", {1234, 0}, "   1.234kOhm"},
                 {"   1.234mVX\r", {9, 0}, nullptr},
                 {"  1x.234mV \r", {9, 0}, nullptr},
                 {"    O.L mV \r", {9, 5}, nullptr}});
  auto vc635 = Meter<TVC6x5>(13);
  // The space inside "1 234" is dropped and mV scales 1234 to 1.234; a line ending in a bare line
  // feed gives 0 and empty text.
  Check(*vc635, {{"DC  1.234 k\xEA\r\n", {1234}, "DC  1.234 kOhm"},
                 {"DC +1 234 mV\r\n", {1.234}, nullptr},
                 {"DC  1.234 V\n", {0}, ""},
                 {"DC  123456789012 V\r\n", {9}, nullptr},
                 {"\r\n", {9}, nullptr},
                 {"ABC\r\n", {0}, "ABC"}});
}

TEST(TextMeters, Me32AsksFourHundredMillisecondsLaterAndVc350RepeatsEvery300) {
  RegisterDriverTestClasses();
  TMeterLine line;
  {
    // No request goes out before 400 ms, and the value from an answer appears only 400 ms after
    // the read timer starts.
    auto me32 = Meter<TME32>(5);
    me32->SetComPort(3);
    EXPECT_EQ(line.Received(), "");
    line.Advance(399);
    EXPECT_EQ(line.Received(), "");
    line.Advance(1);
    EXPECT_EQ(line.Received(), "D") << "the second request restarted the delay: one D";
    line.Send("DC  123.4  mV\r");
    ASSERT_TRUE(TMeterLine::Pump([&] { return me32->ReadTimer.Enabled(); }));
    line.Advance(399);
    EXPECT_EQ(me32->GetKanalWert(1), 0.0L) << "the window is 400 ms";
    line.Advance(1);
    EXPECT_DOUBLE_EQ(double(me32->GetKanalWert(1)), 0.1234);
    line.Advance(399);
    EXPECT_EQ(line.Received(), "");
    line.Advance(1);
    EXPECT_EQ(line.Received(), "D");
    // Port 0 takes the ME-32 off port 3 before the VC 350 is set to it at the end of the block.
    me32->SetComPort(0);
  }
  auto vc350 = Meter<TVC350>(8);
  vc350->SetComPort(3);
  EXPECT_EQ(line.Received(), "\xE0\x0D");
  EXPECT_EQ(vc350->WatchdogTimer.Interval(), 300u);
  // The request is repeated every 300 ms; one tick without an answer keeps the value and the
  // second clears it.
  vc350->SetValue(1, 4);
  line.Advance(300);
  EXPECT_EQ(line.Received(), "\xE0\x0D");
  EXPECT_EQ(vc350->GetKanalWert(1), 4.0L);
  line.Advance(300);
  EXPECT_EQ(vc350->GetKanalWert(1), 0.0L) << "two silent ticks";
}

TEST(TextMeters, Vc635DecodesAtTheLineFeedAndBoundsALineWithout) {
  RegisterDriverTestClasses();
  TMeterLine line;
  auto vc635 = Meter<TVC6x5>(13);
  vc635->SetComPort(3);
  EXPECT_EQ(line.Received(), "");
  // A line without its ending is kept in Frame undecoded; the line feed decodes it and empties
  // Frame.
  line.Send("DC  1.2");
  EXPECT_TRUE(line.Consumed());
  EXPECT_EQ(vc635->GetKanalWert(1), 0.0L);
  line.Send("34 V\r\n");
  ASSERT_TRUE(TMeterLine::Pump([&] { return vc635->DataValid; }));
  EXPECT_TRUE(line.Consumed());
  EXPECT_DOUBLE_EQ(double(vc635->GetKanalWert(1)), 1.234);
  EXPECT_TRUE(vc635->Frame.isEmpty());
  // 5000 bytes without a line ending must leave Frame at 400 bytes or fewer and the last value
  // unchanged.
  line.Send(QByteArray(5000, 'x'));
  EXPECT_TRUE(line.ReadFromLast());
  EXPECT_LE(vc635->Frame.size(), 400);
  EXPECT_DOUBLE_EQ(double(vc635->GetKanalWert(1)), 1.234);
}
