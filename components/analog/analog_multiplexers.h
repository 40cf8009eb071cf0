#pragma once
// Analog multiplexer (one of 2, 4, 8 or 16 analog inputs to "A") and analog demultiplexer
// ("IN" to one of 2, 4, 8 or 16 outputs, the others at 0.0). The channel count follows from
// the pin counts.
#include <cstdint>

#include "components/analog/analog_base.h"

// The channel setting both share: index 0 .. 3 for 2, 4, 8 and 16 channels.
class TBTAnalogRouter : public TBTAnalog {
 public:
  // 8 channels.
  void Create() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;

  // -1 for pin counts of no channel setting.
  virtual int32_t ChannelIndex() const = 0;
  // Sets the pin counts of the index and names the pins again; an index outside 0 .. 3 changes
  // nothing.
  void SetChannelIndex(int32_t index);

 protected:
  using TBTAnalog::TBTAnalog;
  bool PinCountsValid() const override { return ChannelIndex() >= 0; }
  // The pin counts of index 0 .. 3.
  virtual void SetPinCounts(int32_t index) = 0;
  // The number of select inputs "S0" ..., from the input count.
  int32_t FSelectBits = 0;
};

// Inputs "EN", "S0" ..., "I0" ...; output "A".
class TBTAnalogMux : public TBTAnalogRouter {
 public:
  // The data inputs follow the selects.
  enum : int32_t { InEN, InS0 };
  enum : int32_t { OutA };
  TBTAnalogMux();
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;
  int32_t ChannelIndex() const override;

 protected:
  void SetPinCounts(int32_t index) override;
};

// Inputs "EN", "IN", "S0" ...; output j is named "A" + (n - 1 - j), so "A0" is the top one.
// Writes only when the selection or the value changes.
class TBTAnalogDemux : public TBTAnalogRouter {
 public:
  enum : int32_t { InEN, InIN, InS0 };
  TBTAnalogDemux();
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;
  int32_t ChannelIndex() const override;

  // The output last raised, -1 for none. (Hides the selection flag of TBauteil, which stays
  // reachable as TBauteil::Selected.)
  int32_t Selected = -1;
  Extended LastValue = 0;

 protected:
  void SetPinCounts(int32_t index) override;

 private:
  void WriteSelection(int32_t sel, Extended x);
};

void RegisterAnalogMultiplexerClasses();
