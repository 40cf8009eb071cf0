#pragma once
// The standard drawn component body and the gradient helpers that components and
// front-panel elements share.
#include <QString>
#include <cstdint>

#include "core/component.h"
#include "platform/basic_types.h"

class TCanvas;

class TGrundBT : public TIOBauteil {
 public:
  void Create() override;
  ~TGrundBT() override;
  void Paint(TCanvas& canvas) override;

  virtual void DrawPin(TCanvas& canvas, TBauteilPin& pin, bool isInput);
  virtual void DrawInversionCircle(TCanvas& canvas, int32_t index, bool isInput);
  virtual void DrawPinStateLine(TCanvas& canvas, TBauteilPin& pin, bool isInput, bool high);
  virtual void DrawStateMarkers(TCanvas& canvas);
  virtual void DrawStateMarker(TCanvas& canvas, TBauteilPin& pin, bool isInput, bool high);

  void DrawPinStates(TCanvas& canvas);
  void DrawClockInput(TCanvas& canvas, int32_t index);
  // A leading "/" draws an overline, a leading "|" an arrow; neither character is drawn.
  void DrawPinName(TCanvas& canvas, int32_t x, const QString& name, int32_t y);

  TColor BodyColor = 0;
  TColor BodyColor2 = 0;

 private:
  // The logic level an input shows in the state displays.
  bool InputShowsHigh(const TBauteilPin& pin) const;
};

// Fills rect with colour a, or with a gradient from a to b (left to right when horizontal,
// top to bottom otherwise) when gradients is set. Always true.
bool GradientRect(TCanvas& canvas, const TRect& rect, TColor a, bool gradients, bool horizontal,
                  TColor b);
// Each channel times factor, rounded halves to even and limited to 255.
TColor ScaleColor(TColor color, double factor);
bool LoadGradientFill();
void UnloadGradientFill();
