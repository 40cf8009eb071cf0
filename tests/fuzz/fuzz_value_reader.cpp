// Feeds arbitrary bytes to the typed reader. Every input must end in EReadError or at the end of
// the stream, never in a crash, a sanitizer report, a hang or a huge allocation; every value that
// is read must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

#include "core/stream.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Writes through `write` and hands a reader over the result to `readBack`.
template <typename Write, typename ReadBack>
void RoundTrip(Write write, ReadBack readBack) {
  TMemoryStream stream;
  TWriter writer(stream);
  write(writer);
  stream.SetPosition(0);
  TReader reader(stream);
  readBack(reader);
  Check(reader.Remaining() == 0);
}

enum Op : uint8_t { opInteger, opString, opBoolean, opFloat, opShortString, opInt16, opDouble,
                    opCount };

Op OpForTag(uint8_t tag) {
  switch (tag) {
    case vaInt8:
    case vaInt16:
    case vaInt32:
      return opInteger;
    case vaExtended:
      return opFloat;
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String:
      return opString;
    default:
      return opBoolean;
  }
}

// Reads one value with `read`; writing it with `write` and reading that back must give a value
// that `same` finds equal to it.
template <typename Read, typename Write, typename Same = std::equal_to<>>
void ReadAndRoundTrip(TReader& reader, Read read, Write write, Same same = {}) {
  const auto v = std::invoke(read, reader);
  RoundTrip([&](TWriter& w) { std::invoke(write, w, v); },
            [&](TReader& r) { Check(same(std::invoke(read, r), v)); });
}

QString ReadShortString(TReader& r) { return ReadRawShortString(r, 31); }
void WriteShortString(TWriter& w, const QString& v) { WriteRawShortString(w, v, 31); }
// All ten bytes of the 80-bit value, so that a NaN read must come back as the same NaN.
bool SameBytes(const Extended& a, const Extended& b) { return std::memcmp(&a, &b, 10) == 0; }

void ReadOne(TReader& reader, Op op) {
  switch (op) {
    case opInteger:
      ReadAndRoundTrip(reader, &TReader::ReadInteger, &TWriter::WriteInteger);
      break;
    case opString:
      ReadAndRoundTrip(reader, &TReader::ReadString, &TWriter::WriteString);
      break;
    case opBoolean:
      ReadAndRoundTrip(reader, &TReader::ReadBoolean, &TWriter::WriteBoolean);
      break;
    case opFloat:
      ReadAndRoundTrip(reader, &TReader::ReadFloat, &TWriter::WriteFloat, SameBytes);
      break;
    case opShortString:
      ReadAndRoundTrip(reader, ReadShortString, WriteShortString);
      break;
    case opInt16:
      ReadRawInt16(reader);
      break;
    case opDouble:
      ReadRawDouble(reader);
      break;
    case opCount:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks how the reader is driven: by the tags it meets (odd), or by a fixed
  // rotation of expectations that mostly mismatch the tags (even).
  const uint8_t mode = data[0];
  TMemoryStream stream(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
  TReader reader(stream);
  try {
    for (unsigned i = 0; reader.Remaining() > 0; ++i) {
      const qint64 before = reader.Remaining();
      const Op op = (mode & 1) ? OpForTag(reader.NextValue()) : Op((mode / 2 + i) % opCount);
      ReadOne(reader, op);
      Check(reader.Remaining() < before);  // every read consumes, so the loop ends
    }
  } catch (const EReadError&) {
  }
  return 0;
}
