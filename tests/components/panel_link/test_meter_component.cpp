/*
 * Tests the meter component, whose single input drives the linked TMeter. A value is pushed only
 * when the input changes, so a value set by another writer stays. At run start and stop the needle
 * goes to a rest value, which is 0 held to the meter's range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "components/panel_link/meter_component.h"
#include "linked_bench.h"
#include "panel_instruments/meter.h"
#include "panel_instruments/register_instruments.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(MeterComponent, PushesOnlyChangedValuesAndRestsTheNeedleAtStartAndStop) {
  TLinkedBench b("TBTZeiger");
  EXPECT_EQ(b.Bench.Component().FrontClassName(), "TMeter");
  EXPECT_EQ(b.Bench.Component().Inputs.Count(), 1);
  EXPECT_EQ(b.Bench.Component().Outputs.Count(), 0);
  auto& meter = b.As<TMeter>();
  // With SetMTraegheit(0), TargetAngle follows the value at once. For 40 on the default range it
  // is the rest angle 1.25π minus 0.4 of π/2.
  meter.SetMTraegheit(0);
  meter.SetMWert(70);
  b.Bench.Set(0, 40).Start();
  EXPECT_EQ(meter.GetMWert(), 0.0) << "the run starts at rest";
  b.Bench.Step();
  EXPECT_EQ(meter.GetMWert(), 40.0);
  EXPECT_NEAR(meter.Movement->TargetAngle, 1.25 * kPi - 0.4 * kPi / 2, 1e-12);
  // Another writer's value stays while the input does not change.
  meter.SetMWert(10);
  b.Bench.Step(3);
  EXPECT_EQ(meter.GetMWert(), 10.0);
  b.Bench.Set(0, 60).Step();
  EXPECT_EQ(meter.GetMWert(), 60.0);
  // NaN is pushed as 0 and, being unchanged afterwards, is not pushed again, so the 30 set by hand
  // remains.
  b.Bench.Set(0, std::numeric_limits<double>::quiet_NaN()).Step();
  EXPECT_EQ(meter.GetMWert(), 0.0);
  meter.SetMWert(30);
  b.Bench.Step();
  EXPECT_EQ(meter.GetMWert(), 30.0) << "a steady NaN is pushed once";
  b.Bench.Stop();
  EXPECT_EQ(meter.GetMWert(), 0.0);
  EXPECT_EQ(meter.Movement->TargetAngle, 1.25 * kPi);
}

TEST(MeterComponent, AtRestTheNeedleShowsZeroHeldToTheRange) {
  const struct {
    double Left, Right, Rest;
  } ranges[] = {{-5, 5, 0}, {10, 20, 10}, {-20, -10, -10}, {5, -5, 0}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(testing::Message() << r.Left << " .. " << r.Right);
    TLinkedBench b("TBTZeiger");
    auto& meter = b.As<TMeter>();
    meter.SetRange(r.Left, r.Right);
    b.Bench.Set(0, 3).Start();
    EXPECT_EQ(meter.GetMWert(), r.Rest) << "at the start";
    b.Bench.Step();
    b.Bench.Stop();
    EXPECT_EQ(meter.GetMWert(), r.Rest) << "after the stop";
    EXPECT_EQ(meter.Movement->TargetAngle, meter.AngleFor(r.Rest));
  }
}

}  // namespace
