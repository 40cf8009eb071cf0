#pragma once
// The logic gates, and the pattern every digital library component follows: fixed texts per
// language, a designation prefix chosen at construction, pin counts set by Create(), the
// standard body with a symbol or body text of its own.
#include <QString>
#include <cstdint>
#include <initializer_list>

#include "core/library_component.h"

// Common base of the digital library components: the body text of the info in black.
class TBTLogic : public TBTLibrary {
 public:
  void Paint(TCanvas& canvas) override;

 protected:
  explicit TBTLogic(const TLibraryInfo& info) : TBTLibrary(info) {}
  // A polyline of width 2 in the line colour, its points measured from the body's top centre.
  void DrawFromTop(TCanvas& canvas, std::initializer_list<TPoint> points);
};

// A gate: a logic function of 1 to 16 unnamed inputs on one unnamed output.
class TBTGate : public TBTLogic {
 public:
  enum class TSymbol { Ampersand, AtLeastOne, OddParity, One };

  void Paint(TCanvas& canvas) override;
  // The input-count dialog ("Eingänge", 2 .. 16) of the five gates; nothing for the inverter.
  int32_t EditProperties() override;

 protected:
  bool PinCountsValid() const override;
  TBTGate(const TLibraryInfo& info, TSymbol symbol, bool negated)
      : TBTLogic(info), FSymbol(symbol), FNegated(negated) {}

 private:
  TSymbol FSymbol;
  bool FNegated;  // draws the negation stroke at the output
};

class TBTInverter : public TBTGate {
 public:
  TBTInverter();
  void Step() override;
};

class TBTAnd : public TBTGate {
 public:
  TBTAnd();
  void Step() override;
};

class TBTNand : public TBTGate {
 public:
  TBTNand();
  void Step() override;
};

class TBTOr : public TBTGate {
 public:
  TBTOr();
  void Step() override;
};

class TBTNor : public TBTGate {
 public:
  TBTNor();
  void Step() override;
};

class TBTExor : public TBTGate {
 public:
  TBTExor();
  void Step() override;
};

void RegisterGateClasses();
