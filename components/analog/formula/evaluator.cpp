#include "components/analog/formula/evaluator.h"

#include <array>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace {

using u128 = unsigned __int128;

constexpr int64_t kP14 = 100'000'000'000'000;
constexpr int64_t kP15 = 1'000'000'000'000'000;

constexpr std::array<uint64_t, 28> MakePowersOf5() {
  std::array<uint64_t, 28> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}
constexpr std::array<uint64_t, 28> kPow5 = MakePowersOf5();

// Powers of ten that the types hold exactly: 10^22 in a double, 10^27 in an 80-bit value.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr Extended kPow10L[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L,
                                1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// Number text conversions never follow the process locale.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// The quotient (m * 2^e) / 10^k as a whole part and a remainder of a divisor, or false when
// the numbers do not fit 128 bits.
struct TQuotient {
  u128 Whole;
  u128 Rest;
  u128 Divisor;
  // Rounded to a whole number, halves to even.
  u128 Rounded() const {
    const u128 other = Divisor - Rest;
    return Whole + (Rest > other || (Rest == other && (Whole & 1) != 0) ? 1 : 0);
  }
};

bool ScaledQuotient(uint64_t m, int e, int k, TQuotient& q) {
  if (k <= 0) {
    // m * 5^j * 2^(e + j): a shift, no division (m has its top bit set, so e + j < 0).
    const int j = -k;
    if (j >= static_cast<int>(kPow5.size())) return false;
    const u128 num = static_cast<u128>(m) * kPow5[j];
    const int shift = -(e + j);
    if (shift <= 0 || shift > 126) return false;
    q.Divisor = static_cast<u128>(1) << shift;
    q.Whole = num >> shift;
    q.Rest = num & (q.Divisor - 1);
    return true;
  }
  if (k >= static_cast<int>(kPow5.size())) return false;
  u128 num = m;
  u128 den = kPow5[k];
  const int shift = e - k;
  if (shift >= 0) {
    if (shift > 63) return false;
    num <<= shift;
  } else {
    if (-shift > 64) return false;
    den <<= -shift;
  }
  q.Divisor = den;
  q.Whole = num / den;
  q.Rest = num % den;
  return true;
}

// The slow exact route for magnitudes beyond the integer one: the C library prints exactly.
TDecimal15 RoundByPrinting(Extended x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14Le", x);
  TDecimal15 d;
  int64_t m = 0;
  const char* p = buf;
  const bool negative = *p == '-';
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') m = m * 10 + (*p - '0');
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  if (m == 0) return d;
  d.Mantissa = negative ? -m : m;
  d.Exponent = exponent - 14;
  return d;
}

// "m e k" as C text, for the conversions outside the exact fast paths.
void DecimalChars(const TDecimal15& d, char (&buf)[48]) {
  std::snprintf(buf, sizeof buf, "%llde%d", static_cast<long long>(d.Mantissa), d.Exponent);
}

// The value a result text would have when read back as an operand; false for a value that no
// double holds.
bool Rounded(Extended r, double& out) {
  const TDecimal15 d = RoundTo15(r);
  if (d.Kind != TDecimal15::Finite) return false;
  out = DecimalToDouble(d);
  return std::isfinite(out);
}

// The power rule: 0^y is 0; a negative base needs a whole exponent; others exp(y ln x).
bool Power(double x, double y, double& out) {
  if (x == 0) {
    out = 0;
    return true;
  }
  if (x > 0) return Rounded(std::exp(static_cast<Extended>(y) * std::log(static_cast<Extended>(x))), out);
  if (y != std::trunc(y)) return false;
  const double n = std::fabs(y);
  double p = 1;
  if (n <= 64) {
    // Short powers as repeated products, each held as a double.
    if (n > 0) p = x;
    for (int i = 1; i < static_cast<int>(n); ++i) p = p * x;
  } else {
    // Long ones at constant cost: the nearest double of the power.
    p = static_cast<double>(std::pow(-static_cast<Extended>(x), static_cast<Extended>(n)));
    if (std::fmod(n, 2.0) == 1.0) p = -p;
  }
  if (!std::isfinite(p)) return false;
  if (y > 0 || n == 0) return Rounded(p, out);
  if (p == 0) return false;
  return Rounded(1.0L / p, out);
}

