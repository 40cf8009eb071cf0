#pragma once
// Devices and ports whose record is the inherited one followed by a few plain fields, in the
// field forms of core/stored_fields.h.
#include "core/stored_fields.h"

// Writes and reads Base's record, then the fields Self lists in StoredFields() (a std::tie of
// its members in stored order), so that the order is stated once for both directions.
template <class Base, class Self>
class TStoredFields : public Base {
 public:
  void writeToStream(TStream& stream, TWriter& writer) override {
    Base::writeToStream(stream, writer);
    WriteStoredFields(writer, static_cast<Self&>(*this).StoredFields());
  }
  void readFromStream(TStream& stream, TReader& reader) override {
    Base::readFromStream(stream, reader);
    ReadStoredFields(reader, static_cast<Self&>(*this).StoredFields());
  }

 protected:
  using Base::Base;
};
