/*
 * Checks four analog components: the multi-function math block, the polynomial, the fixed value
 * and the incrementer. Math results are compared case by case with a Python reference script. The
 * script reads one "function x y" line per case and answers with the outputs or "fault". Exact
 * 80-bit results, fault retention and the pin layout of each function are checked directly.
 * Further tests cover behaviour during a run, state kept in the state file, record bytes, round
 * trips, refusal of malformed records, and the property dialogs under German and C locales.
 */
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "platform/ini_file.h"
#include "tests/components/analog/arithmetic_test_support.h"
#include "tests/support/locales.h"
#include "tests/support/python_script.h"
#include "tests/support/source_path.h"

namespace {

using MathFunctions = AnalogTest;
using MathDialogs = AnalogDialogTest;

constexpr Extended kPi = std::numbers::pi_v<Extended>;
// Sentinel written to every output just before a step. It is exact in binary, so EXPECT_EQ finds
// it unchanged when a faulting computation writes nothing.
constexpr Extended kUntouched = 123.25L;

QString ReferenceScript() {
  return SourcePath(QStringLiteral("tests/components/analog/math_functions_reference.py"));
}

// One reference case: the function index and two arguments, with Y given as 0 for one-input
// functions.
struct MathCase {
  int32_t Function;
  double X;
  double Y;
};

// For each case: empty when the script says the computation faults, else the outputs.
std::vector<std::vector<double>> ReferenceResults(const std::vector<MathCase>& cases) {
  // Each case becomes a "function x y" line. Seventeen significant digits let the script rebuild
  // the very same doubles.
  QByteArray input;
  for (const MathCase& c : cases)
    input += QByteArray::number(c.Function) + ' ' + QByteArray::number(c.X, 'g', 17) + ' ' +
             QByteArray::number(c.Y, 'g', 17) + '\n';
  std::vector<std::vector<double>> results;
  const std::optional<QByteArray> output = RunPython({ReferenceScript()}, input);
  // When the script cannot be run the result is empty, and the caller's size check then stops the
  // test.
  if (!output) return results;
  for (const QByteArray& line : output->split('\n')) {
    if (line.isEmpty()) continue;
    std::vector<double> values;
    // A "fault" line leaves the vector empty, which the caller reads as "the component must write
    // nothing".
    if (line != "fault")
      for (const QByteArray& v : line.split(' ')) values.push_back(v.toDouble());
    results.push_back(values);
  }
  // A count that differs from the number of cases is reported here but still returned, so the
  // caller's ASSERT_EQ ends the test.
  if (results.size() != cases.size()) ADD_FAILURE() << "reference gave " << results.size();
  return results;
}

// Every function on ordinary arguments, on the edges the component must get right and on the
// arguments where it must write nothing.
TEST_F(MathFunctions, EveryFunctionAgainstTheReference) {
  const std::vector<MathCase> cases = {
      {0, 0.5, 0}, {0, -2, 0}, {0, std::numbers::pi, 0},
      {1, 0.5, 0}, {1, 3, 0}, {2, 0.5, 0}, {2, -1.2, 0}, {3, 0.5, 0}, {3, 0, 0}, {4, 0, 0},
      {5, 0, 0}, {6, 0, 0}, {7, 1, 0}, {7, -0.25, 0}, {8, 180, 0}, {9, 0.5, 0}, {9, -1, 0},
      {9, 1.5, 0}, {10, 0.5, 0}, {10, -2, 0}, {11, 2, 0}, {11, -1e300, 0}, {12, 1.5, 0},
      {12, 20000, 0}, {13, -1.5, 0}, {13, 20000, 0}, {14, 0.5, 0}, {14, -50, 0}, {15, -3, 0},
      {16, 2, 0}, {16, 1, 0}, {16, 0.5, 0}, {17, 0.5, 0}, {17, 1, 0}, {17, -2, 0}, {18, 10, 0},
      {18, 0, 0}, {18, -1, 0}, {19, 1000, 0}, {19, 0, 0}, {20, 0.125, 0}, {20, -4, 0}, {21, 1, 0},
      {21, -3.5, 0}, {21, 20000, 0}, {22, 2.5, 0}, {22, -3, 0}, {23, 10, 0}, {23, -0.5, 0},
      {24, 2, 10}, {24, 2, -2}, {24, 0, 0}, {24, 0, 0.5}, {24, 0, -0.5}, {24, 0, -1}, {24, -2, 3},
      {24, -2, -3}, {24, -8, 1.0 / 3}, {24, 2, 0.5}, {24, 10, 30000}, {24, 1.5, 2147483647.0},
      {24, 0.5, 4e9}, {25, 0, 0}, {26, 4, 0}, {26, -0.5, 0}, {26, 0, 0}, {27, 2, 0}, {27, 0, 0},
      {27, -1, 0}, {28, 27, 3}, {28, 16, 0.5}, {28, -2, 0.5}, {28, -8, 3}, {28, 5, 0}, {28, 32, -5},
      {29, -3.5, 0}, {29, 2, 0}, {30, 2.7, 0}, {30, -2.5, 0}, {30, -3, 0}, {31, -2.5, 0},
      {31, 7.25, 0}, {31, -3, 0}, {32, 3, 4}, {32, 0, -1}, {32, -1, -1}, {32, 0, 0}, {32, 0, 2},
      {32, 1, -1}, {32, -2, 1}, {33, 2, 0.5}, {33, -1, 3}, {34, 3, 1}, {34, -1, 2}, {35, 2.5, 0},
      {35, -0.1, 0}, {35, 0, 0},
  };
  const std::vector<std::vector<double>> expected = ReferenceResults(cases);
  ASSERT_EQ(expected.size(), cases.size());
  // seen marks each function index a case uses. The final loop fails for any index that no case
  // reaches, so a new function cannot go untested.
  std::vector<bool> seen(TBTMath::FunctionCount, false);
  for (size_t k = 0; k < cases.size(); ++k) {
    const MathCase& c = cases[k];
    SCOPED_TRACE(TBTMath::FunctionName(c.Function).toStdString() + " of " + std::to_string(c.X) +
                 ", " + std::to_string(c.Y));
    seen[size_t(c.Function)] = true;
    // A fresh bench for each case keeps one function's state out of the next.
    TComponentBench b("TBTMath");
    auto& math = b.As<TBTMath>();
    math.SetMathFunction(c.Function);
    // Only pins the chosen function has are driven, so constant functions with no inputs get none.
    if (math.InputCount > 0) b.Set(0, c.X);
    if (math.InputCount > 1) b.Set(1, c.Y);
    b.Start();
    // Start may already write the outputs, so the sentinel goes in after it and only the single
    // Step decides what changes.
    for (TBauteilPin& out : math.Outputs) out.Value = kUntouched;
    b.Step();
    const std::vector<double>& want = expected[k];
    if (want.empty()) {
      for (int32_t i = 0; i < math.OutputCount; ++i)
        EXPECT_EQ(b.Out(i), kUntouched) << "a fault writes nothing, output " << i;
      continue;
    }
    // The script must give exactly one value per output pin, for example two for the two-output
    // functions.
    ASSERT_EQ(static_cast<int32_t>(want.size()), math.OutputCount);
    for (int32_t i = 0; i < math.OutputCount; ++i) {
      // Relative tolerance with a small floor. A wanted 1000 allows 1e-9 plus 1e-14; a wanted 0
      // allows only 1e-14.
      const long double tolerance = 1e-12L * std::fabs(want[size_t(i)]) + 1e-14L;
      EXPECT_NEAR(b.Out(i), want[size_t(i)], tolerance) << "output " << i;
    }
  }
  for (int32_t f = 0; f < TBTMath::FunctionCount; ++f) EXPECT_TRUE(seen[size_t(f)]) << f;
}

// The constants in full 80-bit precision, and the exact rounding-free cases.
TEST_F(MathFunctions, ExtendedPrecisionResults) {
  // Expected values are long double and compared with EXPECT_EQ, so results must match to the last
  // bit of the 64-bit mantissa, not just to double precision.
  const struct {
    int32_t Function;
    Extended X, Y, Out0;
  } cases[] = {
      {4, 0, 0, kPi},
      {5, 0, 0, 2 * kPi},
      {6, 0, 0, kPi / 2},
      {25, 0, 0, std::numbers::e_v<Extended>},
      {7, 1, 0, 57.295779513082320877L},
      {8, 1, 0, 0.017453292519943295769L},
      {24, 3, 40, 12157665459056928801.0L},  // 3^40 needs the 64-bit mantissa
      {30, -2.5L, 0, -3},
      {31, -2.5L, 0, -0.5L},
  };
  for (const auto& c : cases) {
    TComponentBench b("TBTMath");
    b.As<TBTMath>().SetMathFunction(c.Function);
    if (b.Component().InputCount > 0) b.Set(0, c.X);
    if (b.Component().InputCount > 1) b.Set(1, c.Y);
    b.Start();
    b.Step();
    EXPECT_EQ(b.Out(0), c.Out0) << TBTMath::FunctionName(c.Function).toStdString();
  }
}

TEST_F(MathFunctions, FaultKeepsThePreviousValue) {
  {
    TComponentBench b("TBTMath");
    b.As<TBTMath>().SetMathFunction(18);  // ln
    b.Set(0, std::exp(1.0L));
    b.Start();
    b.Step();
    // ln e is 1. The next step's ln 0 is a fault and must leave that 1 in place.
    EXPECT_NEAR(b.Out(0), 1.0L, 1e-18L);
    b.Set(0, 0);
    b.Step();
    EXPECT_NEAR(b.Out(0), 1.0L, 1e-18L) << "ln 0 leaves the last result";
  }
  // "pol" writes r before it computes the angle; an overflowing quotient keeps the old angle.
  TComponentBench pol("TBTMath");
  pol.As<TBTMath>().SetMathFunction(32);
  pol.Set(0, 1).Set(1, 1);
  pol.Start();
  pol.Step();
  // Output 0 is the angle "w"; for x = y = 1 it is pi / 4.
  EXPECT_NEAR(pol.Out(0), kPi / 4, 1e-18L);
  // Here r is about 1e2000 and fits. But y / x = 1e5000 is past the long double maximum of about
  // 1.19e4932, so the angle from the first step must stay.
  pol.Set(0, 1e-3000L).Set(1, 1e2000L);
  pol.Step();
  // r equals y exactly because x is far too small beside it to change the sum of squares.
  EXPECT_EQ(pol.Out(1), 1e2000L);
  EXPECT_NEAR(pol.Out(0), kPi / 4, 1e-18L);
}

TEST_F(MathFunctions, PinsFollowTheFunction) {
  const struct {
    int32_t Function;
    const char* Inputs;   // names, blank-separated
    const char* Outputs;  // output 0 first
  } cases[] = {
      {0, "x", "y"},      {4, "", "y"},       {5, "", "y"},     {6, "", "y"},
      {25, "", "y"},      {24, "x y", "y"},   {28, "x y", "y"}, {32, "x y", "w r"},
      {33, "r w", "y x"}, {34, "x y", "L H"}, {35, "x", "y"},   {21, "x", "y"},
  };
  // One component is switched through all cases, so each SetMathFunction must rebuild both pin
  // lists from whatever the previous function left.
  TComponentBench b("TBTMath");
  auto& math = b.As<TBTMath>();
  EXPECT_EQ(math.Function, 0);
  for (const auto& c : cases) {
    math.SetMathFunction(c.Function);
    QStringList inputs, outputs;
    for (const TBauteilPin& p : math.Inputs) inputs << p.Name();
    for (const TBauteilPin& p : math.Outputs) outputs << p.Name();
    EXPECT_EQ(inputs.join(' '), QString::fromLatin1(c.Inputs)) << c.Function;
    EXPECT_EQ(outputs.join(' '), QString::fromLatin1(c.Outputs)) << c.Function;
    EXPECT_EQ(math.Function, c.Function);
  }
  math.SetNumber(4);
  // The hint joins the prefix with number 4, the type caption and the name of the last function
  // set (21, "exp"), separated by carriage returns.
  EXPECT_EQ(math.GetHint(), QStringLiteral("MATH 4\rMath\rexp"));
  // Index 36 is one past the last function and has no name.
  EXPECT_EQ(TBTMath::FunctionName(36), QString());
}

// While a run holds the pins, a function with other pin counts is not taken; one with the same
// counts is.
TEST_F(MathFunctions, RunKeepsPinsAndFunction) {
  TComponentBench b("TBTMath");
  auto& math = b.As<TBTMath>();
  b.Set(0, 0.5);
  b.Start();
  // Function 24 needs two inputs, so during a run it is refused and function 0 with its one input
  // stays.
  math.SetMathFunction(24);
  EXPECT_EQ(math.Function, 0);
  EXPECT_EQ(math.InputCount, 1);
  // Function 1 has the same one-in, one-out shape, so it is taken at once, and the next step
  // computes cos.
  math.SetMathFunction(1);
  EXPECT_EQ(math.Function, 1);
  b.Step();
  EXPECT_NEAR(b.Out(0), std::cos(0.5L), 1e-18L);
  b.Stop();
}

TEST_F(MathFunctions, PolynomialValues) {
  const struct {
    int32_t Degree;
    std::vector<Extended> Values;  // X, C0, C1, ...
    Extended Y;
  } cases[] = {
      {2, {2, 1, 3, 4}, 23},
      {2, {0, 1, 3, 4}, 1},  // 0^0 = 1
      {1, {-3, 5, 2}, -1},
      {0, {7, -2.5L}, -2.5L},
      {15, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 32768},
      {1, {1e3000L, 0, 1e3000L}, 1e99L},  // overflow
      {2, {1e3000L, 0, 0, 0}, 1e99L},     // x^2 overflows even with a zero coefficient
  };
  for (const auto& c : cases) {
    TComponentBench b("TBTPolynom");
    // Inputs are X followed by C0 … C(degree), hence degree + 2. For example, degree 2 with X = 2
    // and C = 1, 3, 4 gives 1 + 3·2 + 4·4 = 23.
    b.Component().SetInputCount(c.Degree + 2);
    for (size_t i = 0; i < c.Values.size(); ++i) b.Set(int32_t(i), c.Values[i]);
    b.Start();
    b.Step();
    // In the overflow rows, 1e3000 × 1e3000 = 1e6000 overflows and the output takes 1e99. The last
    // row shows x² overflowing to that value even though its coefficient is 0.
    EXPECT_EQ(b.Out(0), c.Y) << "degree " << c.Degree << ", X " << double(c.Values[0]);
  }
  // The default polynomial has three inputs, X, C0 and C1. Only X is driven, so both coefficients
  // read 0 and so does Y.
  TComponentBench open("TBTPolynom");
  open.Set(0, 5);
  open.Start();
  open.Step();
  EXPECT_EQ(open.Out(0), 0.0L) << "open coefficients read 0";
}

TEST_F(MathFunctions, ConstructionOfTheFamily) {
  const struct {
    const char* Class;
    const char* Caption[3];
    const char* Prefix[3];
    int32_t Help, Inputs, Outputs;
    const char* Pins;  // inputs then outputs
    bool Editable;
  } rows[] = {
      {"TBTMath", {"Math", "Math", "Math"}, {"MATH", "MATH", "MATH"}, 18495, 1, 1, "x y", true},
      {"TBTPolynom",
       {"Polynom", "Polynomial", "Polynomial"},
       {"Poly", "Poly", "Poly"},
       18496,
       3,
       1,
       "X C0 C1 Y",
       true},
      {"TBTFest",
       {"Festwert", "Fixed value", "Valeur fixe"},
       {"FW", "FV", "VF"},
       18440,
       0,
       1,
       "",
       true},
      {"TBT_Inkretment",
       {"Inkrementation", "Incrementation", "Incrémentation"},
       {"INC", "INC", "INC"},
       18426,
       5,
       1,
       "INC U/D |CLK /RST RES Z",
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Class);
    // ForEachLanguage builds the class once per language index 0 to 2, which also indexes Caption
    // and Prefix. A new component's user text starts as its type caption.
    ForEachLanguage(row.Class, [&](TIOBauteil& c, uint8_t language) {
      EXPECT_EQ(c.GetTypeCaption(), QString::fromUtf8(row.Caption[language]));
      EXPECT_EQ(c.Prefix, QString::fromLatin1(row.Prefix[language]));
      EXPECT_EQ(c.GetUserText(), c.GetTypeCaption());
    });
    TComponentBench b(QString::fromLatin1(row.Class));
    TIOBauteil& c = b.Component();
    EXPECT_EQ(c.HelpContext, row.Help);
    EXPECT_EQ(c.InputCount, row.Inputs);
    EXPECT_EQ(c.OutputCount, row.Outputs);
    EXPECT_EQ(c.Editable, row.Editable);
    EXPECT_FALSE(c.TimeDriven);
    EXPECT_TRUE(c.FrontClassName().isEmpty());
    QStringList pins;
    for (const TBauteilPin& p : c.Inputs) pins << p.Name();
    // Unnamed outputs are skipped, which is why the fixed value's single output leaves its pin
    // string empty.
    for (const TBauteilPin& p : c.Outputs)
      if (!p.Name().isEmpty()) pins << p.Name();
    EXPECT_EQ(pins.join(' '), QString::fromLatin1(row.Pins));
  }
}

TEST_F(MathFunctions, FixedValueDuringARun) {
  // The second argument is the component number, seen as "FW 2" in the hint.
  TComponentBench b("TBTFest", 2);
  auto& fest = b.As<TBTFest>();
  EXPECT_EQ(fest.Value, 1.0L);
  b.Start();
  EXPECT_EQ(b.Out(0), 1.0L);
  fest.Value = -2.5L;
  // Value is read only at Start, so three steps later the output still holds 1.0. The hint prints
  // the value with a decimal comma.
  b.Step(3);
  EXPECT_EQ(b.Out(0), 1.0L) << "a new value waits for the next start";
  b.Stop();
  b.Start();
  EXPECT_EQ(b.Out(0), -2.5L);
  EXPECT_EQ(fest.GetHint(), QStringLiteral("FW 2\rFestwert\r= -2,5"));
}

TEST_F(MathFunctions, IncrementerCountsFallingEdges) {
  TComponentBench b("TBT_Inkretment");
  auto& inc = b.As<TBT_Inkretment>();
  // Pins in order INC, U/D, |CLK, /RST, RES: step 0.5, counting up, clock low, reset released,
  // reset value 9.
  b.Set(0, 0.5).SetDigital(1, true).SetDigital(2, false).SetDigital(3, true).Set(4, 9);
  b.Start();
  b.Step();
  EXPECT_EQ(b.Out(0), 0.0L);
  // Each high-to-low clock change adds INC, so three cycles give 3 × 0.5 = 1.5.
  for (int k = 0; k < 3; ++k) {
    b.SetDigital(2, true).Step();
    b.SetDigital(2, false).Step();
  }
  EXPECT_EQ(b.Out(0), 1.5L) << "three falling edges";
  b.SetDigital(1, false);
  b.SetDigital(2, true).Step();
  EXPECT_EQ(b.Out(0), 1.5L) << "a rising edge counts nothing";
  b.SetDigital(2, false).Step();
  EXPECT_EQ(b.Out(0), 1.0L) << "U/D low counts down";

  // "/RST" low: Z follows RES and edges are ignored.
  b.SetDigital(3, false);
  // While /RST is low, each step copies RES to Z whatever the clock does, and the accumulator ends
  // on the last value, -4.
  for (Extended res : {9.0L, -4.0L}) {
    b.Set(4, res);
    b.SetDigital(2, true).Step();
    EXPECT_EQ(b.Out(0), res);
    b.SetDigital(2, false).Step();
    EXPECT_EQ(b.Out(0), res);
  }
  EXPECT_EQ(inc.Accumulator, -4.0L);

  // An open clock reads high, so releasing it to a low level is a falling edge.
  b.SetDigital(3, true).Open(2).Step();
  b.SetDigital(2, false).Step();
  // U/D is still low, so the falling edge after the open clock counts down: -4 - 0.5 = -4.5.
  EXPECT_EQ(b.Out(0), -4.5L);
}

// The accumulator survives stop and start; the clock memory survives too.
TEST_F(MathFunctions, IncrementerRetainsItsValue) {
  // Component number 3 gives the state section "MAIN.INC3" that is read after Stop.
  TComponentBench b("TBT_Inkretment", 3);
  b.Set(0, 2.25).SetDigital(1, true).SetDigital(2, true).SetDigital(3, true);
  b.Start();
  b.Step();
  // The clock started high, so this low is the one falling edge, giving 0 + 2.25. The rise after
  // it counts nothing.
  b.SetDigital(2, false).Step();
  b.SetDigital(2, true).Step();
  EXPECT_EQ(b.Out(0), 2.25L);
  b.Stop();
  EXPECT_EQ(ConfigParserValue(b.StateFile(), QStringLiteral("MAIN.INC3"), QStringLiteral("Z")),
            QStringLiteral("2.25"));
  EXPECT_EQ(b.As<TBT_Inkretment>().Accumulator, 0.0L) << "the stop resets as a start does";
  b.Start();
  b.Step();
  // Start restores 2.25 from the state file before any edge.
  EXPECT_EQ(b.Out(0), 2.25L);
  b.SetDigital(2, false).Step();
  EXPECT_EQ(b.Out(0), 4.5L) << "the clock level before the stop is the reference";

  TComponentBench fresh("TBT_Inkretment", 4);
  fresh.Start();
  fresh.Step();
  EXPECT_EQ(fresh.Out(0), 0.0L) << "no stored section reads 0";
}

// A fixed value of 1.0, the creation defaults, read from hand-made bytes.
TEST_F(MathFunctions, FixedValueRecordBytes) {
  const QByteArray fixture =
      Bytes({0x02, 0x00,                          // data version 0
             0x03, 0x2C, 0x01, 0x03, 0x2C, 0x01,  // X, Y 300
             0x02, 0x00, 0x02, 0x01,              // no input, one output
             0x08,                                // not mirrored
             0x08,                                // output not inverted
             0x09,                                // adjustable at run time
             0x06, 0x04, 'L',  'a',  'm',  'p',   // user text
             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x01, 0x40});  // 5.0, no mark
  TComponentBench b("TBTFest");
  auto& fest = b.As<TBTFest>();
  fest.Value = 5;
  fest.RuntimeAdjustable = true;
  fest.SetUserText(QStringLiteral("Lamp"));
  // The record is written from a component set to the fixture's values, then the same bytes are
  // read back into a new one.
  EXPECT_EQ(b.Record().toHex(' '), fixture.toHex(' '));

  auto read = TComponentBench::ReadRecord(QStringLiteral("TBTFest"), fixture);
  auto* copy = dynamic_cast<TBTFest*>(read.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Value, 5.0L);
  EXPECT_EQ(copy->GetUserText(), QStringLiteral("Lamp"));
}

TEST_F(MathFunctions, RecordsRoundTrip) {
  {
    TComponentBench b("TBTMath");
    b.As<TBTMath>().SetMathFunction(33);
    // Invert(1) marks input 1 inverted. The copy must keep that flag as well as function 33 and
    // its renamed pins.
    b.Invert(1);
    auto read = b.RoundTrip();
    auto* math = dynamic_cast<TBTMath*>(read.get());
    ASSERT_NE(math, nullptr);
    EXPECT_EQ(math->Function, 33);
    EXPECT_EQ(math->Inputs[0].Name(), QStringLiteral("r"));
    EXPECT_EQ(math->Outputs[1].Name(), QStringLiteral("x"));
    EXPECT_TRUE(math->Inputs[1].Inverted);
  }
  {
    TComponentBench b("TBTPolynom");
    b.Component().SetInputCount(9);
    TComponentBench copy(b.RoundTrip());
    EXPECT_EQ(copy.Component().InputCount, 9);
    // Nine inputs are X and C0 through C7, so the last one is C7.
    EXPECT_EQ(copy.Component().Inputs[8].Name(), QStringLiteral("C7"));
  }
  {
    TComponentBench b("TBTFest");
    b.As<TBTFest>().Value = -1.0L / 3;  // every bit of the 80-bit value is kept
    TComponentBench copy(b.RoundTrip());
    EXPECT_EQ(copy.As<TBTFest>().Value, -1.0L / 3);
  }
  {
    TComponentBench b("TBT_Inkretment");
    b.Invert(3);
    TComponentBench copy(b.RoundTrip());
    // Invert(3) inverts input 3. Comparing the two records byte for byte checks every stored field
    // at once.
    EXPECT_EQ(copy.Record(), b.Record());
  }
}

// Records a step could not work with are refused.
TEST_F(MathFunctions, MalformedRecordsAreRefused) {
  // Builds a math record after forcing the input count, so the function and the pin count can
  // disagree.
  auto mathRecord = [](int32_t function, int32_t inputs) {
    TComponentBench b("TBTMath");
    b.As<TBTMath>().SetMathFunction(function);
    b.Component().SetInputCount(inputs);
    return b.Record();
  };
  // Function 24 with one input is a shape no step could evaluate.
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTMath"), mathRecord(24, 1)),
               EReadError);
  QByteArray badIndex = mathRecord(0, 1);
  // The test treats the last byte of a function-0 record as the function index and sets it to 36,
  // one past the last function.
  badIndex[badIndex.size() - 1] = 36;
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTMath"), badIndex), EReadError);

