#pragma once
// Binary and decade counters, plain and loadable. They count on the falling clock edge, up or
// down under two enables, reset asynchronously, and show the ripple carry one step late.
#include <QString>
#include <cstdint>

#include "components/logic/registers_common.h"
#include "core/library_component.h"

// What tells the eight counters apart.
struct TCounterKind {
  TLibraryInfo Info;
  int32_t Width = 0;      // Q outputs
  int32_t Max = 0;        // terminal count upwards
  bool Loadable = false;  // "/LD" and the D inputs
  bool Retained = false;  // keeps its count under "Z"
};

class TBTCounter : public TBTLibrary {
 public:
  // Inputs in order: clock, reset, direction, the two enables, then load and data.
  enum : int32_t { InCK, InRST, InUD, InENT, InENP, InLD, InD0 };
  enum : int32_t { OutRCO, OutQ };

  explicit TBTCounter(const TCounterKind& kind) : TBTLibrary(kind.Info), Kind(kind) {}

  void Paint(TCanvas& canvas) override;
  void SaveState(TIniFile& ini, const QString& levelPath) override;
  void LoadState(TIniFile& ini, const QString& levelPath, int32_t flag) override;
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;

  const TCounterKind& Kind;
  int32_t Count = 0;
  bool Carry = false;  // shown on "/RCO" in the next step
  bool LastClock = false;
};

class TBTCNT4 : public TBTCounter {
 public:
  TBTCNT4();
};
class TBTCNT8 : public TBTCounter {
 public:
  TBTCNT8();
};
class TBTCNT16 : public TBTCounter {
 public:
  TBTCNT16();
};
class TBTCNT4D : public TBTCounter {
 public:
  TBTCNT4D();
};
class TBTCNTLD : public TBTCounter {
 public:
  TBTCNTLD();
};
class TBTCNTL : public TBTCounter {
 public:
  TBTCNTL();
};
class TBTCNTL8 : public TBTCounter {
 public:
  TBTCNTL8();
};
class TBTCNTL16 : public TBTCounter {
 public:
  TBTCNTL16();
};

// Registers the eight counter classes under their class names.
void RegisterCounterClasses();
