#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <cmath>
#include <limits>

#include "components/analog/formula/evaluator.h"
#include "tests/support/locales.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString Eval(const char* formula) { return EvaluateFormula(QString::fromLatin1(formula)); }

struct TCase {
  const char* Formula;
  const char* Result;  // number text, or "#"
};

// The evaluator's reference table, formulas as the caller hands them over.
const TCase kReferenceTable[] = {
    {"2+3*4", " 1.40000000000000E+0001"},
    {"(2+3)*4", " 2.00000000000000E+0001"},
    {"2^3^2", " 5.12000000000000E+0002"},
    {"8/2/4", " 1.00000000000000E+0000"},
    {"5-3-1", " 1.00000000000000E+0000"},
    {"2-3+4-5", "-2.00000000000000E+0000"},
    {"-2^2", "-4.00000000000000E+0000"},
    {"(-2)^2", " 4.00000000000000E+0000"},
    {"(-2)^3", "-8.00000000000000E+0000"},
    {"(-2)^-1", "-5.00000000000000E-0001"},
    {"(-2)^0", " 1.00000000000000E+0000"},
    {"(-2)^0.5", "#"},
    {"0^0", " 0.00000000000000E+0000"},
    {"0^-1", " 0.00000000000000E+0000"},
    {"2*-3", "-6.00000000000000E+0000"},
    {"1E-3*2", " 2.00000000000000E-0003"},
    {"LN(0)", "#"},
    {"LOG(-1)", "#"},
    {"1/0", "#"},
    {"(2+3", "#"},
    {"SIN(LN(0))", "#"},
    {"INT(-2.5)", "-2.00000000000000E+0000"},
    {"LOG(1000)", " 3.00000000000000E+0000"},
    {"ABS(-3)", " 3.00000000000000E+0000"},
    {"X+1", " 1.00000000000000E+0000"},
    {"1/3", " 3.33333333333333E-0001"},
};

TEST(Evaluator, ReferenceTable) {
  UnderGermanAndC([] {
    for (const TCase& c : kReferenceTable) EXPECT_EQ(Eval(c.Formula), c.Result) << c.Formula;
  });
}

// Faults of the text-rewriting evaluator that must not come back.
TEST(Evaluator, MendedFaults) {
  const TCase cases[] = {
      // A sum whose text starts with "+" (E0*E1+1 with both inputs negative).
      {"+6+1", " 7.00000000000000E+0000"},
      {"-2*-3+1", " 7.00000000000000E+0000"},
      // Sign runs of any length fold by parity (E0--E1 with a negative E1 looped forever).
      {"2---3", "-1.00000000000000E+0000"},
      {"2----3", " 5.00000000000000E+0000"},
      {"2-+-+3", " 5.00000000000000E+0000"},
      // A sign after "^" belongs to the exponent, also inside a chain.
      {"2^3^-1", " 1.25992104989487E+0000"},
      {"2^-3^2", " 1.95312500000000E-0003"},
      {"4^-0.5", " 5.00000000000000E-0001"},
      // Values beyond the double range are errors, not infinities.
      {"1E200*1E200", "#"},
      {"1E400", "#"},
      {"10^400", "#"},
      {"(-10)^400", "#"},
      {"(-1E-200)^-2", "#"},
      {"EXP", " 0.00000000000000E+0000"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Eval(c.Formula), c.Result) << c.Formula;
}

// Long whole powers of a negative base cost no more than short ones.
TEST(Evaluator, LongPowersOfNegativeBase) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Eval("(-1)^2000000001"), "-1.00000000000000E+0000");
  EXPECT_EQ(Eval("(-1)^-2000000000"), " 1.00000000000000E+0000");
  EXPECT_EQ(Eval("(-1)^1E300"), " 1.00000000000000E+0000");
  EXPECT_EQ(Eval("(-1.0000001)^100000"), " 1.01005016658504E+0000");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(Evaluator, OperatorOrderAndPairing) {
  const TCase cases[] = {
      // "/" before "*": 2/4 is reduced before 8*.
      {"8*2/4", " 4.00000000000000E+0000"},
      {"2*3^2", " 1.80000000000000E+0001"},
      {"-3^2*2", "-1.80000000000000E+0001"},
      {"2^(1+1)*3", " 1.20000000000000E+0001"},
      {"-(2-5)", " 3.00000000000000E+0000"},
      {"1-(2-5)", " 4.00000000000000E+0000"},
      {"((1))", " 1.00000000000000E+0000"},
      {"SIN(0)+COS(0)", " 1.00000000000000E+0000"},
      {"ABS(SIN(-1))", " 8.41470984807897E-0001"},
      {"INT(2.9)+INT(-2.9)", " 0.00000000000000E+0000"},
      {"LN(1)", " 0.00000000000000E+0000"},
      {"2.5E+2", " 2.50000000000000E+0002"},
      {"X*3+FOO", " 0.00000000000000E+0000"},
      // The subtraction first pairs 2 and 3 and only then the sum's other terms:
      // 0.1+(0.2-0.3) and not (0.1+0.2)-0.3 (which also gives 0 at 15 digits).
      {"0.1+0.2-0.3", " 0.00000000000000E+0000"},
      {"1E15+1-1E15", " 1.00000000000000E+0000"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Eval(c.Formula), c.Result) << c.Formula;
}

// Each result passes through 15 significant digits before it is used again.
TEST(Evaluator, IntermediateResultsHave15Digits) {
  // 1/3 is 0.333333333333333 exactly at 15 digits, so times 3 it is 0.999999999999999.
  EXPECT_EQ(Eval("1/3*3"), " 9.99999999999999E-0001");
  // A literal with more digits enters rounded: 1.0000000000000004 becomes 1.
  EXPECT_EQ(Eval("(1.0000000000000004-1)*1E16"), " 0.00000000000000E+0000");
  EXPECT_EQ(Eval("123456789012345678"), " 1.23456789012346E+0017");
}

TEST(Evaluator, MalformedFormulasGiveError) {
  for (const char* f : {"", "2*", "*2", "2^", "()", "SIN()", "2+3)", "((2)", ")(", "2(3)",
                        "(2)(3)", "FOO(1)", "2**3", "2//3", "SIN1(2)"})
    EXPECT_EQ(Eval(f), "#") << f;
}

TEST(Evaluator, NormaliseSigns) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {" 2 +  3 ", "2+3"}, {"2++3", "2+3"},   {"2+-3", "2-3"}, {"2-+3", "2-3"},
      {"2--3", "2+3"},     {"2---3", "2-3"},  {"2- -3", "2+3"}, {"--2", "+2"},
      {"2-", "2-"},        {"1E-3", "1E-3"}, {"", ""},
  };
  for (const auto& c : cases) {
    QString t = QString::fromLatin1(c.In);
    NormaliseSigns(t);
    EXPECT_EQ(t, c.Out) << c.In;
  }
}

