#pragma once
// TSlider: a knob dragged along a groove beside a scale of ticks; TDSlider: the same fixed to
// 0..255 in whole steps. The value is the knob's position along its travel, mapped through a
// linear or logarithmic characteristic; it is worked out once whenever the position or the
// mapping changes, so GetWert costs nothing per cycle.
#include <QImage>
#include <QWidget>
#include <cstdint>

#include "panel/element_settings.h"
#include "panel/inputs/scaled_input.h"

class TSlider;

// The knob picture; its mouse events drive the slider.
class TSliderKnob : public QWidget {
 public:
  explicit TSliderKnob(TSlider* slider);
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return FPicture; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TSlider* FSlider;
  QImage FPicture;
};

class TSlider : public TRetainedValue<TScaledInput, double> {
 public:
  void Create() override;

  Extended GetWert() const { return FWert; }
  void SetWert(Extended value);
  Extended GetLinearWert() const { return FWert; }
  void SetLinearWert(Extended value) { SetWert(value); }
  int32_t GetStellung() const { return FStellung; }
  void SetStellung(int32_t p);
  void SetBisteDigital(bool value);
  void SetMinWert(int16_t value);
  void SetMaxWert(int16_t value);
  void SetSkalenFarbe(TColor value);
  void SetSenkrecht(bool value);
  void SetGanzWert(bool value);
  void SetCharakteristik(uint8_t value);

  Extended PositionToValue(int32_t p) const;
  int32_t ValueToPosition(Extended v) const;
  // Ends of the knob's travel: A the minimum end, B the maximum end.
  int32_t TravelA() const { return FrameWidth() + 9; }
  int32_t TravelB() const { return (Senkrecht ? height() : width()) - FrameWidth() - 9; }
  // Lays out groove and knob for the current size, keeping the value.
  void Relayout();
  // One step up (+1) or down (-1): a whole value or a pixel (see StepsByValue).
  void StepBy(int32_t direction) override;
  void MoveTo(TPlace place) override;
  bool StepsByValue() const;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;

  // Knob drag, from the knob's mouse events; point in element coordinates.
  void KnobPress(bool left);
  void KnobMove(QPoint point);
  void KnobRelease(bool left);

  int16_t MinWert = 0;
  int16_t MaxWert = 255;
  bool GanzWert = true;
  bool Senkrecht = true;
  bool BisteDigital = false;
  int16_t Vorgabe = 0;
  TSliderKnob* Knopf = nullptr;  // child widget, owned through Qt

 protected:
  double RetainedValue() const override { return double(FWert); }
  double PresetValue() const override { return Vorgabe; }
  void TakeValue(double value) override { SetWert(value); }
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceKnob();
  void UpdateValue();
  void PaintScale(TCanvas& canvas);
  TRect Groove() const;

  int32_t FStellung = 0;
  Extended FWert = 0;
  bool FDragging = false;
  int32_t FCatch = 0;  // moves still ignored after the knob caught in the middle
};

class TDSlider : public TSlider {
 public:
  void Create() override;
};
