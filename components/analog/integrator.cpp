/*
 * Integrator and differentiator steps over real time. The integrator adds each step's input times
 * h to Sum and shows Sum. The differentiator filters every input it reads. With no interval set,
 * it divides the filtered change by the seconds since TimeRef. With an interval set, it puts out a
 * fixed-interval difference quotient whenever a multiple of Interval past TimeRef is reached.
 */
#include "components/analog/integrator.h"

#include "core/class_registry.h"
#include "platform/clock.h"

namespace {

constexpr TControlInfo kIntegratorInfo{
    .Info = {.Caption = {"Integrierer", "Integral", "Intégrale"}, .Prefix = {"INT", "INT", "INT"},
             .InputCount = 2, .InputNames = {"E", "/RST"}, .OutputCount = 1, .OutputNames = {"A"},
             .HelpContext = 18485, .Editable = true, .BodyText = {"d(+)", "d(+)", "d(+)"}},
    .ShiftOldIntervalIndex = true, .BodyTextHeight = 50, .BodyTextDx = -34};
constexpr TControlInfo kDifferentiatorInfo{
    .Info = {.Caption = {"Differenzierer", "Differential", "Différentiel"},
             .Prefix = {"DIF", "DIF", "DIF"}, .InputCount = 2, .InputNames = {"X", "/RST"},
             .OutputCount = 1, .OutputNames = {"Y"}, .HelpContext = 18490, .Editable = true,
             .BodyText = {"dx/dt", "dx/dt", "dx/dt"}},
    .ShiftOldIntervalIndex = true, .BodyTextHeight = 44, .BodyTextDx = -40};

constexpr uint8_t kFilterRecordVersion = 40;
// The sample count after which the differentiator moves its reference to the last sample.
constexpr int32_t kSamplesPerReference = 999;

}  // namespace

// ---- integrator ----

TBTIntegrierer::TBTIntegrierer() : TBTIntegratedState(kIntegratorInfo) {}

void TBTIntegrierer::Integrate(Extended h) {
  // Rectangle rule: with E = 2 and h = 0.05 the sum grows by 0.1 per step.
  Sum += h * GetAnalogInput(InE);
  SetAnalogOutput(OutA, Sum);
}

// ---- differentiator ----

TBTDifferenzierer::TBTDifferenzierer() : TBTFilteredDerivative(kDifferentiatorInfo) {}

void TBTDifferenzierer::SimStart() {
  SampleNo = 1;
  RestartDerivative();
  SetAnalogOutput(OutY, 0);
}

void TBTDifferenzierer::Step() {
  // While "/RST" is low, every step restarts, so Y stays 0.
  if (!GetDigitalInput(InRST)) {
    SimStart();
    return;
  }
  const Extended x = GetAnalogInput(InX);
  const int64_t now = QueryPerformanceCounter();
  const Extended dt = Seconds(TimeRef, now);
  // The filter sees every input, also on steps that yield no new sample.
  const Extended xf = Filter.Process(x);
  if (Interval <= 0) {
    // Two steps within one counter tick give no quotient: the output keeps its value.
    if (dt <= 0) return;
    SetAnalogOutput(OutY, TakeChange(xf, now) / dt);
    return;
  }
  const int32_t n = SampleNo;
  // Sample n is due once the seconds since TimeRef reach n × Interval; with Interval 0.1 and n = 3
  // that is 0.3 s, so a late step does not shift later due times.
  if (dt < Extended(Interval) * n) return;
  SetAnalogOutput(OutY, (xf - LastFiltered) / Extended(Interval));
  LastFiltered = xf;
  SampleNo = n + 1;
  // Moving TimeRef on by 999 intervals and restarting at 1 keeps n small while the next due time
  // still lies one Interval after the last.
  if (SampleNo > kSamplesPerReference) {
    TimeRef += Counts(Extended(Interval) * kSamplesPerReference);
    SampleNo = 1;
  }
}

void TBTDifferenzierer::WriteData(TStream& stream, TWriter& writer) {
  TBTSampled::WriteData(stream, writer);
  Filter.WriteData(writer);
}

void TBTDifferenzierer::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBTSampled::ReadData(stream, reader, fileVersion);
  if (fileVersion >= kFilterRecordVersion) Filter.ReadData(reader);
}

void RegisterIntegratorClasses() {
  KAL_REGISTER_BAUTEIL(TBTIntegrierer);
  KAL_REGISTER_BAUTEIL(TBTDifferenzierer);
}
