/*
 * Math function, polynomial, fixed value and incrementer components. The math function keeps one
 * index into the 36-entry name table. CountsOf maps that index to pin counts, SetMathFunction and
 * ReadData apply them, and Step switches on the same index. A math result that is not finite
 * leaves the output as it was, while the polynomial shows 1e99 instead. The incrementer acts on
 * falling clock edges and on a low reset level.
 */
#include "components/analog/math_functions.h"

#include <QStringList>
#include <array>
#include <cmath>
#include <numbers>

#include "core/class_registry.h"
#include "core/globals.h"
#include "core/language.h"
#include "core/property_dialog.h"
#include "core/routines.h"
#include "core/stream.h"
#include "platform/canvas.h"

namespace {

constexpr TLibraryInfo kMathInfo{
    .Caption = {"Math", "Math", "Math"}, .Prefix = {"MATH", "MATH", "MATH"}, .InputCount = 1,
    .OutputCount = 1, .HelpContext = 18495, .Editable = true};
constexpr TLibraryInfo kPolynomInfo{
    .Caption = {"Polynom", "Polynomial", "Polynomial"}, .Prefix = {"Poly", "Poly", "Poly"},
    .InputCount = 3, .OutputCount = 1, .HelpContext = 18496, .Editable = true};
constexpr TLibraryInfo kFestInfo{
    .Caption = {"Festwert", "Fixed value", "Valeur fixe"}, .Prefix = {"FW", "FV", "VF"},
    .InputCount = 0, .OutputCount = 1, .HelpContext = 18440, .Editable = true};
constexpr TNumberSetting kFestSetting{.RowCaption = "Wert", .RawRecord = true};
constexpr TLibraryInfo kInkretmentInfo{
    .Caption = {"Inkrementation", "Incrementation", "Incrémentation"},
    .Prefix = {"INC", "INC", "INC"}, .InputCount = 5,
    .InputNames = {"INC", "U/D", "|CLK", "/RST", "RES"}, .OutputCount = 1, .OutputNames = {"Z"},
    .HelpContext = 18426};

// A name's position is the function's index: Step switches on it and WriteData stores it, so
// reordering changes what saved files compute.
constexpr std::array<const char*, TBTMath::FunctionCount> kFunctionNames{
    "sin",    "cos",    "tan",    "cotan", "pi",    "2*pi", "pi/2",    "deg",     "rad",
    "arcsin", "arccos", "arctan", "sinh",  "cosh",  "tanh", "arcsinh", "arccosh", "arctanh",
    "ln",     "lg10",   "lg2",    "exp",   "exp10", "exp2", "x^y",     "e",       "1/x",
    "rt2",    "rt",     "abs",    "int",   "frac",  "pol",  "cart",    "comp",    "signum"};

// The indices that pin counts, pin names or Step treat apart; each must equal its position in
// kFunctionNames.
enum : uint8_t {
  fnPi = 4,
  fnTwoPi = 5,
  fnHalfPi = 6,
  fnPower = 24,
  fnE = 25,
  fnRoot = 28,
  fnPol = 32,
  fnCart = 33,
  fnComp = 34
};

constexpr Extended kPi = std::numbers::pi_v<Extended>;
constexpr Extended kPolynomFault = 1e99L;

struct TPinCounts {
  int32_t Inputs;
  int32_t Outputs;
};

// The constants take no input, x^y and rt take two inputs, and pol, cart and comp take two in and
// give two out; every other index, even one outside the table, gets one of each.
TPinCounts CountsOf(int32_t function) {
  switch (function) {
    case fnPi:
    case fnTwoPi:
    case fnHalfPi:
    case fnE:
      return {0, 1};
    case fnPower:
    case fnRoot:
      return {2, 1};
    case fnPol:
    case fnCart:
    case fnComp:
      return {2, 2};
    default:
      return {1, 1};
  }
}

// base^|n| by repeated squaring, then the reciprocal for a negative n. An overflow on the way is
// a fault even where the reciprocal would be tiny.
bool IntPower(Extended base, int64_t n, Extended& result) {
  // With base 3 and n = 5 (binary 101): r = 3, b = 9; then b = 81; then r = 243. The last squaring
  // is skipped, so b never overflows on a square that goes unused; n = 0 gives 1, also for base 0.
  uint64_t e = static_cast<uint64_t>(n < 0 ? -n : n);
  Extended r = 1;
  Extended b = base;
  while (e != 0) {
    if (e & 1u) r *= b;
    e >>= 1;
    if (e != 0) b *= b;
  }
  if (!std::isfinite(r)) return false;
  if (n < 0) {
    // 0 to a negative power, or a power that underflows to 0, has no reciprocal.
    if (r == 0) return false;
    r = 1 / r;
  }
  result = r;
  return true;
}

// An arithmetic fault (a domain error, a division by zero, an overflow) shows as a result that is
// not finite.
inline bool Valid(Extended x) { return std::isfinite(x); }

// x to the power y: a whole exponent up to 2147483647 in magnitude by repeated squaring,
// otherwise 0 for x = 0 and e^(y ln x) for x > 0. False when the power faults (a negative base
// with a fractional exponent, 0 to a negative whole power, an overflow).
bool Power(Extended x, Extended y, Extended& result) {
  // Within this range the cast to int64_t is exact, so (-2)^3 = -8 works while (-2)^0.5 faults
  // below.
  if (y == std::trunc(y) && std::fabs(y) <= 2147483647.0L)
    return IntPower(x, static_cast<int64_t>(y), result);
  if (x == 0) {
    result = 0;
    return true;
  }
  if (!(x > 0)) return false;
  result = std::exp(y * std::log(x));
  return Valid(result);
}

}  // namespace

