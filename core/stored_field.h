#pragma once
// Components whose record is their base's record followed by one field of their own. The field
// stays a member of the class under its own name; the class names it, with how it is stored,
// once in its constructor, and the pair of record functions is written here.
#include <QString>
#include <cstdint>
#include <utility>

#include "core/stream.h"

// A tagged string.
struct TStringField {
  QString& Value;
  void Write(TWriter& writer) const { writer.WriteString(Value); }
  void Read(TReader& reader) const { Value = reader.ReadString(); }
};

// A tagged Integer from Low to High: a stored value outside them is refused (EReadError), so
// that neither the dialog nor the step meets a value it has no entry for.
struct TIntegerField {
  int32_t& Value;
  int32_t Low;
  int32_t High;
  void Write(TWriter& writer) const { writer.WriteInteger(Value); }
  void Read(TReader& reader) const { Value = reader.ReadIntegerIn(Low, High); }
};

// Untagged: a length byte and Capacity character bytes, zeros after the text.
struct TShortStringField {
  QString& Value;
  int Capacity;
  void Write(TWriter& writer) const { WriteRawShortString(writer, Value, Capacity); }
  void Read(TReader& reader) const { Value = ReadRawShortString(reader, Capacity); }
};

// Untagged: two bytes.
struct TRawUInt16Field {
  uint16_t& Value;
  void Write(TWriter& writer) const { WriteRawInt16(writer, int16_t(Value)); }
  void Read(TReader& reader) const { Value = uint16_t(ReadRawInt16(reader)); }
};

// A value that writes and reads its own record (WriteData, ReadData).
template <class T>
struct TOwnRecordField {
  T& Value;
  void Write(TWriter& writer) const { Value.WriteData(writer); }
  void Read(TReader& reader) const { Value.ReadData(reader); }
};

template <class Base, class Field>
class TWithStoredField : public Base {
 public:
  void WriteData(TStream& stream, TWriter& writer) override {
    Base::WriteData(stream, writer);
    FField.Write(writer);
  }
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override {
    Base::ReadData(stream, reader, fileVersion);
    FField.Read(reader);
  }

 protected:
  // field refers to a member of the final class: only its address is taken here.
  template <class... BaseArgs>
  explicit TWithStoredField(const Field& field, BaseArgs&&... baseArgs)
      : Base(std::forward<BaseArgs>(baseArgs)...), FField(field) {}

 private:
  Field FField;
};
