#pragma once
// TPoti: a rotary knob turned in whole steps over an arc of 4.8 radians, with a marker dot and
// a scale of lines around it; TDPoti: the same knob over 0..255 in 255 steps. The value is
// worked out when the step changes, so GetWert costs nothing per cycle; a turn repaints only
// the squares under the old and the new marker.
#include <QImage>
#include <QPoint>
#include <cstdint>

#include "panel/element_settings.h"
#include "panel/inputs/scaled_input.h"

class TPoti : public TRetainedValue<TScaledInput, double> {
 public:
  void Create() override;

  Extended GetWert() const { return Wert; }
  void SetWert(double x);
  void SetDigital(bool value);
  void SetAufloesung(int32_t n);
  void SetMinWert(double x);
  void SetMaxWert(double x);
  void SetCharakteristik(uint8_t value);
  void SetKnopfStil(int32_t style);
  // Moves the knob to step i (limited to 0..Aufloesung) and follows it with value and marker.
  void SetIndex(int32_t i);
  void MoveTo(TPlace place) override;
  void StepBy(int32_t direction) override { SetIndex(Stellung + direction); }
  // After every step change: the value, then the marker at its new place.
  void Changed();

  // The marker's centre and radius for the current step.
  QPoint MarkerCentre() const;
  int32_t MarkerRadius() const;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  Extended AspectRatio() const override { return 1.0L; }

  int16_t Stellung = 0;
  int16_t Aufloesung = 200;
  double MinWert = 0;
  double MaxWert = 100;
  double Wert = 0;
  double Vorgabe = 0;
  bool Digital = false;
  int32_t KnopfStil = 0;
  TColor ZeigerFarbe = 0xC0C0C0;
  QImage Knopf;  // the knob picture

 protected:
  double RetainedValue() const override { return Wert; }
  double PresetValue() const override { return Vorgabe; }
  void TakeValue(double value) override { SetWert(value); }
  void Paint(TCanvas& canvas) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void ComputeWert();
  void PaintScale(TCanvas& canvas, QPoint centre, int32_t c);
  QRect MarkerSquare() const;
  // Ends a drag and gives the hints back.
  void EndDrag();

  QRect FDrawnMarker;  // the square of the marker last painted
  bool FDragging = false;
  QPoint FLast;         // the last mouse point while dragging
  QPoint FPressScreen;  // where the pointer was at the press
  bool FSavedHints = false;  // the hint setting before the drag switched hints off
  int32_t FCatch = 0;
  bool FSkipPress = false;  // the first press after the dialog starts no drag
};

class TDPoti : public TPoti {
 public:
  void Create() override;
};

// The ten knob styles for the dialog, in the current language.
QStringList KnopfStilNames();
