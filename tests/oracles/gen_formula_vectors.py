#!/usr/bin/python3
"""Writes test vectors for the formula component.

Usage: gen_formula_vectors.py OUTFILE [COUNT] [SEED]   (5000 cases, seed 1)

One line per case, tab-separated, 19 fields: the formula as typed in the
property dialog, the 16 input values E0..E15 (repr of Python floats), the
expected output value and the evaluator's result ("#" or the same text as the
output). See README.md. The same COUNT and SEED always give the same file.
"""

import os
import random
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import formula_oracle as fo  # noqa: E402

NAMES = ("X", "Y", "Z", "PI", "FOO", "BAR", "QUX", "TAU", "W")


def _inputs(values):
    vals = [float(v) for v in values]
    return vals + [0.0] * (fo.INPUT_COUNT - len(vals))


# Cases that always lead the file: the component's own examples, the mended
# faults, and the evaluator's table typed as formulas.
FIXED = [
    ("E0*E1+1", _inputs([2, 3])),
    ("E0*E1+1", _inputs([2, 4])),
    ("E10+E1", _inputs([0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 10])),
    ("2,5*e0", _inputs([2])),
    ("E0^2", _inputs([-3])),
    ("(E0)^2", _inputs([-3])),
    ("2-E0", _inputs([-3])),
    ("2E0", _inputs([5])),
    ("1/E0", _inputs([0])),
    ("E0*E1+1", _inputs([-2, -3])),
    ("E0--E1", _inputs([2, -3])),
    ("E0---E1", _inputs([2, -3])),
    ("E0^E1^-1", _inputs([2, 3])),
    ("E0*E0", _inputs([1e200])),
] + [(f, _inputs([])) for f in (
    "2+3*4", "(2+3)*4", "2^3^2", "8/2/4", "5-3-1", "2-3+4-5", "-2^2", "(-2)^2",
    "(-2)^3", "(-2)^-1", "(-2)^0", "(-2)^0.5", "0^0", "0^-1", "2*-3", "1E-3*2",
    "LN(0)", "LOG(-1)", "1/0", "(2+3", "SIN(LN(0))", "INT(-2.5)", "LOG(1000)",
    "ABS(-3)", "X+1", "1/3")]


