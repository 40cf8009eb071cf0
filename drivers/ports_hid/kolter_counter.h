#pragma once
// The Kolter PCI-COUNTER card: three 24-bit counters with a sign flag, three digital outputs and
// a choice of counting clock. Every start programs the clock and clears the counters; every
// cycle reads the three counts and writes the outputs.
#include "drivers/device_labels.h"
#include "drivers/ports_hid/port_cards.h"
#include "io/device.h"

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

inline constexpr const char* kOscillatorItems[] = {"Ext. via [21]", "4 MHz (Option)", "20MHz"};
inline constexpr TChoiceRow kOscillatorRow{"Oszillator", 100, kOscillatorItems};

inline constexpr TDeviceLabels kCounter1Labels{"CNT", "Kolter\rPCI-Counter", "CNT"};
class TCounter1
    : public TStoredFields<
          TLabelled<TChoiceCard<TPortCardOf<256>, kOscillatorRow>, kCounter1Labels>, TCounter1> {
 public:
  void Create() override;
  void SimStart() override;
  void ResetOutputs() override;
  // The card's register offsets up to FFh would wrap past FFFFh onto other ports from a base
  // above FF00h: the dialogs refuse one, and one given by the hardware INI file or stored by an
  // earlier build is held to FF00h. A record read so tells its reader (TReader::NoteValueHeld).
  uint16_t HighestBaseAddress() const override;
  void LoadFromIni(TIniFile& ini, const QString& section) override;
  void readFromStream(TStream& stream, TReader& reader) override;
  // A clock the card has not (from a damaged record) is refused: its code would go to the card.
  auto StoredFields() { return std::tuple(TRangedInteger{Oscillator, 0, 2}); }

  int32_t Oscillator = 2;  // 0 external, 1 4 MHz, 2 20 MHz

 protected:
  uint8_t Choice() const override { return uint8_t(Oscillator); }
  // The new clock reaches the card at the next start.
  void TakeChoice(uint8_t choice) override { Oscillator = choice; }

 private:
  // True when the base was above FF00h.
  bool HoldBase();
};

}  // namespace kolter_counter
