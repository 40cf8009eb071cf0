/*
 * The formula component's behaviour: pin setup and naming, a property dialog that stores the
 * formula in upper case with "." as decimal point, and evaluation on each simulation step. Step
 * calls Compile whenever the formula text or the input count differs from the ones last compiled.
 * Compile locates the input names, splits the text into literal and input segments, and either
 * parses a program over input marks or, when a mark touches anything but an operator or bracket,
 * leaves the formula to be evaluated from substituted text. Step re-reads only the named inputs
 * and evaluates only when one of their 15-digit values changed; SimStart clears FEvaluated so that
 * the first step afterwards evaluates any non-empty formula.
 */
#include "components/analog/formula_component.h"

#include <algorithm>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/canvas.h"
#include "platform/colors.h"

namespace {

constexpr int32_t kHelpContext = 18500;

// The dialog's case rule: ASCII letters only, so that the text keeps its length.
QString UpperAscii(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return out;
}

// True for the MaxInputs characters from InputMark on that Compile puts in place of input names; a
// character in that range typed into the formula itself passes the same test.
bool IsMark(QChar c) {
  return c.unicode() >= TFormulaProgram::InputMark &&
         c.unicode() < TFormulaProgram::InputMark + TBTFormel::MaxInputs;
}

// Whether the value text written at position p of the normalised text stays an operand of its
// own: only an operator or a bracket may touch it, and a sign in front must not be the sign of
// an exponent ("E-" always stays inside an operand).
bool StandsAlone(const QString& text, qsizetype p) {
  // At p = 0 nothing precedes the mark; in "2*" mark "+1" the mark stands alone, while in "1E-"
  // mark the sign follows "E", so the value text would become exponent digits.
  if (p > 0) {
    const QChar prev = text[p - 1];
    const bool sign = prev == u'+' || prev == u'-';
    if (sign ? p >= 2 && text[p - 2] == u'E'
             : !(prev == u'(' || prev == u'*' || prev == u'/' || prev == u'^'))
      return false;
  }
  // A digit, letter, point, "(" or another mark right after the value text would join it or stick
  // to it; at the end of the text nothing can.
  if (p + 1 < text.size()) {
    const QChar next = text[p + 1];
    if (!(next == u')' || next == u'*' || next == u'/' || next == u'^' || next == u'+' ||
          next == u'-'))
      return false;
  }
  return true;
}

}  // namespace

void TBTFormel::Create() {
  TGrundBT::Create();
  SetInputCount(1);
  SetOutputCount(1);
  FrontClassName().clear();
  Prefix = QStringLiteral("FRM");
  Editable = true;
  HelpContext = kHelpContext;
  Formula.clear();
}

QString TBTFormel::GetTypeCaption() { return Lang3("Formel\runiversell", "Formula", "Formule"); }

void TBTFormel::NameInputPins() {
  // Pin i gets the name "E" followed by i, which is exactly the name Compile searches for.
  for (int32_t i = 0; i < Inputs.Count(); ++i) Inputs[InE0 + i].SetName(QStringLiteral("E%1").arg(i));
}

void TBTFormel::NameOutputPins() {
  for (TBauteilPin& pin : Outputs) pin.SetName(QStringLiteral("A"));
}

QString TBTFormel::GetHint() {
  QString hint = TGrundBT::GetHint();
  if (!Formula.isEmpty()) hint += QLatin1Char('\r') + Formula;
  return hint;
}

void TBTFormel::Paint(TCanvas& canvas) {
  TGrundBT::Paint(canvas);
  const int32_t cx = BodyRect.Left + BodyRect.Width() / 2;
  const int32_t cy = BodyRect.Top + BodyRect.Height() / 2;
  const bool one = InputCount <= 1;
  canvas.Font.Name = QStringLiteral("ARIAL");
  canvas.Font.Style = 0;
  canvas.Font.Height = one ? 52 : 80;
  canvas.Font.Color = Selected ? clRed : DrawColor;
  canvas.Brush.Style = bsClear;
  canvas.TextOut(cx - (one ? 18 : 20), cy - (one ? 38 : 50), QStringLiteral("F"));
}

int32_t TBTFormel::EditProperties() {
  int32_t count = InputCount;
  QString userText = GetUserText();
  bool adjustable = RuntimeAdjustable;
  Default_Dlg->setWindowTitle(GetUserText());
  Default_Dlg->HelpContext = kHelpContext;
  TPropScrollbox* props = Default_Dlg->Props;
  if (!SimRunning && !StandAlone)
    props->AddSpinProp(Translate(QStringLiteral("Eingänge")), count, 64, MaxInputs, 1);
  props->AddEditProp(Translate(QStringLiteral("Formel")), Formula, 250, 0);
  props->AddOptionsSection(userText, adjustable);
  const int32_t result = Default_Dlg->exec();
  SetUserText(userText);
  RuntimeAdjustable = adjustable;
  // Runs after the dialog closes whatever it returned, so that "e0" becomes "E0" and a decimal
  // comma becomes "." before Compile searches the text.
  Formula = UpperAscii(Formula).replace(QLatin1Char(','), QLatin1Char('.'));
  SetInputCount(count);
  return result;
}

void TBTFormel::SimStart() {
  // FEvaluated false forces an evaluation on the first step even if the inputs equal the values
  // remembered from the previous run.
  SetAnalogOutput(OutA, 0.0L);
  FEvaluated = false;
}

