#!/usr/bin/env python3
"""A measuring instrument on a serial line, for tests.

The simulator opens a pseudo-terminal, prints "READY <path>" with the path of the end the
program opens, and then behaves as the chosen instrument: it answers requests from its answer
table and sends on its own on its timed script. Every byte the program sends is appended to the
byte log. Commands on stdin, one a line:

    values A B ...   the readings the instrument shows from now on
    silent           stop sending (requests are still logged)
    talk             send again
    raw HEX          send these bytes once, as they are
    quit             end

Usage: meter_sim.py MODEL --log FILE [--values A B ...]
"""
import argparse
import os
import select
import sys
import time
import tty

STX = b"\x02"
ESC_P = b"\x1bP\r\n"


def fixed(value, width, decimals):
    return f"{value:{width}.{decimals}f}"[:width]


# Each model: the request it answers (None: it sends unasked), the seconds between unasked
# readings, and its reading as bytes.
def gdm(v):
    # Two displays between STX bytes: characters 3-8 and 15-20 numbers, 9-12 and 21-24 units.
    return STX + ("DC" + fixed(v[0], 6, 3) + "V   " + "  " + fixed(v[1], 6, 2) + "Hz  ").encode()


def lx1108(v):
    # 16 characters: 5th "5" for lux, 7th the range ("1": one decimal), 12th-15th the digits;
    # a reading the display cannot hold shows 18h in every digit.
    tenths = round(v[0] * 10)
    digits = b"\x18" * 4 if not 0 <= tenths <= 9999 else f"{tenths:04d}".encode()
    return b"\x02" + b"400" + b"5" + b"0" + b"1" + b"0000" + digits + b"\r"


def sartorius(v):
    # Sign, blank, 8-character number, blank, unit, CR LF.
    sign = "-" if v[0] < 0 else "+"
    return f"{sign} {abs(v[0]):8.2f} g  \r\n".encode()


def metex(v):
    # One 14-character line per value channel.
    return f"DC {fixed(v[0], 6, 3)}   V\r".encode()


def hygrometer(v):
    # Temperature up to its C in characters 1-9, humidity up to its % in characters 8-15.
    return f"T{v[0]:4.1f}C  {v[1]:4.1f}%\r\n".encode()


def thermometer(v):
    return f"{v[0]:7.1f}C ".encode() + f"{v[1]:12.1f}C ".encode() + b"\r\n"


def manometer(v):
    return f"P= {v[0]:.1f} mbar\r\n".encode()


MODELS = {
    "gdm": (None, 0.1, gdm),
    "lx1108": (None, 0.25, lx1108),
    "sartorius": (ESC_P, None, sartorius),
    "metex": (b"D", None, metex),
    "hygrometer": (None, 1.0, hygrometer),
    "thermometer": (None, 1.0, thermometer),
    "manometer": (None, 1.0, manometer),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("model", choices=sorted(MODELS))
    parser.add_argument("--log", required=True)
    parser.add_argument("--values", type=float, nargs="*", default=[1.0, 2.0])
    args = parser.parse_args()
    request, period, reading = MODELS[args.model]
    values = list(args.values) + [0.0] * 2
    master, slave = os.openpty()
    tty.setraw(slave)
    tty.setraw(master)
    # The simulator keeps the program's end open too, so that the line stays up while the
    # program closes and reopens its port.
    print("READY", os.ttyname(slave), flush=True)
    log = open(args.log, "ab", buffering=0)
    talking = True
    pending = b""
    next_send = time.monotonic()
    while True:
        timeout = max(0.0, next_send - time.monotonic()) if period else 0.5
        ready, _, _ = select.select([master, sys.stdin], [], [], timeout)
        if sys.stdin in ready:
            line = sys.stdin.readline()
            if not line:
                return
            word, _, rest = line.strip().partition(" ")
            if word == "quit":
                return
            if word == "values":
                values = [float(x) for x in rest.split()] + [0.0] * 2
            elif word == "silent":
                talking = False
            elif word == "talk":
                talking = True
            elif word == "raw":
                os.write(master, bytes.fromhex(rest))
        if master in ready:
            try:
                got = os.read(master, 4096)
            except OSError:
                got = b""
            log.write(got)
            if request:
                pending += got
                while request in pending:
                    pending = pending[pending.index(request) + len(request):]
                    if talking:
                        os.write(master, reading(values))
                pending = pending[-len(request):]
        if period and time.monotonic() >= next_send:
            next_send = time.monotonic() + period
            if talking:
                os.write(master, reading(values))


if __name__ == "__main__":
    main()
