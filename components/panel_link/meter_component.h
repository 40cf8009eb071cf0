#pragma once
// The pointer-meter component: its one analog input drives the needle of its pointer
// instrument, which is told only when the input changed. Scale, damping and drawing belong to
// the element.
#include "components/panel_link/front_link.h"
#include "panel_instruments/meter.h"

class TBTZeiger : public TBTFrontOf<TMeter> {
 public:
  TBTZeiger();
  void Paint(TCanvas& canvas) override;
  // Drops the needle to the left end.
  void SimStart() override;
  void Step() override;

 private:
  double FPushed = -1e8;  // as the element takes it: inputs that differ beyond it look alike
};

void RegisterMeterComponentClasses();