TEST(Evaluator, NumberTextLayout) {
  UnderGermanAndC([] {
    EXPECT_EQ(NumberText(1.5L), " 1.50000000000000E+0000");
    EXPECT_EQ(NumberText(0.0L), " 0.00000000000000E+0000");
    EXPECT_EQ(NumberText(-0.0L), " 0.00000000000000E+0000");
    EXPECT_EQ(NumberText(-1234.5L), "-1.23450000000000E+0003");
    EXPECT_EQ(NumberText(1e-300L), " 1.00000000000000E-0300");
    EXPECT_EQ(NumberText(1e4000L), " 1.00000000000000E+4000");
    EXPECT_EQ(NumberText(9.9999999999999999L), " 1.00000000000000E+0001");
    EXPECT_EQ(NumberText(std::numeric_limits<Extended>::infinity()), "#");
  });
}

// Rounding to 15 digits agrees with printing by the C library, across the whole range.
TEST(Evaluator, RoundTo15MatchesPrinting) {
  uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 200000; ++i) {
    const int exponent = static_cast<int>(next() % 1400) - 700;
    const Extended x = std::ldexp(static_cast<Extended>(next()), exponent - 63) *
                       ((next() & 1) ? -1 : 1);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", x);
    const TDecimal15 d = RoundTo15(x);
    char mine[64];
    std::snprintf(mine, sizeof mine, "%.14Le",
                  static_cast<Extended>(d.Mantissa) * std::pow(10.0L, d.Exponent));
    ASSERT_STREQ(mine, buf) << static_cast<double>(x);
  }
  // Exact ties go to the even digit.
  EXPECT_EQ(RoundTo15(1000000000000002.5L).Mantissa, 100000000000000);
  EXPECT_EQ(RoundTo15(1000000000000005.0L).Mantissa, 100000000000000);
  EXPECT_EQ(RoundTo15(1000000000000015.0L).Mantissa, 100000000000002);
}

// Reading a 15-digit decimal gives the nearest double and the nearest 80-bit value.
TEST(Evaluator, DecimalConversions) {
  for (const char* text : {"0.1", "1e-5", "3.33333333333333e-1", "1.79769313486231e308",
                           "2.2250738585072e-308", "4.94065645841247e-320", "9.99999999999999e22",
                           "1.23456789012345e-25", "1.23456789012345e40"}) {
    const double d = std::strtod(text, nullptr);
    const Extended ld = std::strtold(text, nullptr);
    const TDecimal15 dec = RoundTo15(ld);
    EXPECT_EQ(DecimalToDouble(dec), d) << text;
    EXPECT_EQ(DecimalToExtended(dec), ld) << text;
  }
  EXPECT_TRUE(std::isinf(DecimalToDouble(RoundTo15(1.8e308L))));
}

}  // namespace
