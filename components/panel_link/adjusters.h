#pragma once
// The adjuster components: a slider or knob element read as one analog value (TBTSlider,
// TBTPoti) or as eight logic outputs of a whole value 0..255 (TBTDSlider, TBTDPoti).
#include <utility>

#include "components/panel_link/front_link.h"
#include "panel/inputs/poti.h"
#include "panel/inputs/slider.h"

// The element's value in the type it keeps it in: a step compares it without widening it.
inline double AdjusterValue(const TPoti& element) { return element.Wert; }
inline Extended AdjusterValue(const TSlider& element) { return element.GetWert(); }

// The element's symbol in the body; the digital classes write "h00...hFF" under it.
template <class E>
class TBTAdjuster : public TBTFrontOf<E> {
 public:
  void Paint(TCanvas& canvas) override;

 protected:
  TBTAdjuster(const TLibraryInfo& info, bool digital) : TBTFrontOf<E>(info), FDigital(digital) {}

 private:
  bool FDigital;
};

// Writes the element's value to the one analog output whenever it differs from the value last
// written, and at the start: the circuit holds it before the first cycle, whatever the order in
// which the components step.
template <class E>
class TBTAnalogAdjuster : public TBTAdjuster<E> {
 public:
  void SimStart() override;
  void Step() override;

 protected:
  explicit TBTAnalogAdjuster(const TLibraryInfo& info) : TBTAdjuster<E>(info, false) {}

 private:
  decltype(AdjusterValue(std::declval<const E&>())) FWritten = 0;
};

// Writes the element's whole value bit by bit to eight logic outputs named "D7" (output 0) ..
// "D0" (output 7) whenever it differs from the value last written, and at the start.
template <class E>
class TBTDigitalAdjuster : public TBTAdjuster<E> {
 public:
  void NameOutputPins() override;
  void SimStart() override;
  void Step() override;

 protected:
  explicit TBTDigitalAdjuster(const TLibraryInfo& info) : TBTAdjuster<E>(info, true) {}

 private:
  int32_t FWritten = -1;  // the whole value last written, -1 for none
};

class TBTSlider : public TBTAnalogAdjuster<TSlider> {
 public:
  TBTSlider();
};

class TBTDSlider : public TBTDigitalAdjuster<TSlider> {
 public:
  TBTDSlider();

 protected:
  void SetUpElement(TSlider& element) override { element.SetBisteDigital(true); }
};

class TBTPoti : public TBTAnalogAdjuster<TPoti> {
 public:
  TBTPoti();
};

class TBTDPoti : public TBTDigitalAdjuster<TPoti> {
 public:
  TBTDPoti();

 protected:
  void SetUpElement(TPoti& element) override { element.SetDigital(true); }
};

void RegisterAdjusterClasses();
