#pragma once
// The Kolter AD12LC ISA card: 16 analog inputs on a 12-bit converter (0..5 V or ±2.5 V) and
// eight digital lines, which are port A of an 8255 on the card. The converter advances one step
// per cycle; the 8255's control word, written at every start, sets the lines' direction.
#include <QStringList>

#include "drivers/device_labels.h"
#include "drivers/ports_hid/port_cards.h"
#include "drivers/ports_hid/ppi_8255.h"
#include "io/device.h"

namespace kolter_ad12lc {

class TAD12AInPort : public TStoredFields<TAInPort, TAD12AInPort> {
 public:
  void Create() override;
  void MachEsJetzt() override;
  auto StoredFields() { return std::tie(Unipolar); }
  // 0..5 V, or offset binary over -2.5..2.5 V.
  void SetUnipolar(bool unipolar);

  bool Unipolar = true;
  TConverterSteps Steps;
};

// Port A of the card's 8255: the byte at the base address, read or written every cycle.
// The card's 8255 port A under the card's own port and pin names.
class TAD12DigitalPort : public ppi8255::T8255PortA {
 public:
  void Create() override;
  void SetInput() override;
  void SetOutput() override;

 private:
  void NamePins();
};

inline constexpr TDeviceLabels kAD12LCLabels{"AD12-", "Kolter\rAD12LC", "Kolter - AD12LC"};
class TAD12LC : public TStoredFields<TLabelled<TPortCardOf<8>, kAD12LCLabels>, TAD12LC> {
 public:
  void Create() override;
  void SimStart() override;
  void ResetOutputs() override;
  void SetKonfigData() override;
  auto StoredFields() { return std::tie(ControlWord); }

  // The 8255 mode word: 98h with the lines as inputs, 88h as outputs.
  uint8_t ControlWord = 0x98;
  int32_t AnalogMode = 0;        // 0 unipolar, 1 bipolar
  int32_t DigitalDirection = 0;  // 0 input, 1 output
  QStringList DirectionItems;
  QStringList ModeItems;

 protected:
  void AddRows(TPropScrollbox& props) override;
  void TakeRows() override;

 private:
  TAD12AInPort& Analog() const;
  TAD12DigitalPort& Digital() const;
};

}  // namespace kolter_ad12lc
