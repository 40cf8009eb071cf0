#pragma once
// The eight-relay USB card that presents itself as a COM port: one byte per relay change (and per
// relay at its first visit in a run), the relay number with bit 7 set for on. One relay is
// visited per exchange, each exchange followed by a 10 ms wait in which the circuit runs on.
#include "drivers/serial_module.h"

class TTezmelRelaisOutPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

  uint8_t NextRelay = 0;  // 1 .. 8; 0 counts as 1
};

inline constexpr TDeviceLabels kTezmelRelaisLabels{
    "UREL1-",
    {"Tezmel\rUSB-Relaiskarte", "Tezmel\rUSB relay card", "Tezmel\rCarte relais USB"},
    {"USB-Relaiskarte", "USB relay card", "Carte relais USB"}};
class TTezmelRelais : public TLabelled<TComIntegerDevice, kTezmelRelaisLabels> {
 public:
  void Create() override;
  void InitLineSettings(TCate& comm) override;
};
