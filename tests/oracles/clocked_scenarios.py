"""Scenarios of the clocked group: clocks, monoflops and delays, power-on reset, ground,
the I2C master with a simulated slave, RAM and ROM.

Every step carries the clock (performance counter and tick count in ms, both from one
time line), the number of 50 ms display ticks since the previous step, and now and
then a run stop and start or a field written during the run.  A step whose outcome a
floating-point implementation could decide either way (a close call of the model) is
drawn again.
"""

import copy
import random

import logic_model as lm
from gen_logic_vectors import NUM_HIGH, NUM_LOW, TEXT_HIGH, TEXT_LOW, clock, active_low, \
    wandering

TICK_US = 50000
STEPS = 300
OPEN_STEPS = 8
RETRIES = 50


class LeftOut(Exception):
    """A scenario that cannot avoid close calls; drawn again from scratch."""


class Timeline:
    """One time line in microseconds, read as counter, tick count and display ticks."""

    def __init__(self, rng, perf_frequency, ms_start=None):
        self.us = 0
        self.perf_frequency = perf_frequency
        self.perf0 = rng.randint(10 ** 9, 10 ** 12)
        self.ms0 = ms_start if ms_start is not None else rng.randint(1000, 4000000000)

    def advance(self, us):
        before = self.us // TICK_US
        self.us += us
        return self.us // TICK_US - before

    @property
    def perf(self):
        return self.perf0 + self.us * self.perf_frequency // 1000000

    @property
    def ms(self):
        return (self.ms0 + self.us // 1000) % (1 << 32)


# --- sources ------------------------------------------------------------------------

# Texts read as exact binary fractions, for inputs whose number passes to an output.
EXACT_TEXTS = ["5", "TRUE", "2,5", "12,5 V", "$A", "-3", "abc", "", "0,75", "U = -3,3E2"]


class Pins:
    """Kinds and inversion of the inputs of one scenario; turns wanted readings into
    driving values."""

    def __init__(self, rng, kinds, inverted):
        self.rng = rng
        self.kinds = kinds
        self.inverted = inverted

    def level(self, i, level):
        """A source that input i reads as the logic level."""
        if self.kinds[i] == "open":
            return None
        high = level != self.inverted[i]
        if self.kinds[i] == "text":
            return self.rng.choice(TEXT_HIGH if high else TEXT_LOW)
        return self.rng.choice(NUM_HIGH if high else NUM_LOW)

    def number(self, i, value, text=None):
        """A source that input i reads as the number (negated by an inverted pin)."""
        if self.kinds[i] == "open":
            return None
        if self.kinds[i] == "text":
            if text is None:
                raise ValueError("input %d needs a text" % i)
            return text
        value = float(value)
        return -value if self.inverted[i] and value != 0 else value

    def raw(self, i, value):
        return None if self.kinds[i] == "open" else value


def pins_for(rng, model, variant, text_only=(), numeric=()):
    """Kinds and inversion flags of a variant.  text_only: text inputs, never inverted;
    numeric: inputs always driven by a number."""
    n_in, n_out = model.input_count, model.output_count
    if variant == "plain":
        kinds = ["num"] * n_in
        in_inv, out_inv = [False] * n_in, [False] * n_out
    elif variant == "open":
        kinds = ["open"] * n_in
        in_inv = [rng.random() < 0.3 for _ in range(n_in)]
        out_inv = [rng.random() < 0.3 for _ in range(n_out)]
    else:
        kinds = [rng.choices(["num", "open", "text"], [0.8, 0.1, 0.1])[0]
                 for _ in range(n_in)]
        in_inv = [rng.random() < 0.25 for _ in range(n_in)]
        out_inv = [rng.random() < 0.25 for _ in range(n_out)]
    for i in text_only:
        kinds[i] = "text" if kinds[i] != "open" else "open"
        in_inv[i] = False
    for i in numeric:
        kinds[i] = "num"
    return Pins(rng, kinds, in_inv), in_inv, out_inv


# --- drivers: per step the driving values, the time step and run events ------------

class Driver:
    """Stimulus of one scenario.  next() gives (inputs, microseconds, restart, fields)."""
    steps = STEPS
    restart_p = 0.0
    dt = (1000, 60000)

    def __init__(self, rng, pins, model):
        self.rng = rng
        self.pins = pins
        self.model = model
        self.k = 0

    def start_inputs(self):
        return self.inputs()

    def next(self):
        self.k += 1
        restart = self.k > 1 and self.rng.random() < self.restart_p
        return self.inputs(), self.rng.randint(*self.dt), restart, self.fields()

    def inputs(self):
        return []

    def fields(self):
        return None

    def observe(self, outputs):
        """The outputs after an accepted step."""

    def saved(self):
        """What a redrawn step must restore besides the model and the time line."""
        return None

    def restore(self, saved):
        pass


def made(cls, *args, **attributes):
    """A driver factory: the class with its arguments, then attributes set on it."""
    def make(rng, pins, model):
        driver = cls(rng, pins, model, *args)
        driver.__dict__.update(attributes)
        return driver
    return make


class SlowClockDriver(Driver):
    restart_p = 0.01
    dt = (5000, 90000)
    lower_at = None     # (step, field, value): a field lowered during the run

    def fields(self):
        if self.lower_at and self.k == self.lower_at[0]:
            return {self.lower_at[1]: self.lower_at[2]}
        return None


class PeriodInputDriver(SlowClockDriver):
    """"f" in seconds: plain periods, halves, limits, a drop from 100 to 1."""
    VALUES = [1.0, 0.25, 0.75, 1.25, 0.1, 0.2, 0.02, 0.0, -1.0, 5000.0, 1e9, 0.3, 0.375,
              100.0, 2.0]
    TEXTS = ["0,5", "1 s", "0,25", "abc", "$3", "TRUE"]

    def __init__(self, rng, pins, model):
        super().__init__(rng, pins, model)
        self.value = rng.choice(self.VALUES)
        self.text = rng.choice(self.TEXTS)
        self.drop = rng.random() < 0.3

    def inputs(self):
        if self.drop:
            value = 100.0 if self.k < 60 else 1.0
        else:
            if self.rng.random() < 0.03:
                self.value = self.rng.choice(self.VALUES)
                self.text = self.rng.choice(self.TEXTS)
            value = self.value
        return [self.pins.number(0, value, self.text)]


class FastClockDriver(Driver):
    restart_p = 0.005


class FrequencyInputDriver(FastClockDriver):
    VALUES = [0.0, -5.0, 5000.0, 250.0, 1000.0, 0.01, 3.7, 50.0, 333.0, 999.5, 0.3, 20.0]
    TEXTS = ["250 Hz", "1e3", "0,5", "abc", "$64"]

    def __init__(self, rng, pins, model):
        super().__init__(rng, pins, model)
        self.value = rng.choice(self.VALUES)
        self.text = rng.choice(self.TEXTS)

    def inputs(self):
        if self.rng.random() < 0.02:
            self.value = self.rng.choice(self.VALUES)
            self.text = self.rng.choice(self.TEXTS)
        return [self.pins.number(0, self.value, self.text)]


class MonoFlopDriver(Driver):
    """Falling "|E" edges at irregular times, short "/RST" pulses, "T" for the dynamic one."""
    restart_p = 0.01
    dt = (2000, 150000)
    T_VALUES = [0.0004, 2.5, 0.5, 0.1234, 0.0625, -1.0, 0.0, 0.25, 1.0, 0.3]
    T_TEXTS = ["0,5", "2,5 s", "abc", "TRUE"]

    def __init__(self, rng, pins, model):
        super().__init__(rng, pins, model)
        self.trigger = clock(rng)
        self.reset = active_low(rng, 0.02)
        self.dynamic = model.input_count == 3
        self.t = rng.choice(self.T_VALUES)
        self.t_text = rng.choice(self.T_TEXTS)

    def inputs(self):
        e = self.pins.level(0, self.trigger())
        r = self.pins.level(self.model.RESET_INPUT, self.reset())
        if not self.dynamic:
            return [e, r]
        if self.rng.random() < 0.03:
            self.t = self.rng.choice(self.T_VALUES)
            self.t_text = self.rng.choice(self.T_TEXTS)
        return [e, self.pins.number(1, self.t, self.t_text), r]


class OnOffDelayDriver(SlowClockDriver):
    """"In" held for runs of a few to many ticks; where a delay is lowered during the
    run, the input first holds the level that the lowered delay times."""
    dt = (5000, 80000)

    def __init__(self, rng, pins, model):
        super().__init__(rng, pins, model)
        self.level = rng.random() < 0.5
        self.left = 0

    def inputs(self):
        if self.lower_at and self.k < 100:
            return [self.pins.level(0, (self.k >= 5) == (self.lower_at[1] == "OnDelay"))]
        if self.left <= 0:
            self.level = not self.level
            self.left = self.rng.choice([1, 2, 3, 5, 8, 13, 20, 30])
        self.left -= 1
        return [self.pins.level(0, self.level)]


class DelayDriver(Driver):
    dt = (100, 5000)
    restart_p = 0.01
    NUMBERS = NUM_HIGH + NUM_LOW + [3.3, -3.3, 2.5, 7.25, 1e6, -0.0, 0.1]

    def inputs(self):
        if self.pins.kinds[0] == "text":
            return [self.rng.choice(EXACT_TEXTS)]
        return [self.pins.raw(0, self.rng.choice(self.NUMBERS))]


class PowerOnDriver(Driver):
    dt = (300, 15000)
    restart_p = 0.03


class GroundDriver(Driver):
    steps = 20
    restart_p = 0.1


# --- I2C ----------------------------------------------------------------------------

class I2CSlave:
    """A register device on the bus: a write sets the register pointer with its first
    byte and stores the rest; a read returns bytes from the pointer on.  It watches the
    lines after every master step and changes its own pull only while SCL is low."""

    def __init__(self, address, memory):
        self.address = address
        self.memory = memory
        self.pointer = 0
        self.state = "idle"
        self.scl = self.sda = True
        self.pull = False
        self.bits = self.count = 0
        self.reading = self.first = self.master_ack = False

    def observe(self, scl, sda):
        if scl and self.scl and sda != self.sda:
            self.pull = False
            self.state = "address" if not sda else "idle"
            self.bits = self.count = 0
        elif scl and not self.scl:
            if self.state in ("address", "write"):
                self.bits = (self.bits << 1) | sda
                self.count += 1
            elif self.state == "master_ack":
                self.master_ack = not sda
        elif not scl and self.scl:
            self._falling()
        self.scl, self.sda = scl, sda

    def _falling(self):
        if self.state in ("address", "write") and self.count == 8:
            byte = self.bits & 0xFF
            self.bits = self.count = 0
            if self.state == "address":
                if byte >> 1 != self.address:
                    self.state = "idle"
                    return
                self.reading = bool(byte & 1)
                self.first = True
            elif self.first:
                self.pointer = byte
                self.first = False
            else:
                self.memory[self.pointer] = byte
                self.pointer = (self.pointer + 1) & 0xFF
            self.state, self.pull = "ack", True
        elif self.state == "ack":
            self.pull = False
            if self.reading:
                self._load()
            else:
                self.state = "write"
        elif self.state == "read":
            self.count += 1
            if self.count < 8:
                self.pull = not (self.byte >> (7 - self.count)) & 1
            else:
                self.state, self.pull = "master_ack", False
        elif self.state == "master_ack":
            if self.master_ack:
                self._load()
            else:
                self.state = "idle"

    def _load(self):
        self.byte = self.memory[self.pointer]
        self.pointer = (self.pointer + 1) & 0xFF
        self.state, self.count = "read", 0
        self.pull = not (self.byte >> 7) & 1


# Byte values a slave may hold: printable ASCII and the upper Latin-1 half, which the
# 8-bit code page and the text pins carry unchanged.
SAFE_BYTES = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100))

