#!/usr/bin/python3
"""Reference evaluator for formula texts and for the formula component.

An independent model used to produce and check test vectors. It parses the
formula instead of rewriting its text, but keeps the evaluator's rules:

* order of work: functions, then "^" (taken from the right, a sign in front of
  a power binds weaker than the power), "/" before "*" (so 3*1/3 is 3*(1/3)),
  then the "-" and "+" stages in the evaluator's own pairing (see _additive);
* every result, and every operand, passes through the 23-character number text:
  15 significant digits, 4-digit exponent; names without digits read as 0;
  0^y is 0 for every y; "#" for every error;
* operands are doubles, each operation is rounded once to 80-bit extended
  precision (64-bit significand, emulated exactly with fractions) and then to
  15 decimal digits.

Where the text rewriting goes wrong, the arithmetic value is given instead:
sign runs fold by their parity ("2---3" is 2-3), a leading "+" is a plus sign,
a sign after "^" belongs to the exponent (2^3^-1 is 2^(3^-1)), powers are
computed directly and a value beyond the double range is "#".

Cases whose printed value depends on details the rules leave open are reported
as fragile (see EvalResult), so that vector generators can leave them out.
"""

import math
import re
from decimal import Decimal, localcontext, ROUND_HALF_EVEN
from fractions import Fraction

FUNCTIONS = ("SIN", "COS", "ABS", "LOG", "LN", "INT")
ERROR = "#"
INPUT_COUNT = 16

_DBL_MIN = Fraction(1, 2 ** 1022)
_DBL_MIN_FLOAT = float(_DBL_MIN)
_EXT_MANT = 64                      # significand bits of the 80-bit format
_EXT_EMAX = 16383                   # largest binary exponent of the 80-bit format
_EXT_EMIN = -16382
_EXT_LIMIT = Fraction(2) ** (_EXT_EMAX + 1)
_LOG10_2 = math.log10(2)
_TEN15 = 10 ** 15
_TEN14 = 10 ** 14

# Relative distance to a 15-digit rounding boundary below which a result is
# reported as fragile: libm functions are only accurate to an ulp or two of the
# 80-bit format, so their last bits may fall either way.
_MARGIN_FUNC = 2.0 ** -60


class EvalError(Exception):
    """The evaluator's error result "#"."""


class LeftOpen(Exception):
    """The formula's value is not defined by the rules (a malformed number such
    as 2X or 1.2.3, or two operands written side by side such as 2(3))."""


# ---------------------------------------------------------------------------
# Number text

def _round_ext(q):
    """q rounded to the nearest 80-bit extended value (ties to even)."""
    q = Fraction(q)
    if q == 0:
        return Fraction(0)
    num, den = abs(q.numerator), q.denominator
    e = num.bit_length() - den.bit_length()
    if (num << max(0, -e)) < (den << max(0, e)):
        e -= 1                                      # now 2^e <= |q| < 2^(e+1)
    shift = _EXT_MANT - 1 - max(e, _EXT_EMIN)      # subnormals keep a fixed step
    if shift >= 0:
        n, rem = divmod(num << shift, den)
        twice, unit = 2 * rem, den
    else:
        n, rem = divmod(num, den << -shift)
        twice, unit = 2 * rem, den << -shift
    if twice > unit or (twice == unit and n & 1):
        n += 1
    r = Fraction(n, 1 << shift) if shift >= 0 else Fraction(n << -shift)
    if r >= _EXT_LIMIT:
        raise EvalError("beyond the extended range")
    return -r if q < 0 else r


def _round15(q):
    """(text, slack): q written as a 23-character number text, and the relative
    distance (a float) of q to the nearest rounding boundary: 0.0 for an exact
    tie, which is rounded to even here."""
    q = Fraction(q)
    if q == 0:
        return " 0.00000000000000E+0000", 1.0
    num, den = abs(q.numerator), q.denominator
    e = math.floor((num.bit_length() - den.bit_length()) * _LOG10_2) - 1
    while True:
        k = 14 - e
        if k >= 0:
            n, rem = divmod(num * 10 ** k, den)
            unit = den
        else:
            unit = den * 10 ** -k
            n, rem = divmod(num, unit)
        if n >= _TEN15:
            e += 1
        elif n < _TEN14:
            e -= 1
        else:
            break
    twice = 2 * rem
    slack = abs(twice - unit) / unit / (2 * n)
    if twice > unit or (twice == unit and n & 1):
        n += 1
    if n == _TEN15:
        n = _TEN14
        e += 1
    digits = str(n)
    return "%s%s.%sE%s%04d" % ("-" if q < 0 else " ", digits[0], digits[1:],
                               "-" if e < 0 else "+", abs(e)), slack


