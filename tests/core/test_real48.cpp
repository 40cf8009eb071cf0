/*
 * Tests conversion between double and a six-byte real format. Exact values must map to fixed bytes
 * and back, and inexact ones round to nearest with ties to even. Out-of-range inputs saturate to
 * the largest magnitude or become zero, and NaN becomes zero. The stream tests check that raw
 * fields are six untagged bytes and that short reads throw EReadError.
 */
#include "core/real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/stream.h"

namespace {

// Pairs a double with the exact bytes it must encode to, so both directions can be checked against
// one table.
struct Real48Case {
  double value;
  TReal48Bytes bytes;
};

// Values that are exact in the six-byte format map to these bytes and back unchanged.
const std::vector<Real48Case> kExact = {
    {0.0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-1.0, {0x81, 0x00, 0x00, 0x00, 0x00, 0x80}},
    {0.5, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {-2.5, {0x82, 0x00, 0x00, 0x00, 0x00, 0xA0}},
    {1800.0, {0x8B, 0x00, 0x00, 0x00, 0x00, 0x61}},  // 1.7578125 * 2^10
    {std::ldexp(1.0, -128), {0x01, 0x00, 0x00, 0x00, 0x00, 0x00}},  // smallest
    {std::ldexp(2.0 - std::ldexp(1.0, -39), 126), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
};

// EXPECT_EQ compares doubles exactly, which holds because every table value is representable in
// both formats.
TEST(Real48, ExactValuesBothWays) {
  for (const Real48Case& c : kExact) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DoubleToReal48(c.value), c.bytes);
    EXPECT_EQ(Real48ToDouble(c.bytes.data()), c.value);
  }
}

// 0.001 has no exact binary form, so the stored value differs but stays within a relative 2^-40,
// half a step of the 39-bit fraction.
TEST(Real48, OneMillisecondIsTheNearestSixByteValue) {
  const TReal48Bytes bytes = {0x77, 0x8D, 0x97, 0x6E, 0x12, 0x03};
  EXPECT_EQ(DoubleToReal48(0.001), bytes);
  const double stored = Real48ToDouble(bytes.data());
  EXPECT_NE(stored, 0.001);
  EXPECT_NEAR(stored, 0.001, 0.001 * std::ldexp(1.0, -40));
}

TEST(Real48, RoundsToNearestWithTiesToEven) {
  // The fraction has 39 bits, matching the largest value 2 - 2^-39 in the exact table.
  const double ulp = std::ldexp(1.0, -39);  // one fraction step at 1.0
  struct {
    double value;
    double expected;
  } cases[] = {
      {1.0 + ulp / 2, 1.0},                    // tie, even neighbour below
      {1.0 + 3 * ulp / 2, 1.0 + 2 * ulp},      // tie, even neighbour above
      {1.0 + ulp / 2 + ulp / 8, 1.0 + ulp},    // above the tie
      {2.0 - ulp / 4, 2.0},                    // carries into the exponent
      {-(1.0 + 3 * ulp / 2), -(1.0 + 2 * ulp)},
  };
  // Each case round-trips through bytes. For example, 1 + 3ulp/2 lies halfway between 1+ulp (odd
  // last bit) and 1+2ulp (even), so it rounds up to 1+2ulp.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const TReal48Bytes bytes = DoubleToReal48(c.value);
    EXPECT_EQ(Real48ToDouble(bytes.data()), c.expected);
  }
}

// Positive overflow and infinity give the largest bytes, and negative overflow gives the same
// bytes with the sign bit set. Underflow of either sign and NaN give all-zero bytes.
TEST(Real48, OutOfRangeValuesSaturateOrVanish) {
  const TReal48Bytes largest = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  const TReal48Bytes mostNegative = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const TReal48Bytes zero{};
  EXPECT_EQ(DoubleToReal48(1e300), largest);
  EXPECT_EQ(DoubleToReal48(std::numeric_limits<double>::infinity()), largest);
  EXPECT_EQ(DoubleToReal48(-1e300), mostNegative);
  EXPECT_EQ(DoubleToReal48(1e-300), zero);
  EXPECT_EQ(DoubleToReal48(-1e-300), zero);
  EXPECT_EQ(DoubleToReal48(std::numeric_limits<double>::quiet_NaN()), zero);
  // The exponent byte alone decides zero, whatever the other bytes hold.
  const TReal48Bytes junkZero = {0x00, 0x12, 0x34, 0x56, 0x78, 0x9A};
  EXPECT_EQ(Real48ToDouble(junkZero.data()), 0.0);
}

TEST(Real48, RawStreamFieldsAreSixUntaggedBytes) {
  TMemoryStream stream;
  TWriter writer(stream);
  WriteRawReal48(writer, 0.001);
  WriteRawReal48(writer, -2.5);
  // The two encodings sit back to back in 12 bytes, with no type or length byte between them.
  const QByteArray expected("\x77\x8D\x97\x6E\x12\x03\x82\x00\x00\x00\x00\xA0", 12);
  EXPECT_EQ(stream.Data(), expected);

  stream.SetPosition(0);
  TReader reader(stream);
  EXPECT_NEAR(ReadRawReal48(reader), 0.001, 1e-15);
  EXPECT_EQ(ReadRawReal48(reader), -2.5);
  EXPECT_THROW(ReadRawReal48(reader), EReadError);  // nothing left
}

// Five bytes is one short of a field, so the read must throw rather than return a partial value.
TEST(Real48, TruncatedFieldThrows) {
  TMemoryStream stream(QByteArray("\x81\x00\x00\x00\x00", 5));
  TReader reader(stream);
  EXPECT_THROW(ReadRawReal48(reader), EReadError);
}

}  // namespace
