#pragma once
// The formula component: up to 16 analog inputs, one output computed by a formula the user
// types, in which "E0" .. "E15" stand for the inputs' values.
//
// The formula behaves as if every input's value were written into its text as a 23-character
// number text before evaluation (so input values enter with 15 significant digits), and it is
// evaluated only when that text changes. The text is parsed once per formula into a program;
// a formula in which an input name touches a digit, a letter or a point ("2E0" reads as the
// digits 2 and the value joined into one number) is evaluated from its substituted text.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "components/analog/formula/evaluator.h"
#include "core/body_drawing.h"
#include "core/stored_fields.h"

class TBTFormel : public TBTStoredFields<TGrundBT, TBTFormel> {
 public:
  enum : int32_t { InE0 };
  enum : int32_t { OutA };
  static constexpr int32_t MaxInputs = 16;

  void Create() override;
  void Paint(TCanvas& canvas) override;
  int32_t EditProperties() override;
  QString GetHint() override;
  void Step() override;
  void SimStart() override;
  void NameInputPins() override;
  void NameOutputPins() override;
  QString GetTypeCaption() override;

  // As entered, after the dialog upper case with "." as decimal point.
  QString Formula;
  auto StoredFields() { return std::tie(Formula); }

 private:
  struct TSegment {
    QString Text;        // formula text, when Input < 0
    int32_t Input = -1;  // an input whose value text stands here
  };

  // Prepares the formula for the current input count.
  void Compile();
  // The output value for the current input values: 0 for "#".
  Extended Evaluate();

  QString FCompiledFormula;
  int32_t FCompiledInputs = -1;
  bool FEmpty = true;     // nothing is left of the substituted text: never evaluated
  bool FTextual = false;  // evaluated from the substituted text
  std::vector<TSegment> FSegments;
  std::vector<int32_t> FUsed;  // inputs named in the formula
  TFormulaProgram FProgram;
  bool FEvaluated = false;  // false after SimStart: the next step evaluates
  std::array<Extended, MaxInputs> FRaw{};
  std::array<TDecimal15, MaxInputs> FDecimal{};
  std::array<double, MaxInputs> FOperand{};
};

// Registers TBTFormel by its class name.
void RegisterFormulaClasses();
