#pragma once
// Elements that show a state as light: the LED in its one-colour, two-colour and RGB kinds
// (one class with two kind flags) and the plastic lamp, whose brightness and tint follow an
// actual voltage against a nominal voltage. The LED also reports the mouse over it, for the
// sensor outputs of its component.
#include <QString>
#include <cstdint>

#include "panel/element.h"
#include "platform/canvas.h"

class TIAgaloLED;

// 0..5 V as a colour byte: not a number or below 0 gives 0, above 255 gives 255, else the
// nearest integer, halves to even. In double, 51 a volt: ample for a byte, and it spares the
// x87 unit.
inline uint8_t VoltsToColourByte(Extended volts) {
  const double c = double(volts) * 51;
  if (!(c >= 0)) return 0;
  if (c > 255) return 255;
  return uint8_t(NearestInt(c));
}

// Shapes 0 round, 1 square, 2..5 triangles pointing up, down, left, right, 6 none; the text
// (when given) is centred in r with `font`, in the brush colour for shape 6. The caller sets pen
// and brush.
void DrawLEDShape(TCanvas& canvas, const TRect& r, int32_t shape, const TFont* font,
                  const QString& text);

class TPLED : public TFP_Element {
 public:
  void Create() override;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  Extended AspectRatio() const override;

  void SetEingeschaltet(bool value);
  // States above 3 become 0 (off); repaints always.
  void SetDuoLEDStatus(int32_t value);
  void SetRGBFarbe(TColor value);
  TColor GetLEDFarbe() const;

  bool MouseInside() const { return FMouseInside; }
  bool LeftButtonDown() const { return FLeftHeld; }
  bool RightButtonDown() const { return FRightHeld; }

  bool Eingeschaltet = false;
  uint8_t DuoLEDStatus = 1;
  bool DuoKind = false;
  bool RGBKind = false;
  TColor Farbe1 = 0x00FF00;
  TColor Farbe2 = 0x0000FF;
  TColor Farbe3 = 0x00FFFF;
  TColor RGBFarbe = 0;
  uint8_t Stil = 0;
  QString Text;
  TFont Font;

 protected:
  void Paint(TCanvas& canvas) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  bool FLeftHeld = false;
  bool FRightHeld = false;
  bool FMouseInside = false;
};

class TDuoLED : public TPLED {
 public:
  void Create() override;
};

class TRGBLED : public TPLED {
 public:
  void Create() override;
};

class TPLampe : public TFP_Element {
 public:
  TPLampe();
  ~TPLampe() override;
  void Create() override;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;

  // Called every cycle with the input voltage; returns at once when nothing changed. While
  // the lamp is hidden only the voltage is kept: its colour is worked out when it is shown or
  // asked for.
  void SetIstSpannung(Extended value);
  void SetNennSpannung(Extended value);
  void SetEingeschaltet(bool value);
  TColor GetAnzeigeFarbe() const;

  bool Eingeschaltet = false;
  Extended NennSpannung = 5.0L;
  Extended IstSpannung = 5.0L;
  TColor LampenFarbe = 0x0000FF;
  TIAgaloLED* Painter = nullptr;  // owned as a child widget

 protected:
  void Paint(TCanvas& canvas) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void AlignPainter();
  // Gives the painter the colour of the last voltage.
  void ApplyColour() const;

  Extended FLastVoltage = 0.0L;
  bool FAligned = true;
  mutable bool FColourStale = false;
};

void RegisterLedClasses();
