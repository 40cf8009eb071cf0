#include "panel/inputs/record_fields.h"

#include <QByteArray>
#include <algorithm>

#include "platform/codec.h"

uint8_t ReadCode(TReader& reader, int32_t count) {
  const uint8_t code = ReadRaw<uint8_t>(reader);
  if (code >= count) throw EReadError();
  return code;
}

int32_t ReadIntegerIn(TReader& reader, int32_t low, int32_t high) {
  const int32_t value = reader.ReadInteger();
  if (value < low || value > high) throw EReadError();
  return value;
}

void WriteShortString(TWriter& writer, const QString& text, int capacity) {
  QByteArray bytes(capacity, '\0');
  const QByteArray encoded = ToAnsi(text).left(capacity - 1);
  bytes[0] = char(encoded.size());
  std::copy(encoded.begin(), encoded.end(), bytes.begin() + 1);
  writer.Write(bytes.constData(), capacity);
}

QString ReadShortString(TReader& reader, int capacity) {
  QByteArray bytes(capacity, '\0');
  reader.Read(bytes.data(), capacity);
  const int n = std::min<int>(uchar(bytes[0]), capacity - 1);
  return FromAnsi(bytes.mid(1, n));
}