// ---- math function ----

QString TBTMath::FunctionName(int32_t index) {
  if (index < 0 || index >= FunctionCount) return QString();
  return QString::fromLatin1(kFunctionNames[size_t(index)]);
}

TBTMath::TBTMath() : TBTAnalog(kMathInfo) {}

void TBTMath::Create() {
  TBTAnalog::Create();
  SetMathFunction(0);
}

void TBTMath::SetMathFunction(int32_t index) {
  if (index < 0 || index >= FunctionCount) return;
  const uint8_t previous = Function;
  const TPinCounts counts = CountsOf(index);
  // The pins are named by the new function when they are recreated.
  Function = static_cast<uint8_t>(index);
  SetInputCount(counts.Inputs);
  SetOutputCount(counts.Outputs);
  // The set calls may leave the counts as they were; then the old function comes back, and the
  // naming below renames the pins by it.
  if (InputCount != counts.Inputs || OutputCount != counts.Outputs) Function = previous;
  NameInputPins();
  NameOutputPins();
}

void TBTMath::NameInputPins() {
  // cart takes radius "r" and angle "w" in place of "x" and "y"; the count checks skip pins that a
  // constant does not have.
  const bool cart = Function == fnCart;
  if (Inputs.Count() > InX) Inputs[InX].SetName(cart ? QStringLiteral("r") : QStringLiteral("x"));
  if (Inputs.Count() > InY) Inputs[InY].SetName(cart ? QStringLiteral("w") : QStringLiteral("y"));
}

void TBTMath::NameOutputPins() {
  if (Outputs.Count() == 1) {
    Outputs[OutY].SetName(QStringLiteral("y"));
    return;
  }
  if (Outputs.Count() != 2) return;
  const char* names[2] = {"y", "y"};
  // The names follow Step: pol puts the angle on OutY and the radius on OutY2, cart gives y = r
  // sin w and x = r cos w, and comp gives the lower and the higher operand.
  if (Function == fnPol) names[0] = "w", names[1] = "r";
  if (Function == fnCart) names[0] = "y", names[1] = "x";
  if (Function == fnComp) names[0] = "L", names[1] = "H";
  Outputs[OutY].SetName(QString::fromLatin1(names[0]));
  Outputs[OutY2].SetName(QString::fromLatin1(names[1]));
}

void TBTMath::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawCentredText(canvas, 30, CentreY() - 30, FunctionName(Function));
}

int32_t TBTMath::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  QStringList names;
  for (int32_t k = 0; k < FunctionCount; ++k) names << FunctionName(k);
  int32_t index = Function;
  props.AddComboProp(Translate(QStringLiteral("Funktion")), index, 80, names);
  const int32_t result = RunDialog(false);
  // SetMathFunction ignores an index outside 0..35, so the function then stays as it was.
  SetMathFunction(index);
  return result;
}

