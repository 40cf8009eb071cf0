#pragma once
// The ASCII display component: a byte on "D0".."D7" is latched on the rising edge of "CLK" and
// handed to its TASCII_Display element on the falling edge (a latched 0 is not sent); while
// "/CLR" is low the element's text is cleared and the latch forgotten.
#include <cstdint>

#include "components/panel_link/front_link.h"
#include "panel_instruments/ascii_display.h"

class TBTASCII_Display : public TBTFrontOf<TASCII_Display> {
 public:
  TBTASCII_Display();
  void NameInputPins() override;
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

 private:
  uint8_t FLatched = 0;
  bool FClock = false;  // CLK in the previous cycle
};

void RegisterAsciiDisplayComponentClasses();
