#pragma once
// The adjuster components: a slider or knob element read as one analog value (TBTSlider,
// TBTPoti) or as eight logic outputs of a whole value 0..255 (TBTDSlider, TBTDPoti).
#include "components/panel_link/front_link.h"
#include "panel/inputs/poti.h"
#include "panel/inputs/slider.h"

// Eight logic outputs named "D7" (output 0) .. "D0" (output 7): their names, and v written
// to them bit by bit.
void NameByteOutputs(TIOBauteil& component);
void WriteByteOutputs(TIOBauteil& component, int32_t v);

template <class E>
class TBTAdjuster : public TBTFrontOf<E> {
 public:
  void Paint(TCanvas& canvas) override;

 protected:
  using TBTFrontOf<E>::TBTFrontOf;
  // The symbol of the element kind inside the body.
  virtual void PaintSymbol(TCanvas& canvas) = 0;
  // Digital classes write "h00...hFF" under the symbol.
  bool FDigitalLabel = false;
};

class TBTSlider : public TBTAdjuster<TSlider> {
 public:
  TBTSlider();
  void SimStart() override;
  void Step() override;

 protected:
  void PaintSymbol(TCanvas& canvas) override;

 private:
  Extended FWritten = 0;  // the value last written
};

class TBTDSlider : public TBTAdjuster<TSlider> {
 public:
  TBTDSlider();
  void NameOutputPins() override { NameByteOutputs(*this); }
  void SimStart() override;
  void Step() override;

 protected:
  void SetUpElement(TSlider& element) override { element.SetBisteDigital(true); }
  void PaintSymbol(TCanvas& canvas) override;

 private:
  int32_t FWritten = -1;  // the whole value last written, -1 for none
};

class TBTPoti : public TBTAdjuster<TPoti> {
 public:
  TBTPoti();
  void SimStart() override;
  void Step() override;

 protected:
  void PaintSymbol(TCanvas& canvas) override;

 private:
  double FWritten = 0;  // the value last written
};

// Unlike the digital slider, the memory survives a stop and restart: an unchanged knob is not
// written again.
class TBTDPoti : public TBTAdjuster<TPoti> {
 public:
  TBTDPoti();
  void NameOutputPins() override { NameByteOutputs(*this); }
  void Step() override;

 protected:
  void SetUpElement(TPoti& element) override { element.SetDigital(true); }
  void PaintSymbol(TCanvas& canvas) override;

 private:
  int32_t FWritten = -1;
};

void RegisterAdjusterClasses();