  TComponentBench poly("TBTPolynom");
  poly.Component().SetInputCount(1);
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTPolynom"), poly.Record()),
               EReadError);

  TComponentBench fest("TBTFest");
  QByteArray cut = fest.Record();
  // Dropping three bytes cuts the record inside its stored value.
  cut.chop(3);
  EXPECT_THROW(TComponentBench::ReadRecord(QStringLiteral("TBTFest"), cut), EReadError);
}

TEST_F(MathDialogs, FunctionChoice) {
  TComponentBench b("TBTMath");
  auto& math = b.As<TBTMath>();
  QStringList offered;
  // The helper picks entry 32 in the "Funktion" combo, confirms and collects the offered entries.
  // The result 1 marks a confirmed dialog, just as a cancel returns 2.
  const int32_t result = RunComboRowDialog(
      math, {.Title = QStringLiteral("Math"), .Caption = QStringLiteral("Funktion"), .Pick = 32,
             .Confirm = true},
      offered);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(offered.size(), 36);
  EXPECT_EQ(offered.value(0), QStringLiteral("sin"));
  EXPECT_EQ(offered.value(24), QStringLiteral("x^y"));
  EXPECT_EQ(offered.value(35), QStringLiteral("signum"));
  // Taking function 32 outside a run rebuilds the pins: two inputs, and output 0 named "w".
  EXPECT_EQ(math.Function, 32);
  EXPECT_EQ(math.InputCount, 2);
  EXPECT_EQ(math.Outputs[0].Name(), QStringLiteral("w"));

  RunDialog(math, [&](TDefault_Dlg* d) {
    Row<TComboProp>(d, 0)->Ed()->Combo->setCurrentIndex(4);
    Cancel(d);
  });
  EXPECT_EQ(math.Function, 32) << "cancel keeps the function";
}

