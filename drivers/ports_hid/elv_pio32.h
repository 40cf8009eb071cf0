#pragma once
// The ELV PIO-32 ISA card: 32 digital outputs and 32 digital inputs on three connectors. Each
// pin is named and described by its connector and connector pin, so that the pins dialog
// doubles as a wiring table.
#include "drivers/ports_hid/port_cards.h"

namespace elv_pio32 {

class TPIO32DOutPort : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

class TPIO32DInPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

class TPIO32 : public TPortCard {
 public:
  void Create() override;
  void BuildInfoLines() override;
  int32_t RequestPortAccess() override;
  QString Praefix() override { return QStringLiteral("PIO-"); }
  QString BiboName() override { return QStringLiteral("ELV-PIO-32"); }
  QString Beschriftung() override { return BiboName(); }
};

}  // namespace elv_pio32
