#pragma once
// Raw, untyped fields of element records: little-endian numbers, bounded codes and the short
// strings of a fixed capacity, beside the typed values of the stream writer.
#include <QString>
#include <QtEndian>
#include <cstdint>

#include "core/stream.h"

template <class T>
void WriteRaw(TWriter& writer, T value) {
  uchar bytes[sizeof(T)];
  qToLittleEndian<T>(value, bytes);
  writer.Write(bytes, sizeof(T));
}

template <class T>
T ReadRaw(TReader& reader) {
  uchar bytes[sizeof(T)];
  reader.Read(bytes, sizeof(T));
  return qFromLittleEndian<T>(bytes);
}

// A raw code byte that must be below `count`; EReadError otherwise.
uint8_t ReadCode(TReader& reader, int32_t count);
// An Integer that must lie in [low, high]; EReadError otherwise.
int32_t ReadIntegerIn(TReader& reader, int32_t low, int32_t high);

// A short string of `capacity` - 1 characters in `capacity` bytes: length byte, characters,
// zeros.
void WriteShortString(TWriter& writer, const QString& text, int capacity);
QString ReadShortString(TReader& reader, int capacity);
