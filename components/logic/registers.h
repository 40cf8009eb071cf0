#pragma once
// Parallel registers and latches of 2 to 16 bits. A register takes its data on the rising clock
// edge and shows it on the falling one; a latch follows its data while the clock is high.
#include <QString>
#include <cstdint>

#include "components/logic/registers_common.h"
#include "core/library_component.h"

// What tells the members of one family apart.
struct TRegisterKind {
  TLibraryInfo Info;
  int32_t Width = 0;
  bool BodyTextInAnyLanguage = false;  // drawn also for a language index outside 0 .. 2
};

// The part registers and latches share: pins, drawing and the shown value.
class TBTWordRegister : public TBTWordOutputs {
 public:
  enum : int32_t { InRST, InCK, InD0 };

  explicit TBTWordRegister(const TRegisterKind& kind)
      : TBTWordOutputs(kind.Info, kind.Width), Kind(kind) {}

  void Paint(TCanvas& canvas) override;
  void NameInputPins() override;

  const TRegisterKind& Kind;

 protected:
  // Registers act on clock edges (input 1 drawn with the edge mark and wedge); latches on
  // the level.
  virtual bool EdgeTriggered() const = 0;
};

// Edge-triggered in two halves: data taken at the rising edge, shown at the falling edge.
class TBTRegister : public TBTWordRegister {
 public:
  using TBTWordRegister::TBTWordRegister;

  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;
  void Step() override;
  void SimStart() override;

  int32_t StateInternal = 0;  // taken at the last rising edge, waiting for the falling one
  bool LastClock = false;

 protected:
  bool EdgeTriggered() const override { return true; }
};

// Transparent while the clock is high.
class TBTLatch : public TBTWordRegister {
 public:
  using TBTWordRegister::TBTWordRegister;

  void Step() override;

 protected:
  bool EdgeTriggered() const override { return false; }
};

class TBTREG2 : public TBTRegister {
 public:
  TBTREG2();
};
class TBTREG4 : public TBTRegister {
 public:
  TBTREG4();
};
class TBTREG8 : public TBTRegister {
 public:
  TBTREG8();
};
class TBTREG16 : public TBTRegister {
 public:
  TBTREG16();
};
class TBTREG2_T : public TBTLatch {
 public:
  TBTREG2_T();
};
class TBTREG4_T : public TBTLatch {
 public:
  TBTREG4_T();
};
class TBTREG8_T : public TBTLatch {
 public:
  TBTREG8_T();
};
class TBTREG16_T : public TBTLatch {
 public:
  TBTREG16_T();
};

// Registers the four register and four latch classes under their class names.
void RegisterRegisterClasses();
