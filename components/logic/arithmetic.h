#pragma once
// Components on groups of logic lines: the bus driver, the address decoder, the full adders and
// the magnitude comparators.
#include <QString>
#include <cstdint>

#include "components/logic/gates.h"
#include "core/stored_fields.h"

// Passes "D0" .. "D(n-1)" to the outputs of the same names while "EN" (the last input) is high;
// releases them (0.0 on the pin) otherwise. n = 2, 4, 8 or 16.
class TBTBustreiber : public TBTLogic {
 public:
  // "EN" follows the data inputs; the outputs run from the top data line down.
  enum : int32_t { InD0 };
  enum : int32_t { OutTopD };
  TBTBustreiber();
  void Step() override;
  void SimStart() override;
  int32_t EditProperties() override;
  void NameInputPins() override;
  void NameOutputPins() override;

  // 0 .. 3 for 2, 4, 8, 16 channels, derived from the input count.
  int32_t ChannelIndex() const;
  void ApplyChannelIndex(int32_t index);

 protected:
  bool PinCountsValid() const override { return true; }

 private:
  void Release();
};

// "CS" is high while the address on "A0" .. "A(n-1)" lies in RangeLow .. RangeHigh.
class TBTAdressdekoder : public TBTStoredFields<TBTLogic, TBTAdressdekoder> {
 public:
  enum : int32_t { InA0 };
  enum : int32_t { OutCS };
  TBTAdressdekoder();
  void Step() override;
  int32_t EditProperties() override;
  void NameInputPins() override;
  void NameOutputPins() override;
  QString GetHint() override;

  // 0 .. 3 for 2, 4, 8, 16 address lines, derived from the input count.
  int32_t LineIndex() const;
  void ApplyLineIndex(int32_t index);

  int32_t RangeLow = 0;
  int32_t RangeHigh = 0;
  auto StoredFields() { return std::tuple(TRawInt32{RangeLow}, TRawInt32{RangeHigh}); }

 protected:
  bool PinCountsValid() const override { return OutputCount == 1; }
};

// Full adder of n bits: inputs "A0" .., "B0" .., "C0"; outputs "C(n)", "S(n-1)" .. "S0".
class TBTAdder : public TBTLogic {
 public:
  // The "B" word and "C0" follow the "A" word; the sum runs from its top bit down.
  enum : int32_t { InA0 };
  enum : int32_t { OutC, OutTopS };
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;

 protected:
  TBTAdder(const TLibraryInfo& info, int32_t bits) : TBTLogic(info), FBits(bits) {}

 private:
  int32_t FBits;
};

class TBTADD2 : public TBTAdder {
 public:
  TBTADD2();
};

class TBTADD4 : public TBTAdder {
 public:
  TBTADD4();
};

class TBTADD8 : public TBTAdder {
 public:
  TBTADD8();
};

// Magnitude comparator of n bits with cascade inputs: inputs "A0" .., "B0" .., "A<B", "A>B",
// "A=B"; outputs "A=B", "A>B", "A<B".
class TBTComparator : public TBTLogic {
 public:
  // The "B" word and the cascade inputs follow the "A" word.
  enum : int32_t { InA0 };
  enum : int32_t { OutEqual, OutGreater, OutLess };
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;

 protected:
  TBTComparator(const TLibraryInfo& info, int32_t bits) : TBTLogic(info), FBits(bits) {}

 private:
  int32_t FBits;
};

class TBTVGL4 : public TBTComparator {
 public:
  TBTVGL4();
};

class TBTVGL8 : public TBTComparator {
 public:
  TBTVGL8();
};

void RegisterArithmeticClasses();