constexpr const char16_t* kFunctionNames[] = {u"SIN", u"COS", u"ABS", u"LOG", u"LN", u"INT"};

bool ApplyFunction(uint8_t func, double x, double& out) {
  static const Extended invLn10 = 1.0L / std::log(10.0L);
  const Extended v = x;
  switch (func) {
    case 0: return Rounded(std::sin(v), out);
    case 1: return Rounded(std::cos(v), out);
    case 2: return Rounded(std::fabs(v), out);
    case 3: return x > 0 && Rounded(std::log(v) * invLn10, out);
    case 4: return x > 0 && Rounded(std::log(v), out);
    default: return Rounded(std::trunc(v), out);
  }
}

bool IsSign(QChar c) { return c == u'+' || c == u'-'; }

bool IsOperatorChar(QChar c) {
  switch (c.unicode()) {
    case u'+': case u'-': case u'*': case u'/': case u'^': case u'(': case u')': return true;
    default: return false;
  }
}

bool IsInputMark(QChar c) {
  return c.unicode() >= TFormulaProgram::InputMark && c.unicode() < TFormulaProgram::InputMark + 16;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of an operand: digits with an optional fraction and an optional
// exponent. An operand without such a start (a name) is 0. False beyond the double range.
bool OperandValue(const QString& token, double& value) {
  const QByteArray bytes = token.toLatin1();
  const char* s = bytes.constData();
  int i = 0;
  int digits = 0;
  while (IsDigit(s[i])) ++i, ++digits;
  if (s[i] == '.') {
    ++i;
    while (IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) {
    value = 0;
    return true;
  }
  if (s[i] == 'E' || s[i] == 'e') {
    int j = i + 1;
    if (s[j] == '+' || s[j] == '-') ++j;
    if (IsDigit(s[j])) {
      while (IsDigit(s[j])) ++j;
      i = j;
    }
  }
  const QByteArray number = bytes.left(i);
  value = strtod_l(number.constData(), nullptr, CLocale());
  return std::isfinite(value);
}

}  // namespace

// ---- numbers and their text ----

TDecimal15 RoundTo15(Extended x) {
  TDecimal15 d;
  if (std::isnan(x)) {
    d.Kind = TDecimal15::NotANumber;
    return d;
  }
  if (std::isinf(x)) {
    d.Kind = x > 0 ? TDecimal15::PlusInfinity : TDecimal15::MinusInfinity;
    return d;
  }
  if (x == 0) return d;
  const bool negative = std::signbit(x);
  int e2 = 0;
  const Extended fraction = std::frexp(std::fabs(x), &e2);  // |x| = fraction * 2^e2
  const uint64_t m = static_cast<uint64_t>(std::ldexp(fraction, 64));
  const int e = e2 - 64;
  // floor(log10 |x|), or one less.
  int e10 = static_cast<int>(std::floor((e2 - 1) * 0.30102999566398119521));
  for (int attempt = 0; attempt < 3; ++attempt) {
    TQuotient quotient{};
    if (!ScaledQuotient(m, e, e10 - 14, quotient)) break;
    if (quotient.Whole >= static_cast<u128>(kP15)) {
      ++e10;
      continue;
    }
    if (quotient.Whole < static_cast<u128>(kP14)) {
      --e10;
      continue;
    }
    u128 q = quotient.Rounded();
    int k = e10 - 14;
    if (q == static_cast<u128>(kP15)) {
      q = kP14;
      ++k;
    }
    d.Mantissa = negative ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
    d.Exponent = k;
    return d;
  }
  return RoundByPrinting(x);
}

namespace {

// A finite d as F, given the powers of ten that F holds exactly and the C library's reading of
// F: while both factors are exact, one correctly rounded operation; else the digits are read.
template <class F, size_t N>
F FiniteDecimalTo(const TDecimal15& d, const F (&pow10)[N],
                  F (*read)(const char*, char**, locale_t)) {
  if (d.Mantissa == 0) return 0;
  const F m = static_cast<F>(d.Mantissa);
  constexpr int32_t top = int32_t(N) - 1;
  if (d.Exponent >= 0 && d.Exponent <= top) return m * pow10[d.Exponent];
  if (d.Exponent < 0 && d.Exponent >= -top) return m / pow10[-d.Exponent];
  char buf[48];
  DecimalChars(d, buf);
  return read(buf, nullptr, CLocale());
}

}  // namespace

double DecimalToDouble(const TDecimal15& d) {
  switch (d.Kind) {
    case TDecimal15::NotANumber: return NAN;
    case TDecimal15::PlusInfinity: return INFINITY;
    case TDecimal15::MinusInfinity: return -INFINITY;
    default: break;
  }
  return FiniteDecimalTo(d, kPow10, strtod_l);
}

Extended DecimalToExtended(const TDecimal15& d) {
  if (d.Kind != TDecimal15::Finite) return DecimalToDouble(d);
  return FiniteDecimalTo(d, kPow10L, strtold_l);
}

QString NumberText(const TDecimal15& d) {
  if (d.Kind != TDecimal15::Finite) return QStringLiteral("#");
  const int64_t m = d.Mantissa < 0 ? -d.Mantissa : d.Mantissa;
  const int exponent = m == 0 ? 0 : d.Exponent + 14;
  char digits[24];
  std::snprintf(digits, sizeof digits, "%015lld", static_cast<long long>(m));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%c%c.%sE%c%04d", d.Mantissa < 0 ? '-' : ' ', digits[0],
                digits + 1, exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return QString::fromLatin1(buf);
}

void NormaliseSigns(QString& text) {
  QString out;
  out.reserve(text.size());
  bool inRun = false;
  bool minus = false;
  for (const QChar c : std::as_const(text)) {
    if (c == u' ') continue;
    if (IsSign(c)) {
      inRun = true;
      minus ^= c == u'-';
      continue;
    }
    if (inRun) out.append(minus ? u'-' : u'+');
    inRun = minus = false;
    out.append(c);
  }
  if (inRun) out.append(minus ? u'-' : u'+');
  text = out;
}

// ---- the parser ----

class TFormulaProgram::TParser {
 public:
  TParser(TFormulaProgram& program, const QString& text) : P(program), T(text) {}

  bool Run() {
    int32_t node = -1;
    if (!ParseSum(node) || Pos != T.size()) return false;
    P.FRoot = node;
    return true;
  }

 private:
  bool More() const { return Pos < T.size(); }
  QChar Peek() const { return T[Pos]; }

  // A run of signs (normally one): true when it negates.
  bool ReadSigns() {
    bool negative = false;
    while (More() && IsSign(Peek())) negative ^= T[Pos++] == u'-';
    return negative;
  }

  int32_t AddNode(const TNode& n) {
    P.FNodes.push_back(n);
    return static_cast<int32_t>(P.FNodes.size()) - 1;
  }

  int32_t AddList(TNodeKind kind, const std::vector<TItem>& items) {
    TNode n;
    n.Kind = kind;
    n.First = static_cast<int32_t>(P.FItems.size());
    n.Count = static_cast<int32_t>(items.size());
    P.FItems.insert(P.FItems.end(), items.begin(), items.end());
    return AddNode(n);
  }

  bool ParseSum(int32_t& node) {
    std::vector<TItem> items;
    bool negative = ReadSigns();
    for (;;) {
      int32_t term = -1;
      if (!ParseTerm(term)) return false;
      items.push_back({term, negative ? '-' : '+'});
      if (!More() || !IsSign(Peek())) break;
      negative = ReadSigns();
    }
    node = items.size() == 1 && items[0].Op == '+' ? items[0].Node : AddList(nkSum, items);
    return true;
  }

  bool ParseTerm(int32_t& node) {
    std::vector<TItem> items;
    int32_t chain = -1;
    if (!ParseChain(chain, false)) return false;
    items.push_back({chain, '*'});
    while (More() && (Peek() == u'*' || Peek() == u'/')) {
      const char op = T[Pos++] == u'*' ? '*' : '/';
      const bool negative = ReadSigns();
      if (!ParseChain(chain, negative)) return false;
      items.push_back({chain, op});
    }
    node = items.size() == 1 ? items[0].Node : AddList(nkProduct, items);
    return true;
  }

  bool ParseChain(int32_t& node, bool negate) {
    int32_t base = -1;
    if (!ParsePrimary(base)) return false;
    int32_t exponent = -1;
    if (More() && Peek() == u'^') {
      ++Pos;
      const bool negative = ReadSigns();
      if (!ParseChain(exponent, negative)) return false;
    }
    if (exponent < 0 && !negate) {
      node = base;
      return true;
    }
    TNode n;
    n.Kind = nkChain;
    n.Negate = negate;
    n.A = base;
    n.B = exponent;
    node = AddNode(n);
    return true;
  }

  bool ParsePrimary(int32_t& node) {
    if (!More()) return false;
    const QChar c = Peek();
    if (c == u'(') {
      ++Pos;
      if (!ParseSum(node) || !More() || Peek() != u')') return false;
      ++Pos;
      // A bracketed input keeps its sign inside the brackets: (E0)^2 squares the signed value.
      if (P.FNodes[node].Kind == nkInput) {
        TNode n;
        n.Kind = nkChain;
        n.A = node;
        node = AddNode(n);
      }
      return true;
    }
    if (IsInputMark(c)) {
      ++Pos;
      TNode n;
      n.Kind = nkInput;
      n.Input = c.unicode() - InputMark;
      node = AddNode(n);
      return true;
    }
    if (IsOperatorChar(c)) return false;  // an operator without its operand
    const qsizetype start = Pos;
    while (More()) {
      const QChar ch = Peek();
      // The sign of an exponent never acts as an operator.
      if (ch == u'E' && Pos + 1 < T.size() && IsSign(T[Pos + 1])) {
        Pos += 2;
        continue;
      }
      if (IsOperatorChar(ch) || IsInputMark(ch)) break;
      ++Pos;
    }
    const QString token = T.mid(start, Pos - start);
    if (More() && Peek() == u'(') return ParseFunction(token, node);
    TNode n;
    double value = 0;
    n.Fails = !OperandValue(token, value) || !Rounded(value, n.Value);
    node = AddNode(n);
    return true;
  }

  bool ParseFunction(const QString& name, int32_t& node) {
    uint8_t func = 0;
    while (func < std::size(kFunctionNames) && name != QStringView(kFunctionNames[func])) ++func;
    if (func == std::size(kFunctionNames)) return false;
    ++Pos;
    int32_t arg = -1;
    if (!ParseSum(arg) || !More() || Peek() != u')') return false;
    ++Pos;
    TNode n;
    n.Kind = nkFunc;
    n.Func = func;
    n.A = arg;
    node = AddNode(n);
    return true;
  }

  TFormulaProgram& P;
  const QString& T;
  qsizetype Pos = 0;
};

// ---- the program ----

void TFormulaProgram::Parse(const QString& text) {
  FNodes.clear();
  FItems.clear();
  FRoot = -1;
  TParser parser(*this, text);
  if (!parser.Run()) {
    FNodes.clear();
    FItems.clear();
    FRoot = -1;
  }
  FMagnitude.assign(FItems.size(), 0.0);
  FNegative.assign(FItems.size(), 0);
}

bool TFormulaProgram::Evaluate(const double* inputs, double& result) {
  if (FRoot < 0) return false;
  FInputs = inputs;
  return Eval(FRoot, result);
}

bool TFormulaProgram::Eval(int32_t node, double& out) {
  const TNode& n = FNodes[node];
  switch (n.Kind) {
    case nkConst:
      out = n.Value;
      return !n.Fails;
    case nkInput:
      out = FInputs[n.Input];
      return std::isfinite(out);
    case nkFunc: {
      double x = 0;
      return Eval(n.A, x) && ApplyFunction(n.Func, x, out);
    }
    case nkChain: return EvalChain(n, out);
    case nkProduct: return EvalProduct(n, out);
    case nkSum: return EvalSum(n, out);
  }
  return false;
}

// A sign in front of a chain applies after the power; so does the sign of an input value that
// begins the chain, because it stands in front of the value's text.
bool TFormulaProgram::EvalChain(const TNode& n, double& out) {
  double base = 0;
  if (!Eval(n.A, base)) return false;
  bool negate = n.Negate;
  double r = base;
  if (n.B >= 0) {
    if (FNodes[n.A].Kind == nkInput && base < 0) {
      negate = !negate;
      base = -base;
    }
    double exponent = 0;
    if (!Eval(n.B, exponent) || !Power(base, exponent, r)) return false;
  }
  out = negate ? -r : r;
  if (out == 0) out = 0;  // no text shows -0
  return true;
}

// Division runs first, each from the left; then the products from the left.
bool TFormulaProgram::EvalProduct(const TNode& n, double& out) {
  const TItem* items = FItems.data() + n.First;
  double current = 0;
  if (!Eval(items[0].Node, current)) return false;
  double product = 0;
  bool haveProduct = false;
  for (int32_t i = 1; i < n.Count; ++i) {
    double v = 0;
    if (!Eval(items[i].Node, v)) return false;
    if (items[i].Op == '/') {
      if (v == 0 || !Rounded(static_cast<Extended>(current) / v, current)) return false;
      continue;
    }
    if (haveProduct) {
      if (!Rounded(static_cast<Extended>(product) * current, product)) return false;
    } else {
      product = current;
      haveProduct = true;
    }
    current = v;
  }
  if (!haveProduct) {
    out = current;
    return true;
  }
  return Rounded(static_cast<Extended>(product) * current, out);
}

// Every term carries the sign written before it combined with the sign of its value. The
// leftmost subtraction goes first; its result takes the place of its left term, its sign
// becoming that term's sign; when no subtraction is left the terms are added from the left.
bool TFormulaProgram::EvalSum(const TNode& n, double& out) {
  const TItem* items = FItems.data() + n.First;
  double* mag = FMagnitude.data() + n.First;
  uint8_t* neg = FNegative.data() + n.First;
  for (int32_t i = 0; i < n.Count; ++i) {
    double v = 0;
    if (!Eval(items[i].Node, v)) return false;
    neg[i] = (items[i].Op == '-') != (v < 0);
    mag[i] = std::fabs(v);
  }
  int32_t count = n.Count;
  for (;;) {
    int32_t i = 1;
    while (i < count && !neg[i]) ++i;
    if (i >= count) break;
    const double left = i == 1 && neg[0] ? -mag[0] : mag[i - 1];
    double r = 0;
    if (!Rounded(static_cast<Extended>(left) - mag[i], r)) return false;
    neg[i - 1] = r < 0;
    mag[i - 1] = std::fabs(r);
    for (int32_t k = i + 1; k < count; ++k) {
      neg[k - 1] = neg[k];
      mag[k - 1] = mag[k];
    }
    --count;
  }
  double sum = neg[0] ? -mag[0] : mag[0];
  for (int32_t i = 1; i < count; ++i)
    if (!Rounded(static_cast<Extended>(sum) + mag[i], sum)) return false;
  out = sum == 0 ? 0 : sum;
  return true;
}

// ---- the text interface ----

bool EvaluateFormulaValue(const QString& text, double& value) {
  // Input marks in a plain text are not inputs: they fail.
  static const std::array<double, 16> noInputs = [] {
    std::array<double, 16> a;
    a.fill(NAN);
    return a;
  }();
  QString normalised = text;
  NormaliseSigns(normalised);
  TFormulaProgram program;
  program.Parse(normalised);
  return program.Evaluate(noInputs.data(), value);
}

QString EvaluateFormula(const QString& text) {
  double value = 0;
  if (!EvaluateFormulaValue(text, value)) return QStringLiteral("#");
  return NumberText(RoundTo15(value));
}
