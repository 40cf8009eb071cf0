#!/usr/bin/python3
"""Reference outputs of the signal, pulse and ramp generators, computed from their defining
equations, step by step, with the counter in nanoseconds as the tests' manual clock runs it.

Prints one "name value" line per output and step; the test drives the components with the same
inputs and step times and compares."""
import math

FREQ = 1e9  # counts per second


def signal(name, f_in, a, step_ms, steps):
    phase = 0.0
    last = 0
    for k in range(1, steps + 1):
        now = k * step_ms * 1_000_000
        phase += (now - last) / FREQ
        f = max(float(f_in), 0.001)
        p = 1 / f
        if phase > p:
            phase -= p
        ph = phase / p
        r = a * ph
        s = math.sin(2 * math.pi * ph) * a
        rec, tri = (a, 4 * r - a) if s >= 0 else (-a, 4 * (a - r) - a)
        out = {"SIN": s, "REC": rec, "TRI": tri, "RUP": 2 * r - a, "DWN": a - 2 * r}
        for pin, v in out.items():
            print(f"{name}_{pin}_{k} {v!r}")
        last = now


def pulse(name, th, tl, step_ms, steps):
    th, tl = max(th, 0.0), max(tl, 0.0)
    phase, high, last = 0.0, False, 0
    for k in range(1, steps + 1):
        now = k * step_ms * 1_000_000
        phase += (now - last) / FREQ
        if high:
            if phase > th:
                phase -= th
                high = False
        elif phase > tl:
            phase -= tl
            high = True
        print(f"{name}_{k} {1 if high else 0}")
        last = now


def ramp(name, y1, y2, t, y0, step_ms, steps):
    """|RUN goes low before step 1 and stays low; the first step sees the edge."""
    start = 0
    running = True
    run, t_out, y = 1, 0.0, None
    for k in range(1, steps + 1):
        now = (k - 1) * step_ms * 1_000_000  # step 1 is the edge, at time 0
        if k > 1:
            if running:
                elapsed = (now - start) / FREQ
                if t < elapsed:
                    run, running, t_out = 0, False, t
                else:
                    y = y2 if t == 0 else elapsed / t * (y2 - y1) + y1
                    t_out = elapsed
            else:
                y = y0
        print(f"{name}_RUN_{k} {run}")
        print(f"{name}_T_{k} {t_out!r}")
        print(f"{name}_Y_{k} {'none' if y is None else repr(y)}")


signal("sg", 1.3, 2.5, 50, 80)
signal("slow", 0.0, 1.0, 230_000, 10)
pulse("pg", 0.2, 0.8, 10, 400)
pulse("pgneg", 0.05, -1.0, 10, 40)
ramp("rg", 0.0, 10.0, 5.0, -3.0, 500, 14)