def number_text(value):
    """The 23-character number text of a value (float, int or Fraction): a blank
    or "-", one digit, ".", 14 digits, "E", the exponent sign and 4 digits."""
    if isinstance(value, float) and not math.isfinite(value):
        raise ValueError("no number text for %r" % value)
    return _round15(Fraction(value))[0]


def normalise_signs(text):
    """Removes the blanks, then folds "++", "+-", "-+", "--" in one pass each."""
    text = text.replace(" ", "")
    for old, new in (("++", "+"), ("+-", "-"), ("-+", "-"), ("--", "+")):
        while old in text:
            text = text.replace(old, new, 1)
    return text


# ---------------------------------------------------------------------------
# Transcendental functions to well beyond 80-bit precision

def _pi_decimal(digits):
    unity = 10 ** (digits + 10)

    def arctan_inv(x):
        total = term = unity // x
        x2, k, sign = x * x, 3, -1
        while term:
            term //= x2
            total += sign * (term // k)
            sign, k = -sign, k + 2
        return total

    pi_scaled = 16 * arctan_inv(5) - 4 * arctan_inv(239)
    with localcontext() as ctx:
        ctx.prec = digits + 10
        return Decimal(pi_scaled) / Decimal(unity)


_PI = _pi_decimal(800)
_WORK_PREC = 50


def _sin_cos(x, want_sin):
    """sin or cos of the double x as a Fraction with about 45 good digits."""
    d = Decimal(x)
    with localcontext() as ctx:
        ctx.prec = _WORK_PREC + 20 + max(0, d.adjusted())
        two_pi = _PI * 2
        k = (d / two_pi).to_integral_value(rounding=ROUND_HALF_EVEN)
        t = d - k * two_pi
    with localcontext() as ctx:
        ctx.prec = _WORK_PREC + 10
        t = +t
        t2 = t * t
        if want_sin:
            term, total, n = t, t, 1
        else:
            term, total, n = Decimal(1), Decimal(1), 0
        while True:
            term = -term * t2 / ((n + 1) * (n + 2))
            n += 2
            if term == 0 or abs(term) < abs(total) * Decimal(10) ** -(_WORK_PREC + 5):
                break
            total += term
        return Fraction(total)


def _ln(x):
    with localcontext() as ctx:
        ctx.prec = _WORK_PREC
        return Fraction(Decimal(x).ln())


def _exp(q):
    with localcontext() as ctx:
        ctx.prec = _WORK_PREC + 10
        arg = Decimal(q.numerator) / Decimal(q.denominator)
        ctx.prec = _WORK_PREC
        return Fraction(arg.exp())


_LN10_EXT = _round_ext(_ln(10.0))
_INV_LN10_EXT = _round_ext(1 / _LN10_EXT)


# ---------------------------------------------------------------------------
# Formula syntax

_NUMBER = re.compile(r"[0-9]+(\.[0-9]+)?(E[+-]?[0-9]+)?\Z")
_INPUT_NAME = re.compile(r"E[0-9]+\Z")
_OPERATORS = "+-*/^()"


def _tokens(text):
    """Splits a formula into ("num", text), ("name", text), ("fn", name), and
    the characters of _OPERATORS. An "E" directly followed by a sign keeps the
    sign in its operand: it is an exponent sign, never an operator."""
    depth = 0
    for c in text:
        depth += (c == "(") - (c == ")")
        if depth < 0:
            raise EvalError("closing bracket without opening bracket")
    if depth:
        raise EvalError("bracket not closed")
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c in _OPERATORS:
            out.append(c)
            i += 1
            continue
        j = i
        while j < len(text) and text[j] not in _OPERATORS:
            j += 2 if text[j] == "E" and j + 1 < len(text) and text[j + 1] in "+-" else 1
        word = text[i:j]
        if j < len(text) and text[j] == "(":
            if word not in FUNCTIONS:
                raise LeftOpen("operand %r directly before a bracket" % word)
            out.append(("fn", word))
            j += 1
        elif _NUMBER.match(word):
            out.append(("num", word))
        elif not any(ch.isdigit() for ch in word) or _INPUT_NAME.match(word):
            out.append(("name", word))
        else:
            raise LeftOpen("malformed number %r" % word)
        i = j
    for before, after in zip(out, out[1:]):
        if (before == ")" or isinstance(before, tuple) and before[0] != "fn") and \
                (after == "(" or isinstance(after, tuple)):
            raise LeftOpen("two operands side by side")
    return out


# ---------------------------------------------------------------------------
# Evaluation

class EvalResult:
    """text: "#" or the 23-character number text.
    fragile: reasons why another faithful implementation may print differently
    (an exact 15-digit tie, a libm result within its error of a rounding
    boundary, the repeated multiplication of a power, results in the subnormal
    range of the double format); empty when the result is fully determined."""

    def __init__(self, text, fragile):
        self.text = text
        self.fragile = fragile

    def __repr__(self):
        return "EvalResult(%r, fragile=%r)" % (self.text, self.fragile)


def _is_power_of_two(a):
    f = Fraction(a)
    if f.numerator == 1:
        return f.denominator & (f.denominator - 1) == 0
    return f.denominator == 1 and f.numerator & (f.numerator - 1) == 0


class _Evaluation:
    def __init__(self, toks):
        self.toks = toks
        self.pos = 0
        self.fragile = []

    # -- values --------------------------------------------------------------
    def _read(self, text):
        """A number text converted to the double an operand is held in."""
        v = float(text)
        if math.isinf(v):
            raise EvalError("beyond the double range")
        return v

    def _result(self, q, margin=0.0, why="15-digit tie"):
        """An operation's exact (or 45-digit) result q: rounded to extended
        precision, written as a number text and read back as a double."""
        text, slack = _round15(_round_ext(q))
        if slack <= margin:
            self.fragile.append(why)
        v = self._read(text)
        if v == 0 and text != " 0.00000000000000E+0000" or 0 < abs(v) < _DBL_MIN_FLOAT:
            # a double reader and an extended reader would differ here
            self.fragile.append("result in the subnormal range")
        return v

    def _literal(self, word):
        v = float(word)
        if math.isinf(v):
            raise EvalError("beyond the double range")
        if v == 0 and Fraction(word) != 0:
            self.fragile.append("result in the subnormal range")
        return self._result(Fraction(v))

    # -- operations ------------------------------------------------------------
    def _divide(self, x, y):
        if y == 0:
            raise EvalError("division by zero")
        return self._result(Fraction(x) / Fraction(y))

    def _power(self, x, y):
        if x == 0:
            return 0.0
        if x > 0:
            ln_x = _round_ext(_ln(x))
            p = _round_ext(Fraction(y) * ln_x)
            if p > 11400:
                raise EvalError("power beyond the extended range")
            if p < -11500:
                return self._result(Fraction(0))    # far below the extended range
            return self._result(_exp(p), (abs(float(p)) + 2) * _MARGIN_FUNC,
                                "power near a rounding boundary")
        if y != math.trunc(y):
            raise EvalError("negative base with a fractional exponent")
        n = abs(int(y))
        if n > 2 ** 31 - 1:
            self.fragile.append("whole exponent beyond 32 bits")
        power = self._whole_power(-x, n)
        if n % 2:
            power = -power
        if y < 0:
            if power == 0:
                raise EvalError("reciprocal of an underflowed power")
            r = Fraction(1) / Fraction(power)
        else:
            r = Fraction(power)
        return self._result(r, self._power_margin(-x, n, power, y < 0),
                            "power of a negative base near a rounding boundary")

    def _power_margin(self, a, n, power, reciprocal):
        """How close to a 15-digit boundary a power of a negative base may come
        before other ways of computing it may print differently: the Part's
        repeated multiplication (each product held as a double) is replayed for
        small exponents, for larger ones its error bound is used."""
        if _is_power_of_two(a):
            return 0.0                  # every product is exact
        if n > 64:
            return (n + 1) * 2.0 ** -52
        looped = 1.0
        for _ in range(n):
            looped = float(_round_ext(Fraction(looped) * Fraction(a)))
        if math.isinf(looped):
            return 1.0
        if n % 2:
            looped = -looped
        if reciprocal:
            if looped == 0:
                return 1.0
            r_loop, r_direct = Fraction(1) / Fraction(looped), Fraction(1) / Fraction(power)
        else:
            r_loop, r_direct = Fraction(looped), Fraction(power)
        if _round15(_round_ext(r_loop))[0] != _round15(_round_ext(r_direct))[0]:
            return 1.0
        # an extended-precision power not stored as a double differs by half an ulp
        return 2.0 ** -52

    def _whole_power(self, a, n):
        """a^n (a > 0) held as a double, computed directly in place of the
        repeated multiplication it stands for; beyond the double range is "#"."""
        if n == 0:
            return 1.0
        log2 = n * math.log2(a)
        if log2 > 1025:
            raise EvalError("power beyond the double range")
        if log2 < -1100:
            self.fragile.append("power in the subnormal range")
            return 0.0
        with localcontext() as ctx:
            ctx.prec = 60
            ctx.Emax = 10 ** 6
            ctx.Emin = -10 ** 6
            v = float(Decimal(a) ** n)
        if math.isinf(v):
            raise EvalError("power beyond the double range")
        if v < _DBL_MIN_FLOAT:
            self.fragile.append("power in the subnormal range")
        return v

    def _function(self, name, x):
        if name == "SIN" or name == "COS":
            return self._result(_sin_cos(x, name == "SIN"), _MARGIN_FUNC,
                                name + " near a rounding boundary")
        if name == "ABS":
            return self._result(Fraction(abs(x)))
        if name == "INT":
            if abs(x) >= 2.0 ** 63:
                self.fragile.append("INT beyond 64-bit integers")
            return self._result(Fraction(math.trunc(x)))
        if x <= 0:
            raise EvalError("logarithm of a value not above 0")
        ln_x = _round_ext(_ln(x))
        if name == "LN":
            return self._result(ln_x, _MARGIN_FUNC, "LN near a rounding boundary")
        return self._result(ln_x * _INV_LN10_EXT, _MARGIN_FUNC, "LOG near a rounding boundary")

    # -- parser ------------------------------------------------------------------
    def _peek(self):
        return self.toks[self.pos] if self.pos < len(self.toks) else None

    def _signs(self):
        """A run of signs folded by parity: True when it is negative."""
        negative = False
        while self._peek() in ("+", "-"):
            negative ^= self._peek() == "-"
            self.pos += 1
        return negative

    def _primary(self):
        tok = self._peek()
        if tok is None or tok in ("+", "-", "*", "/", "^", ")"):
            raise EvalError("operator without operand")
        self.pos += 1
        if tok == "(":
            v = self._expression()
            self.pos += 1       # the closing bracket; balance was checked
            return v
        kind, word = tok
        if kind == "num":
            return self._literal(word)
        if kind == "name":
            return 0.0
        arg = self._expression()
        self.pos += 1
        return self._function(word, arg)

    def _pow(self):
        base = self._primary()
        if self._peek() != "^":
            return base
        self.pos += 1
        negative = self._signs()
        exponent = self._pow()
        return self._power(base, -exponent if negative else exponent)

    def _chain(self, operator, operand, combine):
        """operand (operator signs operand)..., combined from the left."""
        v = operand()
        while self._peek() == operator:
            self.pos += 1
            negative = self._signs()
            w = operand()
            v = combine(v, -w if negative else w)
        return v

    def _quotient(self):
        return self._chain("/", self._pow, self._divide)

    def _product(self):
        return self._chain("*", self._quotient,
                           lambda v, f: self._result(Fraction(v) * Fraction(f)))

    def _expression(self):
        lead_negative = self._signs()
        terms = [(lead_negative, self._product())]
        while self._peek() in ("+", "-"):
            negative = self._signs()
            terms.append((negative, self._product()))
        return self._additive(terms)

    def _additive(self, terms):
        """The "-" stage, then the "+" stage, on [sign] m0 op1 m1 op2 m2 ...
        Each product's own sign merges into the operator in front of it. The
        first "-" pairs with the number just before it (with its sign only when
        that number leads), the result replaces the pair; then the sums run
        from the left."""
        elems = []
        for negative, value in terms:
            elems.append([negative != (value < 0), abs(value)])
        while True:
            i = next((k for k in range(1, len(elems)) if elems[k][0]), None)
            if i is None:
                break
            left = -elems[i - 1][1] if i == 1 and elems[0][0] else elems[i - 1][1]
            r = self._result(Fraction(left) - Fraction(elems[i][1]))
            elems[i - 1] = [r < 0, abs(r)]
            del elems[i]
        while len(elems) > 1:
            left = -elems[0][1] if elems[0][0] else elems[0][1]
            r = self._result(Fraction(left) + Fraction(elems[1][1]))
            elems[0] = [r < 0, abs(r)]
            del elems[1]
        negative, m = elems[0]
        return -m if negative else m

    def run(self):
        v = self._expression()
        text, slack = _round15(Fraction(v))
        if slack == 0:
            self.fragile.append("15-digit tie")
        return text


def evaluate(text):
    """Evaluates a formula text whose signs are normalised and which is upper
    case. Returns an EvalResult; raises LeftOpen where the rules give no value."""
    try:
        toks = _tokens(text)
    except EvalError:
        return EvalResult(ERROR, [])
    ev = _Evaluation(toks)
    try:
        return EvalResult(ev.run(), ev.fragile)
    except EvalError:
        return EvalResult(ERROR, ev.fragile)


def evaluate_formula(text):
    """"#" or the 23-character number text of the formula's value."""
    return evaluate(text).text


# ---------------------------------------------------------------------------
# The formula component

def store_typed_formula(typed):
    """The formula as the property dialog stores it."""
    return typed.upper().replace(",", ".")


def substitute_inputs(formula, inputs):
    """The work text of one cycle: every input name replaced by the input's
    number text, highest input first, then the signs normalised."""
    work = formula
    for i in range(len(inputs) - 1, -1, -1):
        name = "E%d" % i
        value = number_text(inputs[i])
        while name in work:
            work = work.replace(name, value, 1)
    return normalise_signs(work) if work else work


class ComponentResult:
    """output: the value written to the output as its number text without the
    sign blank; result: what the evaluator returned ("#", the number text, or
    None when the work text was empty and nothing was evaluated)."""

    def __init__(self, output, result, fragile):
        self.output = output
        self.result = result
        self.fragile = fragile


def component_step(formula, inputs):
    """One cycle of a freshly started formula component with len(inputs)
    inputs. formula is the stored (upper-case) formula."""
    fragile = []
    for v in inputs:
        if _round15(Fraction(v))[1] == 0:
            fragile.append("input on a 15-digit tie")
        elif 0 < abs(v) < _DBL_MIN_FLOAT:
            fragile.append("subnormal input")
    work = substitute_inputs(formula, inputs)
    if not work:
        return ComponentResult(number_text(0).strip(), None, fragile)
    res = evaluate(work)
    output = number_text(0) if res.text == ERROR else res.text
    return ComponentResult(output.strip(), res.text, fragile + res.fragile)


class FormulaComponent:
    """The component across cycles: it evaluates only when the work text
    changed and keeps its output otherwise. output is the number text of the
    output value without the sign blank."""

    def __init__(self, formula, input_count=1):
        self.formula = formula
        self.input_count = input_count
        self.output = number_text(0).strip()
        self.last_evaluated = ""
        self.evaluations = 0

    def sim_start(self):
        self.output = number_text(0).strip()
        self.last_evaluated = ""

    def step(self, inputs):
        work = substitute_inputs(self.formula, list(inputs)[:self.input_count])
        if work and work != self.last_evaluated:
            result = evaluate_formula(work)
            self.evaluations += 1
            self.last_evaluated = work
            self.output = (number_text(0) if result == ERROR else result).strip()
        return self.output
