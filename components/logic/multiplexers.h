#pragma once
// Digital multiplexers (2, 4, 8, 16 data inputs to "Q" and "/Q") and demultiplexers (the select
// word raises one of 2, 4, 8, 16 outputs while "EN" is high).
#include <cstdint>

#include "components/logic/gates.h"

// Inputs "EN", "S0" ..., "D0" ...; outputs "/Q" (0) and "Q" (1).
class TBTMux : public TBTLogic {
 public:
  // The data inputs follow the selects.
  enum : int32_t { InEN, InS0 };
  enum : int32_t { OutNQ, OutQ };
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;

 protected:
  TBTMux(const TLibraryInfo& info, int32_t selectBits)
      : TBTLogic(info), FSelectBits(selectBits) {}

 private:
  int32_t FSelectBits;
};

class TBTMUX2 : public TBTMux {
 public:
  TBTMUX2();
};

class TBTMUX4 : public TBTMux {
 public:
  TBTMUX4();
};

class TBTMUX8 : public TBTMux {
 public:
  TBTMUX8();
};

class TBTMUX16 : public TBTMux {
 public:
  TBTMUX16();
};

// Inputs "EN", "S0" ...; output k is named "Q" + (count - 1 - k), so "Q0" is the top one.
class TBTDemux : public TBTLogic {
 public:
  enum : int32_t { InEN, InS0 };
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;

  // The number of the output raised by the last write, -1 for none. (Hides the selection flag
  // of TBauteil, which stays reachable as TBauteil::Selected.)
  int32_t Selected = 0;

 protected:
  TBTDemux(const TLibraryInfo& info, int32_t selectBits)
      : TBTLogic(info), FSelectBits(selectBits) {}

 private:
  void WriteSelection(int32_t sel);
  int32_t FSelectBits;
};

class TBTDMUX2 : public TBTDemux {
 public:
  TBTDMUX2();
};

class TBTDMUX4 : public TBTDemux {
 public:
  TBTDMUX4();
};

class TBTDMUX8 : public TBTDemux {
 public:
  TBTDMUX8();
};

class TBTDMUX16 : public TBTDemux {
 public:
  TBTDMUX16();
};

void RegisterMultiplexerClasses();
