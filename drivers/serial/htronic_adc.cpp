/*
 * Polls the eight-channel analog module by alternating between sending "s9" and collecting its
 * 17-byte answer. Awaiting picks which of the two a turn does, and Request decides whether the
 * turn goes ahead and whether a finished answer is applied. Eight byte pairs become the raw pin
 * values. SimStart clears the partial packet, purges the line and resets both flags, so a run
 * never starts halfway through an answer.
 */
#include "drivers/serial/htronic_adc.h"

#include "core/globals.h"
#include "drivers/device_building.h"

namespace {
constexpr qsizetype kPacketSize = 17;
}

void THTronic_USB_ModulAInPort::Create() {
  TSerialPort::Create();
  Name = PortKindName(TPortKind::AnalogueInputs);
  const QString channel = Lang3("Kanal ", "Channel ", "Canal ");
  for (int i = 0; i < 8; ++i) {
    TPin& pin = AddPin(channel + QString::number(i), QStringLiteral("IN%1").arg(i), 0, 2.047L, false);
    pin.RawMin = 0;
    pin.RawMax = 1023;
  }
  SetInputPort(true);
}

void THTronic_USB_ModulAInPort::SendRequest() {
  Request.Begin(Packet);
  ::SendRequest(*Comm, "s9");
  Awaiting = true;
}

void THTronic_USB_ModulAInPort::ReceivePacket() {
  // Only the packet's own bytes: those after it begin the next answer.
  if (ReadWaiting(*Comm, Packet, kPacketSize - int32_t(Packet.size())) < 1) return;
  // A packet that is still short leaves Awaiting set, so the next turn reads on into the same
  // packet.
  if (Packet.size() < kPacketSize) return;
  if (Request.Trusted())
    for (size_t i = 0; i < 8 && i < Pins.size(); ++i) {
      // Channel i uses bytes 2i and 2i+1, and only the two low bits of the high byte count: hi
      // 0x02 and lo 0x10 give 2*256+16 = 528, within RawMax 1023.
      const auto hi = uint8_t(Packet[qsizetype(2 * i)]), lo = uint8_t(Packet[qsizetype(2 * i + 1)]);
      Pins[i]->SetFromRaw(uint16_t((hi & 3) * 256 + lo));
    }
  Packet.clear();
  Awaiting = false;
}

void THTronic_USB_ModulAInPort::MachEsJetzt() {
  if (!Comm || !Comm->IsOpen()) return;
  // A short answer would hold the module for the rest of the run: it is given up.
  Request.Turn(*Comm, Awaiting, [this] { Awaiting ? ReceivePacket() : SendRequest(); }, [] {});
}

void THTronic_USB_ModulAInPort::SimStart() {
  Packet.clear();
  TSerialPort::SimStart();
  if (Comm) PurgeAtStart(*Comm);
  Awaiting = false;
  Request.Clear();
}

void THTronic_USB_Modul::Create() {
  CreateWithPort<THTronic_USB_ModulAInPort>(QStringLiteral("H-TRONIC"));
}

void THTronic_USB_Modul::InitLineSettings(TCate& comm) {
  TComByteDevice::InitLineSettings(comm);
  SetLine(comm, _115200, _8, None, _1, false);
}
