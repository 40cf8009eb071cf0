/*
 * Runs one serial port for TCate: Open finds the device, opens a TSerialLine and starts an event
 * thread that watches for input and queues DispatchEvents onto the main thread through FReceiver,
 * and Close stops and joins that thread before it drains, purges and drops the line. Failures that
 * LineGone accepts are noted once in FLoss by whichever thread meets them; the main thread then
 * closes the line through Usable or TakeLoss and fetches the message once. FSeen, guarded by
 * FLock, is shared by the event thread's TakeUnannounced and the main thread's Read and
 * PurgeBuffers. Setters store a setting and UpdateDCB applies it to an open line, and the free
 * Comm functions reach the modem lines through CommEscape.
 */
#include "io/serial_port.h"

#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/globals.h"

namespace {

// Each error raised here carries a system code, or -1 where no system call failed.
[[noreturn]] void RaiseCommError(const char* message, int32_t code) {
  throw ECommError(QString::fromLatin1(message), code);
}

enum TEscape { SetDtr, ClrDtr, SetRts, ClrRts, SetBreak, ClrBreak };

// A code of 0 is success; a code LineGone accepts marks the port lost and closes it instead of
// raising, and any other code raises ECommError.
void CommEscape(TCate& port, TEscape function) {
  TSerialLine* line = port.Line();
  if (!line) RaiseCommError("Port not open, unable to complete operation", -1);
  int32_t code = 0;
  switch (function) {
    case SetDtr: code = line->SetDTR(true); break;
    case ClrDtr: code = line->SetDTR(false); break;
    case SetRts: code = line->SetRTS(true); break;
    case ClrRts: code = line->SetRTS(false); break;
    case SetBreak: code = line->SetBreak(true); break;
    case ClrBreak: code = line->SetBreak(false); break;
  }
  if (code == 0) return;
  if (LineGone(code)) return port.Lose(code, true);
  RaiseCommError("EscapeCommFunction failure", code);
}

}  // namespace

// Only these errno values mean the line has gone; any other code, such as EINVAL, counts as one
// refused request.
bool LineGone(int32_t code) {
  return code == EIO || code == ENXIO || code == ENODEV || code == EPIPE || code == EBADF;
}

void TLineLossNote::Note(int32_t code, bool writing, int32_t comNumber) {
  int32_t none = 0;
  // Only the first loss since Clear is kept: the exchange succeeds only while FCode is still 0, so
  // a later failure or another thread's note is ignored.
  if (!FCode.compare_exchange_strong(none, code)) return;
  FWriting = writing;
  FComNumber = comNumber;
  // Stored last, so a Take that sees the code also sees the direction and port number stored
  // before it.
  FUnsaid = code;
}

QString TLineLossNote::Take() {
  // Exchanging with 0 gives the message only once, even when two callers race; Clear leaves
  // FUnsaid alone, so a loss not yet said survives a reopening.
  const int32_t code = FUnsaid.exchange(0);
  if (code == 0) return {};
  const QString transfer = FWriting ? Lang3("Schreibfehler", "Write error", "Erreur d'écriture")
                                    : Lang3("Lesefehler", "Read error", "Erreur de lecture");
  // The system's own text, which has no German or French.
  const char* description = strerrordesc_np(code);
  const QString system = QStringLiteral("%1 %2: %3")
                             .arg(Lang3("Systemfehler", "system error", "erreur système"))
                             .arg(code)
                             .arg(QString::fromUtf8(description ? description : "?"));
  // For EIO on a write to COM 3 the English text is "COM 3: Write error: the line is gone (adapter
  // unplugged or far end closed; system error 5: Input/output error)"; a code that is not a gone
  // line only appends the system part in parentheses.
  const QString cause =
      LineGone(code)
          ? QStringLiteral(": ") +
                Lang3("die Verbindung ist getrennt (Adapter entfernt oder Gegenstelle geschlossen; %1)",
                      "the line is gone (adapter unplugged or far end closed; %1)",
                      "la liaison est coupée (adaptateur débranché ou extrémité distante fermée ; %1)")
                    .arg(system)
          : QStringLiteral(" (") + system + u')';
  return QStringLiteral("COM %1: ").arg(FComNumber.load()) + transfer + cause;
}

