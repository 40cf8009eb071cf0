#pragma once
// The pointer instrument: a moving-coil style meter whose needle sweeps a quarter circle
// between a left and a right range value, on a linear or logarithmic characteristic, with a
// damping that lets the needle swing towards a new value. The element holds one movement
// painter that fills its client area and draws dial, scale, texts and needle in one of eight
// layouts.
//
// Angles are in radians: 5π/4 at the left end of the arc, 3π/4 at the right end. The damping
// steps are timed from the program clock (GetTickCount), so a test with the manual clock
// drives them exactly; the front panel's display tick only asks them to catch up.
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>

#include "panel/element.h"
#include "platform/canvas.h"

// Scoped: the switch element has colour names of its own.
enum class TFarbStil : uint8_t { schwarz, weiss, gelb };

class TMeter;

// One text on the dial: its text, font and where LayoutLabels put it.
struct TMeterLabel {
  QString Text;
  TFont Font;
  int32_t Left = 0, Top = 0;
  int32_t Width() const;
  int32_t Height() const;
};

class tmesswerk : public QWidget {
 public:
  static constexpr int32_t kTickMs = 50;
  explicit tmesswerk(TMeter& meter);

  int32_t Layout = 0;     // 0..7
  int32_t ScaleKind = 0;  // 0 linear, 1 logarithmic up, 2 logarithmic down, 3 no scale
  TColor ScaleColour = 0x000000;
  TColor NeedleColour = 0x0000FF;
  TColor MirrorColour = clBtnFace;
  TColor Background = 0xFFFFFF;
  int16_t Divisions = 20, MajorStart = 1, MajorStep = 5, Damping = 20;
  double TargetAngle = 1.25 * 3.14159265358979323846;
  double CurrentAngle = 1.25 * 3.14159265358979323846;
  // Unit, left value, right value, caption.
  std::array<TMeterLabel, 4> Labels;

  TPoint PivotPoint() const;
  // R0 of the layout: the height, or the width for the two vertical layouts.
  int32_t BaseRadius() const;
  TPoint ScalePoint(double radius, double angle) const;
  TPoint NeedleTip(double angle) const;
  // The two lines of the needle ending at tip, as (from, to) pairs.
  std::array<std::pair<TPoint, TPoint>, 2> NeedleLines(TPoint tip) const;
  // Angle of scale tick k (1 .. divisions + 1).
  double TickAngle(int32_t k) const;
  bool IsMajorTick(int32_t k) const;
  // Moves the drawn needle to tip; repaints only when the tip pixel moved and the meter is on
  // screen (showing it paints it whole).
  void DrawNeedle(TPoint tip);
  // Damping steps for `ticks` ended 50 ms intervals, then the needle drawn where they left it.
  void InertiaTicks(uint32_t ticks);
  // Runs a damping step for every 50 ms that ended on the program clock since the last one.
  void ServiceTimer();
  void LayoutLabels();
  // Where the needle is drawn now; valid once it was drawn.
  TPoint LastTip() const { return FLastTip; }
  bool NeedleDrawn() const { return FNeedleDrawn; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DrawScale(TCanvas& canvas);
  void PaintNeedle(TCanvas& canvas, TPoint tip);
  TRect NeedleBounds(TPoint tip) const;

  TMeter& FMeter;
  uint32_t FDue = 0;
  TPoint FLastTip;
  bool FNeedleDrawn = false;
};

class TMeter : public TFP_Element {
 public:
  TMeter();
  ~TMeter() override;
  void Create() override;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  Extended AspectRatio() const override;
  void SetHintergrundFarbe(TColor value) override;

  // The value to show; a value that is not a number shows the left end.
  void SetMWert(double value);
  double GetMWert() const { return MWert; }
  void SetMLinks(double value);
  void SetMRechts(double value);
  // Both ends together; ignored unless UsableRange. Setting them one at a time would refuse a
  // new range that starts where the present one ends (0..100 -> 100..0).
  void SetRange(double left, double right);
  // Ends the needle can sweep between: either may be the larger, but they differ by 1e-16 at
  // least.
  static bool UsableRange(double left, double right);
  void SetMEinheit(const QString& value);
  void SetCaption(const QString& value);
  void SetMSkalenteile(int32_t value);
  void SetMGrossStart(int32_t value);
  void SetMGrossSchritt(int32_t value);
  void SetMTraegheit(int32_t value);
  void SetFarbStil(TFarbStil value);
  // Characteristic 0 linear, 1 logarithmic up, 2 logarithmic down.
  void SetCharacteristic(int32_t value);
  void SetLayout(int32_t value);
  // The needle angle for a value, as SetMWert computes it (the value clamped to the range).
  double AngleFor(double value) const;
  void UpdateLabels();

  // What SetMWert reads first, side by side.
  double MWert = 0.0;
  double MLinks = 0.0;
  double MRechts = 100.0;
  int32_t Characteristic = 0;
  tmesswerk* Movement = nullptr;  // owned as a child widget
  QString MEinheit;
  QString Caption;
  int32_t MSkalenteile = 20;
  int32_t MGrossStart = 1;
  int32_t MGrossSchritt = 5;
  int32_t MTraegheit = 20;
  TFarbStil FarbStil = TFarbStil::weiss;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void DisplayTick() override { Movement->ServiceTimer(); }

 private:
  // The value limited to the range, which may fall; not a number gives the left value.
  double InRange(double x) const;
  void AlignMovement();
  // The height at which an element w wide keeps the aspect ratio r > 0.
  int32_t HeightFor(int32_t w, Extended r) const;
  // Size from the aspect ratio, labels, value and repaint, as after every dialog.
  void Settle();
};

// The eight layout pictures of the property dialog, "METER0" .. "METER7".
QImage MeterLayoutPicture(int32_t layout);

void RegisterMeterClasses();
