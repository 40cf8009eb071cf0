#pragma once
// What the knob and the slider share: a value moved between a minimum and a maximum end by the
// page and end keys, the wheel and six hotkey actions, a characteristic that maps the position
// to the value, and a scale of ticks drawn beside it.
#include <cstdint>

#include "panel/element.h"
#include "panel/inputs/input_rows.h"

class TElementDialog;

class TScaledInput : public TFP_Element {
 public:
  enum TPlace : uint8_t { spMinimum, spMaximum, spCentre };

  // The frame, the focus and the ten hotkeys with their action list.
  void Create() override;

  virtual void MoveTo(TPlace place) = 0;
  // One step up (+1) or down (-1).
  virtual void StepBy(int32_t direction) = 0;

  // Actions: 1 minimum, 2 maximum, 3 centre, 4 preset, 5 one step up, 6 one step down.
  void HotkeyPressed(THotkey* hotkey);

  uint8_t Charakteristik = 0;
  TColor SkalenFarbe = 0x808080;
  uint8_t SkalenCharakteristik = 1;
  int16_t Teilungen = 0;
  int16_t Start = 1;
  int16_t Abstand = 0;
  bool Einrasten = false;

 protected:
  // The end of both property dialogs: the scale section, the hotkeys and the options, then the
  // run, with `result` its modal result. After OK the scale is taken over, with its
  // characteristic held to its four choices, and true is returned; the range and preset rows,
  // bound to the caller's numbers, have set them by then. False and nothing taken otherwise.
  bool FinishDialog(TElementDialog& dialog, int32_t& result);
  // Page Up and Page Down step, End and Home go to the ends.
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
};
