#pragma once
// A parallel port on the simulated register map: the data and control registers keep what is
// written, the status register answers from a script (one byte per read, the last one repeats).
#include <deque>

#include "tests/fakes/register_model.h"

class TLptModel : public TRegisterModel {
 public:
  explicit TLptModel(uint16_t base) : TRegisterModel(base, 4) {}
  uint8_t Read(uint16_t port) override {
    switch (port - Base) {
      case 0: return Data;
      case 1:
        if (Status.size() > 1) {
          const uint8_t s = Status.front();
          Status.pop_front();
          return s;
        }
        return Status.empty() ? 0 : Status.front();
      case 2: return Control;
      default: return 0xFF;
    }
  }
  void Write(uint16_t port, uint8_t value) override {
    if (port == Base) Data = value;
    if (port == Base + 2) Control = value;
  }
  uint8_t Data = 0;
  uint8_t Control = 0;
  std::deque<uint8_t> Status;
};
