#pragma once
// The serial port object: one COM port opened through the serial-line layer, its line
// settings, transfers with time-outs, modem lines, and an event thread per open port.
//
// The event thread never touches circuit objects: it only notices new input and queues the
// event to the main thread, where DispatchEvents runs the handlers. It is joined when the port
// closes, and a queued event of a closed port is dropped. What it has announced is counted under
// the port's lock, which reads and purges hold while they empty the queue.
#include <QObject>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/serial_line.h"

// 0 no port, n COM n (1 .. 39).
using TPort = int32_t;
inline constexpr TPort NoPort = 0;

enum TBaudRate : uint8_t {
  ____110, ____300, ____600, ___1200, ___2400, ___4800, ___9600, __14400, __19200, __38400,
  __56000, __57600, _115200, _128000, _256000
};
enum TParity : uint8_t { None, Odd, Even, Mark, Space };
enum TDataBits : uint8_t { _4, _5, _6, _7, _8 };
enum TStopBits : uint8_t { _1, _1_5, _2 };
enum TFlowControl : uint8_t { fcNone, fcCTS, fcDTR, fcSoftware, fcDefault };
// Options as bits.
enum : uint8_t {
  coParityCheck = 1, coDsrSensitivity = 2, coIgnoreXOff = 4, coErrorChar = 8, coNullStrip = 16
};
// Communication events as the system's event mask bits.
enum : uint32_t {
  evRxChar = 0x01, evRxFlag = 0x02, evTxEmpty = 0x04, evCts = 0x08, evDsr = 0x10,
  evRlsd = 0x20, evBreak = 0x40, evError = 0x80, evRing = 0x100, evAll = 0x1FF
};

uint32_t BaudRateValue(TBaudRate rate);

class ECommError : public std::runtime_error {
 public:
  ECommError(const QString& message, int32_t code);
  int32_t ErrorCode;
};

// The system's errors that mean the line itself has gone, not that it refused one request.
bool LineGone(int32_t code);

// A line's loss, noted once by whichever thread meets it and said once, on the main thread.
// A lost line raises nothing where it is met, inside a device's start, exchange or stop that
// must run to its end; the device's hardware component says it (TIOInterface::TakeFailure).
class TLineLossNote {
 public:
  // The first loss counts; comNumber is the line's.
  void Note(int32_t code, bool writing, int32_t comNumber);
  bool Lost() const { return FCode.load(std::memory_order_relaxed) != 0; }
  // Its code, 0 while the line is fine: what a cycle checks.
  const std::atomic<int32_t>& Flag() const { return FCode; }
  // "COM n: " and what the loss says to the user, in the current language (the failed transfer
  // and its cause), the first time it is asked for; empty otherwise.
  QString Take();
  // The line opened afresh works; a loss not said yet is still said.
  void Clear() { FCode = 0; }

 private:
  std::atomic<int32_t> FCode{0};
  std::atomic<bool> FWriting{false};
  std::atomic<int32_t> FComNumber{0};
  std::atomic<int32_t> FUnsaid{0};
};

struct TCommEventChars {
  char XonChar = 17;
  char XoffChar = 19;
  char ErrorChar = 0;
  char EofChar = 0;
  char EvtChar = 0;
};

class TCate {
 public:
  using TNotify = std::function<void(TCate* sender)>;

  TCate();
  ~TCate();
  TCate(const TCate&) = delete;
  TCate& operator=(const TCate&) = delete;

  // Open, and not lost.
  bool IsOpen() const;
  // Opens Port; a port that cannot be opened leaves the object closed without an error. A line
  // opened afresh has lost nothing.
  void Open();
  // Lets what was written leave (for at most CloseDrainMs), drops what was received, closes.
  void Close();
  // Bytes moved; 0 when closed; -1 when the time-out passed first. A transfer the line refuses
  // loses the line (see TakeLoss) and moves nothing; so does one on a line that has hung up.
  int32_t Write(const char* buffer, int32_t count);
  // Returns at once with what has arrived, up to count.
  int32_t Read(char* buffer, int32_t count);
  // A lost line closes and from then on behaves as a closed one; its loss is said once (see
  // TLineLossNote). A hang-up its event thread has not seen yet counts when it is asked.
  const std::atomic<int32_t>& LossFlag() const { return FLoss.Flag(); }
  QString TakeLoss();
  // The line is lost (the first loss counts) and closes; main thread.
  void Lose(int32_t code, bool writing);
  // The bytes read since the object was made, wrapping: whether any came between two moments.
  uint32_t ReadCount() const { return FReadCount; }
  int32_t InQueCount() const;
  int32_t OutQueCount() const;
  // Drops what was received and not read.
  void PurgeBuffers();
  // Drops what was written and has not left.
  void AbortTransfers();

