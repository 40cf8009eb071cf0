/*
 * Tests the joystick and thumbwheel components linked to their elements. The joystick writes its X
 * and Y position and the moving flag each cycle. The thumbwheel turns queued steps into clock
 * pulses on output 0, with the direction on output 1, and empties its queue as it sends them.
 */
#include <gtest/gtest.h>

#include "components/panel_link/gestures.h"
#include "linked_bench.h"

namespace {

TEST(JoystickComponent, PositionAndMovingEveryCycle) {
  TLinkedBench b("TBTJoyst");
  TFPJoystick& e = b.As<TFPJoystick>();
  b.Bench.Start();
  e.SetPosition({-100, 50});
  b.Bench.Step();
  EXPECT_EQ(b.Bench.Out(2), -100.0L);  // X
  EXPECT_EQ(b.Bench.Out(1), 50.0L);    // Y
  EXPECT_FALSE(b.Bench.High(0));       // MOV
  e.Bewegt = true;
  b.Bench.Step();
  EXPECT_TRUE(b.Bench.High(0));
}

TEST(ThumbwheelComponent, EachStepIsOnePulseTwelveCyclesApart) {
  TLinkedBench b("TBTRaendel");
  TFPRaendel& e = b.As<TFPRaendel>();
  // A step queued before the run is dropped by the start, so the event count is 0.
  e.StepDown();  // before the run: dropped at the start
  b.Bench.Start();
  EXPECT_EQ(e.EventCount(), 0);
  e.StepUp();
  e.StepUp();
  e.StepDown();
  std::vector<int> rises;
  std::vector<bool> directions;
  bool last = false;
  // Records the cycle of each rising edge on output 0 and the direction level at that edge. The
  // three queued steps must give three edges, 12 cycles apart, with up as high.
  for (int cycle = 0; cycle < 60; ++cycle) {
    b.Bench.Step();
    const bool clk = b.Bench.High(0);
    if (clk && !last) {
      rises.push_back(cycle);
      directions.push_back(b.Bench.High(1));
    }
    last = clk;
  }
  ASSERT_EQ(rises.size(), 3u);
  EXPECT_EQ(rises[1] - rises[0], 12);
  EXPECT_EQ(rises[2] - rises[1], 12);
  EXPECT_EQ(directions, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(e.EventCount(), 0);
  EXPECT_EQ(b.Bench.Component().Outputs[0].Name(), QStringLiteral("|CLK"));
}

}  // namespace
