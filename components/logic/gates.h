#pragma once
// The logic gates, and the pattern every digital library component follows: fixed texts per
// language, a designation prefix chosen at construction, pin counts set by Create(), the
// standard body with a symbol or body text of its own.
#include <QString>
#include <array>
#include <cstdint>

#include "core/body_drawing.h"

// What fixes one library class apart from its behaviour. Texts are German, English, French;
// "\r" breaks a line.
struct TLogicInfo {
  std::array<const char*, 3> Caption;
  // Picked by the language at construction and kept with the object.
  std::array<const char*, 3> Prefix;
  // Drawn rotated in the body; all nullptr for classes that draw a symbol instead.
  std::array<const char*, 3> BodyText;
  int32_t HelpContext;
  int32_t InputCount;
  int32_t OutputCount;
  bool Editable;
};

// The text of the current language.
QString LogicText(const std::array<const char*, 3>& texts);

// Common base of the digital library components: construction, type caption and body text
// from a TLogicInfo.
class TBTLogic : public TGrundBT {
 public:
  void Create() override;
  void Paint(TCanvas& canvas) override;
  QString GetTypeCaption() override;
  // Refuses (EReadError) a record whose pin counts this class cannot step.
  void ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) override;

  const TLogicInfo& Info() const { return FInfo; }

 protected:
  explicit TBTLogic(const TLogicInfo& info) : FInfo(info) {}
  // The pin counts Step can work with; by default exactly those of the info.
  virtual bool PinCountsValid() const;
  // Red while selected, else the draw colour.
  TColor LineColor() const;

 private:
  const TLogicInfo& FInfo;
};

// A gate: a logic function of 1 to 16 unnamed inputs on one unnamed output.
class TBTGate : public TBTLogic {
 public:
  enum class TSymbol { Ampersand, AtLeastOne, OddParity, One };

  void Paint(TCanvas& canvas) override;
  // The input-count dialog ("Eingänge", 2 .. 16) of the five gates; nothing for the inverter.
  int32_t EditProperties() override;
  void NameInputPins() override;
  void NameOutputPins() override;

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
