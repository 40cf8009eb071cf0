#pragma once
// What the instruments and receivers on a COM port share: their record ending in the COM
// number, their fixed line settings, and reading the waiting bytes into a buffer that waits
// for a terminator.
#include <QByteArray>
#include <algorithm>

#include "core/globals.h"
#include "core/stream.h"
#include "io/serial_device.h"

// A serial device whose record is the inherited device record followed by its COM number:
// one raw byte without a type tag, or an Integer.
template <bool ComAsInteger>
class TComRecordDevice : public TSerialInterface {
 public:
  void writeToStream(TStream& stream, TWriter& writer) override {
    TSerialInterface::writeToStream(stream, writer);
    if constexpr (ComAsInteger)
      writer.WriteInteger(ComNumber);
    else
      WriteRawUInt8(writer, uint8_t(ComNumber));
  }
  void readFromStream(TStream& stream, TReader& reader) override {
    TSerialInterface::readFromStream(stream, reader);
    if constexpr (ComAsInteger)
      SetComNumber(reader.ReadInteger());
    else
      SetComNumber(ReadRawUInt8(reader));
    PropagateBaseAddress();
  }
};
using TComByteDevice = TComRecordDevice<false>;
using TComIntegerDevice = TComRecordDevice<true>;

// Appends a new port of that class to a device with no output count of its own, then rebuilds
// the pin list and hands the port object on; the port, for further settings.
template <class TPort>
TPort& AddPortAndRebuild(TIOInterface& device) {
  auto port = std::make_unique<TPort>();
  port->Create();
  TPort& added = *port;
  device.Ports.push_back(std::move(port));
  device.OutputPinCount = 0;
  device.RebuildPinList();
  device.PropagateBaseAddress();
  return added;
}

// A pin as a table row: name, description in German, English and French (one text for all
// three where English and French are nullptr), range; the range is not adjustable.
struct TPinRow {
  const char* Name;
  const char* De;
  const char* En;
  const char* Fr;
  Extended Min, Max;
};
inline void AddPinRows(TIOPort& port, std::initializer_list<TPinRow> rows) {
  for (const TPinRow& r : rows)
    port.AddPin(r.En ? Lang3(r.De, r.En, r.Fr) : QString::fromUtf8(r.De),
                QString::fromUtf8(r.Name), r.Min, r.Max, false);
}

inline void SetLine(TCate& comm, TBaudRate rate, TDataBits bits, TParity parity, TStopBits stop,
                    bool multimeter) {
  comm.SetBaudRate(rate);
  comm.SetDatabits(bits);
  comm.Multimeter = multimeter;
  comm.SetParity(parity);
  comm.SetStopbits(stop);
}

// The port object is there and has a COM port set.
inline bool ComSet(const TSerialPort& port) { return port.Comm && port.Comm->Port() != NoPort; }

// Reads up to limit waiting bytes and appends them to buffer; the number read.
inline int32_t ReadWaiting(TCate& comm, QByteArray& buffer, int32_t limit) {
  char chunk[1024];
  const int32_t n = std::min({comm.InQueCount(), limit, int32_t(sizeof chunk)});
  if (n <= 0) return 0;
  const int32_t got = comm.Read(chunk, n);
  if (got > 0) buffer.append(chunk, got);
  return std::max(got, 0);
}

// The same, the bytes taken as a text: a zero byte ends what is appended. The buffer keeps at
// most cap bytes, the newest, so that a line whose end never comes cannot grow without bound.
inline void ReadWaitingText(TCate& comm, QByteArray& buffer, int32_t limit, qsizetype cap) {
  QByteArray chunk;
  ReadWaiting(comm, chunk, limit);
  const qsizetype zero = chunk.indexOf('\0');
  buffer.append(zero < 0 ? chunk : chunk.left(zero));
  if (buffer.size() > cap) buffer.remove(0, buffer.size() - cap);
}

// Takes the text before the first CR out of buffer, with the CR and `skip` characters after it,
// into line (at most 50 characters); false when the buffer holds no CR.
inline bool TakeLine(QByteArray& buffer, QByteArray& line, qsizetype skip = 0) {
  const qsizetype cr = buffer.indexOf('\r');
  if (cr < 0) return false;
  line = buffer.left(std::min<qsizetype>(cr, 50));
  buffer.remove(0, std::min(buffer.size(), cr + 1 + skip));
  return true;
}

// A decimal number in a field as instruments send it: blanks around it, an optional sign, digits
// and a point. Anything else (letters, an exponent, an empty field) is no number: false.
inline bool ReadDecimal(const QByteArray& field, double& value) {
  const QByteArray text = field.trimmed();
  if (text.isEmpty() || !std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
      }))
    return false;
  bool ok = false;
  value = text.toDouble(&ok);
  return ok;
}

// Sends a text as it stands.
inline void SendText(TCate& comm, const QByteArray& text) {
  comm.Write(text.constData(), int32_t(text.size()));
}
