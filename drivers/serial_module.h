#pragma once
// What the modules and instruments on a COM port share: their ports talk through the device's
// shared port object, which may be closed (no COM number chosen, or the line would not open);
// the device record ends with the COM number, stored either as one raw byte or as an Integer;
// fixed line settings; the rules of a request and its answer; reading the waiting bytes into a
// buffer that waits for a terminator.
//
// A line that is lost (a write it refuses, a hang-up) raises nothing here: it behaves as a closed
// one, and the device's hardware component stops the run and says it (TCate::TakeLoss).
#include <QByteArray>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/globals.h"
#include "core/stream.h"
#include "drivers/device_building.h"
#include "drivers/device_labels.h"
#include "drivers/reply_deadline.h"
#include "io/serial_device.h"
#include "platform/clock.h"

inline bool CommOpen(const TSerialPort& port) { return port.Comm && port.Comm->IsOpen(); }
// The port object is there and has a COM port set.
inline bool ComSet(const TSerialPort& port) { return port.Comm && port.Comm->Port() != NoPort; }

inline QByteArray Bytes(std::initializer_list<uint8_t> bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.begin()), qsizetype(bytes.size()));
}

inline int32_t CommSend(TCate& comm, const QByteArray& bytes) {
  return comm.Write(bytes.constData(), int32_t(bytes.size()));
}
inline int32_t CommSend(TCate& comm, std::initializer_list<uint8_t> bytes) {
  return comm.Write(reinterpret_cast<const char*>(bytes.begin()), int32_t(bytes.size()));
}
// The next byte of the input queue; -1 when none is waiting.
inline int32_t CommReadByte(TCate& comm) {
  if (comm.InQueCount() <= 0) return -1;
  char c;
  return comm.Read(&c, 1) == 1 ? uint8_t(c) : -1;
}

// Sends a request, each byte in a write of its own when bytewise. What waits on the line is not
// dropped here: while answers are owed it may be the head of one (see TSerialRequest::MayAsk).
inline void SendRequest(TCate& comm, const QByteArray& request, bool bytewise = false) {
  if (!bytewise) {
    CommSend(comm, request);
    return;
  }
  for (char c : request) comm.Write(&c, 1);
}

// The request a device has out on its line, one at a time, for a device whose answers carry no
// sign of their request but come in the order of the requests. An answer that does not come
// within the deadline gives the request up, and it is asked again in the same form: its answer
// may still come, and whichever of the requests owed it then meets answers the same question.
// So while answers are owed nothing on the line is dropped, not even part of an answer (cut, its
// tail would join the next answer): the device keeps what has come and takes it for the request
// asked again; but when part of an answer had come at the give-up, the answers are read and not
// shown until the device asks afresh (see TOwedAnswers, Trusted): that answer may have been cut
// short. The device asks something else only once no answer is owed (see TOwedAnswers);
// then what waits belongs to no request and is dropped before the next one goes out, so that a
// stray byte costs at most the one answer it falls into. A request given up twice with no answer
// in between counts as unanswered: its answers are lost, and until the line has been quiet for
// the quiet time whatever arrives is dropped. A line that never goes quiet (noise, an instrument
// that keeps sending) holds the next request for twice the quiet time at most, never for the
// rest of the run.
class TSerialRequest {
 public:
  static constexpr uint32_t QuietMs = 500;

  // The two seconds and QuietMs unless the device's answers are known to come sooner; answers
  // still owed after one has come are waited for twice the deadline at most.
  explicit TSerialRequest(uint32_t deadlineMs = TReplyDeadline::TimeoutMs,
                          uint32_t quietMs = QuietMs)
      : FDeadline(deadlineMs), FQuietMs(quietMs), FOwed(2 * deadlineMs) {}

