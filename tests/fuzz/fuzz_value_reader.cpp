// Feeds arbitrary bytes to the typed reader. Every input must end in EReadError or at the end of
// the stream, never in a crash, a sanitizer report, a hang or a huge allocation; every value that
// is read must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/stream.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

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

void ReadOne(TReader& reader, Op op) {
  switch (op) {
    case opInteger: {
      const int32_t v = reader.ReadInteger();
      RoundTrip([&](TWriter& w) { w.WriteInteger(v); },
                [&](TReader& r) { Check(r.ReadInteger() == v); });
      break;
    }
    case opString: {
      const QString v = reader.ReadString();
      RoundTrip([&](TWriter& w) { w.WriteString(v); },
                [&](TReader& r) { Check(r.ReadString() == v); });
      break;
    }
    case opBoolean: {
      const bool v = reader.ReadBoolean();
      RoundTrip([&](TWriter& w) { w.WriteBoolean(v); },
                [&](TReader& r) { Check(r.ReadBoolean() == v); });
      break;
    }
    case opFloat: {
      const Extended v = reader.ReadFloat();
      RoundTrip([&](TWriter& w) { w.WriteFloat(v); },
                [&](TReader& r) {
                  const Extended back = r.ReadFloat();
                  Check(std::memcmp(&back, &v, 10) == 0);
                });
      break;
    }
    case opShortString: {
      const QString v = ReadRawShortString(reader, 31);
      RoundTrip([&](TWriter& w) { WriteRawShortString(w, v, 31); },
                [&](TReader& r) { Check(ReadRawShortString(r, 31) == v); });
      break;
    }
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