S, RA, WA, DB, RB, P, ACK, WACK, NACK, LS, LE = range(11)
I2C_PROGRAMS = [
    [S, WA, WACK, DB, WACK, DB, WACK, P],                               # set pointer, store
    [S, WA, WACK, DB, WACK, S, RA, WACK, RB, ACK, RB, NACK, P],          # read registers
    [S, RA, WACK, LS, RB, ACK, LE, RB, NACK, P],                         # read in a loop
    [S, WA, WACK, LS, DB, WACK, LE, P],                                  # write in a loop
    [S, WA, WACK, DB, WACK, DB, WACK, DB, WACK, P],                      # last byte repeats
    [S, RA, WACK, RB, NACK, P],
    [],                                                                  # nothing to do
    [RB, P],                                                             # no start: 0xFF
    [S, WA, WACK, LS, DB, WACK, P],                                      # no loop end
    [S, WA, WACK, DB, LE, WACK, P],                                      # no loop start
]


class I2CDriver(Driver):
    """Triggers on "|NOW", the slave's answers on "SDA", the lines fed back on "SCL"."""
    steps = 700
    dt = (200, 4000)
    restart_p = 0.002
    ADDRESSES = [80.0, 80.4, 80.5, 79.5, 81.0, 200.0, -3.0, 127.5]
    ADDRESS_TEXTS = ["80", "$50", "80,5", "abc"]
    WRITE_TEXTS = ["A", "xy", "\x03Hello", "\x05é\xff", "\x00k", "A", "xy", ""]

    def __init__(self, rng, pins, model, external):
        super().__init__(rng, pins, model)
        memory = bytearray(rng.choice(SAFE_BYTES) for _ in range(256))
        self.slave = I2CSlave(0x50, memory) if rng.random() < 0.9 else None
        self.trigger = active_low(rng, 0.03)
        self.clk = clock(rng) if external == "clock" else None
        self.address = rng.choice(self.ADDRESSES)
        self.address_text = rng.choice(self.ADDRESS_TEXTS)
        self.text = rng.choice(self.WRITE_TEXTS)
        self.slave_pull = False

    def lines(self, outputs):
        scl = outputs[lm.NSCL] < lm.THRESHOLD
        sda = outputs[lm.NSDA] < lm.THRESHOLD and not self.slave_pull
        return scl, sda

    def observe(self, outputs):
        if self.slave is None:
            return
        scl, sda = self.lines(outputs)
        self.slave.observe(scl, sda)
        self.slave_pull = self.slave.pull

    def saved(self):
        return copy.deepcopy((self.slave, self.slave_pull))

    def restore(self, saved):
        self.slave, self.slave_pull = saved

    def inputs(self):
        scl, sda = self.lines(self.model.outputs)
        if self.rng.random() < 0.02:
            self.address = self.rng.choice(self.ADDRESSES)
            self.address_text = self.rng.choice(self.ADDRESS_TEXTS)
            self.text = self.rng.choice(self.WRITE_TEXTS)
        adr = self.pins.number(lm.ADR, self.address, self.address_text)
        clk = self.pins.level(lm.CLK, self.clk()) if self.clk else None
        return [self.pins.level(lm.SDA, sda), self.pins.level(lm.SCL, scl), adr,
                self.pins.raw(lm.WR, self.text), clk,
                self.pins.level(lm.NOW, self.trigger())]

    def next(self):
        inputs, dt, restart, fields = super().next()
        if self.rng.random() < 0.03:
            dt = self.rng.randint(100000, 700000)    # long enough to end an acknowledge wait
        return inputs, dt, restart, fields


