#pragma once
// Integrator and differentiator of an analog signal over real time.
#include "components/analog/control_base.h"

class TBTIntegrierer : public TBTIntegratedState<TBTIntegrierer> {
 public:
  enum : int32_t { InE, InRST };
  enum : int32_t { OutA };

  TBTIntegrierer();
  void Integrate(Extended h);

  Extended Sum = 0;
  auto RetainedFields() { return std::tuple(TRetained<Extended>{"Value", Sum}); }
  void ShowRetained() { SetAnalogOutput(OutA, Sum); }
};

class TBTDifferenzierer : public TBTFilteredDerivative<TBTSampled> {
 public:
  enum : int32_t { InX, InRST };
  enum : int32_t { OutY };

  TBTDifferenzierer();
  void Step() override;
  void SimStart() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  // The filter settings are read from files of version 40 on; older ones keep the defaults.
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  // The number of the next sample counted from TimeRef, which moves on every 999 samples.
  int32_t SampleNo = 0;
};

void RegisterIntegratorClasses();