void TBTMath::Step() {
  // Absent pins read as 0; the constants have none.
  const Extended x = InputCount > InX ? GetAnalogInput(InX) : 0;
  const Extended y = InputCount > InY ? GetAnalogInput(InY) : 0;
  Extended r = 0;
  switch (Function) {
    case 0:
      r = std::sin(x);
      break;
    case 1:
      r = std::cos(x);
      break;
    case 2:
      r = std::tan(x);
      break;
    case 3:
      // At x = 0 the quotient is infinite, so the output keeps its value.
      r = 1 / std::tan(x);
      break;
    case fnPi:
      r = kPi;
      break;
    case fnTwoPi:
      r = 2 * kPi;
      break;
    case fnHalfPi:
      r = kPi / 2;
      break;
    case 7:
      // deg and rad multiply by 180/π and π/180.
      r = x * 57.295779513082320877L;
      break;
    case 8:
      r = x * 0.017453292519943295769L;
      break;
    case 9:
      r = std::asin(x);
      break;
    case 10:
      r = std::acos(x);
      break;
    case 11:
      r = std::atan(x);
      break;
    case 12:
      r = std::sinh(x);
      break;
    case 13:
      r = std::cosh(x);
      break;
    case 14:
      r = std::tanh(x);
      break;
    case 15:
      r = std::asinh(x);
      break;
    case 16:
      r = std::acosh(x);
      break;
    case 17:
      r = std::atanh(x);
      break;
    case 18:
      r = std::log(x);
      break;
    case 19:
      r = std::log10(x);
      break;
    case 20:
      r = std::log2(x);
      break;
    case 21:
      r = std::exp(x);
      break;
    case 22:
      r = std::pow(10.0L, x);
      break;
    case 23:
      r = std::exp2(x);
      break;
    case fnPower:
      if (!Power(x, y, r)) return;
      break;
    case fnE:
      r = std::numbers::e_v<Extended>;
      break;
    case 26:
      r = 1 / x;
      break;
    case 27:
      r = std::sqrt(x);
      break;
    case fnRoot:
      // rt is x^(1/y): rt(8, 3) = 2. y = 0 leaves the output as it was; a negative x gives a
      // result only where 1/y is whole.
      if (y == 0 || !Power(x, 1 / y, r)) return;
      break;
    case 29:
      r = std::fabs(x);
      break;
    case 30:
      // int rounds down while frac cuts toward 0: -2.5 gives int -3 and frac -0.5.
      r = std::floor(x);
      break;
    case 31:
      r = x - std::trunc(x);
      break;
    case fnPol: {
      // The radius is written before the angle is known, so an angle fault leaves the new radius
      // beside the old angle.
      const Extended radius = x == 0 && y == 0 ? 0.0L : std::sqrt(x * x + y * y);
      if (!Valid(radius)) return;
      SetAnalogOutput(OutY2, radius);
      if (x == 0) {
        r = y > 0 ? kPi / 2 : y < 0 ? 3 * kPi / 2 : 0.0L;
      } else {
        const Extended q = y / x;
        if (!Valid(q)) return;
        r = std::atan(q);
        // The angle lies in [0, 2π): x = 1, y = -1 gives -π/4 + 2π = 7π/4, and x = -1, y = -1
        // gives π/4 + π = 5π/4.
        if (x > 0 && y < 0) r += 2 * kPi;
        if (x < 0) r += kPi;
      }
      break;
    }
    case fnCart: {
      // y is the angle in radians and x the radius.
      const Extended cx = x * std::cos(y);
      if (!Valid(cx)) return;
      SetAnalogOutput(OutY2, cx);
      r = x * std::sin(y);
      break;
    }
    case fnComp: {
      const Extended high = x > y ? x : y;
      if (!Valid(high)) return;
      SetAnalogOutput(OutY2, high);
      // The lower value goes to OutY, the higher to OutY2; equal inputs put the same value on
      // both.
      r = x > y ? y : x;
      break;
    }
    default:
      // Only index 35, signum, reaches here.
      r = x > 0 ? 1 : x < 0 ? -1 : 0;
      break;
  }
  // For example, ln 0 (-inf) or arcsin 2 (NaN) leaves OutY unchanged.
  if (Valid(r)) SetAnalogOutput(OutY, r);
}

void TBTMath::WriteData(TStream& stream, TWriter& writer) {
  TBTAnalog::WriteData(stream, writer);
  // The index follows the base record; ReadData reads it back in that order.
  writer.WriteInteger(Function);
}

