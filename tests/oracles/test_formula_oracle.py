#!/usr/bin/python3
"""Self-check of the formula reference evaluator and its vector generator.

Run with /usr/bin/python3; prints "N passed, M failed" as its last line and exits
with 0 only when every case passed.
"""

import os
import subprocess
import sys
import tempfile
import unittest
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import formula_oracle as fo  # noqa: E402
import gen_formula_vectors as gen  # noqa: E402

ZERO = " 0.00000000000000E+0000"


def inputs(*values):
    return [float(v) for v in values] + [0.0] * (fo.INPUT_COUNT - len(values))


class NumberText(unittest.TestCase):
    def test_layout(self):
        cases = [
            (1.5, " 1.50000000000000E+0000"),
            (0.0, ZERO),
            (-0.0, ZERO),                       # zero is "zero and above": no minus
            (-1234.5, "-1.23450000000000E+0003"),
            (0.000123, " 1.23000000000000E-0004"),
            (1e300, " 1.00000000000000E+0300"),
            (Fraction(1, 3), " 3.33333333333333E-0001"),
            (Fraction(2, 3), " 6.66666666666667E-0001"),
            (Fraction("9.9999999999999951"), " 1.00000000000000E+0001"),   # carry into the exponent
            (Fraction(10) ** -4000, " 1.00000000000000E-4000"),         # extended range, 4 digits
        ]
        for value, text in cases:
            with self.subTest(value=value):
                self.assertEqual(fo.number_text(value), text)
                self.assertEqual(len(text), 23)

    def test_exact_tie_is_reported(self):
        # 1000000000000005 lies exactly between two 15-digit texts
        res = fo.evaluate("1000000000000005")
        self.assertIn("15-digit tie", res.fragile)
        self.assertEqual(fo.evaluate("1000000000000004").fragile, [])


class NormaliseSigns(unittest.TestCase):
    def test_single_passes(self):
        cases = [
            (" 1 + 2 ", "1+2"),
            ("2--3", "2+3"),
            ("2+-3", "2-3"),
            ("2-+3", "2-3"),
            ("2+++3", "2+3"),
            ("2+-+3", "2-3"),
            # each pass runs once, so a run of three or four minus signs is left
            # half folded; the evaluator folds the rest by parity
            ("2---3", "2+-3"),
            ("1----2", "1++2"),
            ("1E-3*2", "1E-3*2"),
        ]
        for text, want in cases:
            with self.subTest(text=text):
                self.assertEqual(fo.normalise_signs(text), want)