// Input names are found as the substitution finds them: the highest input first, every
// occurrence from the left, never inside a name already taken (E10 is input 10, not E1 and "0",
// when there are 11 inputs).
void TBTFormel::Compile() {
  FCompiledFormula = Formula;
  FCompiledInputs = InputCount;
  FEvaluated = false;
  FSegments.clear();
  FUsed.clear();

  struct TRange {
    qsizetype Start;
    qsizetype Length;
    int32_t Input;
  };
  std::vector<TRange> ranges;
  // One flag per formula character claimed by a higher-numbered name, so with 11 inputs "E10" is
  // taken by input 10 first and the later search for "E1" skips it.
  std::vector<bool> taken(static_cast<size_t>(Formula.size()), false);
  for (int32_t i = std::min(InputCount, MaxInputs) - 1; i >= 0; --i) {
    const QString name = QStringLiteral("E%1").arg(i);
    qsizetype from = 0;
    while ((from = Formula.indexOf(name, from)) >= 0) {
      const auto first = taken.begin() + from;
      // A match overlapping a claimed character moves on by one character only, so an occurrence
      // starting inside it is still found.
      if (std::find(first, first + name.size(), true) != first + name.size()) {
        ++from;
        continue;
      }
      std::fill(first, first + name.size(), true);
      ranges.push_back({from, name.size(), i});
      // Each named input is listed once, highest first; Step reads only these.
      if (std::find(FUsed.begin(), FUsed.end(), i) == FUsed.end()) FUsed.push_back(i);
      from += name.size();
    }
  }
  // Claimed ranges never overlap, so sorting by start puts them in text order for splitting.
  std::sort(ranges.begin(), ranges.end(),
            [](const TRange& a, const TRange& b) { return a.Start < b.Start; });

  // For "E0*2+E1" with two inputs the segments are input 0, "*2+", input 1, and the marked text is
  // mark 0, "*2+", mark 1.
  QString marked;
  qsizetype at = 0;
  for (const TRange& r : ranges) {
    if (r.Start > at) FSegments.push_back({Formula.mid(at, r.Start - at), -1});
    FSegments.push_back({QString(), r.Input});
    marked += Formula.mid(at, r.Start - at);
    marked += QChar(static_cast<char16_t>(TFormulaProgram::InputMark + r.Input));
    at = r.Start + r.Length;
  }
  if (at < Formula.size()) FSegments.push_back({Formula.mid(at), -1});
  marked += Formula.mid(at);
  NormaliseSigns(marked);

  FEmpty = marked.isEmpty();
  // Any typed mark character forces textual evaluation, as does a mark touching a digit, letter or
  // point, such as the mark after "2" in "2E0".
  FTextual = std::any_of(Formula.begin(), Formula.end(), IsMark);
  for (qsizetype p = 0; p < marked.size() && !FTextual; ++p)
    if (IsMark(marked[p]) && !StandsAlone(marked, p)) FTextual = true;
  // A malformed formula still gets parsed; its program fails on every evaluation, giving output 0.
  if (!FTextual) FProgram.Parse(marked);
}

void TBTFormel::Step() {
  // Comparing the size and the shared data pointer first avoids a full string comparison on most
  // steps; equal pointers mean the text is unchanged.
  if (FCompiledInputs != InputCount || Formula.size() != FCompiledFormula.size() ||
      (Formula.constData() != FCompiledFormula.constData() && Formula != FCompiledFormula))
    Compile();
  // An empty text equals the empty text remembered at the start: nothing is evaluated.
  if (FEmpty) return;
  bool changed = !FEvaluated;
  for (const int32_t i : FUsed) {
    const Extended v = GetAnalogInput(InE0 + i);
    // A changed raw value that rounds to the same 15 digits counts as unchanged:
    // 1.0000000000000001 and 1.0 both give mantissa 10^14, exponent -14.
    if (FEvaluated && v == FRaw[i]) continue;
    FRaw[i] = v;
    const TDecimal15 d = RoundTo15(v);
    if (FEvaluated && d == FDecimal[i]) continue;
    FDecimal[i] = d;
    FOperand[i] = DecimalToDouble(d);
    changed = true;
  }
  // With no operand changed the previous output stays on the pin.
  if (!changed) return;
  FEvaluated = true;
  SetAnalogOutput(OutA, Evaluate());
}

Extended TBTFormel::Evaluate() {
  double value = 0;
  if (FTextual) {
    QString text;
    // The substituted text is rebuilt on every evaluation, each input written as its 23-character
    // number text.
    for (const TSegment& s : FSegments) {
      if (s.Input < 0) {
        text += s.Text;
        continue;
      }
      // A value no number text can hold cannot be read as an operand.
      if (FDecimal[s.Input].Kind != TDecimal15::Finite) return 0;
      text += NumberText(FDecimal[s.Input]);
    }
    if (!EvaluateFormulaValue(text, value)) return 0;
  } else if (!FProgram.Evaluate(FOperand.data(), value)) {
    return 0;
  }
  // The double result is rounded to 15 digits again before widening, so the output holds exactly
  // the digits its number text would show.
  return DecimalToExtended(RoundTo15(value));
}

void RegisterFormulaClasses() { KAL_REGISTER_BAUTEIL(TBTFormel); }
