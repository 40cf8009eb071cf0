#include "drivers/ports_hid/rf_receivers.h"

#include "core/globals.h"
#include "core/property_dialog.h"
#include "drivers/pin_access.h"
#include "drivers/serial/meters/multimeter.h"

namespace {

constexpr uint8_t kStart = 0x02, kEnd = 0x03, kEscape = 0x10;
// A frame is 8 bytes, a few more when escaped; noise without an end byte keeps a few frames.
constexpr qsizetype kFrameCap = 64;
constexpr qsizetype kTelegram = 14;

}  // namespace

// ---- ELV SLA1 ----

void TELV_SLA1DInPort::Create() {
  TSerialDInPort::Create();
  MakeNumberedPort(*this, Lang3("Digitaleingänge", "Digital inputs", "Entrées digitales"), true,
                   Lang3("Eingang ", "Input ", "Entrée "), QStringLiteral("SL"), 1, 4);
}

void TELV_SLA1DInPort::TakeByte(uint8_t b) {
  // A single escape byte is dropped, the second of two kept.
  if (!(b == kEscape && PreviousByte != kEscape)) Frame.append(char(b));
  if (b == kEnd && PreviousByte != kEscape) {
    // Start byte, channel, two unused bytes, the value as a signed 32-bit little-endian
    // number in hundredths. A frame too short or naming a fifth channel touches no pin.
    if (Frame.size() >= 8 && uint8_t(Frame[0]) == kStart && uint8_t(Frame[1]) < Pins.size()) {
      uint32_t v = 0;
      for (int i = 7; i >= 4; --i) v = v << 8 | uint8_t(Frame[i]);
      SetPinValue(*this, uint8_t(Frame[1]), Extended(int32_t(v)) / 100);
    }
    Frame.clear();
  }
  CapBuffer(Frame, kFrameCap);
  PreviousByte = b;
}

void TELV_SLA1::getKonfigData() {
  if (TDefault_Dlg* d = PropDialog()) d->Props->AddCaptionProp(QStringLiteral("BAUDRATE => 9600"));
  TComByteDevice::getKonfigData();
}

// ---- Voltcraft IR-365 RF ----

void TIR365RFPort::Create() {
  TSerialPort::Create();
  Name = QStringLiteral("Data");
  AddPin(QStringLiteral("Temp."), QStringLiteral("T"), -50, 1050, false);
  AddPin(QStringLiteral("°C/°F"), QStringLiteral("C/F"), 0, 5, false);
  AddPin(QStringLiteral("Mode"), QStringLiteral("MOD"), 0, 15, false);
  SetInputPort(true);
}

void TIR365RFPort::SimStart() {
  TSerialPort::SimStart();
  Nibbles.clear();
  if (Comm) PurgeAtStart(*Comm);
}

void TIR365RFPort::TakeByte(uint8_t b) {
  Nibbles.append(char(b & 15));
  if ((b & 0xE0) == 0xE0 && Nibbles.size() >= kTelegram) {
    if (Nibbles.size() == kTelegram) {
      const auto n = [this](int i) { return int32_t(Nibbles[i]); };
      SetPinValue(*this, 2, n(1));
      int32_t x = n(5) + 16 * n(4) + 256 * n(7) + 4096 * n(6);
      if (n(9) & 1) x = -x;
      SetPinValue(*this, 0, Extended(x) / 10);
      SetPinDigital(*this, 1, n(9) & 4);
    }
    Nibbles.clear();
  }
  CapBuffer(Nibbles, 4 * kTelegram);
}
