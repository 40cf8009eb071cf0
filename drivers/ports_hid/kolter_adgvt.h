#pragma once
// The Kolter ADGVT ISA card: 16 analog inputs whose converter hands its 16-bit result out bit
// by bit. One converter step per cycle; every register write goes out six times in a row, which
// stretches the pulses for the card's slow interface.
#include "drivers/device_labels.h"
#include "drivers/ports_hid/port_cards.h"
#include "io/device.h"

namespace kolter_adgvt {

class TADGVTAInPort : public TStoredFields<TAInPort, TADGVTAInPort> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  auto StoredFields() { return std::tie(InputRange); }
  // ±10/3 V (0), ±5 V (1), ±10 V (2 and any other).
  void SetRange(uint8_t range);

  uint8_t InputRange = 2;
  TConverterSteps Steps;
};

inline constexpr const char* kADGVTRangeItems[] = {"+/- 3.3 Volt", "+/- 5 Volt", "+/- 10 Volt"};
inline constexpr TChoiceRow kADGVTRangeRow{"Bereich", 160, kADGVTRangeItems};

inline constexpr TDeviceLabels kADGVTLabels{
    "ADGVT-", "Kolter\rADGVT 12/16 (ISA)", "Kolter - ADGVT 12/16 Bit"};
class TADGVT : public TLabelled<TChoiceCard<TPortCard, kADGVTRangeRow>, kADGVTLabels> {
 public:
  void Create() override;
  void SimStart() override;
  void ResetOutputs() override;
  int32_t RequestPortAccess() override;

 protected:
  uint8_t Choice() const override;
  void TakeChoice(uint8_t choice) override;

 private:
  TADGVTAInPort& Inputs() const;
};

}  // namespace kolter_adgvt
