/*
 * Implements wire segments and pin stubs: a segment without an Owner is a drawn wire, one with an
 * Owner is the stub of an input or output pin of that component, found again through IsInput and
 * PinIndex. Painting, bounds, moving and the stream record all work on P1 and P2, and Normalize
 * puts P1 at the left or top end, the order that ContainsPoint and GetBounds expect. Objects of
 * exactly TSegment's size come from shared large blocks with a free list, unless the heap is
 * checked.
 */
#include "editor/segment.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "core/stream.h"
#include "editor/macro.h"
#include "platform/canvas.h"
#include "platform/large_blocks.h"

void TSegment::Create() {
  TBauteil::Create();
  P1 = TPoint{0, 0};
  P2 = TPoint{10, 10};
  Dot1 = false;
  Dot2 = false;
  DotRadius = 6;
}

TSegment::~TSegment() = default;

namespace {

// Blocks of segments: freed ones are handed out again, and the blocks live as long as the
// program. Under a heap checker every segment comes from the heap, so that a use after free
// is still caught.
class TSegmentBlocks {
 public:
  // A freed slot is reused first: its first bytes hold the next free slot, so the list head moves
  // on to that one. Otherwise the slot is cut from the current block. Blocks are never returned.
  void* Take() {
    std::lock_guard<std::mutex> guard(FLock);
    if (FFree) return std::exchange(FFree, *static_cast<void**>(FFree));
    // On the first call both pointers are null, and the difference of 0 forces the first block. A
    // tail shorter than one slot is left unused.
    if (FEnd - FNext < std::ptrdiff_t(kSlot)) {
      FNext = static_cast<std::byte*>(AllocateLargeBlock(kBlockBytes));
      FEnd = FNext + kBlockBytes;
    }
    return std::exchange(FNext, FNext + kSlot);
  }
  // The slot's own bytes hold the link to the old head, so freeing allocates nothing.
  void Give(void* slot) {
    std::lock_guard<std::mutex> guard(FLock);
    *static_cast<void**>(slot) = std::exchange(FFree, slot);
  }

 private:
  // A multiple of the alignment, so every slot stays aligned when the block start is.
  static constexpr std::size_t kSlot =
      (sizeof(TSegment) + alignof(TSegment) - 1) / alignof(TSegment) * alignof(TSegment);
  static constexpr std::size_t kBlockBytes = std::size_t(8) << 20;
  std::mutex FLock;
  std::byte* FNext = nullptr;
  std::byte* FEnd = nullptr;
  void* FFree = nullptr;
};

TSegmentBlocks& SegmentBlocks() {
  // Never destroyed: segments owned by static lists may be freed after it would have been.
  static auto* blocks = new TSegmentBlocks;
  return *blocks;
}

}  // namespace

// Objects of another size, and runs under a heap checker, use the global heap. Delete makes the
// same choice by the same test, so each object goes back where it came from.
void* TSegment::operator new(std::size_t size) {
  if (size != sizeof(TSegment) || HeapIsChecked()) return ::operator new(size);
  return SegmentBlocks().Take();
}

void TSegment::operator delete(void* block, std::size_t size) {
  if (!block) return;
  if (size != sizeof(TSegment) || HeapIsChecked()) ::operator delete(block);
  else SegmentBlocks().Give(block);
}

void TSegment::Normalize() {
  // A horizontal wire gets P1 at the left end, a vertical one P1 at the top: (30,5)-(10,5) becomes
  // (10,5)-(30,5). A diagonal or zero-length segment is left as it is.
  if ((P1.Y == P2.Y && P2.X < P1.X) || (P1.X == P2.X && P2.Y < P1.Y)) std::swap(P1, P2);
}

bool TSegment::ContainsPoint(TPoint p) const {
  // The ends themselves are excluded: with P1 (0,0) and P2 (0,40), the point (0,20) is on the
  // segment, but (0,0) is not.
  if (IsVertical()) return p.X == P1.X && P1.Y < p.Y && p.Y < P2.Y;
  return p.Y == P1.Y && P1.X < p.X && p.X < P2.X;
}

