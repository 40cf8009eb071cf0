#pragma once
// A serial line: a COM port by its Windows name over a termios device, or a simulated line
// for what pseudo-terminals lack (modem lines, break).
//
// "COMn" resolves through a small table that the program folder's "Settings/SerialPorts.ini"
// may edit (section "Ports", key "COMn", value a device path); without an entry COMn is
// /dev/ttyS(n-1). A device path is opened at most once inside the process: the layer refuses a
// second open itself, since the kernel's exclusive flag does not stop root.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum class TLineParity : uint8_t { None, Odd, Even, Mark, Space };
enum class TLineStopBits : uint8_t { One, OneHalf, Two };

struct TLineSettings {
  uint32_t BaudRate = 9600;  // any rate
  TLineParity Parity = TLineParity::None;
  uint8_t DataBits = 8;  // 5 .. 8; 4 is refused
  TLineStopBits StopBits = TLineStopBits::One;  // 1.5 is sent as 2
};

// Modem status bits of ModemStatus.
enum : uint32_t { msCTS = 1, msDSR = 2, msRING = 4, msRLSD = 8 };

class TSerialLine {
 public:
  virtual ~TSerialLine() = default;
  // 0 or an errno value; a line already open elsewhere in the process gives EBUSY.
  virtual int32_t Open(const QString& path) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Raw mode with these settings; 0 or an errno value (EINVAL for 4 data bits).
  virtual int32_t Apply(const TLineSettings& settings) = 0;
  // Bytes moved, 0 when none; minus the system's error code on an error. Neither blocks.
  virtual int32_t Write(const char* data, int32_t count) = 0;
  virtual int32_t Read(char* data, int32_t count) = 0;
  // Bytes waiting in the input / output queue; -1 when closed.
  virtual int32_t InQueue() const = 0;
  virtual int32_t OutQueue() const = 0;
  // Discards what was received and not read.
  virtual void PurgeInput() = 0;
  // Discards what was written and has not left.
  virtual void PurgeOutput() = 0;
  // Waits up to timeoutMs for what was written to leave; true when it has (or the line is
  // closed).
  virtual bool Drain(int32_t timeoutMs) = 0;
  // 0 or an errno value; lines without modem control give ENOTTY or EINVAL.
  virtual int32_t SetDTR(bool on) = 0;
  virtual int32_t SetRTS(bool on) = 0;
  virtual int32_t SetBreak(bool on) = 0;
  // The ms... bits of the lines that are on; 0 when unknown.
  virtual uint32_t ModemStatus() const = 0;
  // Waits up to timeoutMs for input (or for Interrupt); true when bytes are waiting.
  virtual bool WaitReadable(int32_t timeoutMs) = 0;
  // The far end has gone (an adapter unplugged, the other end of a pseudo-terminal closed): a
  // hung-up line reads as a quiet one, so only this tells them apart. Safe on any thread.
  virtual bool HungUp() const = 0;
  // Ends a WaitReadable running on another thread.
  virtual void Interrupt() = 0;
};

// The device path of a COM name ("COM3", "com3", "\\.\COM12"); a path ("/dev/...") as given;
// empty when the name is neither.
QString SerialDevicePath(const QString& comName, const QString& programDir);

// Creates the line used for a device path; tests install one that hands out simulated lines.
inline std::function<std::unique_ptr<TSerialLine>(const QString& path)> SerialLineFactory;
std::unique_ptr<TSerialLine> NewSerialLine(const QString& path);

class TTermiosLine : public TSerialLine {
 public:
  TTermiosLine();
  ~TTermiosLine() override;
  int32_t Open(const QString& path) override;
  void Close() override;
  bool IsOpen() const override { return FFd >= 0; }
  int32_t Apply(const TLineSettings& settings) override;
  int32_t Write(const char* data, int32_t count) override;
  int32_t Read(char* data, int32_t count) override;
  int32_t InQueue() const override;
  int32_t OutQueue() const override;
  void PurgeInput() override;
  void PurgeOutput() override;
  bool Drain(int32_t timeoutMs) override;
  int32_t SetDTR(bool on) override;
  int32_t SetRTS(bool on) override;
  int32_t SetBreak(bool on) override;
  uint32_t ModemStatus() const override;
  bool WaitReadable(int32_t timeoutMs) override;
  void Interrupt() override;
  bool HungUp() const override;

 private:
  int32_t ModemBit(int bit, bool on);
  int FFd = -1;
  int FWake[2] = {-1, -1};  // self-pipe that ends a wait
  QString FPath;
};

// A line that exists only in memory: received bytes come from Feed, modem status is scripted,
// and every line call is recorded. Written bytes reach Sent as they leave the line: at once, or,
// when Paced, one character at a time at the line's rate (start, data, parity and stop bits) as
// the clock moves, so that a purge or a close that comes first loses them, as on a real line.
class TSimulatedLine : public TSerialLine {
 public:
  int32_t Open(const QString& path) override;
  // What has not left yet is lost.
  void Close() override;
  bool IsOpen() const override { return FOpen; }
  int32_t Apply(const TLineSettings& settings) override;
  int32_t Write(const char* data, int32_t count) override;
  int32_t Read(char* data, int32_t count) override;
  int32_t InQueue() const override;
  int32_t OutQueue() const override;
  void PurgeInput() override;
  void PurgeOutput() override;
  // Holds the clock (a manual one moves) for as long as the waiting bytes take, at most
  // timeoutMs.
  bool Drain(int32_t timeoutMs) override;
  int32_t SetDTR(bool on) override;
  int32_t SetRTS(bool on) override;
  int32_t SetBreak(bool on) override;
  uint32_t ModemStatus() const override { return FOpen ? Status : 0; }
  // Announces nothing: tests hand the events to the port object themselves.
  bool WaitReadable(int32_t timeoutMs) override;
  void Interrupt() override {}
  bool HungUp() const override { return FOpen && Gone; }

  // What the peer sends.
  void Feed(const QByteArray& bytes) { Incoming += bytes; }
  // Moves what has had the time to leave from Outgoing to Sent.
  void Transmit() const;

  bool Paced = false;
  // Nothing leaves, as on an adapter that has died.
  bool Stalled = false;
  // The far end has gone: writes fail, reads find nothing (set from any thread).
  std::atomic<bool> Gone{false};
  QByteArray Incoming;
  // Written and not yet left; what left.
  mutable QByteArray Outgoing, Sent;
  // Called with the bytes that just left, for a peer that answers them.
  std::function<void(const QByteArray&)> OnSent;
  uint32_t Status = 0;
  bool HasModemControl = true;
  TLineSettings Settings;
  bool Dtr = false, Rts = false, Break = false;
  // "open", "apply", "dtr 1", "rts 0", "break 1", "purge input", "purge output", "close"
  std::vector<QString> Calls;

 private:
  // Sets one of the modem lines (DTR, RTS) and notes the call by the line's name.
  int32_t SetModemLine(bool& line, bool on, const char* name);
  // Nanoseconds one character takes on the line.
  int64_t CharacterNs() const;

  bool FOpen = false;
  QString FPath;
  // When the first byte of Outgoing began to leave, on the performance counter.
  mutable int64_t FSendingSince = 0;
};
