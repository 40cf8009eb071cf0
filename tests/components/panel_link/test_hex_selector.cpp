/*
 * Tests the hex selector component: four bit outputs D3..D0 and a fifth text output, $, carrying
 * the digit. Outputs are written only when the digit changes. A record holding only the four bit
 * outputs must still read back.
 */
#include <gtest/gtest.h>

#include "components/panel_link/hex_selector.h"
#include "linked_bench.h"

namespace {

TEST(HexSelectorComponent, BitsAndDigitOnChangeOnly) {
  TLinkedBench b("TBTHexInput");
  TIOBauteil& c = b.Bench.Component();
  ASSERT_EQ(c.OutputCount, 5);
  EXPECT_EQ(c.Outputs[0].Name(), QStringLiteral("D3"));
  EXPECT_EQ(c.Outputs[4].Name(), QStringLiteral("$"));
  THexInput& e = b.As<THexInput>();
  b.Bench.Start();
  b.Bench.Step();
  EXPECT_TRUE(b.Bench.Text(4).isEmpty()) << "digit 0 at the start writes nothing";
  e.SetStand(11);  // B = 1011
  b.Bench.Step();
  EXPECT_EQ(b.Bench.Text(4), QStringLiteral("B"));
  // Output 0 is D3, so 11 = 1011 reads high, low, high, high on outputs 0 to 3.
  EXPECT_TRUE(b.Bench.High(0));
  EXPECT_FALSE(b.Bench.High(1));
  EXPECT_TRUE(b.Bench.High(2));
  EXPECT_TRUE(b.Bench.High(3));
  c.Outputs[0].Value = 0;
  b.Bench.Step();
  EXPECT_EQ(c.Outputs[0].Value, 0.0L) << "unchanged: not written again";

  // A record with only the four bit outputs still reads.
  b.Bench.Stop();
  // Cutting the outputs to four before the round trip stores a record without the digit output;
  // the copy reads it back with four outputs.
  c.SetOutputCount(4);
  auto copy = b.Bench.RoundTrip();
  ASSERT_TRUE(copy);
  EXPECT_EQ(dynamic_cast<TIOBauteil&>(*copy).OutputCount, 4);
}

}  // namespace
