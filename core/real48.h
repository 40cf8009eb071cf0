#pragma once
// The six-byte real of older file formats (sample intervals, the recorder's sample time).
// Byte 0 is the biased exponent e (bias 129, e = 0 is the value 0); bytes 1 to 5 are a
// little-endian 40-bit field: bits 0 to 38 the fraction f, bit 39 the sign s.
// Value = (-1)^s * 2^(e - 129) * (1 + f / 2^39). Every such value is exact in a double.
#include <array>
#include <cstdint>

class TReader;
class TWriter;

using TReal48Bytes = std::array<uint8_t, 6>;

double Real48ToDouble(const uint8_t bytes[6]);
// The nearest six-byte real (ties to even). Magnitudes below the smallest normal value and NaN
// give 0; magnitudes beyond the largest value, infinities included, give the largest value of
// that sign, since the format has no infinity.
TReal48Bytes DoubleToReal48(double value);
// The value as a six-byte real holds it.
double AsReal48(double value);
// Whether a six-byte real holds the value without overflow: finite and no larger in magnitude
// than the format's largest value.
bool FitsReal48(double value);

// Six untagged bytes in a record.
void WriteRawReal48(TWriter& writer, double value);
double ReadRawReal48(TReader& reader);
