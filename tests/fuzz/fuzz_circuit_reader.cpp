// Feeds arbitrary bytes to the circuit reader of a fresh top sheet, with the editor's own classes,
// every component library and a small gate component registered, so that every component's
// record reader is driven. Every input must end in EReadError or a complete read,
// never in a crash, a sanitizer report, a hang or a huge allocation. A circuit that was read must
// be written back the same way once it has been read in the current format.
//
// The first byte picks the file version (2, 39 or 42) and whether the stream is a file, whose
// levels end in a print trailer, or a memory stream, which has none.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "app/libraries.h"
#include "core/body_drawing.h"
#include "core/class_registry.h"
#include "core/stream.h"
#include "editor/sheet.h"
#include "tests/editor/sheet_fixtures.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The bytes of a file, read as a file is: the print trailers belong to it.
class TFileLikeStream : public TMemoryStream {
 public:
  explicit TFileLikeStream(const QByteArray& data) : TMemoryStream(data) {}
  bool IsFileStream() const override { return true; }
};

QByteArray ReadAndWrite(const QByteArray& bytes, uint8_t version, bool file) {
  TFileLikeStream fileStream(bytes);
  TMemoryStream memoryStream(bytes);
  TMemoryStream& in = file ? fileStream : memoryStream;
  TPlatine sheet;
  {
    TReader reader(in);
    sheet.ReadCircuit(in, reader, version);
  }
  TFileLikeStream fileOut(QByteArray{});
  TMemoryStream memoryOut;
  TMemoryStream& out = file ? fileOut : memoryOut;
  TWriter writer(out);
  sheet.WriteCircuit(out, writer, false);
  return out.Data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzApplication("fuzz_circuit_reader");
  RegisterAllLibraries();
  RegisterBauteilClass<TTestGate>(QStringLiteral("TTestGate"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static constexpr uint8_t kVersions[] = {2, 39, CurrentFormatVersion};
  const uint8_t version = kVersions[data[0] % 3];
  const bool file = (data[0] / 3) & 1;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  QByteArray first;
  try {
    first = ReadAndWrite(bytes, version, file);
  } catch (const EReadError&) {
    return 0;
  }
  // Reading rebuilds the wiring of sub-circuits into its canonical form, so the first write may
  // differ from the input; from the second generation on nothing may change.
  const QByteArray second = ReadAndWrite(first, CurrentFormatVersion, file);
  Check(ReadAndWrite(second, CurrentFormatVersion, file) == second);
  return 0;
}
