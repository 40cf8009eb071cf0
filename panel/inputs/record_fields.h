#pragma once
// Raw, untyped fields of element records: little-endian numbers of any width and bounded codes,
// beside the typed values of the stream writer.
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

