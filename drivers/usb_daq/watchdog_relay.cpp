/*
 * Drives the relay card with watchdog through three registers from the base address: the output
 * port puts the relay bits on the base register and latches them with a pulse on base + 2, and the
 * input port reads four pins from base + 1. Both ports skip their exchange when CardAddressed
 * rejects the base address. The card takes the base address from its hex text, hands it to its
 * ports and claims four addresses for them.
 */
#include "drivers/usb_daq/watchdog_relay.h"

#include "core/globals.h"
#include "core/language.h"
#include "drivers/device_building.h"
#include "drivers/pin_access.h"
#include "drivers/port_card.h"
#include "io/pin_editor.h"
#include "platform/clock.h"

namespace watchdog_relay {

namespace {

// A write is made only once more than this many milliseconds have passed since the last one.
constexpr uint32_t kRefreshMs = 5;
constexpr uint32_t kStrobeMs = 2;

}  // namespace

void TWatchdogRelOutPort::Create() {
  TDOutPort::Create();
  MakeNumberedPort(*this, Lang3("Relais", "Relays", "Relais"), false,
                   Lang3("Relais ", "Relay ", "Relais "), QStringLiteral("R"), 1, 8);
}

void TWatchdogRelOutPort::SimStart() {
  TDOutPort::SimStart();
  // Starting the count at the run's start makes the first write wait one refresh interval.
  LastWriteTick = GetTickCount();
}

void TWatchdogRelOutPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  // The difference stays right across the wrap of the 32-bit tick count.
  const uint32_t now = GetTickCount();
  if (now - LastWriteTick <= kRefreshMs) return;
  LastWriteTick = now;
  // Only the low byte of the pin bits goes out, one bit per relay for the eight relays.
  PortWriteByte(BaseAddress, uint8_t(GetBits16()));
  const uint16_t control = uint16_t(BaseAddress + 2);
  // The relay byte is latched by setting the control register to 1 for kStrobeMs and then back to
  // 0.
  PortWriteByte(control, 1);
  WaitMs(kStrobeMs);
  PortWriteByte(control, 0);
}

void TWatchdogRelInPort::Create() {
  TDInPort::Create();
  MakeNumberedPort(*this, Lang3("Eingänge (220V!)", "Inputs (220V!)", "Entrées (220V!)"), true,
                   Lang3("Eingang ", "Input ", "Entrée "), Lang3("E", "I", "I"), 1, 4);
}

void TWatchdogRelInPort::MachEsJetzt() {
  if (!CardAddressed(BaseAddress)) return;
  const uint8_t s = PortReadByte(uint16_t(BaseAddress + 1));
  // Each input is one bit of the status byte; bit 0x80 reads inverted, as the parallel port's busy
  // line does, so input 3 is its negation.
  SetPinDigital(*this, 0, s & 0x20);
  SetPinDigital(*this, 1, s & 0x10);
  SetPinDigital(*this, 2, !(s & 0x80));
  SetPinDigital(*this, 3, s & 0x08);
}

void TWatchdogRel::Create() {
  TIOInterface::Create();
  Name = Lang3("Relaiskarte mit Watchdog", "Relay card with watchdog",
               "Carte relais avec watchdog");
  for (TIOPort* port : {static_cast<TIOPort*>(new TWatchdogRelOutPort),
                        static_cast<TIOPort*>(new TWatchdogRelInPort)}) {
    Ports.emplace_back(port);
    port->Create();
  }
  CompletePorts(*this);
  HelpContext = 37000;
}

// Claims base .. base + 3, covering the data, status and control registers used.
int32_t TWatchdogRel::RequestPortAccess() { return GrantCardPorts(BaseAddress, 4); }

void TWatchdogRel::getKonfigData() {
  TIOInterface::getKonfigData();
  PinPortDlg().PinEdit->SetPortliste(&Ports);
  if (TDefault_Dlg* d = PropDialog()) AddParallelPortRows(*d->Props, BaseAddressText);
}

void TWatchdogRel::SetKonfigData() {
  // The ports read BaseAddress themselves, so it is passed on before the base class applies the
  // rest.
  BaseAddress = HexToWord(BaseAddressText);
  PropagateBaseAddress();
  TIOInterface::SetKonfigData();
}

QString TWatchdogRel::BiboName() {
  return Lang3("HYGROSENS-Relais\rmit Watchdog", "HYGROSENS-Relay\rwith Watchdog",
               "Relais HYGROSENS\ravec Watchdog");
}
QString TWatchdogRel::Beschriftung() {
  return Lang3("HYGROSENS Relais", "HYGROSENS relay", "Relais HYGROSENS");
}

}  // namespace watchdog_relay
