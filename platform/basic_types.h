#pragma once
// The value types every layer shares: the 80-bit signal value, colours and
// rectangles in the conventions the stored files and the drawing code assume.
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

using Extended = long double;
static_assert(sizeof(long double) >= 10 && LDBL_MANT_DIG == 64,
              "Extended must be the x87 80-bit format: files store it byte for byte");

// Copies a value as its stored bytes. A plain assignment goes through the x87 unit, an 80-bit
// load and store that cost several times a copy and stall when the value was just stored by
// a wider or narrower write.
// A byte copy (memcpy) is not enough: the compiler turns it back into the 80-bit load and
// store, so the copy moves the 16 bytes as one vector.
inline void CopyExtended(Extended& to, const Extended& from) {
  static_assert(sizeof(Extended) == sizeof(__m128i));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&to),
                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(&from)));
}

// The same value to the bit, read from its ten stored bytes without the x87 unit. Unlike ==, a
// NaN equals itself and 0 differs from -0: right for "has this value changed?".
inline bool SameExtended(const Extended& a, const Extended& b) {
  uint64_t ma, mb;
  uint16_t ea, eb;
  std::memcpy(&ma, &a, sizeof ma);
  std::memcpy(&mb, &b, sizeof mb);
  std::memcpy(&ea, reinterpret_cast<const char*>(&a) + sizeof ma, sizeof ea);
  std::memcpy(&eb, reinterpret_cast<const char*>(&b) + sizeof mb, sizeof eb);
  return ma == mb && ea == eb;
}

// The nearest whole number, halves to even, of a double well inside the int32 range: one SSE2
// conversion in the default rounding mode, where the library's lrint is a call. Outside the
// range, and for NaN, the result is INT32_MIN: callers limit the value first.
inline int32_t NearestInt(double x) { return _mm_cvtsd_si32(_mm_set_sd(x)); }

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
