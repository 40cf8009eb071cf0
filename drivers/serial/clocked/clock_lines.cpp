/*
 * Implements the three ways of reaching a clocked module's lines. The first forwards to the shared
 * serial port object. The second uses a line the device opened itself, where a call that finds the
 * line gone closes it and notes the loss. The third reads and writes the UART registers at a base
 * address, optionally repeating each write or adding dummy reads for timing.
 */
#include "drivers/serial/clocked/clock_lines.h"

#include "core/globals.h"
#include "io/device.h"
#include "io/serial_port.h"
#include "platform/clock.h"
#include "platform/port_io.h"

// The cast keeps the difference unsigned. For example, since 0xFFFFFFF0 and a tick count of 0x10
// after the wrap give 32, not a huge negative gap.
bool TickPassed(uint32_t since, uint32_t gapMs) {
  return uint32_t(GetTickCount() - since) >= gapMs;
}

void ResetKolterModule(TClockLines& lines) {
  lines.Break(false);
  lines.Dtr(false);
  lines.Rts(false);
  Sleep(5);
  // Each strobe sets DTR low again before raising RTS, so the data line stays low through all
  // eight.
  for (int i = 0; i < 8; ++i) {
    lines.Dtr(false);
    lines.Rts(true);
    Sleep(3);
    lines.Dtr(false);
    lines.Rts(false);
  }
}

// --- shared port object ---

bool TCommLines::IsOpen() const { return FComm.IsOpen(); }
void TCommLines::Dtr(bool on) { CommSetDTR(FComm, on); }
void TCommLines::Rts(bool on) { CommSetRTS(FComm, on); }
void TCommLines::Break(bool on) { CommSetBreak(FComm, on); }
bool TCommLines::Cts() { return CommModemLine(FComm, 1); }
bool TCommLines::Dsr() { return CommModemLine(FComm, 2); }
void TCommLines::Settle() {
  if (FWaiter && FSettleMs > 0) FWaiter->WaitMs(-FSettleMs);
}

// --- own line ---

void TOwnComLine::Open(int32_t comNumber) {
  // A reopen first releases the old line, and the loss note is cleared so each open reports its
  // own loss.
  Close();
  Loss.Clear();
  // Kept even when nothing opens, so that a later loss note carries the COM number.
  FComNumber = comNumber;
  if (comNumber <= 0) return;
  const QString path = SerialDevicePath(CommPortName(comNumber), ExeDir);
  if (path.isEmpty()) return;
  std::unique_ptr<TSerialLine> line = NewSerialLine(path);
  // The line is kept only when Open returns 0; otherwise it is destroyed here and the port stays
  // closed.
  if (line->Open(path) == 0) FLine = std::move(line);
}

void TOwnComLine::Close() {
  if (FLine) FLine->Close();
  FLine.reset();
}

void TOwnComLine::Check(int32_t code, bool writing) {
  // Errors that LineGone does not treat as a lost line are ignored, and the line stays open.
  if (!LineGone(code)) return;
  Loss.Note(code, writing, FComNumber);
  Close();
}

void TOwnComLine::Dtr(bool on) {
  if (FLine) Check(FLine->SetDTR(on), true);
}
void TOwnComLine::Rts(bool on) {
  if (FLine) Check(FLine->SetRTS(on), true);
}
void TOwnComLine::Break(bool on) {
  if (FLine) Check(FLine->SetBreak(on), true);
}
uint32_t TOwnComLine::ModemStatus() const { return FLine ? FLine->ModemStatus() : 0; }

void TOwnComLine::WriteZero() {
  const char zero = 0;
  if (!FLine) return;
  // Write returns a negative error on failure; it is passed to Check as a positive code.
  if (const int32_t n = FLine->Write(&zero, 1); n < 0) Check(-n, true);
}

void TOwnComLine::ApplyUsbSettings() {
  if (!FLine) return;
  TLineSettings s;
  s.BaudRate = 256000;
  s.DataBits = 7;
  s.Parity = TLineParity::None;
  s.StopBits = TLineStopBits::One;
  Check(FLine->Apply(s), true);
}

// --- UART registers ---

void TUartLines::Write(uint16_t offset, uint8_t value) {
  if (!IsOpen()) return;
  for (int32_t i = 0; i < FOptions.Repeat; ++i) PortWriteByte(uint16_t(FBase + offset), value);
  // Recorded so that the whole-register mode can change one bit without reading the register back.
  if (offset == kMcr) FMcr = value;
}

uint8_t TUartLines::Read(uint16_t offset) {
  return IsOpen() ? PortReadByte(uint16_t(FBase + offset)) : 0;
}

void TUartLines::ModemControl(uint8_t bit, bool on) {
  if (!IsOpen()) return;
  // For example, with FMcr at 0x01, Rts(true) writes 0x03 and Rts(false) then writes 0x01.
  const uint8_t now = FOptions.WholeMcr ? FMcr : Read(kMcr);
  Write(kMcr, on ? uint8_t(now | bit) : uint8_t(now & ~bit));
}

void TUartLines::Break(bool on) {
  if (!IsOpen()) return;
  const uint8_t now = Read(kLcr);
  // Break on sets bit 6; break off ANDs with the model's mask, which can clear more than bit 6.
  Write(kLcr, on ? uint8_t(now | 0x40) : uint8_t(now & FOptions.BreakOffMask));
}

uint8_t TUartLines::Status() { return Read(kMsr); }

void TUartLines::Settle() {
  for (int32_t i = 0; i < FOptions.SettleReads; ++i) Read(0);
}
