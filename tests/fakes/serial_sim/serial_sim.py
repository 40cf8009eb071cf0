#!/usr/bin/env python3
"""A device on a serial line, for tests.

The simulator opens a pseudo-terminal, prints "READY <path>" with the path of the end the
program opens, and runs one model of a model table: a module beside this file whose MODELS maps
names to models. The model answers what the program sends and may send on a period of its own.
Every byte the program sends is appended to the byte log. Commands on stdin, one a line:

    values A B ...   the readings the device shows from now on
    set KEY VALUE    a value of the model's state
    silent           stop sending (requests are still logged and change the state)
    talk             send again
    raw HEX          send these bytes once, as they are
    delay MS         answer each request MS milliseconds after it came, in order (0: at once)
    hold             keep the answers back from now on, in order
    release [N]      send the answers kept back, and answer as before again; with N, send the
                     N oldest of them and keep holding
    part N           send the first N bytes of the answers kept back and keep holding the rest
    drop             forget the answers kept back: they are never sent
    quit             end

Usage: serial_sim.py [TABLE:]MODEL --log FILE [--values A B ...]
A bare MODEL is one of the meters (meters.py).
"""
import argparse
import importlib
import os
import re
import select
import sys
import time
import tty


class Model:
    """A device: the base hands it every byte the program sends (receive) and sends what it
    returns; every `period` seconds (None: never) it sends what unasked() returns."""

    period = None
    STATE = {}

    def __init__(self, values):
        self.values = values
        self.state = dict(self.STATE)

    def receive(self, data):
        return b""

    def unasked(self):
        return b""

    def set(self, key, text):
        # The text takes the type of the value it replaces.
        old = self.state.get(key)
        if isinstance(old, int):
            self.state[key] = int(text, 0)
        elif isinstance(old, float):
            self.state[key] = float(text)
        elif isinstance(old, bytes):
            self.state[key] = bytes.fromhex(text)
        else:
            self.state[key] = text


class TableModel(Model):
    """Answers requests from REQUESTS, (request, answer) pairs. A request is bytes or a compiled
    bytes pattern; an answer is bytes or a function (model, match) that may change the state and
    returns the bytes to send. The earliest request in the received bytes is answered first; the
    bytes that may still become a request are kept for the next write, the others dropped."""

    REQUESTS = ()
    # What a table with patterns keeps of unanswered bytes.
    KEEP = 256

    def __init__(self, values):
        super().__init__(values)
        self.pending = b""

    def receive(self, data):
        self.pending += data
        sent = b""
        while True:
            found = None
            for request, answer in self.REQUESTS:
                if isinstance(request, bytes):
                    start = self.pending.find(request)
                    hit = (start, start + len(request), None) if start >= 0 else None
                else:
                    m = request.search(self.pending)
                    hit = (m.start(), m.end(), m) if m else None
                if hit and (found is None or hit[0] < found[0]):
                    found = hit + (answer,)
            if found is None:
                break
            _, end, match, answer = found
            self.pending = self.pending[end:]
            sent += answer(self, match) if callable(answer) else answer
        self.pending = self.undecided(self.pending)
        return sent

    def undecided(self, pending):
        if any(not isinstance(request, bytes) for request, _ in self.REQUESTS):
            return pending[-self.KEEP:]
        longest = max((len(request) for request, _ in self.REQUESTS), default=0)
        for keep in range(min(len(pending), longest), 0, -1):
            tail = pending[-keep:]
            if any(request.startswith(tail) for request, _ in self.REQUESTS):
                return tail
        return b""


def meter(request, period, reading):
    """A model of the meter form: answers one request (None: none) with its reading and sends
    the reading on its period."""

    class Meter(TableModel):
        REQUESTS = ((request, lambda m, _: reading(m.values)),) if request else ()

        def unasked(self):
            return reading(self.values)

    Meter.period = period
    return Meter


def load_model(name, values):
    table, _, model = name.rpartition(":")
    table = table or "meters"
    if not re.fullmatch(r"[a-z_][a-z0-9_]*", table):
        sys.exit(f"no model table {table!r}")
    models = importlib.import_module(table).MODELS
    if model not in models:
        sys.exit(f"no model {model!r} in {table}: {', '.join(sorted(models))}")
    entry = models[model]
    return (meter(*entry) if isinstance(entry, tuple) else entry)(values)


def padded(values):
    return list(values) + [0.0] * 2


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("model")
    parser.add_argument("--log", required=True)
    parser.add_argument("--values", type=float, nargs="*", default=[1.0, 2.0])
    args = parser.parse_args()
    model = load_model(args.model, padded(args.values))
    master, slave = os.openpty()
    tty.setraw(slave)
    tty.setraw(master)
    # The simulator keeps the program's end open too, so that the line stays up while the
    # program closes and reopens its port.
    print("READY", os.ttyname(slave), flush=True)
    log = open(args.log, "ab", buffering=0)
    talking = True
    commands = b""
    next_send = time.monotonic()
    delay = 0.0
    # Answers on their way: (when they go out, bytes), in order; while held, they wait here.
    on_the_way = []
    held = False
    while True:
        period = model.period
        timeout = max(0.0, next_send - time.monotonic()) if period else 0.5
        if on_the_way and not held:
            timeout = min(timeout, max(0.0, on_the_way[0][0] - time.monotonic()))
        ready, _, _ = select.select([master, sys.stdin], [], [], timeout)
        if sys.stdin in ready:
            # Read what is there and take every whole line: several commands may arrive at once,
            # and a buffered readline would leave the later ones unseen until the next.
            chunk = os.read(sys.stdin.fileno(), 4096)
            if not chunk:
                return
            commands += chunk
            while b"\n" in commands:
                line, commands = commands.split(b"\n", 1)
                word, _, rest = line.decode().strip().partition(" ")
                if word == "quit":
                    return
                if word == "values":
                    model.values = padded(float(x) for x in rest.split())
                elif word == "set":
                    key, _, text = rest.partition(" ")
                    model.set(key, text.strip())
                elif word == "silent":
                    talking = False
                elif word == "talk":
                    talking = True
                elif word == "raw":
                    os.write(master, bytes.fromhex(rest))
                elif word == "delay":
                    delay = float(rest) / 1000
                elif word == "hold":
                    held = True
                elif word == "part":
                    n = int(rest)
                    while n > 0 and on_the_way:
                        when, data = on_the_way[0]
                        os.write(master, data[:n])
                        if len(data) > n:
                            on_the_way[0] = (when, data[n:])
                        else:
                            on_the_way.pop(0)
                        n -= len(data)
                elif word == "drop":
                    on_the_way.clear()
                elif word == "release" and rest.strip():
                    for _ in range(int(rest)):
                        if on_the_way:
                            os.write(master, on_the_way.pop(0)[1])
                elif word == "release":
                    held = False
        if master in ready:
            try:
                got = os.read(master, 4096)
            except OSError:
                got = b""
            log.write(got)
            answer = model.receive(got)
            if talking and answer:
                on_the_way.append((time.monotonic() + delay, answer))
        while on_the_way and not held and on_the_way[0][0] <= time.monotonic():
            os.write(master, on_the_way.pop(0)[1])
        if period and time.monotonic() >= next_send:
            next_send = time.monotonic() + period
            if talking:
                os.write(master, model.unasked())


if __name__ == "__main__":
    main()
