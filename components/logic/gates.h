#pragma once
// The logic gates, and the pattern every digital library component follows: fixed texts per
// language, a designation prefix chosen at construction, pin counts set by Create(), the
// standard body with a symbol or body text of its own.
#include <QString>
#include <cstdint>

#include "core/library_component.h"

// A digital library class: its fixed settings and the text drawn rotated in its body (all
// nullptr for the classes that draw a symbol instead).
struct TLogicInfo : TLibraryInfo {
  TText3 BodyText{};
};

// Common base of the digital library components: the body text from a TLogicInfo.
class TBTLogic : public TBTLibrary {
 public:
  void Paint(TCanvas& canvas) override;

 protected:
  explicit TBTLogic(const TLogicInfo& info) : TBTLibrary(info), FBodyText(info.BodyText) {}

 private:
  const TText3& FBodyText;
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
  TBTGate(const TLogicInfo& info, TSymbol symbol, bool negated)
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