class EvaluatorExamples(unittest.TestCase):
    def check(self, table):
        for formula, want in table:
            with self.subTest(formula=formula):
                res = fo.evaluate(formula)
                self.assertEqual(res.text, want)
                self.assertEqual(res.fragile, [])

    def test_table_of_examples(self):
        self.check([
            ("2+3*4", " 1.40000000000000E+0001"),
            ("(2+3)*4", " 2.00000000000000E+0001"),
            ("2^3^2", " 5.12000000000000E+0002"),
            ("8/2/4", " 1.00000000000000E+0000"),
            ("5-3-1", " 1.00000000000000E+0000"),
            ("2-3+4-5", "-2.00000000000000E+0000"),
            ("-2^2", "-4.00000000000000E+0000"),
            ("(-2)^2", " 4.00000000000000E+0000"),
            ("(-2)^3", "-8.00000000000000E+0000"),
            ("(-2)^-1", "-5.00000000000000E-0001"),
            ("(-2)^0", " 1.00000000000000E+0000"),
            ("(-2)^0.5", "#"),
            ("0^0", ZERO),
            ("0^-1", ZERO),
            ("2*-3", "-6.00000000000000E+0000"),
            ("1E-3*2", " 2.00000000000000E-0003"),
            ("LN(0)", "#"),
            ("LOG(-1)", "#"),
            ("1/0", "#"),
            ("(2+3", "#"),
            ("SIN(LN(0))", "#"),
            ("INT(-2.5)", "-2.00000000000000E+0000"),
            ("LOG(1000)", " 3.00000000000000E+0000"),
            ("ABS(-3)", " 3.00000000000000E+0000"),
            ("X+1", " 1.00000000000000E+0000"),
            ("1/3", " 3.33333333333333E-0001"),
        ])

    def test_functions(self):
        self.check([
            ("SIN(0)", ZERO),
            ("SIN(1)", " 8.41470984807897E-0001"),
            ("COS(0)", " 1.00000000000000E+0000"),
            ("LN(2)", " 6.93147180559945E-0001"),
            ("LOG(2)", " 3.01029995663981E-0001"),
            ("INT(-0.5)", ZERO),
            ("INT(2.9)", " 2.00000000000000E+0000"),
            ("SIN(2)^2+COS(2)^2", " 1.00000000000000E+0000"),
            ("-ABS(2-5)*2", "-6.00000000000000E+0000"),
        ])

    def test_every_step_keeps_15_digits_in_the_parts_order(self):
        self.check([
            ("1/3*3", " 9.99999999999999E-0001"),
            # "/" before "*": 3*(1/3), not (3*1)/3
            ("3*1/3", " 9.99999999999999E-0001"),
            # the "-" stage pairs 1E15-1E15 first, the sum comes after
            ("0.1+1E15-1E15", " 1.00000000000000E-0001"),
            ("1E15+0.1-1E15", ZERO),
            # a long literal is rounded to 15 digits before it takes part
            ("0.12345678901234567*1", " 1.23456789012346E-0001"),
        ])

    def test_operations_round_once_in_extended_precision(self):
        # a double product or quotient would print ...822 and ...457
        self.check([
            ("9.31538871*5.35348803", " 4.98698219537821E+0001"),
            ("3.839/3.9428", " 9.73673531500456E-0001"),
        ])

    def test_names_read_as_zero(self):
        self.check([
            ("X", ZERO),
            ("PI*2+1", " 1.00000000000000E+0000"),
            ("2^X", " 1.00000000000000E+0000"),
            ("X^2-1", "-1.00000000000000E+0000"),
            ("SIN+1", " 1.00000000000000E+0000"),     # a function name without bracket
            ("E5*3+2", " 2.00000000000000E+0000"),    # an input name that was not substituted
        ])

    def test_malformed_formulas_give_error(self):
        for formula in ("2*", "*2", "2+", "2-", "2^", "^2", "/2", "()", "SIN()", "2+()",
                        "(2+3", "2+3)", "SIN(2", ")2(", "2**3", "2*/3", "2^^3", "+", "-",
                        "(*2)", "(2-)", "LN(2)+(3"):
            with self.subTest(formula=formula):
                self.assertEqual(fo.evaluate_formula(formula), "#")

    def test_undefined_formulas_are_not_given_a_value(self):
        for formula in ("2X", "X2", "1.2.3", "2(3)", "(2)(3)", "(2)3", "X(2)", "1.", ".5"):
            with self.subTest(formula=formula):
                with self.assertRaises(fo.LeftOpen):
                    fo.evaluate(formula)


