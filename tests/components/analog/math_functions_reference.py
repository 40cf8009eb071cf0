#!/usr/bin/python3
"""Reference values of the math function component, computed in double precision.

Reads cases from stdin, one per line: function index, x, y (Python float text). Writes one
line per case: "fault" when the computation faults, else the outputs, output 0 first.
"""
import math
import sys

TWO_PI = 2 * math.pi


def power(x, y):
    # A whole exponent of 32-bit size goes through repeated products; otherwise only a
    # positive base has a real power, and 0 gives 0.
    if y == math.trunc(y) and abs(y) <= 2147483647:
        n = int(y)
        if n < 0:
            return 1.0 / (x ** -n)
        return x ** n
    if x == 0:
        return 0.0
    if x < 0:
        raise ValueError("negative base")
    return math.exp(y * math.log(x))


def angle(x, y):
    w = math.atan2(y, x)
    return w + TWO_PI if w < 0 else w


FUNCTIONS = {
    0: lambda x, y: [math.sin(x)],
    1: lambda x, y: [math.cos(x)],
    2: lambda x, y: [math.tan(x)],
    3: lambda x, y: [1.0 / math.tan(x)],
    4: lambda x, y: [math.pi],
    5: lambda x, y: [TWO_PI],
    6: lambda x, y: [math.pi / 2],
    7: lambda x, y: [math.degrees(x)],
    8: lambda x, y: [math.radians(x)],
    9: lambda x, y: [math.asin(x)],
    10: lambda x, y: [math.acos(x)],
    11: lambda x, y: [math.atan(x)],
    12: lambda x, y: [math.sinh(x)],
    13: lambda x, y: [math.cosh(x)],
    14: lambda x, y: [math.tanh(x)],
    15: lambda x, y: [math.asinh(x)],
    16: lambda x, y: [math.acosh(x)],
    17: lambda x, y: [math.atanh(x)],
    18: lambda x, y: [math.log(x)],
    19: lambda x, y: [math.log10(x)],
    20: lambda x, y: [math.log2(x)],
    21: lambda x, y: [math.exp(x)],
    22: lambda x, y: [math.pow(10.0, x)],
    23: lambda x, y: [math.pow(2.0, x)],
    24: lambda x, y: [power(x, y)],
    25: lambda x, y: [math.e],
    26: lambda x, y: [1.0 / x],
    27: lambda x, y: [math.sqrt(x)],
    28: lambda x, y: [power(x, 1.0 / y)],
    29: lambda x, y: [abs(x)],
    30: lambda x, y: [float(math.floor(x))],
    31: lambda x, y: [math.fmod(x, 1.0)],
    32: lambda x, y: [angle(x, y), math.hypot(x, y)],
    33: lambda x, y: [x * math.sin(y), x * math.cos(y)],
    34: lambda x, y: [min(x, y), max(x, y)],
    35: lambda x, y: [float((x > 0) - (x < 0))],
}


def main():
    for line in sys.stdin:
        parts = line.split()
        if len(parts) != 3:
            continue
        f, x, y = int(parts[0]), float(parts[1]), float(parts[2])
        try:
            values = FUNCTIONS[f](x, y)
            if not all(math.isfinite(v) for v in values):
                raise OverflowError
            print(" ".join(repr(v) for v in values))
        except (ValueError, ZeroDivisionError, OverflowError):
            print("fault")


if __name__ == "__main__":
    main()
