#pragma once
// The Kolter PCI analog cards PCI-AD, PCI-AD/DA, PCI-DA and PCI-ADGVT. The type decides the
// ports, the input range (set by jumpers on the card) the inputs' scale. The inputs are
// converted one channel at a time, one converter step per cycle; the four 12-bit outputs are
// written as byte pairs and updated together by a read.
#include <QStringList>

#include "drivers/ports_hid/port_cards.h"

class TComboProp;

namespace kolter_analog {

enum TAnalogCardType : uint8_t { PciAD, PciADDA, PciDA, PciADGVT };

class TADInPort : public TAInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  // Every input's scale; any index above 5 is ±10 V.
  void SetRange(uint8_t range);

  double SettleTime = 0.05;  // ms
  TConverterSteps Steps;
};

class TDAOutPort : public TAOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

class TDigitalOutPort : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

class TDigitalInPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kPCIAnalogkarteLabels{
    "PCI-A-",
    {"Kolter\rPCI-Analogkarte", "Kolter\rPCI-AD/DA card", "Carte PCI-AN/NA\rKolter"},
    {"Kolter PCI-Analog", "Kolter PCI-AD/DA", "Kolter PCI-AN/NA"}};
class TPCIAnalogkarte : public TLabelled<TPortCardOf<61, TTypedPortCard>, kPCIAnalogkarteLabels> {
 public:
  void Create() override;
  // The types of TAnalogCardType.
  void BuildPorts(uint8_t type) override;
  int32_t TypeCount() const override { return PciADGVT + 1; }
  void RangeChanged();

  uint8_t InputRange = 0;
  int32_t RangeIndex = 0;
  QStringList RangeItems;

 protected:
  void AddRows(TPropScrollbox& props) override;
  void TypeChanged() override;
  // The input range follows the type.
  void WriteTypeSettings(TWriter& writer) override;
  void ReadTypeSettings(TReader& reader) override;
  void TakeRows() override;

 private:
  // The input port, first of every type but PCI-DA.
  TADInPort* InputPort() const;
  void ApplyRange();
  TComboProp* FRangeRow = nullptr;  // valid while the dialog is open
};

}  // namespace kolter_analog
