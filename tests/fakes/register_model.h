#pragma once
// A device's registers on the simulated register map: the model answers for base .. base +
// count - 1 from its construction on.
#include <cstdint>

#include "platform/port_io.h"

class TRegisterModel : public TPortModel {
 public:
  TRegisterModel(uint16_t base, uint16_t count) : Base(base) {
    SimulatedPorts()->Attach(base, uint16_t(base + count - 1), this);
  }
  uint16_t Base;
};
