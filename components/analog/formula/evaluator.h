#pragma once
// The formula evaluator: the value of an arithmetic formula given as text.
//
// Grammar (text upper case, "." as decimal point, blanks removed and sign runs folded by
// NormaliseSigns):
//   sum     := [sign] term { sign term }                  "-" and "+"
//   term    := chain { ("*" | "/") [sign] chain }           "/" before "*"
//   chain   := primary [ "^" [sign] chain ]                 powers from the right
//   primary := number | name | "(" sum ")" | FUNC "(" sum ")"
//   FUNC    := SIN | COS | ABS | LOG | LN | INT
// A sign in front of a chain binds weaker than "^" (-2^2 is -4); a sign right after "^"
// belongs to the exponent. A number is digits with an optional fraction and an optional
// exponent ("E", an optional sign, digits); "E+" and "E-" always stay inside an operand.
// A name reads as 0.
//
// Every operand is a 64-bit double; every operation runs in 80-bit precision, and its result
// is rounded to the 15 significant digits of the number text (see NumberText) and read back
// as a double, exactly as writing and re-reading the text would. Division runs of a term are
// reduced first (8*2/4 is 8*(2/4)), then its products, from the left. The terms of a sum are
// paired as the evaluator always paired them: the leftmost subtraction first, its result
// taking the sign of the term it replaces, then the additions from the left.
//
// Errors give "#": unbalanced brackets, a missing operand, division by zero, LOG or LN of a
// value not above 0, a negative base with a fractional exponent, a value beyond the double
// range. 0^y is 0 for every y.
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/basic_types.h"

// A value rounded to 15 significant digits: Mantissa * 10^Exponent with |Mantissa| in
// 10^14 .. 10^15 - 1, or 0 (exponent 0). Kind tells the values no text can hold.
struct TDecimal15 {
  enum TKind : uint8_t { Finite, NotANumber, PlusInfinity, MinusInfinity };
  int64_t Mantissa = 0;
  int32_t Exponent = 0;
  TKind Kind = Finite;
  friend bool operator==(const TDecimal15&, const TDecimal15&) = default;
};

// x rounded to 15 significant digits, halves to even; -0 gives 0.
TDecimal15 RoundTo15(Extended x);
// The nearest double (halves to even); infinite beyond the double range, NaN for a value
// that is not finite.
double DecimalToDouble(const TDecimal15& d);
// The nearest 80-bit value.
Extended DecimalToExtended(const TDecimal15& d);

// The 23-character number text: a blank (zero and above) or "-", one digit, ".", 14 digits,
// "E", the exponent sign and four exponent digits. " 1.50000000000000E+0000" for 1.5.
QString NumberText(const TDecimal15& d);
inline QString NumberText(Extended x) { return NumberText(RoundTo15(x)); }

// Removes every blank and folds every run of "+" and "-" into one sign: "+" for an even
// number of "-", else "-" ("2---3" becomes "2-3", "2--3" becomes "2+3").
void NormaliseSigns(QString& text);

// The value of the formula as a number text, or "#". The text is normalised first.
QString EvaluateFormula(const QString& text);
// The same as a double of 15 significant digits; false for "#".
bool EvaluateFormulaValue(const QString& text, double& value);

// A formula parsed once and evaluated many times. Inputs are referenced by index; their values
// are operand doubles (already rounded to 15 digits); an input value that is not finite makes
// the evaluation fail.
class TFormulaProgram {
 public:
  // Parses a normalised formula in which the characters InputMark + i (i = 0 .. 15) stand for
  // input i. An input's own sign joins the sign in front of it: it acts as a sign in front of
  // the chain that the input begins. A malformed formula gives a program that always fails.
  void Parse(const QString& text);
  // False for "#"; otherwise result holds the value (a double of 15 significant digits).
  // Allocates nothing.
  bool Evaluate(const double* inputs, double& result);

  static constexpr char16_t InputMark = 0xE000;

 private:
  enum TNodeKind : uint8_t { nkConst, nkInput, nkFunc, nkChain, nkProduct, nkSum };
  struct TNode {
    TNodeKind Kind = nkConst;
    uint8_t Func = 0;       // nkFunc: index into the function names
    bool Negate = false;    // nkChain: a sign in front of the chain
    int32_t A = -1;         // nkFunc: argument; nkChain: base
    int32_t B = -1;         // nkChain: exponent, -1 for none
    int32_t First = 0;      // nkProduct, nkSum: first item
    int32_t Count = 0;      // nkProduct, nkSum: item count
    double Value = 0;       // nkConst
    int32_t Input = 0;      // nkInput
    bool Fails = false;     // nkConst: a literal beyond the double range
  };
  struct TItem {
    int32_t Node = 0;
    char Op = 0;  // product: '*' or '/' (the first item's is unused); sum: '+' or '-'
  };
  class TParser;

  bool Eval(int32_t node, double& out);
  bool EvalChain(const TNode& n, double& out);
  bool EvalProduct(const TNode& n, double& out);
  bool EvalSum(const TNode& n, double& out);

  std::vector<TNode> FNodes;
  std::vector<TItem> FItems;
  // Working room of the sum pairing, one slot per item; nested sums use disjoint slots.
  std::vector<double> FMagnitude;
  std::vector<uint8_t> FNegative;
  int32_t FRoot = -1;  // -1: the formula is malformed
  const double* FInputs = nullptr;
};