class CaseMaker:
    def __init__(self, rng):
        self.rng = rng
        self.budget = 0

    # -- input values ------------------------------------------------------------
    def value(self):
        rng = self.rng
        k = rng.random()
        sign = rng.choice((-1.0, 1.0))
        if k < 0.18:
            return float(rng.randint(-10, 10))
        if k < 0.23:
            return 0.0
        if k < 0.25:
            return -0.0
        if k < 0.45:
            return round(rng.uniform(-100, 100), rng.randint(1, 3))
        if k < 0.55:
            return rng.uniform(-1, 1)
        if k < 0.63:
            return rng.randint(-40, 40) / 4
        if k < 0.69:
            return sign * rng.uniform(1, 10) * 10.0 ** rng.randint(10, rng.choice((60, 150, 300)))
        if k < 0.75:
            return sign * rng.uniform(1, 10) * 10.0 ** -rng.randint(10, rng.choice((60, 150, 300)))
        return sign * round(rng.uniform(1, 10), rng.randint(0, 6)) * 10.0 ** rng.randint(-9, 9)

    # -- formula text --------------------------------------------------------------
    def number(self):
        rng = self.rng
        k = rng.random()
        if k < 0.4:
            return str(rng.randint(0, 20))
        if k < 0.7:
            return "%d.%d" % (rng.randint(0, 99), rng.randint(0, 9999))
        if k < 0.9:
            mant = rng.choice(("1", "2.5", "3.75", "1.5", "9.99", "7"))
            return "%sE%s%d" % (mant, rng.choice("+-"), rng.choice((1, 2, 3, 10, 100, 200, 310)))
        digits = "".join(rng.choice("0123456789") for _ in range(rng.randint(16, 20)))
        return "0." + digits if rng.random() < 0.5 else "1" + digits[:15] + "." + digits[15:]

    def sign(self, p_minus, p_plus=0.03):
        k = self.rng.random()
        if k < p_minus:
            return self.rng.choice(("-", "-", "-", "--", "+-", "-+", "---"))
        if k < p_minus + p_plus:
            return self.rng.choice(("+", "++"))
        return ""

    def atom(self, depth):
        rng = self.rng
        self.budget -= 1
        k = rng.random()
        simple = depth <= 0 or self.budget <= 0
        if simple or k < 0.45:
            j = rng.random()
            if j < 0.7:
                return "E%d" % rng.randrange(fo.INPUT_COUNT)
            if j < 0.93:
                return self.number()
            if j < 0.97:
                return rng.choice(NAMES)
            return "%d%s" % (rng.randint(1, 9), "E%d" % rng.randrange(fo.INPUT_COUNT))
        if k < 0.72:
            return "(" + self.expr(depth - 1) + ")"
        name = rng.choice(fo.FUNCTIONS)
        arg = self.expr(depth - 1)
        if name in ("LOG", "LN") and rng.random() < 0.6:
            arg = "ABS(" + arg + ")"
        return name + "(" + arg + ")"

    def exponent(self, depth):
        rng = self.rng
        k = rng.random()
        if k < 0.4:
            return str(rng.randint(0, 4))
        if k < 0.55:
            return rng.choice(("0.5", "1.5", "0.25", "10"))
        if k < 0.75:
            return "E%d" % rng.randrange(fo.INPUT_COUNT)
        if k < 0.9 and depth > 0:
            return "(" + self.expr(depth - 1) + ")"
        return self.atom(depth - 1)

    def factor(self, depth):
        text = self.atom(depth)
        if self.rng.random() < 0.22:
            text += "^" + self.sign(0.25, 0.02) + self.exponent(depth)
            if self.rng.random() < 0.2:
                text += "^" + self.sign(0.3, 0.0) + self.exponent(depth)
        return text

    def term(self, depth):
        text = self.factor(depth)
        for _ in range(self.rng.choice((0, 0, 0, 1, 1, 2))):
            if self.budget <= 0:
                break
            text += self.rng.choice("**/") + self.sign(0.12) + self.factor(depth)
        return text

    def expr(self, depth):
        rng = self.rng
        text = self.sign(0.18) + self.term(depth)
        for _ in range(rng.choice((0, 1, 1, 2, 3))):
            if self.budget <= 0:
                break
            op = rng.choice(("+", "-", "-", "+", "--", "+-", "-+", "---"))
            text += op + self.term(depth)
        return text

    def blanks(self, text):
        out = []
        for i, c in enumerate(text):
            prev = text[i - 1] if i else ""
            # never split an input name, a function name or a number's exponent
            if c in "+-*/^()" and prev != "E" and self.rng.random() < 0.3:
                out.append(" " + c + " " if c not in "()" else c + " ")
            else:
                out.append(c)
        return "".join(out).strip()

    def malformed(self, text):
        rng = self.rng
        k = rng.randrange(8)
        if k == 0 and ")" in text:
            i = rng.choice([i for i, c in enumerate(text) if c == ")"])
            return text[:i] + text[i + 1:]
        if k == 1:
            return "(" + text
        if k == 2:
            return text + ")"
        if k == 3:
            return text + rng.choice(("*", "/", "^", "+", "-", "--"))
        if k == 4:
            return rng.choice(("*", "/", "^")) + text
        if k == 5:
            return text + rng.choice(("+()", "*SIN()", "-LN()", "+(*2)", "*(3-)"))
        if k == 6:
            return text + rng.choice(("**2", "*/2", "^^2", "+*2", "-/2"))
        return rng.choice(fo.FUNCTIONS) + "(" + text

    def formula(self):
        rng = self.rng
        self.budget = rng.randint(2, 16)
        text = self.expr(rng.choice((0, 1, 1, 2, 2, 3)))
        if rng.random() < 0.07:
            text = self.malformed(text)
        if rng.random() < 0.12:
            text = self.blanks(text)
        if rng.random() < 0.1:
            text = text.lower()
        if rng.random() < 0.1:
            text = text.replace(".", ",")
        return text

    def case(self):
        return self.formula(), [self.value() for _ in range(fo.INPUT_COUNT)]


def expected(typed, inputs):
    """(output, result) for a case, or None when the rules leave its printed
    value open."""
    try:
        res = fo.component_step(fo.store_typed_formula(typed), inputs)
    except fo.LeftOpen:
        return None
    if res.fragile:
        return None
    return res.output, "#" if res.result == fo.ERROR else res.output


def cases(count, seed):
    maker = CaseMaker(random.Random(seed))
    pending = list(FIXED)
    made = 0
    while made < count:
        typed, inputs = pending.pop(0) if pending else maker.case()
        exp = expected(typed, inputs)
        if exp is None:
            continue
        made += 1
        yield typed, inputs, exp


def format_line(typed, inputs, exp):
    return "\t".join([typed] + [repr(v) for v in inputs] + list(exp))


def main(argv):
    if len(argv) < 2 or len(argv) > 4:
        sys.stderr.write("usage: gen_formula_vectors.py OUTFILE [COUNT] [SEED]\n")
        return 2
    count = int(argv[2]) if len(argv) > 2 else 5000
    seed = int(argv[3]) if len(argv) > 3 else 1
    lines = [format_line(*c) for c in cases(count, seed)]
    tmp = argv[1] + ".tmp"
    with open(tmp, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(tmp, argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
