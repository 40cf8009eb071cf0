/*
 * Converts between doubles and the six-byte real described in the header, and moves it through the
 * stream classes as six raw bytes. Decoding rebuilds the value with ldexp. Encoding splits the
 * magnitude with frexp, rounds it to 40 significant bits and clamps it to the format's range, and
 * Pack lays the bytes out. AsReal48 and FitsReal48 both rely on a full round trip.
 */
#include "core/real48.h"

#include <cmath>
#include <cstring>

#include "core/stream.h"

namespace {
constexpr int kBias = 129;
constexpr uint64_t kFractionBits = 39;
constexpr uint64_t kFractionMask = (uint64_t{1} << kFractionBits) - 1;
// The sign sits just above the 39 fraction bits, which makes it the top bit of byte 5.
constexpr uint64_t kSignBit = uint64_t{1} << kFractionBits;

TReal48Bytes Pack(int exponent, uint64_t fraction, bool negative) {
  TReal48Bytes bytes{};
  bytes[0] = static_cast<uint8_t>(exponent);
  const uint64_t field = (fraction & kFractionMask) | (negative ? kSignBit : 0);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<uint8_t>(field >> (8 * i));
  return bytes;
}
}  // namespace

double Real48ToDouble(const uint8_t bytes[6]) {
  if (bytes[0] == 0) return 0.0;
  uint64_t field = 0;
  for (int i = 0; i < 5; ++i) field |= uint64_t{bytes[1 + i]} << (8 * i);
  const double mantissa =
      1.0 + std::ldexp(static_cast<double>(field & kFractionMask), -int(kFractionBits));
  const double value = std::ldexp(mantissa, bytes[0] - kBias);
  return (field & kSignBit) ? -value : value;
}

TReal48Bytes DoubleToReal48(double value) {
  if (std::isnan(value) || value == 0.0) return TReal48Bytes{};
  const bool negative = std::signbit(value);
  if (std::isinf(value)) return Pack(255, kFractionMask, negative);
  int exp2 = 0;
  // |value| = m * 2^exp2 with m in [0.5, 1).
  const double m = std::frexp(std::fabs(value), &exp2);
  // 40 significant bits, the leading one included; rint rounds ties to even.
  double scaled = std::rint(std::ldexp(m, int(kFractionBits) + 1));
  // frexp's m lies in [0.5, 1), while the format's mantissa 1 + f/2^39 lies in [1, 2), hence the
  // -1. For 1.0, m = 0.5 and exp2 = 1, so scaled = 2^39, exponent = 129 and the stored fraction is
  // 0.
  int exponent = exp2 - 1 + kBias;
  // A value just under a power of two can round to exactly 2^40; halving restores 2^39 and moves
  // the carry into the exponent.
  if (scaled >= std::ldexp(1.0, int(kFractionBits) + 1)) {  // rounded up to the next power
    scaled = std::ldexp(scaled, -1);
    ++exponent;
  }
  // Exponent 0 encodes zero and there are no subnormals, so anything smaller becomes 0.
  if (exponent < 1) return TReal48Bytes{};
  if (exponent > 255) return Pack(255, kFractionMask, negative);
  const uint64_t significand = static_cast<uint64_t>(scaled);
  return Pack(exponent, significand & kFractionMask, negative);
}

double AsReal48(double value) { return Real48ToDouble(DoubleToReal48(value).data()); }

bool FitsReal48(double value) {
  // 1e300 lies beyond the format, so the conversion clamps it to the largest finite six-byte
  // value, just under 2^127. It is computed once, on the first call.
  static const double limit = AsReal48(1e300);
  return std::isfinite(value) && std::fabs(value) <= limit;
}

void WriteRawReal48(TWriter& writer, double value) {
  const TReal48Bytes bytes = DoubleToReal48(value);
  writer.Write(bytes.data(), qint64(bytes.size()));
}

double ReadRawReal48(TReader& reader) {
  uint8_t bytes[6];
  reader.Read(bytes, sizeof bytes);
  return Real48ToDouble(bytes);
}
