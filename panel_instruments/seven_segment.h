#pragma once
// Seven-segment digits: TLcdDisplay paints one or more digits from prepared per-digit pictures,
// either the patterns 0..9 of a zero-padded number or, in direct segment mode, one picture whose
// segments are switched one by one; T7Segment is the front-panel digit of the 7-segment
// component, in direct mode.
#include <QImage>
#include <QWidget>
#include <array>
#include <cstdint>

#include "panel/element.h"

class TLcdDisplay : public QWidget {
 public:
  explicit TLcdDisplay(QWidget* parent = nullptr);

  // Segments a (top), b (upper right), c (lower right), d (bottom), e (lower left), f (upper
  // left), g (middle) as index 0..6. A change rebuilds the pictures; nothing is repainted.
  void SetSeg(int index, bool value);
  void SetSeg1(bool v) { SetSeg(0, v); }
  void SetSeg2(bool v) { SetSeg(1, v); }
  void SetSeg3(bool v) { SetSeg(2, v); }
  void SetSeg4(bool v) { SetSeg(3, v); }
  void SetSeg5(bool v) { SetSeg(4, v); }
  void SetSeg6(bool v) { SetSeg(5, v); }
  void SetSeg7(bool v) { SetSeg(6, v); }
  bool Seg(int index) const { return (FSegments >> index) & 1; }
  uint8_t Segments() const { return FSegments; }
  // All seven at once (bit 0 = a), rebuilding once when any changed; whether any did.
  bool SetSegments(uint8_t mask);

  void SetDigitHeight(int32_t value);
  void SetDigitWidth(int32_t value);
  void SetDigitLineWidth(int32_t value);
  void SetLightOnColor(TColor value);
  void SetLightOffColor(TColor value);
  void SetBackgroundColor(TColor value);  // rebuilds, does not repaint
  void SetNumDigits(int32_t value);
  void SetValue(int32_t value);
  void SetBisteSeg7(bool value);

  int32_t DigitHeight() const { return FDigitHeight; }
  int32_t DigitWidth() const { return FDigitWidth; }
  int32_t DigitLineWidth() const { return FDigitLineWidth; }
  TColor LightOnColor() const { return FLightOnColor; }
  TColor LightOffColor() const { return FLightOffColor; }
  TColor BackgroundColor() const { return FBackgroundColor; }
  int32_t NumDigits() const { return FNumDigits; }
  int32_t Value() const { return FValue; }
  bool BisteSeg7() const { return FBisteSeg7; }
  const QImage& DigitPicture(int digit) const {
    EnsurePictures();
    return FPictures[size_t(digit)];
  }

  // Marks the pictures for rebuilding; they are drawn when next shown or asked for, so that a
  // digit switched in every cycle of a run costs nothing while its panel is hidden.
  void BuildDigitBitmaps() { FStale = true; }
  // The picture the control shows at its current size.
  QImage Render() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage BuildPicture(const std::array<bool, 7>& lit) const;
  void EnsurePictures() const;

  int32_t FNumDigits = 6;
  int32_t FValue = 0;
  int32_t FDigitHeight = 30;
  int32_t FDigitWidth = 20;
  int32_t FDigitLineWidth = 5;
  TColor FBackgroundColor = 0x008080;
  TColor FLightOnColor = 0x00FF00;
  TColor FLightOffColor = 0x008000;
  // The segments and the stale mark share a cache line: a digit switched in every cycle
  // touches no more of the control.
  uint8_t FSegments = 0;  // bit 0 = a
  mutable bool FStale = true;
  bool FBisteSeg7 = false;
  mutable std::array<QImage, 10> FPictures;
};

class T7Segment : public TFP_Element {
 public:
  void Create() override;

  void WriteToStream(TStream& stream, TWriter& writer) override;
  void ReadFromStream(TStream& stream, TReader& reader, uint8_t version) override;
  int32_t EditProperties() override;
  void SetHintergrundFarbe(TColor value) override;

  // Bit 0 = segment a .. bit 6 = g; while shown, a change rebuilds the digit and queues one
  // repaint. Hidden, the pattern waits in the element until it is shown.
  void ShowSegments(uint8_t mask) {
    // A pattern that changes in every cycle of a run with the panel closed stays here: the
    // digit is an object of its own.
    FSegments = mask & 0x7F;
    if (Shown()) ShowOnDigit();
  }
  uint8_t GetSegments() const { return FSegments; }

  TLcdDisplay* Display = nullptr;  // owned as a child widget

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Digit size and segment thickness from the inner area.
  void FitDisplay();
  // Rebuilds the digit for the pattern and queues one repaint, when it changed.
  void ShowOnDigit();
  uint8_t FSegments = 0;
};

void RegisterSevenSegmentClasses();
