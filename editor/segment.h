#pragma once
// Wire segments: horizontal or vertical wires, and the zero-length pin stubs through which
// a component's pins take part in a net.
#include <cstdint>

#include "core/component.h"

class TBauteilPin;

class TSegment : public TBauteil {
 public:
  static constexpr int32_t BoundsMargin = 8;

  void Create() override;
  ~TSegment() override;
  void Paint(TCanvas& canvas) override;
  bool HitTest(TPoint p, TCanvas& canvas) override;
  TPoint* EndPointAt(TPoint p, int32_t reach) override;
  TSegment* ConnectionAt(TPoint p) override;
  void MoveBy(TPoint delta) override;
  TRect GetBounds() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  void Normalize();
  bool IsVertical() const { return P1.X == P2.X; }
  // Strictly between the ends, on the segment's line.
  bool ContainsPoint(TPoint p) const;
  bool IsStub() const { return Owner != nullptr; }
  // The pin this stub belongs to; nullptr for a wire.
  TBauteilPin* Pin() const;

  TPoint P1;
  TPoint P2;
  int32_t Net = 0;
  bool Dot1 = false;
  bool Dot2 = false;
  int32_t DotRadius = 6;
  TIOBauteil* Owner = nullptr;
  bool IsInput = false;
  int32_t PinIndex = 0;
  TBauteilPin* Driver = nullptr;
  bool DrawnHigh = false;
};