class MendedFaults(unittest.TestCase):
    def test_sum_after_a_folded_leading_sign(self):
        # -2*-3+1 becomes +6+1 before the "+" stage
        out = fo.component_step("E0*E1+1", inputs(-2, -3))
        self.assertEqual(out.output, "7.00000000000000E+0000")
        self.assertEqual(fo.evaluate_formula("+6+1"), " 7.00000000000000E+0000")
        self.assertEqual(fo.evaluate_formula("--2-1"), " 1.00000000000000E+0000")

    def test_sign_runs_fold_by_parity(self):
        cases = [
            ("E0--E1", inputs(2, -3), "-1.00000000000000E+0000"),
            ("E0---E1", inputs(2, -3), "5.00000000000000E+0000"),
            ("E0*--E1", inputs(2, -3), "-6.00000000000000E+0000"),
            ("E0*---E1", inputs(2, -3), "6.00000000000000E+0000"),
            ("(---E0)", inputs(-80.3), "8.03000000000000E+0001"),
        ]
        for formula, ins, want in cases:
            with self.subTest(formula=formula):
                self.assertEqual(fo.component_step(formula, ins).output, want)

    def test_signed_exponent_inside_a_power_chain(self):
        self.assertEqual(fo.evaluate_formula("2^3^-1"), " 1.25992104989487E+0000")
        self.assertEqual(fo.evaluate_formula("2^0^-0.25"), " 1.00000000000000E+0000")
        self.assertEqual(fo.evaluate_formula("2^-3^2"), " 1.95312500000000E-0003")
        self.assertEqual(fo.component_step("E0^E1^-E2", inputs(2, 3, 1)).output,
                         "1.25992104989487E+0000")

    def test_whole_powers_of_negative_bases_are_direct(self):
        cases = [
            ("(-1)^2000000001", "-1.00000000000000E+0000"),
            ("(-1)^-2000000000", " 1.00000000000000E+0000"),
            ("(-3)^41", "-3.64729963771708E+0019"),
            ("(-2)^1023", "-8.98846567431158E+0307"),
            ("(-2)^1024", "#"),
            ("(-10)^-400", "#"),            # the power itself is beyond the double range
        ]
        for formula, want in cases:
            with self.subTest(formula=formula):
                self.assertEqual(fo.evaluate_formula(formula), want)

    def test_overflow_gives_error(self):
        for formula in ("1E200*1E200", "1E308*10", "1E400", "1E400*0", "10^400", "2^1E10",
                        "SIN(1E999)", "-1E300/1E-300", "1E300^2"):
            with self.subTest(formula=formula):
                self.assertEqual(fo.evaluate_formula(formula), "#")
        self.assertEqual(fo.component_step("E0*E0", inputs(1e200)).output, "0.00000000000000E+0000")
        # just inside the double range
        self.assertEqual(fo.evaluate_formula("1.79769313486231E+308*1"),
                         " 1.79769313486231E+0308")

    def test_underflow_reads_as_zero_but_is_reported(self):
        res = fo.evaluate("1E-200*1E-200")
        self.assertEqual(res.text, ZERO)
        self.assertIn("result in the subnormal range", res.fragile)


class Component(unittest.TestCase):
    def test_examples(self):
        cases = [
            ("E10+E1", [0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 10], "1.10000000000000E+0001"),
            ("E0^2", [-3], "-9.00000000000000E+0000"),
            ("(E0)^2", [-3], "9.00000000000000E+0000"),
            ("2-E0", [-3], "5.00000000000000E+0000"),
            ("2E0", [5], "2.50000000000000E+0001"),
            ("2E0", [-3], "-1.00000000000000E+0000"),     # 2-3.00...E+0000
            ("1/E0", [0], "0.00000000000000E+0000"),
            ("E0+E1", [0.1234567890123456, 0], "1.23456789012346E-0001"),
        ]
        for formula, values, want in cases:
            with self.subTest(formula=formula, values=values):
                self.assertEqual(fo.component_step(formula, inputs(*values)).output, want)
        self.assertIsNone(fo.component_step("", inputs()).result)

    def test_dialog_stores_upper_case_with_point(self):
        self.assertEqual(fo.store_typed_formula("2,5*e0"), "2.5*E0")
        self.assertEqual(fo.component_step(fo.store_typed_formula("2,5*e0"), inputs(2)).output,
                         "5.00000000000000E+0000")

    def test_substitution(self):
        work = fo.substitute_inputs("E10+E1+E1", inputs(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, -10))
        self.assertEqual(work, "-1.00000000000000E+0001+1.00000000000000E+0000"
                               "+1.00000000000000E+0000")

    def test_cycles(self):
        comp = fo.FormulaComponent("E0*E1+1", 2)
        comp.sim_start()
        self.assertEqual(comp.step([2.0, 3.0]), "7.00000000000000E+0000")
        self.assertEqual(comp.step([2.0, 4.0]), "9.00000000000000E+0000")
        self.assertEqual(comp.step([2.0, 4.0]), "9.00000000000000E+0000")
        self.assertEqual(comp.evaluations, 2)      # the unchanged text is not evaluated
        comp.formula = "1/E0"
        self.assertEqual(comp.step([0.0, 4.0]), "0.00000000000000E+0000")
        comp.formula = ""
        self.assertEqual(comp.step([5.0, 4.0]), "0.00000000000000E+0000")
        self.assertEqual(comp.evaluations, 3)
        comp.sim_start()
        comp.formula = "E0"
        self.assertEqual(comp.step([5.0, 4.0]), "5.00000000000000E+0000")


