/*
 * Feeds the frames of four segment-sending meters through the shared decoders into channel 1 and
 * the display via TakeReading. The VC 8x0 decodes the whole Frame. The VA18B and DT 4000 ZC sync
 * on sequence number 1 with ReadAndSync and take 14-byte frames, the first on watchdog ticks and
 * the second on each receive. The VC 608 first unpacks bracketed character pairs into Frame.
 */
#include "drivers/serial/meters/segment_meters.h"

#include "drivers/serial/meters/segment_decoders.h"

namespace {

constexpr int32_t kFrameBytes = 14;
// Bytes kept while no complete frame has come: a few frames, the newest.
constexpr qsizetype kPendingCap = 4 * 40;

}  // namespace

void TakeReading(TMultimeter& meter, const TMeterReading& reading) {
  if (!reading.Valid) return;
  meter.SetValue(1, reading.Value);
  meter.SetDisplayText(reading.Display);
}

void TVC8x0::Create() {
  TSerialMultimeter::Create();
  SetLine(___2400, _8, None, _1);
}

void TVC8x0::ParseFrame() { TakeReading(*this, DecodeVC8x0(Frame)); }

void TSyncedSegmentMeter::ParseFrame() {
  TakeReading(*this, DecodeVA18B(Frame.left(kFrameBytes), IsDT4000()));
}

// After each read Frame is cut to the newest 160 bytes; the sync loop stops with one byte left
// even if its high nibble is not 1, so a lone stray byte waits for the next call.
void TSyncedSegmentMeter::ReadAndSync() {
  while (ReadWaiting(Frame) > 0) CapBuffer(Frame, kPendingCap);
  while (Frame.size() >= 2 && (uint8_t(Frame[0]) >> 4) != 1) Frame.remove(0, 1);
}

void TVA18B::Create() {
  TSyncedSegmentMeter::Create();
  // With no receive handler, the 300 ms watchdog ticks are the only reader of the port.
  Comm->OnRxChar = nullptr;
  WatchdogTimer.SetInterval(300);
  SetLine(___2400, _8, None, _1);
}

void TVA18B::WatchdogTick() {
  if (!Comm->IsOpen()) return;
  ReadAndSync();
  while (Frame.size() >= kFrameBytes) {
    DataValid = true;
    FrameSeen = true;
    ParseFrame();
    Frame.remove(0, kFrameBytes);
  }
  // A tick without a frame counts a miss; the tenth in a row (3 s at 300 ms) zeroes the values and
  // clears DataValid once, and Misses then stays at 10 until a frame resets it.
  if (FrameSeen) {
    FrameSeen = false;
    Misses = 0;
  } else if (Misses < 10 && ++Misses == 10) {
    ZeroValues();
    DataValid = false;
  }
}

void TDT_4000ZC::Create() {
  TSyncedSegmentMeter::Create();
  WatchdogTimer.SetInterval(3000);
  Comm->SetBaudRate(___2400);
}

void TDT_4000ZC::DataReceived() {
  ReadAndSync();
  if (Frame.size() >= kFrameBytes) {
    DataValid = true;
    FrameSeen = true;
    ParseFrame();
    Frame.clear();
  }
}

void THC608::Create() {
  TSerialMultimeter::Create();
  Comm->SetBaudRate(___9600);
  Comm->SetDatabits(_7);
  Comm->SetStopbits(_1);
  Comm->SetParity(None);
  ReadTimer.SetEnabled(false);
  WatchdogTimer.SetEnabled(false);
}

void THC608::DataReceived() {
  DataValid = true;
  FrameSeen = true;
  ReadWaiting(Pending, 1000);
  CapBuffer(Pending, kPendingCap);
  for (;;) {
    const qsizetype b = Pending.indexOf(']');  // 0-based; the text's position b + 1
    if (b < 0) return;
    // From the character after the leading "[" up to and including the one after "]".
    const QByteArray raw = Pending.mid(1, b + 1);
    Frame.clear();
    for (qsizetype k = 0; 2 * k + 1 < raw.size(); ++k)
      Frame.append(char((uint8_t(raw[2 * k + 1]) * 16 + uint8_t(raw[2 * k])) & 0xFF));
    ParseFrame();
    // The character after "]" went into this frame and stays at the head of Pending, where the
    // next frame's mid(1, …) skips it.
    Pending.remove(0, b + 1);
  }
}

void THC608::ParseFrame() {
  int32_t point = 0;
  const TMeterReading reading = DecodeHC608(Frame, point);
  if (!reading.Valid) return;
  // Only two frames in a row with the point in one place make a reading.
  if (point != LastPointState) {
    LastPointState = point;
    return;
  }
  TakeReading(*this, reading);
}
