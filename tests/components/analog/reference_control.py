#!/usr/bin/python3
"""Reference values for the control component tests, computed from the elements' equations.

Prints one "name value" line per value. Every scenario starts at rest, steps every h seconds
and holds its inputs constant.
"""
import math


def filter_step(k, steps):
    """Four cascaded forward-Euler low-pass stages fed with 1.0 from zero stages."""
    s = [0.0] * 4
    out = {}
    for n in range(1, max(steps) + 1):
        x = 1.0
        for i in range(4):
            s[i] = s[i] + k * (x - s[i])
            x = s[i]
        if n in steps:
            out[n] = s[3]
    return out


def pt1_max(a, p, x, h, steps):
    y = 0.0
    for _ in range(steps):
        y = y + h * (x - y) * a
    return p * y


def pt2_max(a, p, d, x, h, steps, marks):
    v = 0.0
    y = 0.0
    peak = 0.0
    out = {}
    for n in range(1, steps + 1):
        v = v + h * ((p * x - y) - 2 * d * v) * a
        y = y + h * v * a
        peak = max(peak, y)
        if n in marks:
            out[n] = y
    return out, peak


def dt1_jump(t1, kd, h, marks):
    """x is 1 from the first step on; the previous filtered value starts at 0."""
    y = 0.0
    last = 0.0
    out = {}
    for n in range(1, max(marks) + 1):
        x = 1.0
        y = (y * t1 + (x - last) * kd) / (t1 + h)
        last = x
        if n in marks:
            out[n] = y
    return out


def main():
    lines = []
    k = 0.001 * 2 * math.pi * 10
    for n, v in filter_step(k, {1, 10, 100, 1000, 5000}).items():
        lines.append((f"filter_10Hz_1ms_{n}", v))
    lines.append(("pt1_max_1000", pt1_max(1.0, 1.0, 1.0, 0.001, 1000)))
    marks = {1000, 2000, 3000, 5000, 10000, 20000}
    for name, d in (("pt2_d1", 1.0), ("pt2_d01", 0.1)):
        out, peak = pt2_max(1.0, 1.0, d, 1.0, 0.001, 20000, marks)
        for n, v in out.items():
            lines.append((f"{name}_{n}", v))
        lines.append((f"{name}_peak", peak))
    for n, v in dt1_jump(1.0, 1.0, 0.001, {1, 100, 1000}).items():
        lines.append((f"dt1_jump_{n}", v))
    for name, value in lines:
        print(f"{name} {value!r}")


if __name__ == "__main__":
    main()
