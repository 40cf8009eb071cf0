#pragma once
// Blocks of typed stream values that a record writes and reads field by field: the print blocks
// of the sheet, the front panel and the instruments, a macro's decorations. Each owner names its
// fields once, in stored order, as a std::tie; writing and reading follow from the field types,
// so the tags are decided here alone.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <tuple>

#include "core/stream.h"
#include "platform/basic_types.h"

namespace stored_fields {

inline void Put(TWriter& writer, int32_t value) { writer.WriteInteger(value); }
inline void Put(TWriter& writer, bool value) { writer.WriteBoolean(value); }
inline void Put(TWriter& writer, Extended value) { writer.WriteFloat(value); }
inline void Put(TWriter& writer, double value) { writer.WriteFloat(value); }
inline void Put(TWriter& writer, const QString& value) { writer.WriteString(value); }
inline void Put(TWriter& writer, const QStringList& lines) {
  writer.WriteInteger(int32_t(lines.size()));
  for (const QString& line : lines) writer.WriteString(line);
}

inline void Get(TReader& reader, int32_t& value) { value = reader.ReadInteger(); }
inline void Get(TReader& reader, bool& value) { value = reader.ReadBoolean(); }
inline void Get(TReader& reader, Extended& value) { value = reader.ReadFloat(); }
inline void Get(TReader& reader, double& value) { value = double(reader.ReadFloat()); }
inline void Get(TReader& reader, QString& value) { value = reader.ReadString(); }
inline void Get(TReader& reader, QStringList& lines) {
  const int32_t count = reader.ReadInteger();
  // Each line takes at least two bytes: a count beyond the record is damage, not a size.
  if (count < 0 || count > reader.Remaining() / 2) throw EReadError();
  lines.clear();
  for (int32_t i = 0; i < count; ++i) lines << reader.ReadString();
}

}  // namespace stored_fields

template <class... Fields>
void WriteStoredFields(TWriter& writer, const std::tuple<Fields&...>& fields) {
  std::apply([&](const auto&... field) { (stored_fields::Put(writer, field), ...); }, fields);
}

template <class... Fields>
void ReadStoredFields(TReader& reader, const std::tuple<Fields&...>& fields) {
  std::apply([&](auto&... field) { (stored_fields::Get(reader, field), ...); }, fields);
}