class MemoryDriver(Driver):
    """Addresses from a small pool; RAM writes on "|R/W" falling edges."""
    dt = (100, 5000)
    restart_p = 0.01

    def __init__(self, rng, pins, model):
        super().__init__(rng, pins, model)
        lines = model.address_lines
        full = (1 << lines) - 1
        filled = [a for a in range(full + 1) if model.contents[a]]
        self.pool = ([0, 1, 2, 3, full, full - 1] + [rng.randint(0, full) for _ in range(3)]
                     + rng.sample(filled, min(len(filled), 8)))
        self.ram = isinstance(model, lm.TBTRAM)
        self.rw = wandering(rng, 0.3, 0.6)
        self.address = rng.choice(self.pool)
        self.data = rng.randint(0, 255)

    def inputs(self):
        if self.rng.random() < 0.4:
            self.address = self.rng.choice(self.pool)
        if self.rng.random() < 0.4:
            self.data = self.rng.randint(0, 255)
        lines = self.model.address_lines
        row = [self.pins.level(b, (self.address >> b) & 1) for b in range(lines)]
        if self.ram:
            row += [self.pins.level(lines + b, (self.data >> b) & 1) for b in range(8)]
            row.append(self.pins.level(lines + 8, self.rw()))
        return row


# --- scenarios ------------------------------------------------------------------------

