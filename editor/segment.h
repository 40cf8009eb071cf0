#pragma once
// Wire segments: horizontal or vertical wires, and the zero-length pin stubs through which
// a component's pins take part in a net.
#include <cstddef>
#include <cstdint>

#include "core/component.h"

class TBauteilPin;

class TSegment : public TBauteil {
 public:
  static constexpr int32_t BoundsMargin = 8;
  static constexpr TObjectKind ObjectKind = TObjectKind::Segment;
  TObjectKind Kind() const override { return ObjectKind; }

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

  // A circuit holds several per component (every pin has a stub): they come from blocks of
  // their own instead of one heap allocation each.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  // Widest first, so that no padding lies between them.
  TPoint P1;
  TPoint P2;
  TIOBauteil* Owner = nullptr;
  TBauteilPin* Driver = nullptr;
  int32_t Net = 0;
  int32_t DotRadius = 6;
  int32_t PinIndex = 0;
  bool Dot1 = false;
  bool Dot2 = false;
  bool IsInput = false;
  bool DrawnHigh = false;
};
