#pragma once
// The eight-relay USB card that presents itself as a COM port: one byte per relay change, the
// relay number with bit 7 set for on. One relay is visited per exchange, each exchange followed
// by a 10 ms wait in which the circuit runs on.
#include "drivers/serial_module.h"

class TTezmelRelaisOutPort : public TSerialPort {
 public:
  void Create() override;
  void MachEsJetzt() override;

  uint8_t NextRelay = 0;  // 1 .. 8; 0 counts as 1
};

class TTezmelRelais : public TComIntegerDevice {
 public:
  void Create() override;
  QString Praefix() override { return QStringLiteral("UREL1-"); }
  QString BiboName() override;
  QString Beschriftung() override;
  void InitLineSettings(TCate& comm) override;
};
