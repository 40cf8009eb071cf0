#pragma once
// Components whose record is the inherited one followed by a few plain fields.
#include <QString>
#include <cstdint>
#include <tuple>

#include "core/stream.h"
#include "platform/basic_types.h"

// One field in its typed record form; the C++ type of the member picks the form.
inline void WriteStoredField(TWriter& writer, int32_t value) { writer.WriteInteger(value); }
inline void WriteStoredField(TWriter& writer, bool value) { writer.WriteBoolean(value); }
inline void WriteStoredField(TWriter& writer, Extended value) { writer.WriteFloat(value); }
inline void WriteStoredField(TWriter& writer, const QString& value) { writer.WriteString(value); }
inline void ReadStoredField(TReader& reader, int32_t& value) { value = reader.ReadInteger(); }
inline void ReadStoredField(TReader& reader, bool& value) { value = reader.ReadBoolean(); }
inline void ReadStoredField(TReader& reader, Extended& value) { value = reader.ReadFloat(); }
inline void ReadStoredField(TReader& reader, QString& value) { value = reader.ReadString(); }

// An Integer field whose reading refuses (EReadError) a value outside Low .. High.
struct TRangedInteger {
  int32_t& Value;
  int32_t Low;
  int32_t High;
};
inline void WriteStoredField(TWriter& writer, const TRangedInteger& field) {
  writer.WriteInteger(field.Value);
}
inline void ReadStoredField(TReader& reader, const TRangedInteger& field) {
  field.Value = reader.ReadIntegerIn(field.Low, field.High);
}

// A field as its raw bytes with no type mark, written and read by the given functions.
template <auto Write, auto Read, class T>
struct TRawField {
  T& Value;
};
template <auto Write, auto Read, class T>
void WriteStoredField(TWriter& writer, const TRawField<Write, Read, T>& field) {
  Write(writer, field.Value);
}
template <auto Write, auto Read, class T>
void ReadStoredField(TReader& reader, const TRawField<Write, Read, T>& field) {
  field.Value = Read(reader);
}

// A 32-bit field as its four raw bytes.
using TRawInt32 = TRawField<WriteRawInt32, ReadRawInt32, int32_t>;

// Writes and reads Base's record, then the fields Self lists in StoredFields() (a std::tie of
// its members in stored order, or a tuple of the field forms above), so that the order is
// stated once for both directions.
template <class Base, class Self>
class TBTStoredFields : public Base {
 public:
  void WriteData(TStream& stream, TWriter& writer) override {
    Base::WriteData(stream, writer);
    std::apply([&writer](const auto&... field) { (WriteStoredField(writer, field), ...); },
               static_cast<Self&>(*this).StoredFields());
  }
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override {
    Base::ReadData(stream, reader, fileVersion);
    std::apply([&reader](auto&&... field) { (ReadStoredField(reader, field), ...); },
               static_cast<Self&>(*this).StoredFields());
  }

 protected:
  using Base::Base;
};