class Generator(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.path = os.path.join(cls.tmp.name, "v.tsv")
        cls.run_gen(cls.path, "800", "7")
        with open(cls.path, encoding="ascii") as f:
            cls.lines = f.read().split("\n")

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @staticmethod
    def run_gen(*args):
        subprocess.run([sys.executable, os.path.join(HERE, "gen_formula_vectors.py")] + list(args),
                       check=True)

    def test_format_and_expected_values(self):
        self.assertEqual(self.lines[-1], "")
        rows = [line.split("\t") for line in self.lines[:-1]]
        self.assertEqual(len(rows), 800)
        self.assertEqual(rows[0][:3], ["E0*E1+1", "2.0", "3.0"])
        for row in rows:
            self.assertEqual(len(row), 19)
            values = [float(v) for v in row[1:17]]
            if row[18] == "#":
                self.assertEqual(row[17], "0.00000000000000E+0000")
            else:
                self.assertEqual(row[18], row[17])
                self.assertEqual(len(row[17].lstrip("-")), 22)
            res = fo.component_step(fo.store_typed_formula(row[0]), values)
            self.assertEqual(res.output, row[17], row[0])
            self.assertEqual(res.fragile, [], row[0])

    def test_breadth(self):
        rows = [line.split("\t") for line in self.lines[:-1]]
        stored = [fo.store_typed_formula(r[0]) for r in rows]
        for name in fo.FUNCTIONS:
            self.assertTrue(any(name + "(" in s for s in stored), name)
        for part in ("^-", "E-", "E+", ",", " ", "X", "---"):
            self.assertTrue(any(part in r[0] or part in s for r, s in zip(rows, stored)), part)
        self.assertTrue(any(c.islower() for r in rows for c in r[0]))
        errors = sum(r[18] == "#" for r in rows)
        self.assertGreater(errors, 40)
        self.assertLess(errors, 400)
        unbalanced = [s for s, r in zip(stored, rows) if s.count("(") != s.count(")")]
        self.assertTrue(unbalanced and all(r[18] == "#" for s, r in zip(stored, rows)
                                           if s in unbalanced))
        self.assertIn("-0.0", [v for r in rows for v in r[1:17]])

    def test_same_seed_same_file(self):
        again = os.path.join(self.tmp.name, "again.tsv")
        other = os.path.join(self.tmp.name, "other.tsv")
        self.run_gen(again, "800", "7")
        self.run_gen(other, "800", "8")
        with open(self.path, "rb") as a, open(again, "rb") as b, open(other, "rb") as c:
            first = a.read()
            self.assertEqual(first, b.read())
            self.assertNotEqual(first, c.read())


def main():
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=1).run(suite)
    failed_ids = {getattr(t, "test_case", t).id() for t, _ in result.failures + result.errors}
    failed = len(failed_ids)
    passed = result.testsRun - failed - len(result.skipped)
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
