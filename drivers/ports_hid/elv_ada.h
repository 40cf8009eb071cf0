#pragma once
// The ELV ISA converter cards ADA16-2 and ADA8, eight analog outputs and eight analog inputs
// each. The ADA16-2 refreshes one 12-bit output per cycle and advances one conversion of
// selectable resolution per cycle; its inputs are sign and magnitude. The ADA8 needs two cycles
// per 8-bit output (write, then latch) and converts all eight inputs in every cycle.
#include "drivers/device_labels.h"
#include "drivers/ports_hid/port_cards.h"

namespace elv_ada16_2 {

class TADA162AOutPort : public TAOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;

  uint8_t OutChannel = 0;  // the channel refreshed next, 0 at every start
};

class TADA162AInPort : public TAInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;
  void writeToStream(TStream& stream, TWriter& writer) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  // 16 bits (0) down to 9 bits (7): the raw maximum of every pin.
  void SetResolution(uint8_t index);

  uint8_t Resolution = 0;
  uint8_t InChannel = 0;
  bool Started = false;
  uint8_t Status = 0;

 private:
  void Command();
};

inline constexpr const char* kResolutionItems[] = {"16 Bit", "15 Bit", "14 Bit", "13 Bit",
                                                   "12 Bit", "11 Bit", "10 Bit", "  9 Bit"};
inline constexpr TChoiceRow kResolutionRow{"Auflösung", 90, kResolutionItems};

inline constexpr TDeviceLabels kADA162Labels{"ADA16-", "ELV ADA 16-2", "ELV ADA 16-2"};
class TADA162 : public TLabelled<TChoiceCard<TPortCardOf<7>, kResolutionRow>, kADA162Labels> {
 public:
  void Create() override;
  void SimStart() override;

 protected:
  uint8_t Choice() const override;
  void TakeChoice(uint8_t choice) override;

 private:
  TADA162AInPort& Inputs() const;
};

}  // namespace elv_ada16_2

namespace elv_ada8 {

// The last byte written to the control register of any ADA8: bit 6 the output latch strobe,
// bits 0..2 the output channel, bits 3..5 the input channel. One for the whole program: every
// ADA8 writes what the others left in it.
inline uint8_t AdaControlLatch = 0;

class TADA8AOutPort : public TAOutPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;

  uint8_t OutChannel = 0;
  bool LatchPending = false;
};

class TADA8AInPort : public TAInPort {
 public:
  void Create() override;
  void MachEsJetzt() override;
  void SimStart() override;

  uint8_t InChannel = 0;
};

inline constexpr TDeviceLabels kADA8Labels{"ADA8-", "ELV - ADA 8", "ELV - ADA 8"};
class TADA8 : public TLabelled<TPortCardOf<7>, kADA8Labels> {
 public:
  void Create() override;
  void SimStart() override;
};

}  // namespace elv_ada8