// The enumerator's position indexes the table, so the enumerator order and the table order must
// match: ___9600 is the seventh, giving 9600.
uint32_t BaudRateValue(TBaudRate rate) {
  static constexpr uint32_t rates[] = {110,   300,   600,   1200,   2400,   4800,   9600,  14400,
                                       19200, 38400, 56000, 57600, 115200, 128000, 256000};
  return rates[rate];
}

// what() then reads, for example, "Port not open, unable to complete operation (Error: -1) ".
ECommError::ECommError(const QString& message, int32_t code)
    : std::runtime_error((message + QStringLiteral(" (Error: %1) ").arg(code)).toStdString()),
      ErrorCode(code) {}

TCate::TCate() = default;

// Closing joins the event thread before the members it uses are destroyed.
TCate::~TCate() { Close(); }

// A lost line counts as closed even while FLine still holds it, until the main thread closes it.
bool TCate::IsOpen() const { return FLine && !FLoss.Lost(); }

void TCate::Open() {
  // Does nothing when already open or when no port is chosen; a device that cannot be found or
  // opened leaves the object closed without an error.
  if (FLine || FPort == NoPort) return;
  // Cleared before opening, so the previous line's loss no longer blocks this one; its message, if
  // unsaid, is still given by TakeLoss.
  FLoss.Clear();
  const QString path = SerialDevicePath(CommPortName(FPort), ExeDir);
  if (path.isEmpty()) return;
  std::unique_ptr<TSerialLine> line = NewSerialLine(path);
  if (line->Open(path) != 0) return;
  FLine = std::move(line);
  FSeen = 0;
  // FStopping must be false before the thread starts, or EventLoop would leave at once; FSeen
  // starts at 0 for the fresh queue.
  FStopping = false;
  // Created before the thread, which queues its events onto this object.
  FReceiver = std::make_unique<QObject>();
  // Started only after FLine is set, because EventLoop uses FLine without checking it.
  FThread = std::thread([this] { EventLoop(); });
  UpdateTimeouts();
  // UpdateDCB can raise ECommError, which leaves the port open with the thread running.
  UpdateDCB();
}

void TCate::Close() {
  if (!FLine) return;
  // Flag, interrupt and join come first, so the thread can no longer queue onto FReceiver when it
  // is destroyed and no longer touches FLine when it closes.
  FStopping = true;
  FLine->Interrupt();
  if (FThread.joinable()) FThread.join();
  FReceiver.reset();  // drops events still queued
  // What was written leaves first; a line that cannot send it in time (a dead adapter) loses
  // it, so that the closing never hangs. Then what was received and not read is dropped.
  if (FLoss.Lost() || !FLine->Drain(CloseDrainMs)) FLine->PurgeOutput();
  FLine->PurgeInput();
  FLine->Close();
  // From here on IsOpen and Line report a closed port and Open may run again.
  FLine.reset();
}

// The event thread only notes a loss on FLoss; closing is left to the main thread through this,
// Usable or TakeLoss, because Close joins that thread.
void TCate::Lose(int32_t code, bool writing) {
  FLoss.Note(code, writing, FPort);
  Close();
}

QString TCate::TakeLoss() {
  // A hang-up the event thread has not seen yet is noted here as a read loss with EIO.
  if (FLine && FLine->HungUp()) FLoss.Note(EIO, false, FPort);
  // Closes before taking the message, so a caller that sees a message finds the port already
  // closed.
  if (FLoss.Lost()) Close();
  return FLoss.Take();
}

bool TCate::Usable() {
  if (!FLine) return false;
  if (!FLoss.Lost()) return true;
  // Lost on the event thread: the main thread lets the line go.
  Close();
  return false;
}

