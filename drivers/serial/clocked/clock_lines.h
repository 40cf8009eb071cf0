#pragma once
// The lines a clocked module hangs on: DTR, RTS and the break state of TXD driven by the
// computer, CTS and DSR read back. Three ways to reach them share this interface, so that each
// module's bit protocol is written once: the shared serial port object of a COM number, a line
// a device opens for itself, and the UART's registers by port I/O.
#include <cstdint>
#include <memory>

#include "io/serial_port.h"
#include "platform/serial_line.h"

class TIOPort;

class TClockLines {
 public:
  virtual ~TClockLines() = default;
  // False while nothing can be reached; every other call then does nothing and reads off.
  virtual bool IsOpen() const = 0;
  virtual void Dtr(bool on) = 0;
  virtual void Rts(bool on) = 0;
  virtual void Break(bool on) = 0;
  virtual bool Cts() = 0;
  virtual bool Dsr() = 0;
  // The pause a module needs after each edge of its clock or data line.
  virtual void Settle() {}
};

// Whether at least gapMs passed on the tick count since then. An unsigned difference, so that
// a wrapped tick count never stalls a module.
bool TickPassed(uint32_t since, uint32_t gapMs);

// The module reset of the Kolter clocking link: eight 3 ms RTS strobes with the data line low,
// after 5 ms with every line off. Plain sleeps: no cycle and no message runs meanwhile.
void ResetKolterModule(TClockLines& lines);

// The shared serial port object: a failing line call on an open port raises the serial layer's
// error, and a break also purges both queues. settleMs > 0 busy-waits that long on waiter after
// every edge.
class TCommLines : public TClockLines {
 public:
  TCommLines(TCate& comm, TIOPort* waiter = nullptr, double settleMs = 0)
      : FComm(comm), FWaiter(waiter), FSettleMs(settleMs) {}
  bool IsOpen() const override;
  void Dtr(bool on) override;
  void Rts(bool on) override;
  void Break(bool on) override;
  bool Cts() override;
  bool Dsr() override;
  void Settle() override;

 private:
  TCate& FComm;
  TIOPort* FWaiter;
  double FSettleMs;
};

// A COM port a device opens for itself (exclusively, as the shared object would). Line calls on
// a closed port, or ones the line refuses, do nothing; the status then reads 0. A call that finds
// the line gone (an adapter unplugged) loses it: it closes, and Loss says so once.
class TOwnComLine : public TClockLines {
 public:
  // COM number 0 opens nothing; a port that cannot be opened stays closed.
  void Open(int32_t comNumber);
  void Close();
  bool IsOpen() const override { return FLine != nullptr; }
  void Dtr(bool on) override;
  void Rts(bool on) override;
  void Break(bool on) override;
  bool Cts() override { return ModemStatus() & msCTS; }
  bool Dsr() override { return ModemStatus() & msDSR; }
  // The ms... bits, 0 when closed.
  uint32_t ModemStatus() const;
  // The clock of the USB modules: one character 0x00.
  void WriteZero();
  // The link settings of the USB modules: 256000 baud, 7 data bits, no parity, 1 stop bit.
  void ApplyUsbSettings();

  TLineLossNote Loss;

 private:
  // A line call's result: 0, or the system's error.
  void Check(int32_t code, bool writing);
  std::unique_ptr<TSerialLine> FLine;
  int32_t FComNumber = 0;
};

// The UART of a COM port by its registers: modem control (DTR bit 0, RTS bit 1) at base + 4,
// line control (break bit 6) at base + 3, modem status (CTS bit 4, DSR bit 5) at base + 6.
// Nothing below address 255 is touched.
struct TUartOptions {
  bool WholeMcr = false;        // the modem control register is written whole, never read
  int32_t Repeat = 1;           // every write issued this many times (the timing)
  int32_t SettleReads = 0;      // dummy reads of base + 0 after an edge
  uint8_t BreakOffMask = 0xBF;  // line control and this when the break ends
};

class TUartLines : public TClockLines {
 public:
  static constexpr uint16_t kFirstPort = 255;
  static constexpr uint16_t kLcr = 3, kMcr = 4, kMsr = 6;

  TUartLines(uint16_t base, const TUartOptions& options) : FBase(base), FOptions(options) {}
  bool IsOpen() const override { return FBase >= kFirstPort; }
  void Dtr(bool on) override { ModemControl(0x01, on); }
  void Rts(bool on) override { ModemControl(0x02, on); }
  void Break(bool on) override;
  bool Cts() override { return Status() & 0x10; }
  bool Dsr() override { return Status() & 0x20; }
  void Settle() override;
  // A whole register write, also when the options say read-modify-write.
  void Write(uint16_t offset, uint8_t value);
  uint8_t Read(uint16_t offset);

 private:
  void ModemControl(uint8_t bit, bool on);
  uint8_t Status();
  uint16_t FBase;
  TUartOptions FOptions;
  uint8_t FMcr = 0;  // what a whole write gave the register
};
