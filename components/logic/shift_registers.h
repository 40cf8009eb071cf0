#pragma once
// Shift registers of 4, 8 and 16 bits, plain and loadable. They shift one place on the falling
// clock edge, taking the serial bit sampled in the step before the edge; a low load input shows
// the parallel word and wins even over a reset.
#include <QString>
#include <cstdint>

#include "components/logic/registers_common.h"
#include "core/library_component.h"

// What tells the six shift registers apart.
struct TShiftRegisterKind {
  TLibraryInfo Info;
  int32_t Width = 0;
  bool Loadable = false;  // "/LD" and the D inputs
};

class TBTShiftRegister : public TBTWordOutputs {
 public:
  // "L/R" high shifts away from Q0 (left), low towards it (right).
  enum : int32_t { InCK, InRST, InLR, InDL, InDR, InLD, InD0 };

  explicit TBTShiftRegister(const TShiftRegisterKind& kind)
      : TBTWordOutputs(kind.Info, kind.Width), Kind(kind) {}

  void Paint(TCanvas& canvas) override;
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;

  const TShiftRegisterKind& Kind;
  bool SerialLeft = false;   // "DL" of the last step that was not a falling edge
  bool SerialRight = false;  // "DR" of the last step that was not a falling edge
  bool LastClock = false;
  int32_t ParallelLatch = 0;  // loadable only: the D inputs of that step, with "/RST" high
};

class TBTSREG : public TBTShiftRegister {
 public:
  TBTSREG();
};
class TBTSREG8 : public TBTShiftRegister {
 public:
  TBTSREG8();
};
class TBTSREG16 : public TBTShiftRegister {
 public:
  TBTSREG16();
};
class TBTSREGL : public TBTShiftRegister {
 public:
  TBTSREGL();
};
class TBTSREGL8 : public TBTShiftRegister {
 public:
  TBTSREGL8();
};
class TBTSREGL16 : public TBTShiftRegister {
 public:
  TBTSREGL16();
};

// Registers the six shift-register classes under their class names.
void RegisterShiftRegisterClasses();
