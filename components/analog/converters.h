#pragma once
// A/D converter (one analog input to an n-bit code), D/A converter (an n-bit code to one
// analog value) and the analog delay of N clock periods.
#include <QString>
#include <cstdint>
#include <vector>

#include "components/analog/analog_base.h"
#include "core/stored_fields.h"

// The range and the bit count shared by both converters; the bit count is the pin count of
// the code side.
class TBTConverter : public TBTStoredFields<TBTAnalog, TBTConverter> {
 public:
  static constexpr int32_t MinBits = 2;
  static constexpr int32_t MaxBits = 16;

  void Create() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  void SimStart() override;
  QString GetHint() override;

  int32_t BitCount() const { return FCodeOnOutputs ? OutputCount : InputCount; }
  void SetBitCount(int32_t n);

  Extended Max = 0;
  Extended Min = 0;
  Extended StepSize = 0;
  // The range as the raw x87 bytes.
  auto StoredFields() { return std::tuple(TRawExtended{Min}, TRawExtended{Max}); }

 protected:
  TBTConverter(const TLibraryInfo& info, bool codeOnOutputs, const char* germanSymbol,
               const char* frenchSymbol)
      : TBTStoredFields(info),
        FCodeOnOutputs(codeOnOutputs),
        FGermanSymbol(germanSymbol),
        FFrenchSymbol(frenchSymbol) {}
  // One analog pin on the other side of the code.
  bool PinCountsValid() const override;

 private:
  bool FCodeOnOutputs;
  const char* FGermanSymbol;
  const char* FFrenchSymbol;
};

// Output "Db" carries bit b of the code; "D0" is the top output.
class TBTADC : public TBTConverter {
 public:
  enum : int32_t { InE };
  // The code from its top bit down.
  enum : int32_t { OutTopBit };
  TBTADC();
  void Step() override;
  void NameInputPins() override;
  void NameOutputPins() override;
};

// Input "Di" carries bit i of the code; "D0" is the top input.
class TBTDAC : public TBTConverter {
 public:
  enum : int32_t { InD0 };
  enum : int32_t { OutA };
  TBTDAC();
  void Step() override;
  void NameInputPins() override;
  void NameOutputPins() override;
};

// On each falling edge of "|CLK": "OUT" := the value taken N falling edges before, and "IN" is
// taken into the ring.
class TBT_AnalogDelay : public TBTStoredFields<TBTAnalog, TBT_AnalogDelay> {
 public:
  enum : int32_t { InIN, InCLK };
  enum : int32_t { OutOUT };
  static constexpr int32_t MinDelay = 1;
  static constexpr int32_t MaxDelay = 1000;

  TBT_AnalogDelay();
  void Create() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  void SimStart() override;
  void Step() override;
  // The ring is built anew after reading.
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  // Rebuilds the ring for Delay: every value 0, write index 0.
  void CreateRing();

  int32_t Delay = 0;
  auto StoredFields() { return std::tuple(TRangedInteger{Delay, MinDelay, MaxDelay}); }
  std::vector<Extended> Ring;  // Delay + 1 values, the first Delay used
  int32_t WriteIndex = 0;
  bool PreviousClock = false;
};

void RegisterConverterClasses();