  // Whether the next request may go out now; what waits once none is owed is dropped. A purge
  // takes the line's lock: only bytes there are worth one, not every cycle.
  bool MayAsk(TCate& comm) {
    if (Owes()) return true;
    const bool waiting = comm.InQueCount() > 0;
    if (waiting) comm.PurgeBuffers();
    if (FSettling) {
      const uint32_t now = GetTickCount();
      if (waiting) FQuietSince = now;
      if (now - FQuietSince < FQuietMs && now - FGaveUpAt < 2 * FQuietMs) return false;
      FSettling = false;
    }
    return true;
  }
  // Sends the request (see SendRequest) once MayAsk, and starts its deadline.
  void Ask(TCate& comm, const QByteArray& request) {
    SendRequest(comm, request);
    Asked();
  }
  // Starts the deadline of a request sent.
  void Asked() {
    FDeadline.Arm();
    FOwed.Asked();
  }
  // Restarts the deadline of the request out: its answer is on its way. (Once an answer has come,
  // those still owed are waited for as TOwedAnswers says.)
  void Heard() {
    if (FDeadline.Armed()) FDeadline.Arm();
  }
  void Answered() {
    FDeadline.Disarm();
    FOwed.Answered();
    FUnanswered = 0;
  }
  // Whether the answer taken may be shown: false after part of an answer came when its request
  // was given up or while one given up is owed, until the device asks afresh.
  bool Trusted() const { return FOwed.Trusted(); }
  // True when no answer is owed: the device may ask something else than the request before.
  bool Settled() { return FOwed.Settled(); }
  // True while an answer is owed: what has come of it is kept.
  bool Owes() { return !Settled(); }
  // Before a request: what has come of an answer is dropped, unless an answer is owed; then it is
  // the head of that answer, its rest still to come.
  void Begin(QByteArray& received) {
    if (Settled()) received.clear();
  }
  // True, once, when the answer has not come within the deadline: the request is given up, to be
  // asked again in the same form. One given up twice with no answer in between is one the module
  // does not answer (or a line that answers nothing): its answers count as lost, so that the
  // device goes on to its others.
  bool TimedOut() {
    if (!FDeadline.Expired()) return false;
    FDeadline.Disarm();
    if (++FUnanswered >= 2) GiveUp();
    return true;
  }
  // Gives the request up now, its answers no longer wanted: what comes until the line is quiet
  // is dropped.
  void GiveUp() {
    FDeadline.Disarm();
    FOwed.Clear();
    FUnanswered = 0;
    FSettling = true;
    FQuietSince = FGaveUpAt = GetTickCount();
  }
  // One turn of a port that sends its request (with SendRequest) when it awaits nothing and
  // collects its answer when it does: serve() runs the port's exchange, which keeps `awaiting` up
  // to date. It sends or collects, never both in one turn: what waits when a request goes out
  // came before it (the answer owed to one given up, a stray byte); collected in the turns after,
  // it counts as the answer owed, but taken in the turn that sends, it would answer the new
  // request and leave the one owed unsettled. True when the device may go on to its next
  // request: the answer has come and none is owed any more, or serve() asked nothing. While
  // answers are still owed after one has come, `awaiting` stays set and serve() takes them for
  // the same request. A request not answered in time is given up: awaiting is cleared and
  // gaveUp() runs; the device asks the same again unless its answers count as lost (see
  // TimedOut). Part of an answer come when its request is given up, or while one given up is
  // owed, puts the answers in doubt (see Trusted); part of one come when the answers owed count
  // as lost is dropped with what comes until the line is quiet (see GiveUp).
  template <class TServe, class TGaveUp>
  bool Turn(TCate& comm, bool& awaiting, TServe serve, TGaveUp gaveUp) {
    if (!awaiting) {
      if (!MayAsk(comm)) return false;
      serve();
      if (!awaiting) return Settled();
      Asked();
      FReadMark = comm.ReadCount();
      return false;
    }
    serve();
    if (!awaiting) {
      Answered();
      FReadMark = comm.ReadCount();
      if (Settled()) return true;
      awaiting = true;
      return false;
    }
    if (FOwed.Count() > 1 && BytesCame(comm)) FOwed.PartCame();
    if (FDeadline.Armed()) {
      if (!TimedOut()) return false;
      if (BytesCame(comm)) FOwed.PartCame();
      awaiting = false;
      gaveUp();
      return Settled();
    }
    // Owed answers that did not come within their wait count as lost.
    if (!Settled()) return false;
    awaiting = false;
    if (BytesCame(comm)) GiveUp();
    return true;
  }
  // Forgets the request, the answers owed and any late answer, as at a start.
  void Clear() {
    FDeadline.Disarm();
    FSettling = false;
    FUnanswered = 0;
    FOwed.Clear();
  }

 private:
  // Whether bytes have come since the request or the last answer: read by the device, or waiting.
  bool BytesCame(TCate& comm) const {
    return comm.ReadCount() != FReadMark || comm.InQueCount() > 0;
  }

  TReplyDeadline FDeadline;
  uint32_t FQuietMs;
  TOwedAnswers FOwed;
  bool FSettling = false;
  uint32_t FQuietSince = 0, FGaveUpAt = 0, FUnanswered = 0;
  uint32_t FReadMark = 0;  // the line's read count at the last request or answer
};

inline void SetLine(TCate& comm, TBaudRate rate, TDataBits bits, TParity parity, TStopBits stop,
                    bool multimeter) {
  comm.Multimeter = multimeter;
  comm.SetLine(rate, bits, parity, stop);
}
// 8 data bits and the handshake lines of a plain module (DTR and RTS left as they are).
inline void SetModuleLine(TCate& comm, TBaudRate baud, TParity parity, TStopBits stop) {
  SetLine(comm, baud, _8, parity, stop, false);
}

// Appends new ports of these classes, in this order; the pin list follows them and the port
// object is handed on.
template <class... TPorts>
void AddPortsAndRebuild(TIOInterface& device) {
  (AddPort<TPorts>(device), ...);
  device.RebuildPinList();
  device.PropagateBaseAddress();
}
// The same for one port; the port, for further settings.
template <class TPort>
TPort& AddPortAndRebuild(TIOInterface& device) {
  AddPortsAndRebuild<TPort>(device);
  return static_cast<TPort&>(*device.Ports.back());
}

// A module: its texts, its name and one port of each class, in this order; the pin list follows
// them and the port object is handed on.
template <class TBase, const TDeviceLabels& Labels, const char* ModuleName, class... TPorts>
class TSerialModule : public TLabelled<TBase, Labels> {
 public:
  void Create() override {
    TBase::Create();
    this->Name = QString::fromUtf8(ModuleName);
    AddPortsAndRebuild<TPorts...>(*this);
  }
};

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

 protected:
  // The inherited creation, the device's name and its one port, the pin list rebuilt; the port,
  // for further settings.
  template <class TPort>
  TPort& CreateWithPort(const QString& name) {
    TSerialInterface::Create();
    Name = name;
    return AddPortAndRebuild<TPort>(*this);
  }
};
using TComByteDevice = TComRecordDevice<false>;
using TComIntegerDevice = TComRecordDevice<true>;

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
