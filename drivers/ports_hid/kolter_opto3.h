#pragma once
// The Kolter Opto-3 card: 16 opto outputs and 16 opto inputs on a 37-pin connector; every pin
// is described by its connector pin, so that the pins dialog doubles as a wiring table. A zero
// written to base + 4 comes before every output write and every input read.
#include "drivers/device_labels.h"
#include "drivers/ports_hid/port_cards.h"

namespace kolter_opto3 {

class TOpto3DOutPort : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

// The card reads an active input as a clear bit.
class TOpto3DInPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kOpto3Labels{"Opto3-", "Kolter\rOpto3", "Kolter - Opto3"};
class TOpto3 : public TLabelled<TPortCardOf<7>, kOpto3Labels> {
 public:
  void Create() override;
};

}  // namespace kolter_opto3
