#pragma once
// The four arithmetic components: sum, difference, product and quotient of 2 to 16 analog
// inputs "E0" ... on one output "A".
#include <cstdint>

#include "components/analog/analog_base.h"

class TBTArithmetic : public TBTAnalog {
 public:
  enum : int32_t { InE0 };
  enum : int32_t { OutA };
  static constexpr int32_t MinInputs = 2;
  static constexpr int32_t MaxInputs = 16;

  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;

 protected:
  TBTArithmetic(const TLibraryInfo& info, const char* symbol) : TBTAnalog(info), FSymbol(symbol) {}
  bool PinCountsValid() const override;

 private:
  const char* FSymbol;
};

class TBTAdd : public TBTArithmetic {
 public:
  TBTAdd();
  void Step() override;
};

class TBTSub : public TBTArithmetic {
 public:
  TBTSub();
  void Step() override;
};

class TBTMul : public TBTArithmetic {
 public:
  TBTMul();
  void Step() override;
};

// A zero divisor gives 1e12 and ends the division.
class TBTDiv : public TBTArithmetic {
 public:
  TBTDiv();
  void Step() override;
};

void RegisterAnalogArithmeticClasses();