def random_memory(rng, size):
    data = bytearray(size)
    for _ in range(rng.randint(1, 6)):
        first = rng.randrange(size)
        length = min(rng.randint(1, 40), size - first)
        data[first:first + length] = bytes(rng.randint(0, 255) for _ in range(length))
    for address in (0, 1, 2, 3, size - 2, size - 1):
        data[address] = rng.randint(0, 255)
    return lm.memory_runs(data)


def hex_lines(data, end="\r\n"):
    """A content file as the export writes it: one byte per line."""
    return "".join("%02X%s" % (b, end) for b in data)


def content_file(style):
    """A maker of (file name, file text or None for a file that cannot be opened)."""
    def make(rng, size):
        data = bytes(rng.randint(0, 255) for _ in range(size))
        if style == "export":
            return "export.hex", hex_lines(data)
        if style == "long":
            return "long.hex", hex_lines(data + data[:40], "\n")
        if style == "short":
            return "short.txt", hex_lines(data[:size // 3], "\r")
        if style == "mixed":
            return "mixed.txt", ("12 34 56\r\n$FF\r\n0x1F\r\nab cd\r\nABC\r\nA B\r\n"
                                 "0A1B2 ; Q9\r\n%s\r\n" % data[:20].hex().upper())
        return "missing.hex", None
    return make


class Case:
    def __init__(self, name, config, variant, make, perf_frequency, ms_start, files):
        self.name, self.config, self.variant, self.make = name, config, variant, make
        self.perf_frequency, self.ms_start, self.files = perf_frequency, ms_start, files


def cases(rng):
    """Every scenario to build, in order."""
    out = []
    std = lm.PERF_FREQUENCY

    def add(name, config, variants, make, perf_frequency=std, ms_start=None, files=None):
        for variant in variants:
            out.append(Case(name, config, variant, make, perf_frequency, ms_start, files))

    three = ["plain", "open", "mixed"]
    for interval in (1, 2, 3, 20, rng.randint(4, 9)):
        add("TBTTaktgeber", {"Interval": interval}, ["plain", "mixed"], SlowClockDriver)
    add("TBTTaktgeber", {"Interval": 30}, ["plain"],
        made(SlowClockDriver, lower_at=(40, "Interval", 2)))
    add("TBTTaktgeber_ES", {}, three + ["mixed"] * 5, PeriodInputDriver)

    for freq in (1000, 1, 7, 250, 333, rng.randint(2, 999)):
        for dt in ((50, 600), (4000, 6000), (100, 30000)):
            add("TBTHiTakt", {"Frequency": freq}, ["plain"], made(FastClockDriver, dt=dt))
        add("TBTHiTakt", {"Frequency": freq}, ["mixed"],
            made(FastClockDriver, dt=(50, 3000)), 3579545)
    # past the 999th half period, where the time base moves on
    add("TBTHiTakt", {"Frequency": 1000}, ["plain"],
        made(FastClockDriver, dt=(100, 400), steps=2600))
    add("TBTHiTakt", {"Frequency": 777}, ["plain"],
        made(FastClockDriver, dt=(100, 500), steps=2600), 3579545)
    for dt in ((50, 800), (1000, 8000), (100, 100000)):
        add("TBTVCO", {}, three + ["mixed"] * 2, made(FrequencyInputDriver, dt=dt))
    add("TBTVCO", {}, ["mixed"] * 2, made(FrequencyInputDriver, dt=(50, 8000)), 1000)

    for duration in (1.0, 0.5, 0.25, 0.0, -1.0, 0.3, 2.0):
        for retrigger in (True, False):
            add("TBTMonoFlop", {"Duration": duration, "Retrigger": retrigger},
                ["plain", "mixed"], MonoFlopDriver)
    add("TBTMonoFlop", {"Duration": 1.0, "Retrigger": True}, ["open"], MonoFlopDriver)
    for retrigger in (True, False):
        add("TBTMonoFlopDyn", {"Retrigger": retrigger}, three + ["mixed"] * 3, MonoFlopDriver)

    for on, off in ((0, 0), (10, 0), (0, 10), (1, 1), (3, 20), (20, 3), (10, 10)):
        add("TBTOnOffDelay", {"OnDelay": on, "OffDelay": off}, ["plain", "mixed"],
            OnOffDelayDriver)
    add("TBTOnOffDelay", {"OnDelay": 5, "OffDelay": 5}, ["open"], OnOffDelayDriver)
    for field in ("OnDelay", "OffDelay"):
        add("TBTOnOffDelay", {"OnDelay": 60, "OffDelay": 60}, ["plain"],
            made(OnOffDelayDriver, lower_at=(30, field, 2)))

    for steps in (1, 2, 3, 7, 100):
        add("TBTVerzoegerung", {"Steps": steps}, three, DelayDriver)
    add("TBTPowerOnReset", {}, ["plain", "open", "mixed"], PowerOnDriver)
    add("TBTPowerOnReset", {}, ["plain", "mixed"], PowerOnDriver,
        ms_start=(1 << 32) - 40)
    add("TBTMasse", {}, ["plain", "open", "mixed", "mixed"], GroundDriver)

    for program in I2C_PROGRAMS:
        for internal, external in ((True, None), (False, "clock")):
            loops = rng.choice([1, 2, 3]) if LS in program else 1
            config = {"Program": program, "InternalClock": internal, "LoopCount": loops}
            add("TBT_I2C_Master", config, ["plain", "mixed"], made(I2CDriver, external))
    # external clock left open: nothing after the trigger moves
    add("TBT_I2C_Master", {"Program": I2C_PROGRAMS[0], "InternalClock": False,
                           "LoopCount": 1}, ["plain"], made(I2CDriver, None, steps=60))

    for count in (17, 20, 25):
        add("TBTRAM", {"InputCount": count}, three + ["mixed"], MemoryDriver)
    for count in (8, 10, 16):
        add("TBTROM", {"InputCount": count}, three + ["mixed"], MemoryDriver)
    # content files read at every run start and stop
    for style in ("export", "long", "short", "mixed", "missing"):
        for name, count in (("TBTRAM", 17), ("TBTROM", 8)):
            add(name, {"InputCount": count, "AutoLoad": True}, ["plain"],
                made(MemoryDriver, restart_p=0.03), files=content_file(style))
    return out


def pins_of(name, rng, model, variant):
    if name != "TBT_I2C_Master":
        return pins_for(rng, model, variant)
    # The slave answers on "SDA" and the trigger comes: both always driven.  The bus
    # outputs stay uninverted, so that their value is the pull on the line.
    numeric = [lm.SDA, lm.NOW] if variant != "open" else []
    pins, in_inv, out_inv = pins_for(rng, model, variant, [lm.WR], numeric)
    out_inv[lm.RD] = out_inv[lm.NSCL] = out_inv[lm.NSDA] = False
    return pins, in_inv, out_inv


def build(case, rng):
    name, config, variant = case.name, case.config, case.variant
    model = lm.create(name, config)
    files = {}
    if name in ("TBTRAM", "TBTROM"):
        config = dict(config, Memory=random_memory(rng, model.size))
        if case.files:
            file_name, text = case.files(rng, model.size)
            config["ContentFile"] = file_name
            if text is not None:
                files[file_name] = text
        model = lm.create(name, config)
        model.files = files
    perf_frequency = case.perf_frequency
    pins, in_inv, out_inv = pins_of(name, rng, model, variant)
    model.set_input_inverted(in_inv)
    model.set_output_inverted(out_inv)
    driver = case.make(rng, pins, model)
    timeline = Timeline(rng, perf_frequency, case.ms_start)
    count = OPEN_STEPS if variant == "open" else driver.steps
    lm.I2C_BUS["busy"] = False

    start_in = driver.start_inputs()
    start_clock = {"perf_frequency": perf_frequency, "perf": timeline.perf, "ms": timeline.ms}
    model.set_inputs(start_in)
    model.set_clock(timeline.perf, timeline.ms, perf_frequency)
    start_out = model.sim_start()
    steps = []
    for _ in range(count):
        for _ in range(RETRIES):
            saved = copy.deepcopy((model, timeline)), driver.saved(), lm.I2C_BUS["busy"]
            inputs, dt, restart, fields = driver.next()
            record = play(model, timeline, inputs, dt, restart, fields)
            if model.close_calls == 0:
                break
            (model, timeline), driver_state, lm.I2C_BUS["busy"] = saved
            driver.model = model
            driver.restore(driver_state)
        else:
            raise LeftOut(name)
        driver.observe(model.outputs)
        steps.append(record)
    record = {"class": name, "config": config, "input_inverted": in_inv,
              "output_inverted": out_inv, "clock": start_clock, "start_in": start_in,
              "start_out": start_out, "steps": steps}
    if "ContentFile" in config:
        record["files"] = files
    return record


def play(model, timeline, inputs, dt, restart, fields):
    """One step of the model as the replay performs it; the step's record."""
    ticks = timeline.advance(dt)
    record = {"in": inputs, "perf": timeline.perf, "ms": timeline.ms, "ticks": ticks}
    model.set_clock(timeline.perf, timeline.ms)
    model.set_inputs(inputs)
    if restart:
        record["restart"] = True
        model.sim_stop()
        model.sim_start()
    if fields:
        record["config"] = fields
        for field, value in fields.items():
            model.set_running(field, value)
    for _ in range(ticks):
        model.timer_tick()
    record["out"] = model.step(inputs)
    return record


def generate(seed):
    rng = random.Random(seed)
    for case in cases(rng):
        for _ in range(RETRIES):
            try:
                yield build(case, rng)
                break
            except LeftOut:
                continue
        else:
            raise RuntimeError("no scenario without close calls for %s %s"
                               % (case.name, case.config))
