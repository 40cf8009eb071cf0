#pragma once
// The Kolter PCI digital cards: relay cards with 8 or 16 relays, 16 relays with 16 opto inputs,
// and 16 inputs with 16 outputs in TTL or opto form. The user picks the type, which decides the
// ports; outputs go out as one word at the base address, inputs come in as the bytes at base + 4
// and base + 5.
#include "drivers/device_labels.h"
#include "drivers/ports_hid/port_cards.h"

namespace kolter_digital {

class TRel8Port : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

class TRel16Port : public TDOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

class TTTL16OutPort : public TRel16Port {
 public:
  void Create() override;
};

class TOpto16OutPort : public TRel16Port {
 public:
  void Create() override;
};

class TTTL16InPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

// An energised opto input reads 0 at the card.
class TOpto16InPort : public TDInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
};

inline constexpr TDeviceLabels kPCIDigitalkarteLabels{
    "PCI-D-",
    {"Kolter\rPCI-Digitalkarte", "Kolter\rPCI-digital card", "Carte digitale PCI\rKolter"},
    "Kolter PCI-Digital"};
class TPCIDigitalkarte
    : public TLabelled<TPortCardOf<6, TTypedPortCard>, kPCIDigitalkarteLabels> {
 public:
  void Create() override;
  // Types 0 .. 4.
  void BuildPorts(uint8_t type) override;
  int32_t TypeCount() const override { return 5; }

 protected:
  void AddRows(TPropScrollbox& props) override;
};

}  // namespace kolter_digital
