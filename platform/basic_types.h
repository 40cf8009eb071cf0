#pragma once
// The value types every layer shares: the 80-bit signal value, colours and
// rectangles in the conventions the stored files and the drawing code assume.
#include <cfloat>
#include <cstdint>

using Extended = long double;
static_assert(sizeof(long double) >= 10 && LDBL_MANT_DIG == 64,
              "Extended must be the x87 80-bit format: files store it byte for byte");

// 0x00BBGGRR; 0xFF in the high byte names a system colour (see platform/colors.h).
using TColor = uint32_t;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Right and Bottom are outside the rectangle.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};
