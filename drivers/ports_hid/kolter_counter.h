#pragma once
// The Kolter PCI-COUNTER card: three 24-bit counters with a sign flag, three digital outputs and
// a choice of counting clock. Every start programs the clock and clears the counters; every
// cycle reads the three counts and writes the outputs.
#include <QStringList>

#include "drivers/device_labels.h"
#include "drivers/ports_hid/port_cards.h"
#include "drivers/stored_fields.h"

namespace kolter_counter {

// The pins carry signed counts, whatever their nominal range.
class TCounter1CounterPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

class TCounter1DigitalPort : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kCounter1Labels{"CNT", "Kolter\rPCI-Counter", "CNT"};
class TCounter1 : public TStoredFields<TLabelled<TPortCardOf<256>, kCounter1Labels>, TCounter1> {
 public:
  void Create() override;
  void SimStart() override;
  void ResetOutputs() override;
  auto StoredFields() { return std::tie(Oscillator); }

  uint8_t Oscillator = 2;  // 0 external, 1 4 MHz, 2 20 MHz
  int32_t OscillatorIndex = 0;
  QStringList OscillatorItems;

 protected:
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;
};

}  // namespace kolter_counter
