#pragma once
// Small non-linear and switching elements computed on every step: the two-position controller,
// backlash and dead zone; the comparator, threshold trigger, sample and hold and the relays.
#include "components/analog/analog_base.h"
#include "components/retained_fields.h"

// On/off controller with a switching hysteresis: on below w - h/2, off above w + h/2.
class TBT_2_Punkt_Regler : public TBTRetainedFields<TBTAnalog, TBT_2_Punkt_Regler> {
 public:
  enum : int32_t { InXPlus, InXMinus, InHYS };
  enum : int32_t { OutON };

  TBT_2_Punkt_Regler();
  void Paint(TCanvas& canvas) override;
  void Step() override;

  bool IsOn = false;
  auto RetainedFields() { return std::tuple(TRetained<bool>{"Status", IsOn}); }
  void ShowRetained() { SetDigitalOutput(OutON, IsOn); }
};

// Mechanical play: the output is the middle of a band of width h that the input drags along.
class TBT_Spiel : public TBTRetainedFields<TBTAnalog, TBT_Spiel> {
 public:
  enum : int32_t { InX, InHYS };
  enum : int32_t { OutY };

  TBT_Spiel();
  void Paint(TCanvas& canvas) override;
  void Step() override;

  Extended HighEdge = 0;
  Extended LowEdge = 0;
  Extended OutValue = 0;
  auto RetainedFields() {
    return std::tuple(TRetained<Extended>{"Output", OutValue},
                      TRetained<Extended>{"HLimit", HighEdge},
                      TRetained<Extended>{"LLimit", LowEdge});
  }
  void ShowRetained() { SetAnalogOutput(OutY, OutValue); }
};

class TBT_Totzone : public TBTAnalog {
 public:
  enum : int32_t { InX, InXL, InXH };
  enum : int32_t { OutY };

  TBT_Totzone();
  void Paint(TCanvas& canvas) override;
  void Step() override;
};

class TBTAnalogVgl : public TBTAnalog {
 public:
  enum : int32_t { InA, InB };
  enum : int32_t { OutLess, OutEqual, OutGreater };

  TBTAnalogVgl();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
};

// The threshold follows the inherited record as its 10 raw bytes.
class TBTTrigger : public TBTNumberSetting {
 public:
  enum : int32_t { InE };
  enum : int32_t { OutA };
  TBTTrigger();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;

  Extended Threshold = 0;
};

class TBTSample : public TBTRetainedFields<TBTAnalog, TBTSample> {
 public:
  enum : int32_t { InE, InHld };
  enum : int32_t { OutA };

  TBTSample();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;

  Extended HeldValue = 0;
  auto RetainedFields() { return std::tuple(TRetained<Extended>{"Hold", HeldValue}); }
  void ShowRetained() { SetAnalogOutput(OutA, HeldValue); }
};

// Both relays: the contact symbol.
class TBTRelay : public TBTAnalog {
 public:
  void Paint(TCanvas& canvas) override;

 protected:
  using TBTAnalog::TBTAnalog;
};

// Selects "E1" while "SEL" is high, else "E0". No start action: the output keeps its value
// until the first step.
class TBTRelais : public TBTRelay {
 public:
  enum : int32_t { InE0, InE1, InSEL };
  enum : int32_t { OutA };

  TBTRelais();
  void Step() override;
};

// Routes "E" to "A1" while "SEL" is high, else to "A0"; the other output carries 0.
class TBTRelais_2 : public TBTRelay {
 public:
  enum : int32_t { InE, InSEL };
  enum : int32_t { OutA1, OutA0 };

  TBTRelais_2();
  void Step() override;
};

void RegisterSwitchingClasses();
