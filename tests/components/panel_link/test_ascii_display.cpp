#include <gtest/gtest.h>

#include "components/panel_link/ascii_display.h"
#include "linked_bench.h"
#include "panel_instruments/register_instruments.h"

namespace {

// The bench of a component linked to a new ASCII display element.
struct TAsciiBench : TLinkedBench {
  TAsciiBench() : TLinkedBench("TBTASCII_Display") {}
};

enum : int32_t { kClock = 8, kClear = 9 };

// Puts `byte` on D0..D7 and gives one clock pulse, a step at each level.
void Pulse(TComponentBench& b, uint8_t byte) {
  b.SetBits(0, 8, byte);
  b.SetDigital(kClock, true);
  b.Step();
  b.SetDigital(kClock, false);
  b.Step();
}

TEST(AsciiDisplayComponent, PinsAndTheCharacterTravelsOnTheFallingEdge) {
  TAsciiBench l;
  TComponentBench& b = l.Bench;
  auto& c = b.As<TBTASCII_Display>();
  const char* const names[] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "CLK", "/CLR"};
  ASSERT_EQ(c.Inputs.Count(), 10);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(c.Inputs[i].Name(), QString::fromLatin1(names[i]));
  EXPECT_EQ(c.Outputs.Count(), 0);
  auto& text = l.As<TASCII_Display>();
  text.AddChar('x');

  b.SetDigital(kClear, true).SetDigital(kClock, false).SetBits(0, 8, 0);
  b.Start();
  EXPECT_TRUE(text.Text().isEmpty()) << "the run start clears the text";
  b.SetBits(0, 8, 65).SetDigital(kClock, true);
  b.Step();
  EXPECT_TRUE(text.Text().isEmpty()) << "the rising edge only latches";
  b.SetBits(0, 8, 0);  // the data may change after the rising edge
  b.SetDigital(kClock, false);
  b.Step();
  EXPECT_EQ(text.Text(), QStringLiteral("A"));
  b.Step(3);
  EXPECT_EQ(text.Text(), QStringLiteral("A")) << "a steady clock sends nothing more";
  Pulse(b, 0);
  EXPECT_EQ(text.Text(), QStringLiteral("A")) << "a latched 0 appends nothing";
  Pulse(b, 13);
  Pulse(b, 'B');
  EXPECT_EQ(text.Text(), QStringLiteral("A\nB"));
}

TEST(AsciiDisplayComponent, LowClearEmptiesTheTextAndForgetsTheLatch) {
  TAsciiBench l;
  TComponentBench& b = l.Bench;
  auto& text = l.As<TASCII_Display>();
  b.SetDigital(kClear, true).SetDigital(kClock, false);
  b.Start();
  Pulse(b, 'Q');
  ASSERT_EQ(text.Text(), QStringLiteral("Q"));
  b.SetBits(0, 8, 'Z').SetDigital(kClock, true);
  b.Step();  // 'Z' latched
  b.SetDigital(kClear, false);
  b.Step();
  EXPECT_TRUE(text.Text().isEmpty());
  b.SetDigital(kClear, true);
  b.Step();
  b.SetDigital(kClock, false);
  b.Step();
  EXPECT_TRUE(text.Text().isEmpty()) << "the byte latched before the clear is gone";

  // A clock edge while /CLR is low is taken as the previous level, not as an edge later.
  b.SetDigital(kClear, false).SetBits(0, 8, 'K').SetDigital(kClock, true);
  b.Step();
  b.SetDigital(kClear, true);
  b.Step();
  EXPECT_TRUE(text.Text().isEmpty());
  b.SetDigital(kClock, false);
  b.Step();
  EXPECT_TRUE(text.Text().isEmpty()) << "no rising edge was seen, so nothing was latched";
}

TEST(AsciiDisplayComponent, WithoutAnElementTheRunGoesOn) {
  TComponentBench b(TLinkedBench::Registered("TBTASCII_Display"));
  b.SetDigital(kClear, true);
  b.Start();
  Pulse(b, 'A');
  b.SetDigital(kClear, false);
  b.Step();
  b.Stop();
}

}  // namespace