TBauteilPin* TSegment::Pin() const {
  if (!Owner) return nullptr;
  TPinList& pins = IsInput ? Owner->Inputs : Owner->Outputs;
  // An index outside the owner's pin list gives nullptr as well.
  if (PinIndex < 0 || PinIndex >= pins.Count()) return nullptr;
  return &pins[PinIndex];
}

void TSegment::Paint(TCanvas& canvas) {
  // Stubs are not drawn here, only wires.
  if (Owner) return;
  const TColor color = (Selected || (ShowLineState && DrawnHigh)) ? clRed : clBlack;
  canvas.Pen = TPen{color, 3, psSolid};
  canvas.MoveTo(P1.X, P1.Y);
  canvas.LineTo(P2.X, P2.Y);
  canvas.Pen = TPen{color, 1, psSolid};
  canvas.Brush = TBrush{color, bsSolid};
  const int32_t r = DotRadius;
  // The +1 on the far corner makes the dot's box 2r+1 wide, centred on the end.
  if (Dot1) canvas.Ellipse(P1.X - r, P1.Y - r, P1.X + r + 1, P1.Y + r + 1);
  if (Dot2) canvas.Ellipse(P2.X - r, P2.Y - r, P2.X + r + 1, P2.Y + r + 1);
}

TRect TSegment::GetBounds() {
  return TRect{P1.X - BoundsMargin, P1.Y - BoundsMargin, P2.X + BoundsMargin,
               P2.Y + BoundsMargin};
}

bool TSegment::HitTest(TPoint p, TCanvas& canvas) {
  // The bounds are logical, and p is a device point, so the rectangle is mapped first.
  return canvas.LPtoDP(GetBounds()).Contains(p);
}

void TSegment::MoveBy(TPoint d) {
  P1.X += d.X;
  P1.Y += d.Y;
  P2.X += d.X;
  P2.Y += d.Y;
}

TPoint* TSegment::EndPointAt(TPoint p, int32_t reach) {
  if (!Owner) return nullptr;
  // An input stub is grabbed at P1, an output stub at P2; a wire has no end to grab here.
  TPoint* end = IsInput ? &P1 : &P2;
  if (std::abs(end->X - p.X) <= reach && std::abs(end->Y - p.Y) <= reach) return end;
  return nullptr;
}

TSegment* TSegment::ConnectionAt(TPoint p) {
  if (!Owner || KindCast<TMakro>(Owner)) return nullptr;
  // Inputs sit on the body's left edge and outputs on its right, and mirroring swaps the two sides
  // (the != acts as exclusive or). Within 10 units on both axes counts as a hit.
  const int32_t x = IsInput != Owner->Mirrored ? Owner->BodyRect.Left : Owner->BodyRect.Right;
  if (std::abs(x - p.X) <= 10 && std::abs(P1.Y - p.Y) <= 10) return this;
  return nullptr;
}

void TSegment::WriteData(TStream& stream, TWriter& writer) {
  TBauteil::WriteData(stream, writer);
  // ReadData reads these fields back in the same order.
  writer.WriteInteger(P1.X);
  writer.WriteInteger(P1.Y);
  writer.WriteInteger(P2.X);
  writer.WriteInteger(P2.Y);
  writer.WriteBoolean(Dot1);
  writer.WriteBoolean(Dot2);
}

void TSegment::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TBauteil::ReadData(stream, reader, fileVersion);
  P1.X = ReadCoordinate(reader);
  P1.Y = ReadCoordinate(reader);
  P2.X = ReadCoordinate(reader);
  P2.Y = ReadCoordinate(reader);
  Dot1 = reader.ReadBoolean();
  Dot2 = reader.ReadBoolean();
}
