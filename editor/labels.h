#pragma once
// Two small sheet objects: the jump source, a named wireless connection, and the text label;
// and the base the jump source shares with the macro pin.
#include <QString>
#include <functional>

#include "core/body_drawing.h"
#include "platform/canvas.h"

// A sheet object whose one pin is an unnamed input: the jump source and the macro pin.
class TBTConnectionPoint : public TGrundBT {
 public:
  void NameInputPins() override;

 protected:
  // The inherited Create, then one input, no output and no front-panel element; editable.
  void CreatePoint(const QString& prefix, int32_t helpContext);
};

class TBTJump : public TBTConnectionPoint {
 public:
  static constexpr int MaxNameLength = 6;
  static constexpr TObjectKind ObjectKind = TObjectKind::Jump;
  TObjectKind Kind() const override { return ObjectKind; }

  void Create() override;
  void Paint(TCanvas& canvas) override;
  TRect GetBounds() override;
  int32_t EditProperties() override;
  void Step() override;
  QString GetTypeCaption() override;

  QString JumpText;
};

class TText : public TBauteil {
 public:
  static constexpr int MaxTextLength = 50;
  static constexpr TObjectKind ObjectKind = TObjectKind::Text;
  TObjectKind Kind() const override { return ObjectKind; }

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
