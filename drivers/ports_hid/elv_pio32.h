#pragma once
// The ELV PIO-32 ISA card: 32 digital outputs and 32 digital inputs on three connectors. Each
// pin is named and described by its connector and connector pin, so that the pins dialog
// doubles as a wiring table.
#include "drivers/device_labels.h"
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

inline constexpr TDeviceLabels kPIO32Labels{"PIO-", "ELV-PIO-32", "ELV-PIO-32"};
class TPIO32 : public TLabelled<TPortCardOf<5>, kPIO32Labels> {
 public:
  void Create() override;
  void BuildInfoLines() override;
};

}  // namespace elv_pio32
