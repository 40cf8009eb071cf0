#pragma once
// Signal sources: the random value, the +5 V constant, and the signal, pulse and ramp
// generators timed by the performance counter.
#include "components/analog/analog_base.h"
#include "core/stored_fields.h"

// A new random value every fifth step: one analog output "A", or the bits of a whole number
// on the outputs "B0" (top) .. "B(k-1)" (output 0, the most significant bit).
class TBTRandom : public TBTStoredFields<TBTAnalog, TBTRandom> {
 public:
  // "A" when analog; when digital the bit word from its top bit down.
  enum : int32_t { OutA = 0, OutTopBit = 0 };
  TBTRandom();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
  void NameOutputPins() override;
  // The pins are named anew after reading.
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  int32_t EditProperties() override;
  QString GetHint() override;

  // The digital output count for a maximum: 1 plus the number of halvings while above 1.
  static int32_t BitCount(int32_t maxValue);

  bool Digital = false;
  int32_t MinValue = 0;
  int32_t MaxValue = 1;
  int32_t StepCount = 0;
  auto StoredFields() { return std::tie(Digital, MinValue, MaxValue); }

 protected:
  bool PinCountsValid() const override;
};

// Logic high (5.0) from run start on.
class TBTVcc : public TBTAnalog {
 public:
  enum : int32_t { OutVcc };
  TBTVcc();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
};

// Sine, square, triangle and both sawtooth waves of one frequency and amplitude.
class TBTFktGenerator : public TBTAnalog {
 public:
  enum : int32_t { InF, InA };
  enum : int32_t { OutDWN, OutRUP, OutTRI, OutREC, OutSIN };

  TBTFktGenerator();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;

  double PhaseTime = 0;  // seconds into the present period
  int64_t LastCount = 0;
};

// A clock: low for "TL" seconds, then high for "TH", and so on.
class TBTPulse : public TBTAnalog {
 public:
  enum : int32_t { InTH, InTL };
  enum : int32_t { OutCLK };

  TBTPulse();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;

  bool IsHigh = false;
  double PhaseTime = 0;  // seconds into the present phase
  int64_t LastCount = 0;
};

// One linear ramp from "Y1" to "Y2" in "T" seconds, started by a falling edge on "|RUN" and
// aborted by its rising edge; outside a ramp "Y" follows "Y0".
class TBTRampenGenerator : public TBTAnalog {
 public:
  enum : int32_t { InY1, InY2, InT, InY0, InRUN };
  enum : int32_t { OutRUN, OutT, OutY };

  TBTRampenGenerator();
  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;

  bool Running = false;
  bool LastRunLevel = false;
  double ElapsedTime = 0;
  int64_t StartCount = 0;
  Extended Duration = 0;
  Extended StartValue = 0;
  Extended EndValue = 0;
};

void RegisterGeneratorClasses();