TEST_F(MathDialogs, PolynomialDegree) {
  TComponentBench b("TBTPolynom");
  TIOBauteil& poly = b.Component();
  RunDialog(poly, [&](TDefault_Dlg* d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Polynom"));
    auto* row = Row<TSpinProp>(d, 0);
    if (!row) return Cancel(d);
    EXPECT_EQ(d->Props->Props.size(), 1u);
    // The degree spin runs from 0 to 15 and starts at 1 for the default three inputs.
    ExpectSpinRow(*row, QStringLiteral("n-Polynom"), 0, 15);
    EXPECT_EQ(row->Ed()->Spin->value(), 1);
    row->Ed()->Spin->setValue(15);
    Ok(d);
  });
  // Degree 15 gives 17 inputs: X and C0 … C15.
  EXPECT_EQ(poly.InputCount, 17);
  EXPECT_EQ(poly.Inputs[16].Name(), QStringLiteral("C15"));
}

// The value row shows ValueToText's 8 digits; a cancelled dialog keeps the value whole.
TEST_F(MathDialogs, FixedValueRow) {
  // Both blocks of checks run once under each of the two locales, with the same expected texts,
  // including the comma in "0,33333333" and the point in "2.5".
  UnderGermanAndC([&] {
    TComponentBench b("TBTFest");
    auto& fest = b.As<TBTFest>();
    fest.Value = 1.0L / 3;
    fest.SetUserText(QStringLiteral("Soll"));
    const int32_t result = RunDialog(fest, [&](TDefault_Dlg* d) {
      EXPECT_EQ(d->windowTitle(), QStringLiteral("Soll"));
      auto* row = Row<TEditProp>(d, 0);
      if (!row) return Cancel(d);
      EXPECT_EQ(row->Caption, QStringLiteral("Wert"));
      EXPECT_EQ(row->Ed()->Edit->text(), QStringLiteral("0,33333333"));
      EXPECT_EQ(d->Props->Props.size(), 4u) << "value row and the three design rows";
      Cancel(d);
    });
    // Cancel returns 2 and leaves the exact 1/3, not the eight-digit text.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(fest.Value, 1.0L / 3);

    RunDialog(fest, [&](TDefault_Dlg* d) {
      Row<TEditProp>(d, 0)->Ed()->Edit->setText(QStringLiteral("2.5"));
      Ok(d);
    });
    EXPECT_EQ(fest.Value, 2.5L);
  });

  TComponentBench b("TBTFest");
  // SimRunning is a global flag. It is set back to false afterwards so later tests start outside a
  // run.
  SimRunning = true;
  RunDialog(b.Component(), [&](TDefault_Dlg* d) {
    EXPECT_EQ(d->Props->Props.size(), 1u) << "no design rows during a run";
    Cancel(d);
  });
  SimRunning = false;
}

}  // namespace
