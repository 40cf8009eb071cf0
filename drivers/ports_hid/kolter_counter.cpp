/*
 * Drives the PCI-COUNTER card by direct port I/O, with each of the three counters in its own
 * 32-register block. Every cycle the counter port reads each block's three count bytes and its
 * sign flag, and the digital port writes three output bits to base + FCh. Each start goes through
 * ResetOutputs, which writes the clock code to base + F8h and zeroes the first register of every
 * block. Loading from INI or stream holds the base to FF00h at most.
 */
#include "drivers/ports_hid/kolter_counter.h"

#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "drivers/serial_module.h"

namespace kolter_counter {

namespace {

constexpr uint16_t kClockSource = 0xF8, kOutputs = 0xFC;
// The last base whose 256 registers end at FFFFh.
constexpr uint16_t kLastBase = 0xFF00;
// Counter k's block starts 32 registers after the previous one: 00h, 20h and 40h for k = 0, 1, 2.
constexpr uint16_t Block(int k) { return uint16_t(32 * k); }

}  // namespace

void TCounter1CounterPort::Create() {
  TDInPort::Create();
  MakeNumberedPort(*this, Lang3("Zählereingänge", "Counter inputs", "Entrées compteur"), true,
                   Lang3("Zähler ", "Counter ", "Compteur "), QStringLiteral("Z"), 1, 3);
}

void TCounter1CounterPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  for (int k = 0; k < 3; ++k) {
    const uint16_t block = uint16_t(BaseAddress + Block(k));
    PortReadByte(block);  // read before the count, not used
    // The bytes at +4, +8 and +12 are the low, middle and high bytes; for example 01h, 02h, 03h
    // give 030201h = 197121.
    const int32_t count = PortReadByte(uint16_t(block + 4)) |
                          PortReadByte(uint16_t(block + 8)) << 8 |
                          PortReadByte(uint16_t(block + 12)) << 16;
    SetPinValue(*this, size_t(k), count);
    // A non-zero flag at +16 overwrites the count just set with its negative, so the pin briefly
    // holds the unsigned value.
    if (PortReadByte(uint16_t(block + 16)) != 0) SetPinValue(*this, size_t(k), -count);
  }
}

void TCounter1DigitalPort::Create() {
  TDOutPort::Create();
  MakeNumberedPort(*this, Lang3("Digitalausgänge", "Digital outputs", "Sorties digitales"), false,
                   QStringLiteral("Out "), QStringLiteral("DIO"), 1, 3);
}

void TCounter1DigitalPort::MachEsJetzt() {
  // Only bits 0..2 of the pins go out; the rest of the byte is zero.
  if (CardAddressed(BaseAddress))
    PortWriteByte(uint16_t(BaseAddress + kOutputs), uint8_t(GetBits16() & 7));
}

void TCounter1::Create() {
  TPortCard::Create();
  Name = QStringLiteral("Kolter PCI-COUNTER");
  Oscillator = 2;
  ReplacePorts<TCounter1CounterPort, TCounter1DigitalPort>(*this, 0xC000);
}

bool TCounter1::HoldBase() {
  // For example, a base of FF00h is kept, while FF01h becomes FF00h and the ports get the new
  // base.
  if (BaseAddress <= kLastBase) return false;
  BaseAddress = kLastBase;
  PropagateBaseAddress();
  return true;
}

uint16_t TCounter1::HighestBaseAddress() const { return kLastBase; }

void TCounter1::LoadFromIni(TIniFile& ini, const QString& section) {
  TStoredFields::LoadFromIni(ini, section);
  HoldBase();
}

void TCounter1::readFromStream(TStream& stream, TReader& reader) {
  TStoredFields::readFromStream(stream, reader);
  // Only the stream reader learns of the change; an INI load holds the base silently.
  if (HoldBase()) reader.NoteValueHeld();
}

void TCounter1::SimStart() {
  TPortCard::SimStart();
  ResetOutputs();
}

void TCounter1::ResetOutputs() {
  if (CardAddressed(BaseAddress)) {
    // The card's code is one above the row index: external 0 sends 1, and 20 MHz (2) sends 3.
    PortWriteByte(uint16_t(BaseAddress + kClockSource), uint8_t(Oscillator + 1));
    for (int k = 0; k < 3; ++k) PortWriteByte(uint16_t(BaseAddress + Block(k)), 0);
  }
  TPortCard::ResetOutputs();
}

}  // namespace kolter_counter
