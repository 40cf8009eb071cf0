#pragma once
// The transfer elements PT1 (first-order lag), PT2 (second-order lag) and DT1 (differentiating
// first-order lag), integrated in real time; gain, time constant and damping arrive on inputs.
#include "components/analog/control_base.h"

class TBTPT1 : public TBTIntegratedState<TBTPT1> {
 public:
  enum : int32_t { InX, InP, InInvT1, InRST };
  enum : int32_t { OutY };

  TBTPT1();
  void Integrate(Extended h);

  Extended LagState = 0;  // y before the gain
  auto RetainedFields() { return std::tuple(TRetained<Extended>{"Value", LagState}); }
  void ShowRetained() { SetAnalogOutput(OutY, LagState); }
};

class TBTPT2 : public TBTIntegratedState<TBTPT2> {
 public:
  enum : int32_t { InX, InP, InInvT, InD, InRST };
  enum : int32_t { OutY };

  TBTPT2();
  void Integrate(Extended h);

  Extended RateState = 0;  // v = tau y'
  Extended LagState = 0;   // y
  auto RetainedFields() {
    return std::tuple(TRetained<Extended>{"Value1", RateState},
                      TRetained<Extended>{"Value2", LagState});
  }
  void ShowRetained() { SetAnalogOutput(OutY, LagState); }
};

// The filter is not part of the record: a DT1 read from a file starts with its defaults.
class TBTDT1 : public TBTRetainedFields<TBTFilteredDerivative<TBTSampled>, TBTDT1> {
 public:
  enum : int32_t { InX, InKD, InT1 };
  enum : int32_t { OutY };

  TBTDT1();
  void Step() override;
  void SimStart() override;

  Extended OutState = 0;
  auto RetainedFields() { return std::tuple(TRetained<Extended>{"Value", OutState}); }
  void ShowRetained() { SetAnalogOutput(OutY, OutState); }
};

void RegisterTransferElementClasses();