  TPort Port() const { return FPort; }
  // Closes an open port (see Close) and opens COM port unless it is NoPort.
  void SetPort(TPort port);
  void SetEvents(uint32_t events);
  void SetReadBufferSize(int32_t size);
  void SetWriteBufferSize(int32_t size);
  void SetBaudRate(TBaudRate rate);
  void SetParity(TParity parity);
  void SetStopbits(TStopBits bits);
  void SetDatabits(TDataBits bits);
  // All four line settings, stored first and then applied to an open line at once; a refused
  // set stays stored for the next opening (ECommError).
  void SetLine(TBaudRate rate, TDataBits bits, TParity parity, TStopBits stop);
  void SetOptions(uint8_t options);
  void SetFlowControl(TFlowControl flow);
  TBaudRate BaudRate() const { return FBaudRate; }
  TParity Parity() const { return FParity; }
  TStopBits Stopbits() const { return FStopbits; }
  TDataBits Databits() const { return FDatabits; }
  int32_t ReadBufferSize() const { return FReadBufferSize; }

  // Applies the line settings and the handshake lines to the open port.
  void UpdateDCB();
  void UpdateTimeouts() {}
  // On the main thread: the handlers of the events in mask.
  void DispatchEvents(uint32_t mask);

  // The open line (nullptr when closed or lost), for the modem-line functions.
  TSerialLine* Line() const { return IsOpen() ? FLine.get() : nullptr; }

  // How long a closing waits for written bytes to leave.
  static constexpr int32_t CloseDrainMs = 2000;

  int32_t ReadTimeout = 1000;
  int32_t WriteTimeout = 1000;
  int32_t WriteBufferSize = 2048;
  uint32_t Events = evAll;
  TCommEventChars EventChars;
  uint8_t Options = 0;
  TFlowControl FlowControl = fcDefault;
  bool Multimeter = true;
  bool BisteGDM = false;
  // The running devices that share this object (see TSerialInterface): the first of them opens
  // the port, the last closes it.
  int32_t Users = 0;
  TNotify OnBreak, OnCts, OnDsr, OnRing, OnRlsd, OnRxFlag, OnTxEmpty, OnReceive;
  std::function<void(TCate* sender, uint32_t errors)> OnErr;
  std::function<void(TCate* sender, int32_t count)> OnRxChar;

 private:
  // Takes a line setting over and applies it to the open port.
  template <class T>
  void Reconfigure(T& setting, T value) {
    setting = value;
    UpdateDCB();
  }
  // Buffer sizes are fixed while the port is open.
  void SetBufferSize(int32_t& setting, int32_t size);
  void EventLoop();
  // Whether input came that was not announced yet; it counts as announced from now on.
  bool TakeUnannounced();
  // The line is open and not lost; one lost on the event thread is closed here (main thread).
  bool Usable();
  TPort FPort = NoPort;
  TBaudRate FBaudRate = ___9600;
  TParity FParity = None;
  TStopBits FStopbits = _1;
  TDataBits FDatabits = _8;
  int32_t FReadBufferSize = 4096;
  std::unique_ptr<TSerialLine> FLine;
  std::unique_ptr<QObject> FReceiver;  // queued events die with it
  std::thread FThread;
  std::atomic<bool> FStopping{false};
  std::mutex FLock;
  int32_t FSeen = 0;  // input bytes already announced, under FLock
  uint32_t FReadCount = 0;  // only Read, on the main thread, counts
  TLineLossNote FLoss;  // noted by the main thread or the event thread
};

// "NoPort", "COM1" .. "COM9", "\\.\COM10" ...
QString CommPortName(TPort port);
// Line 1 CTS, 2 DSR, 3 RING, 4 RLSD; false when closed or unknown.
bool CommModemLine(const TCate& port, int32_t line);
// Both raise ECommError when the line refuses (a line without modem control); nothing when
// the port is closed. A line that has gone is lost instead (TCate::TakeLoss).
void CommSetDTR(TCate& port, bool on);
void CommSetRTS(TCate& port, bool on);
// Then discards both queues.
void CommSetBreak(TCate& port, bool on);
