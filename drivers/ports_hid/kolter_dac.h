#pragma once
// The Kolter D/A cards: the PCI-DAC 416/412 (four 16-bit outputs of a chosen range and two
// digital outputs) and the ISA card DAC-4 (four 12-bit outputs of -10..+10 V at 300h, no
// settings: its configuration shows what it is). Both write every output's code in every cycle
// and then update the outputs together.
#include <QStringList>

#include "drivers/device_labels.h"
#include "drivers/ports_hid/port_cards.h"
#include "io/device.h"

class TComboProp;

namespace kolter_dac {

class TDAOutPort : public TStoredFields<TAOutPort, TDAOutPort> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  auto StoredFields() { return std::tie(OutputRange, Unipolar); }
  // 2.5, 5 or 10 V (any other index 10 V), from 0 when unipolar, else from -max.
  void SetRange(uint8_t range);

  uint8_t OutputRange = 0;
  bool Unipolar = false;
};

class TDigitalOutPort : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kDAC416Labels{"DA", "Kolter\rPCI-DAC 416/412", "PCI-DAC 416/412"};
class TDAC416 : public TLabelled<TPortCardOf<81>, kDAC416Labels> {
 public:
  void Create() override;
  void RangeChanged();

  int32_t RangeIndex = 0;
  int32_t ModeIndex = 0;
  QStringList RangeItems;
  QStringList ModeItems;

 protected:
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;

 private:
  TDAOutPort& Outputs() const;
  TComboProp* FRangeRow = nullptr;
  TComboProp* FModeRow = nullptr;
};

class TDAC4AOutPort : public TAOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kDAC4Labels{"DAC4-", "Kolter\rDAC-4", "DAC-4"};
class TDAC4 : public TLabelled<TPortCardOf<9>, kDAC4Labels> {
 public:
  void Create() override;
  // Shows what the card is instead of a dialog and answers OK.
  int32_t ShowConfigDialog() override;
  void SetKonfigData() override;
  void SimStart() override;
};

}  // namespace kolter_dac
