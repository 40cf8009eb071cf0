/*
 * Each cycle visits one relay of the serial card, in turn 1 .. 8, reading relay k from pin k - 1.
 * A byte goes out only when that pin's level differs from what was last written to it.
 */
#include "drivers/ports_hid/usb_relay.h"

#include "core/globals.h"
#include "core/language.h"
#include "drivers/pin_access.h"

void TTezmelRelaisOutPort::Create() {
  TSerialPort::Create();
  MakeNumberedPort(*this, Translate(QStringLiteral("Relais")), false,
                   Lang3("Relais ", "Relay ", "Relais "), QStringLiteral("RL"), 1, 8);
}

void TTezmelRelaisOutPort::MachEsJetzt() {
  if (!CommOpen(*this)) return;
  // A fresh port starts at relay 1.
  if (NextRelay == 0) NextRelay = 1;
  const uint8_t k = NextRelay;
  if (TPin* pin = PinAt(*this, k - 1u)) {
    const bool level = pin->IsHigh();
    if (pin->WriteDue(level)) {
      // Relay k on sends k + 128 and off sends k; for example, relay 3 on gives 131.
      CommSend(*Comm, {uint8_t(level ? k + 128 : k)});
      pin->TakeWritten(level);
    }
  }
  NextRelay = k >= 8 ? 1 : uint8_t(k + 1);
  WaitMs(10);
}

void TTezmelRelais::Create() {
  TComIntegerDevice::Create();
  Name = Lang3("Tezmel USB-Relaiskarte", "Tezmel USB relay card", "Carte relais USB Tezmel");
  ReplacePorts<TTezmelRelaisOutPort>(*this);
  HelpContext = 37000;
}

void TTezmelRelais::InitLineSettings(TCate& comm) {
  TComIntegerDevice::InitLineSettings(comm);
  // 9600 baud, no parity, one stop bit.
  SetModuleLine(comm, ___9600, None, _1);
  comm.BisteGDM = false;
}
