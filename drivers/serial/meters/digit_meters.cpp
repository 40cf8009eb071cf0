/*
 * Sets up the line of two digit-code meters and hands their frames to the shared decoders. The
 * MS-1280's read timer is started by its first data.
 */
#include "drivers/serial/meters/digit_meters.h"

#include "core/globals.h"
#include "drivers/serial/meters/digit_decoders.h"
#include "drivers/serial/meters/segment_meters.h"

void TVC9x0::Create() {
  TSerialMultimeter::Create();
  Comm->SetBaudRate(___2400);
  Comm->SetDatabits(_8);
  Comm->SetStopbits(_1);
  Comm->SetParity(None);
}

void TVC9x0::ParseFrame() { TakeReading(*this, DecodeVC9x0(Frame)); }

void TMetexMS1280::Create() {
  TSerialMultimeter::Create();
  Comm->SetBaudRate(___9600);
  SetKanalAnz(3);
  NameOverrange(3);
  Comm->SetDatabits(_8);
  Comm->SetStopbits(_1);
  ReadTimer.SetInterval(200);
  Comm->SetPort(NoPort);
}

void TMetexMS1280::DataReceived() {
  DataValid = true;
  if (!ReadTimer.Enabled()) ReadTimer.SetEnabled(true);
}

void TMetexMS1280::ParseFrame() {
  // An oversized frame empties the line buffers and shows dashes. The frame is cleared on every
  // path, including an invalid decode.
  if (Frame.size() > 9) {
    Comm->PurgeBuffers();
    SetDisplayText(QStringLiteral("----"));
    DataValid = false;
  } else if (const TMS1280Reading r = DecodeMS1280(Frame); r.Valid) {
    // Channel 3 reports overrange as 5 or 0. Channel 1 keeps its last value while the main display
    // shows O.L.
    SetValue(3, r.Overrange ? 5.0 : 0.0);
    if (!r.Overrange) SetValue(1, r.Main);
    SetDisplayText(r.Display);
    if (r.SubValid) SetValue(2, r.Sub);
  }
  Frame.clear();
}
