#pragma once
// Records made of fields in a stated order: a component's record that is its base's followed by
// fields of its own, the print blocks, a macro's decorations. The owner names its fields once, in
// stored order, and writing and reading both follow from that list.
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "core/stream.h"
#include "platform/basic_types.h"

// One field in its typed record form; the C++ type of the member picks the form.
inline void WriteStoredField(TWriter& writer, int32_t value) { writer.WriteInteger(value); }
inline void WriteStoredField(TWriter& writer, bool value) { writer.WriteBoolean(value); }
inline void WriteStoredField(TWriter& writer, Extended value) { writer.WriteFloat(value); }
inline void WriteStoredField(TWriter& writer, double value) { writer.WriteFloat(value); }
inline void WriteStoredField(TWriter& writer, const QString& value) { writer.WriteString(value); }
inline void WriteStoredField(TWriter& writer, const QStringList& lines) {
  writer.WriteInteger(int32_t(lines.size()));
  for (const QString& line : lines) writer.WriteString(line);
}

inline void ReadStoredField(TReader& reader, int32_t& value) { value = reader.ReadInteger(); }
inline void ReadStoredField(TReader& reader, bool& value) { value = reader.ReadBoolean(); }
inline void ReadStoredField(TReader& reader, Extended& value) { value = reader.ReadFloat(); }
inline void ReadStoredField(TReader& reader, double& value) { value = double(reader.ReadFloat()); }
inline void ReadStoredField(TReader& reader, QString& value) { value = reader.ReadString(); }
inline void ReadStoredField(TReader& reader, QStringList& lines) {
  const int32_t count = reader.ReadInteger();
  // Each line takes at least two bytes: a count beyond the record is damage, not a size.
  if (count < 0 || count > reader.Remaining() / 2) throw EReadError();
  lines.clear();
  for (int32_t i = 0; i < count; ++i) lines << reader.ReadString();
}

// An Integer field whose reading refuses (EReadError) a value outside Low .. High, so that
// neither the dialog nor the step meets a value it has no entry for.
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
// A Word as its two raw bytes.
using TRawUInt16 = TRawField<WriteRawInt16, ReadRawInt16, uint16_t>;

// Untagged text: a length byte and Capacity character bytes, zeros after the text.
struct TShortString {
  QString& Value;
  int Capacity;
};
inline void WriteStoredField(TWriter& writer, const TShortString& field) {
  WriteRawShortString(writer, field.Value, field.Capacity);
}
inline void ReadStoredField(TReader& reader, const TShortString& field) {
  field.Value = ReadRawShortString(reader, field.Capacity);
}

// A value that writes and reads its own record (WriteData, ReadData).
template <class T>
struct TOwnRecord {
  T& Value;
};
template <class T>
TOwnRecord(T&) -> TOwnRecord<T>;  // clang does not yet deduce an aggregate's arguments
template <class T>
void WriteStoredField(TWriter& writer, const TOwnRecord<T>& field) {
  field.Value.WriteData(writer);
}
template <class T>
void ReadStoredField(TReader& reader, const TOwnRecord<T>& field) {
  field.Value.ReadData(reader);
}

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

// fields: a std::tie of members in stored order, or a tuple of the field forms above.
template <class Fields>
void WriteStoredFields(TWriter& writer, const Fields& fields) {
  std::apply([&writer](const auto&... field) { (WriteStoredField(writer, field), ...); }, fields);
}
template <class Fields>
void ReadStoredFields(TReader& reader, const Fields& fields) {
  std::apply([&reader](auto&&... field) { (ReadStoredField(reader, field), ...); }, fields);
}

// Writes and reads Base's record, then the fields Self lists in StoredFields(), so that the
// order is stated once for both directions.
template <class Base, class Self>
class TBTStoredFields : public Base {
 public:
  void WriteData(TStream& stream, TWriter& writer) override {
    Base::WriteData(stream, writer);
    WriteStoredFields(writer, static_cast<Self&>(*this).StoredFields());
  }
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override {
    Base::ReadData(stream, reader, fileVersion);
    ReadStoredFields(reader, static_cast<Self&>(*this).StoredFields());
  }

 protected:
  using Base::Base;
};
