#pragma once
// The virtual joystick component (X and Y of the knob and its moving flag, every cycle) and the
// thumbwheel component (one clock pulse with a direction per queued wheel step).
#include "components/panel_link/front_link.h"
#include "panel/inputs/gesture_inputs.h"

class TBTJoyst : public TBTFrontOf<TFPJoystick> {
 public:
  TBTJoyst();
  void Step() override;
  void Paint(TCanvas& canvas) override;
};

class TBTRaendel : public TBTFrontOf<TFPRaendel> {
 public:
  enum : int32_t { OutClock, OutUpDown };
  // Cycles between the phases of a pulse: high for 6 cycles, then low for at least 6.
  static constexpr int32_t kPhaseWait = 5;

  TBTRaendel();
  void SimStart() override;
  void Step() override;
  void Paint(TCanvas& canvas) override;

 private:
  bool FPulseActive = false;
  int32_t FCountdown = 0;
};

void RegisterGestureClasses();
