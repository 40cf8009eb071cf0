#pragma once
// Devices and ports whose record is the inherited one followed by a few plain fields, in the
// field forms of the components' records.
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "components/stored_fields.h"
#include "core/stream.h"

// A one-byte setting, stored as an Integer.
inline void WriteStoredField(TWriter& writer, uint8_t value) { writer.WriteInteger(value); }
inline void ReadStoredField(TReader& reader, uint8_t& value) {
  value = uint8_t(reader.ReadInteger());
}

// A fixed row of fields, one after the other.
template <class T, size_t N>
void WriteStoredField(TWriter& writer, const std::array<T, N>& values) {
  for (const T& value : values) WriteStoredField(writer, value);
}
template <class T, size_t N>
void ReadStoredField(TReader& reader, std::array<T, N>& values) {
  for (T& value : values) ReadStoredField(reader, value);
}

// Writes and reads Base's record, then the fields Self lists in StoredFields() (a std::tie of
// its members in stored order), so that the order is stated once for both directions.
template <class Base, class Self>
class TStoredFields : public Base {
 public:
  void writeToStream(TStream& stream, TWriter& writer) override {
    Base::writeToStream(stream, writer);
    std::apply([&writer](const auto&... field) { (WriteStoredField(writer, field), ...); },
               static_cast<Self&>(*this).StoredFields());
  }
  void readFromStream(TStream& stream, TReader& reader) override {
    Base::readFromStream(stream, reader);
    std::apply([&reader](auto&... field) { (ReadStoredField(reader, field), ...); },
               static_cast<Self&>(*this).StoredFields());
  }

 protected:
  using Base::Base;
};