// The pin counts come from the record; they must be those of the stored function.
void TBTMath::ReadData(TStream& stream, TReader& reader, uint8_t fileVersion) {
  TGrundBT::ReadData(stream, reader, fileVersion);
  const int32_t index = reader.ReadIntegerIn(0, FunctionCount - 1);
  const TPinCounts counts = CountsOf(index);
  // The pins are not reshaped to fit: a stored x^y record with one input fails to read. Function
  // is set only after this check.
  if (InputCount != counts.Inputs || OutputCount != counts.Outputs) throw EReadError();
  Function = static_cast<uint8_t>(index);
  NameInputPins();
  NameOutputPins();
}

QString TBTMath::GetHint() {
  return TBTAnalog::GetHint() + QLatin1Char('\r') + FunctionName(Function);
}

// ---- polynomial ----

TBTPolynom::TBTPolynom() : TBTAnalog(kPolynomInfo) {}

void TBTPolynom::NameInputPins() {
  for (int32_t i = 0; i < Inputs.Count(); ++i)
    Inputs[i].SetName(i == InX ? QStringLiteral("X") : QStringLiteral("C%1").arg(i - InC0));
}

void TBTPolynom::NameOutputPins() {
  if (Outputs.Count() > OutY) Outputs[OutY].SetName(QStringLiteral("Y"));
}

bool TBTPolynom::PinCountsValid() const {
  // Two to 17 inputs: X plus the coefficients of degree 0 to 15.
  return InputCount >= 2 && InputCount <= MaxDegree + 2 && OutputCount == 1;
}

void TBTPolynom::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawCentredText(canvas, 30, CentreY() - 30, QStringLiteral("Poly"));
}

int32_t TBTPolynom::EditProperties() {
  TPropScrollbox& props = OpenDialog(GetTypeCaption());
  int32_t degree = InputCount - 2;
  props.AddSpinProp(QStringLiteral("n-Polynom"), degree, 80, MaxDegree, 0);
  const int32_t result = RunDialog(false);
  SetInputCount(degree + 2);
  return result;
}

void TBTPolynom::Step() {
  const Extended x = GetAnalogInput(InX);
  Extended sum = 0;
  bool ok = true;
  // Input i carries the coefficient of X^(i-1); X^0 is 1 even for X = 0, so C0 is always the
  // constant term. With X = 2, C0 = 1 and C1 = 3 the sum is 7. A faulting power ends the loop.
  for (int32_t i = InC0; i < InputCount && ok; ++i) {
    Extended power = 0;
    ok = IntPower(x, i - InC0, power);
    sum += power * GetAnalogInput(i);
  }
  // A faulted power or a non-finite sum shows 1e99 in place of Y.
  SetAnalogOutput(OutY, ok && Valid(sum) ? sum : kPolynomFault);
}

// ---- fixed value ----

TBTFest::TBTFest() : TBTNumberSetting(kFestInfo, kFestSetting, Value) {}

void TBTFest::Create() {
  TBTAnalog::Create();
  Value = 1;
}

void TBTFest::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawCentredText(canvas, 30, CentreY() - 32, GeneralFloatText(Value, 3));
}

void TBTFest::SimStart() { SetAnalogOutput(OutValue, Value); }

// ---- incrementer ----

TBT_Inkretment::TBT_Inkretment() : TBTRetainedFields(kInkretmentInfo) {}

void TBT_Inkretment::Paint(TCanvas& canvas) {
  TBTAnalog::Paint(canvas);
  DrawBodyText(canvas, QStringLiteral("INC"), DrawColor);
}

void TBT_Inkretment::SimStart() { Accumulator = 0; }

void TBT_Inkretment::Step() {
  const Extended inc = GetAnalogInput(InINC);
  const bool up = GetDigitalInput(InUD);
  const bool clock = GetDigitalInput(InCLK);
  // A low "/RST" loads "RES" on every step and takes precedence over the clock.
  if (!GetDigitalInput(InRST)) {
    Accumulator = GetAnalogInput(InRES);
  } else if (!clock && PreviousClock) {
    Accumulator = up ? Accumulator + inc : Accumulator - inc;
  }
  SetAnalogOutput(OutZ, Accumulator);
  // The clock level is stored during reset too, so an edge that falls while reset is low is not
  // counted afterwards.
  PreviousClock = clock;
}

void RegisterMathFunctionClasses() {
  KAL_REGISTER_BAUTEIL(TBTMath);
  KAL_REGISTER_BAUTEIL(TBTPolynom);
  KAL_REGISTER_BAUTEIL(TBTFest);
  KAL_REGISTER_BAUTEIL(TBT_Inkretment);
}
