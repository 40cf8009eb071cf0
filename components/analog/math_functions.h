#pragma once
// Math function (36 functions and constants), polynomial, fixed value and the clocked
// incrementer.
#include <QString>
#include <cstdint>

#include "components/analog/analog_base.h"
#include "components/retained_fields.h"

class TBTMath : public TBTAnalog {
 public:
  // The operands ("x", "y"; "r", "w" for cart) and the results, the second one for the
  // functions with two.
  enum : int32_t { InX, InY };
  enum : int32_t { OutY, OutY2 };
  static constexpr int32_t FunctionCount = 36;
  // The name of function index as the dialog, the body and the hint show it; empty past 35.
  static QString FunctionName(int32_t index);

  TBTMath();
  void Create() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  void Step() override;
  void WriteData(TStream& stream, TWriter& writer) override;
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;
  QString GetHint() override;
  void NameInputPins() override;
  void NameOutputPins() override;

  // Stores the function and gives the component its pin counts. While a run holds the pins, a
  // function that needs other counts is not taken.
  void SetMathFunction(int32_t index);

  uint8_t Function = 0;
};

// Y = C0 + C1 X + C2 X^2 + ...; 1e99 when the sum faults.
class TBTPolynom : public TBTAnalog {
 public:
  enum : int32_t { InX, InC0 };
  enum : int32_t { OutY };
  static constexpr int32_t MaxDegree = 15;

  TBTPolynom();
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  void Step() override;
  void NameInputPins() override;
  void NameOutputPins() override;

 protected:
  bool PinCountsValid() const override;
};

// A constant written at run start.
class TBTFest : public TBTNumberSetting {
 public:
  enum : int32_t { OutValue };
  TBTFest();
  void Create() override;
  void Paint(TCanvas& canvas) override;
  void SimStart() override;

  Extended Value = 0;
};

// Adds "INC" to (or subtracts it from) its accumulator on each falling edge of "|CLK"; "/RST"
// low loads "RES". The accumulator is retained across runs.
class TBT_Inkretment : public TBTRetainedFields<TBTAnalog, TBT_Inkretment> {
 public:
  enum : int32_t { InINC, InUD, InCLK, InRST, InRES };
  enum : int32_t { OutZ };
  TBT_Inkretment();
  void Paint(TCanvas& canvas) override;
  void SimStart() override;
  void Step() override;

  Extended Accumulator = 0;
  auto RetainedFields() { return std::tuple(TRetained<Extended>{"Z", Accumulator}); }
  bool PreviousClock = false;
};

void RegisterMathFunctionClasses();
