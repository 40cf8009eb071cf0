/*
 * Implements the PT1 and PT2 lags through Integrate, which receives the step width h, and steps
 * DT1 itself on the performance counter. PT1 and PT2 make forward-Euler updates of their state
 * fields and bound them. DT1 filters its input on every step, waits until the sample interval has
 * passed, and then blends the change taken from the filtered input into its output.
 */
#include "components/analog/transfer_elements.h"

#include <cmath>

#include "core/class_registry.h"
#include "platform/clock.h"

namespace {

constexpr TControlInfo kPT1Info{
    .Info = {.Caption = {"PT1", "PT1", "PT1"}, .Prefix = {"PT1-", "PT1-", "PT1-"}, .InputCount = 4,
             .InputNames = {"X", "P", "1/T1", "/RST"}, .OutputCount = 1, .OutputNames = {"Y"},
             .HelpContext = 18838, .Editable = true},
    .Curve = TResponseCurve::PT1, .ShiftOldIntervalIndex = true};
constexpr TControlInfo kPT2Info{
    .Info = {.Caption = {"PT2", "PT2", "PT2"}, .Prefix = {"PT2-", "PT2-", "PT2-"}, .InputCount = 5,
             .InputNames = {"X", "P", "1/T", "D", "/RST"}, .OutputCount = 1, .OutputNames = {"Y"},
             .HelpContext = 18841, .Editable = true},
    .Curve = TResponseCurve::PT2, .ShiftOldIntervalIndex = true};
constexpr TControlInfo kDT1Info{
    .Info = {.Caption = {"DT1", "DT1", "DT1"}, .Prefix = {"DT1-", "DT1-", "DT1-"}, .InputCount = 3,
             .InputNames = {"X", "KD", "T1"}, .OutputCount = 1, .OutputNames = {"Y"},
             .HelpContext = 18842, .Editable = true},
    .Curve = TResponseCurve::DT1, .ShiftOldIntervalIndex = true};

// Above limit or not a number: limit; below -limit: -limit.
Extended Bound(Extended v, Extended limit) {
  if (v > limit || std::isnan(v)) return limit;
  if (v < -limit) return -limit;
  return v;
}

}  // namespace

// ---- PT1 ----

TBTPT1::TBTPT1() : TBTIntegratedState(kPT1Info) {}

void TBTPT1::Integrate(Extended h) {
  const bool onGrid = Interval > 0;
  const Extended x = GetAnalogInput(InX);
  const Extended a = GetAnalogInput(InInvT1);
  // Forward Euler of y' = (x - y)·a with the "1/T1" input a; e.g. h = 0.1, a = 2, x = 1 and y = 0
  // give y = 0.2. The gain P scales only the output, not the state.
  LagState = LagState + h * (x - LagState) * a;
  // Off the sample grid (Interval <= 0) the state is kept within ±1e12.
  if (!onGrid) LagState = Bound(LagState, 1e12L);
  SetAnalogOutput(OutY, GetAnalogInput(InP) * LagState);
}

// ---- PT2 ----

TBTPT2::TBTPT2() : TBTIntegratedState(kPT2Info) {}

void TBTPT2::Integrate(Extended h) {
  const bool onGrid = Interval > 0;
  const Extended x = GetAnalogInput(InX);
  const Extended p = GetAnalogInput(InP);
  const Extended a = GetAnalogInput(InInvT);
  const Extended d = GetAnalogInput(InD);
  // Two Euler steps of the second-order lag, v' = a(Px - y - 2Dv) and then y' = a·v. The update of
  // y uses the fresh v.
  RateState = RateState + h * ((p * x - LagState) - 2 * d * RateState) * a;
  // On the grid both states are kept within ±1e20; off it they are not bounded.
  if (onGrid) RateState = Bound(RateState, 1e20L);
  LagState = LagState + h * RateState * a;
  if (onGrid) LagState = Bound(LagState, 1e20L);
  SetAnalogOutput(OutY, LagState);
}

// ---- DT1 ----

TBTDT1::TBTDT1() : TBTRetainedFields(kDT1Info) {}

void TBTDT1::SimStart() {
  OutState = 0;
  RestartDerivative();
  SetAnalogOutput(OutY, 0);
}

void TBTDT1::Step() {
  const int64_t now = QueryPerformanceCounter();
  // h is the time since TimeRef. The filter runs on every step, including those that return before
  // the interval has passed.
  const Extended h = Seconds(TimeRef, now);
  const Extended x = GetAnalogInput(InX);
  const Extended kd = GetAnalogInput(InKD);
  const Extended t1 = GetAnalogInput(InT1);
  const Extended xf = Filter.Process(x);
  if (h < Interval) return;
  // T1 = -h (T1 = 0 within one counter tick above all) leaves nothing to divide by: the step
  // computes nothing and the output keeps its value.
  const Extended denominator = t1 + h;
  if (denominator == 0) return;
  // Implicit step of T1·y' + y = KD·x', using the change TakeChange returns; e.g. T1 = 1, h = 0.1,
  // KD = 2, change 0.5 and y = 0 give 1/1.1 ≈ 0.91.
  OutState = (OutState * t1 + TakeChange(xf, now) * kd) / denominator;
  SetAnalogOutput(OutY, OutState);
}

// Registers the three transfer elements by name.
void RegisterTransferElementClasses() {
  KAL_REGISTER_BAUTEIL(TBTPT1);
  KAL_REGISTER_BAUTEIL(TBTPT2);
  KAL_REGISTER_BAUTEIL(TBTDT1);
}
