#pragma once
// The switch and push-button components: a TSchalter element whose state becomes a logic
// output (TBTSchalter, TBTTaster) or selects between two analog values (the two-way classes).
// The circuit symbol is a contact that follows the element's position.
#include "components/panel_link/front_link.h"
#include "panel/inputs/switch.h"

class TBTSwitchBase : public TBTFrontOf<TSchalter> {
 public:
  void Paint(TCanvas& canvas) override;
  // Repaints the body when the element's position differs from the one last drawn.
  void DrawStateMarkers(TCanvas& canvas) override;

 protected:
  TBTSwitchBase(const TLibraryInfo& info, bool pushButton, bool changeOver)
      : TBTFrontOf(info), FPushButton(pushButton), FChangeOver(changeOver) {}
  void SetUpElement(TSchalter& element) override;
  bool ElementOn() const { return FElement && FElement->GetEingeschaltet(); }

 private:
  bool FPushButton;  // push-button mode of the element and the actuator in the symbol
  bool FChangeOver;  // three contacts instead of two
  bool FDrawnOn = false;
};

// One logic output, written at run start and then on every change of the element's state.
class TBTLogicSwitch : public TBTSwitchBase {
 public:
  void SimStart() override;
  void Step() override;

 protected:
  using TBTSwitchBase::TBTSwitchBase;

 private:
  bool FWritten = false;  // the state last written to the output
};

class TBTSchalter : public TBTLogicSwitch {
 public:
  TBTSchalter();
};

class TBTTaster : public TBTLogicSwitch {
 public:
  TBTTaster();
};

// Inputs "E0" and "E1": the output carries E1 while the element is on, else E0.
class TBTTwoInputSwitch : public TBTSwitchBase {
 public:
  void Step() override;

 protected:
  using TBTSwitchBase::TBTSwitchBase;
};

class TBTAnalogSchalter : public TBTTwoInputSwitch {
 public:
  TBTAnalogSchalter();
};

class TBTAnalogTaster : public TBTTwoInputSwitch {
 public:
  TBTAnalogTaster();
};

// Outputs "A1" and "A0": the input goes to A1 while the element is on, else to A0; the other
// output carries 0.
class TBTTwoOutputSwitch : public TBTSwitchBase {
 public:
  void Step() override;

 protected:
  using TBTSwitchBase::TBTSwitchBase;
};

class TBTAnalogSchalter2 : public TBTTwoOutputSwitch {
 public:
  TBTAnalogSchalter2();
};

class TBTAnalogTaster2 : public TBTTwoOutputSwitch {
 public:
  TBTAnalogTaster2();
};

void RegisterSwitchClasses();
