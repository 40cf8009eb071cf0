#pragma once
// The HYGROSENS relay card with watchdog on a parallel port: the relay byte on the data
// register, latched by a strobe pulse on the control register and written again at most every
// 5 ms while the run lasts (the watchdog drops the relays when the writes stop); four mains
// inputs on the status register.
#include "io/device.h"

namespace watchdog_relay {

class TWatchdogRelOutPort : public TDOutPort {
 public:
  void Create() override;
  void SimStart() override;
  void MachEsJetzt() override;

  uint32_t LastWriteTick = 0;
};

class TWatchdogRelInPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

class TWatchdogRel : public TIOInterface {
 public:
  void Create() override;
  int32_t RequestPortAccess() override;
  void getKonfigData() override;
  void SetKonfigData() override;
  QString Praefix() override { return QStringLiteral("Rel-"); }
  QString BiboName() override;
  QString Beschriftung() override;
};

}  // namespace watchdog_relay