// The 100 ms wait lets a stop request be seen within about that time even if Interrupt does not
// wake the wait.
void TCate::EventLoop() {
  while (!FStopping) {
    const bool readable = FLine->WaitReadable(100);
    if (FStopping) break;
    // The thread ends after noting a hang-up; the main thread closes the line and joins it later.
    if (FLine->HungUp()) return FLoss.Note(EIO, false, FPort);
    if (!readable) continue;
    // Only bytes beyond those already announced queue an event, so a reader that is slow gets one
    // event for a batch rather than one per poll.
    if (TakeUnannounced()) {
      // The Events mask decides whether input is queued at all; the other event bits are never
      // raised from this loop.
      if (Events & evRxChar)
        QMetaObject::invokeMethod(
            FReceiver.get(), [this] { DispatchEvents(evRxChar); }, Qt::QueuedConnection);
    } else {
      // Input that was announced and is not read yet: look again a little later.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

bool TCate::TakeUnannounced() {
  // A count taken while a read empties the queue would outlast the read, and input after it
  // would go unannounced until more came than that count.
  std::lock_guard guard(FLock);
  // Example: FSeen 10 with 10 bytes waiting returns false; 14 waiting sets FSeen to 14 and returns
  // true.
  const int32_t waiting = FLine->InQueue();
  if (waiting <= FSeen) return false;
  FSeen = waiting;
  return true;
}

int32_t TCate::Write(const char* buffer, int32_t count) {
  // A lost or closed line writes nothing and returns 0, not -1.
  if (!Usable()) return 0;
  int32_t done = 0;
  // The time-out covers the whole transfer, not each call; a time-out returns -1 even when some
  // bytes were already written.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WriteTimeout);
  while (done < count) {
    const int32_t n = FLine->Write(buffer + done, count - done);
    // The line reports an error as a negated system code; any write error loses the line, not only
    // the codes LineGone accepts.
    if (n < 0) {
      Lose(-n, true);
      return 0;
    }
    done += n;
    if (done < count) {
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return done;
}

int32_t TCate::Read(char* buffer, int32_t count) {
  // A count of 0 or less returns before Usable, so such a call never closes a line lost on the
  // event thread.
  if (count <= 0 || !Usable()) return 0;
  int32_t n;
  {
    std::lock_guard guard(FLock);
    n = FLine->Read(buffer, count);
    // The read took the oldest bytes, announced ones first; what arrived meanwhile is new.
    if (n > 0) FSeen = std::max(0, FSeen - n);
  }
  // Closing joins the event thread, which may be waiting for the lock.
  if (n < 0) {
    Lose(-n, false);
    return 0;
  }
  // Wraps modulo 2^32, so callers compare two readings for inequality rather than order.
  FReadCount += uint32_t(n);
  return n;
}

// -1 tells a closed or lost port apart from an empty queue.
int32_t TCate::InQueCount() const { return IsOpen() ? FLine->InQueue() : -1; }
int32_t TCate::OutQueCount() const { return IsOpen() ? FLine->OutQueue() : -1; }

void TCate::PurgeBuffers() {
  if (!Usable()) return;
  std::lock_guard guard(FLock);
  FLine->PurgeInput();
  // Reset with the queue, so input arriving after the purge is announced again from zero.
  FSeen = 0;
}

void TCate::AbortTransfers() {
  if (Usable()) FLine->PurgeOutput();
}

void TCate::SetPort(TPort port) {
  // Always closes first, so setting the same port reopens it.
  Close();
  FPort = port;
  if (port != NoPort) Open();
}

void TCate::SetEvents(uint32_t events) {
  // Changing the mask while open raises; setting the same mask is allowed.
  if (events != Events && IsOpen()) RaiseCommError("Port already assigned (open)", -1);
  Events = events;
}

void TCate::SetBufferSize(int32_t& setting, int32_t size) {
  if (size != setting && IsOpen()) RaiseCommError("Port already assigned (open)", -1);
  setting = size;
}

void TCate::SetReadBufferSize(int32_t size) { SetBufferSize(FReadBufferSize, size); }
void TCate::SetWriteBufferSize(int32_t size) { SetBufferSize(WriteBufferSize, size); }

void TCate::SetBaudRate(TBaudRate rate) { Reconfigure(FBaudRate, rate); }
void TCate::SetParity(TParity parity) { Reconfigure(FParity, parity); }
void TCate::SetStopbits(TStopBits bits) { Reconfigure(FStopbits, bits); }
void TCate::SetDatabits(TDataBits bits) { Reconfigure(FDatabits, bits); }
void TCate::SetLine(TBaudRate rate, TDataBits bits, TParity parity, TStopBits stop) {
  // All four are stored before the single UpdateDCB, so no intermediate combination reaches the
  // line and the values stay stored if it raises.
  FBaudRate = rate;
  FDatabits = bits;
  FParity = parity;
  FStopbits = stop;
  UpdateDCB();
}
void TCate::SetOptions(uint8_t options) { Reconfigure(Options, options); }
void TCate::SetFlowControl(TFlowControl flow) { Reconfigure(FlowControl, flow); }

void TCate::UpdateDCB() {
  // On a closed port the settings are only stored and are applied by the next Open.
  if (!Usable()) return;
  TLineSettings s;
  s.BaudRate = BaudRateValue(FBaudRate);
  s.Parity = TLineParity(FParity);
  // _4 is enumerator 0, so _8 gives 4 + 4 = 8 data bits.
  s.DataBits = uint8_t(4 + FDatabits);
  s.StopBits = TLineStopBits(FStopbits);
  // A nonzero result is a system code: a gone line is lost, any other raises.
  if (const int32_t code = FLine->Apply(s)) {
    if (LineGone(code)) return Lose(code, true);
    RaiseCommError("Error updating DataControlBlock", code);
  }
  // The handshake lines some instruments draw their power from; lines without modem control
  // (pseudo-terminals, some adapters) simply keep theirs.
  if (BisteGDM) {
    FLine->SetRTS(true);
    FLine->SetDTR(false);
  } else if (Multimeter) {
    FLine->SetDTR(true);
    FLine->SetRTS(false);
  }
}

// Events queued before a loss or a closing are dropped here, because Usable is false by then.
void TCate::DispatchEvents(uint32_t mask) {
  if (!Usable()) return;
  if ((mask & evBreak) && OnBreak) OnBreak(this);
  if ((mask & evCts) && OnCts) OnCts(this);
  if ((mask & evDsr) && OnDsr) OnDsr(this);
  if ((mask & evError) && OnErr) OnErr(this, 0);
  if ((mask & evRing) && OnRing) OnRing(this);
  if ((mask & evRlsd) && OnRlsd) OnRlsd(this);
  if ((mask & evRxChar) && OnRxChar) {
    // The queue is read again when the event is handled, since bytes may have been read meanwhile;
    // an empty queue calls no handler.
    const int32_t n = InQueCount();
    if (n > 0) OnRxChar(this, n);
  }
  if (mask & evRxFlag) {
    // evRxFlag reaches two handlers, OnReceive first.
    if (OnReceive) OnReceive(this);
    if (OnRxFlag) OnRxFlag(this);
  }
  if ((mask & evTxEmpty) && OnTxEmpty) OnTxEmpty(this);
}

QString CommPortName(TPort port) {
  if (port == NoPort) return QStringLiteral("NoPort");
  // COM1 to COM9 need no prefix; from 10 up the device namespace form is used, so 12 gives
  // \\.\COM12.
  if (port <= 9) return QStringLiteral("COM%1").arg(port);
  return QStringLiteral("\\\\.\\COM%1").arg(port);
}

bool CommModemLine(const TCate& port, int32_t line) {
  if (!port.IsOpen()) return false;
  // Each line number picks one bit of the status word, and a set bit gives true.
  const uint32_t status = port.Line()->ModemStatus();
  switch (line) {
    case 1: return status & msCTS;
    case 2: return status & msDSR;
    case 3: return status & msRING;
    case 4: return status & msRLSD;
    default: return false;
  }
}

void CommSetDTR(TCate& port, bool on) {
  if (port.IsOpen()) CommEscape(port, on ? SetDtr : ClrDtr);
}

void CommSetRTS(TCate& port, bool on) {
  if (port.IsOpen()) CommEscape(port, on ? SetRts : ClrRts);
}

void CommSetBreak(TCate& port, bool on) {
  if (!port.IsOpen()) return;
  CommEscape(port, on ? SetBreak : ClrBreak);
  // Toggling break discards both queues, received input first and then unsent output.
  port.PurgeBuffers();
  port.AbortTransfers();
}
