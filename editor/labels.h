#pragma once
// Two small sheet objects: the jump source, a named wireless connection, and the text label.
#include <QString>
#include <functional>

#include "core/body_drawing.h"
#include "platform/canvas.h"

class TBTJump : public TGrundBT {
 public:
  static constexpr int MaxNameLength = 6;

  void Create() override;
  void Paint(TCanvas& canvas) override;
  TRect GetBounds() override;
  int32_t EditProperties() override;
  void Step() override;
  void NameInputPins() override;
  QString GetTypeCaption() override;

  QString JumpText;
};

class TText : public TBauteil {
 public:
  static constexpr int MaxTextLength = 50;

  void Create() override;
  ~TText() override;
  void Paint(TCanvas& canvas) override;
  bool HitTest(TPoint p, TCanvas& canvas) override;
  TPoint* EndPointAt(TPoint p, int32_t reach) override;
  void MoveBy(TPoint delta) override;
  TRect GetBounds() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  int32_t EditProperties() override;
  QString GetHint() override;

  QString Text;
  TFont Font;
  int16_t BoxWidth = 200;
  int16_t BoxHeight = 200;
  std::function<void(TText* sender)> OnNeuZeichnen;
};
