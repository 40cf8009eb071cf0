/*
 * Combines 2 to 16 analog inputs into one output. TBTArithmetic draws the operator symbol, edits
 * the input count and names the pins. Each subclass's Step folds the inputs from "E0" onward, left
 * to right.
 */
#include "components/analog/arithmetic.h"

#include <QStringList>

#include "core/class_registry.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "platform/canvas.h"

namespace {

constexpr TLibraryInfo kAddInfo{
    .Caption = {"Addierer", "Addition", "Addition"}, .Prefix = {"ADD", "ADD", "ADD"},
    .InputCount = 2, .OutputCount = 1, .HelpContext = 18465, .Editable = true};
constexpr TLibraryInfo kSubInfo{
    .Caption = {"Subtrahierer", "Subtraction", "Soustraction"}, .Prefix = {"SUB", "SUB", "SUB"},
    .InputCount = 2, .OutputCount = 1, .HelpContext = 18470, .Editable = true};
constexpr TLibraryInfo kMulInfo{
    .Caption = {"Multiplizierer", "Multiplication", "Multiplication"},
    .Prefix = {"MUL", "MUL", "MUL"}, .InputCount = 2, .OutputCount = 1, .HelpContext = 18475,
    .Editable = true};
constexpr TLibraryInfo kDivInfo{
    .Caption = {"Dividierer", "Division", "Division"}, .Prefix = {"DIV", "DIV", "DIV"},
    .InputCount = 2, .OutputCount = 1, .HelpContext = 18480, .Editable = true};

constexpr Extended kDivisionByZero = 1e12L;

}  // namespace

void TBTArithmetic::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  // The symbol is a plain Latin-1 string given by each subclass's constructor.
  DrawText(canvas, 80, -20, -50, QString::fromLatin1(FSymbol), LineColor());
}

int32_t TBTArithmetic::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  QStringList items;
  // The combo lists "2" .. "16", and its index is the input count minus MinInputs: 5 inputs give
  // index 3.
  for (int32_t n = MinInputs; n <= MaxInputs; ++n) items << QString::number(n);
  int32_t index = InputCount - MinInputs;
  props.AddComboProp(Translate(QStringLiteral("Eingänge")), index, 64, items);
  const int32_t result = RunDialog(false);
  // A run keeps its pins: the base refuses a new count then.
  SetInputCount(index + MinInputs);
  return result;
}

void TBTArithmetic::SimStart() { SetAnalogOutput(OutA, 0); }

void TBTArithmetic::NameInputPins() {
  for (int32_t i = 0; i < Inputs.Count(); ++i) Inputs[InE0 + i].SetName(QStringLiteral("E%1").arg(i));
}

void TBTArithmetic::NameOutputPins() {
  if (Outputs.Count() > 0) Outputs[OutA].SetName(QStringLiteral("A"));
}

bool TBTArithmetic::PinCountsValid() const {
  // The input count must be 2 .. 16 and there must be exactly one output.
  return InputCount >= MinInputs && InputCount <= MaxInputs && OutputCount == 1;
}

TBTAdd::TBTAdd() : TBTArithmetic(kAddInfo, "+") {}

void TBTAdd::Step() {
  Extended s = 0;
  // The sum starts from 0, so every input is added.
  for (int32_t i = InE0; i < InputCount; ++i) s += GetAnalogInput(i);
  SetAnalogOutput(OutA, s);
}

TBTSub::TBTSub() : TBTArithmetic(kSubInfo, "-") {}

void TBTSub::Step() {
  Extended s = GetAnalogInput(InE0);
  // Every later input is subtracted from "E0": inputs 10, 3 and 2 give 5.
  for (int32_t i = InE0 + 1; i < InputCount; ++i) s -= GetAnalogInput(i);
  SetAnalogOutput(OutA, s);
}

TBTMul::TBTMul() : TBTArithmetic(kMulInfo, "*") {}

void TBTMul::Step() {
  Extended s = GetAnalogInput(InE0);
  // The product is the inputs multiplied left to right, starting from "E0".
  for (int32_t i = InE0 + 1; i < InputCount; ++i) s *= GetAnalogInput(i);
  SetAnalogOutput(OutA, s);
}

TBTDiv::TBTDiv() : TBTArithmetic(kDivInfo, "/") {}

void TBTDiv::Step() {
  Extended s = GetAnalogInput(InE0);
  for (int32_t i = InE0 + 1; i < InputCount; ++i) {
    const Extended d = GetAnalogInput(i);
    // The divisor is compared exactly with 0. The substitute replaces the whole result whatever
    // its sign or earlier quotients, and any inputs after it are ignored: 6, 0, 2 gives 1e12.
    if (d == 0) {
      s = kDivisionByZero;
      break;
    }
    s /= d;
  }
  SetAnalogOutput(OutA, s);
}

void RegisterAnalogArithmeticClasses() {
  KAL_REGISTER_BAUTEIL(TBTAdd);
  KAL_REGISTER_BAUTEIL(TBTSub);
  KAL_REGISTER_BAUTEIL(TBTMul);
  KAL_REGISTER_BAUTEIL(TBTDiv);
}
