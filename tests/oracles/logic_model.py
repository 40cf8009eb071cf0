"""Reference model of the digital library components, written independently of the
C++ classes so that vectors produced from it can check them.

Each model class carries the name of the component class it mirrors.  A model is
created with its configuration fields, given its pin inversion flags, started with
sim_start() and stepped with step(inputs); both return the output pin values.

Inputs are what the component reads through its pins: a float (the driving value),
a str (the text of a text source, read as a number) or None (unconnected).
Outputs are the values the component drives: 5.0 or 0.0 for logic outputs, any number
for a level output, a str for a text output.

Timed components read a clock set with set_clock(): the performance counter, its
frequency and the system tick count in milliseconds; the 50 ms display tick is
timer_tick().  Time comparisons are made with exact fractions; a comparison or a
rounding that lands on or within a nanosecond of its boundary is counted in
close_calls, because a floating-point implementation may decide it either way.
"""

import math
from fractions import Fraction

HIGH = 5.0
LOW = 0.0
THRESHOLD = 2.5
PERF_FREQUENCY = 10000000
CLOSE = Fraction(1, 10 ** 9)


# --- text sources -------------------------------------------------------------

def _hex_int(text):
    """'$' followed by 1..8 hexadecimal digits as a 32-bit signed integer, else None."""
    digits = text[1:]
    if not 1 <= len(digits) <= 8:
        return None
    if any(c not in "0123456789abcdefABCDEF" for c in digits):
        return None
    value = int(digits, 16)
    return value - (1 << 32) if value > 0x7FFFFFFF else value


def parse_number(text):
    """The first number in a text: comma or point, blanks skipped, '$' hexadecimal."""
    if text.startswith("$"):
        value = _hex_int(text)
        if value is not None:
            return float(value)
    text = text.replace(",", ".").replace(" ", "")
    first = next((i for i, c in enumerate(text) if c.isdigit() and c.isascii()), None)
    if first is None:
        return 0.0
    end = first
    while end < len(text) and text[end] in "0123456789.+-Ee":
        end += 1
    run = text[first:end]
    # Keep the longest leading part that is a well-formed number.
    value = 0.0
    for cut in range(len(run), 0, -1):
        try:
            value = float(run[:cut])
            break
        except ValueError:
            continue
    if first > 0 and text[first - 1] == "-":
        value = -value
    return value


def text_to_value(text):
    if "TRUE" in text.upper():
        return 5.0
    return parse_number(text)


def source_value(source):
    """Value of a connected source: a number, or a text read as a number."""
    if isinstance(source, str):
        return text_to_value(source)
    return float(source)


# --- base ----------------------------------------------------------------------

class Component:
    """A component with input and output pins under the common pin rules."""

    CONFIG_FIELDS = ()      # names of the configuration fields, in the order to apply them
    RUNNING_FIELDS = ()     # the fields that may change during a run
    INPUT_COUNT = 0
    OUTPUT_COUNT = 0

    def __init__(self, config=None, input_inverted=None, output_inverted=None):
        self.input_count = self.INPUT_COUNT
        self.output_count = self.OUTPUT_COUNT
        self.perf_frequency = PERF_FREQUENCY
        self.perf = 0
        self.ms = 0
        self.close_calls = 0
        self._init_fields()
        self._create_pins()
        for name, value in (config or {}).items():
            if name not in self.CONFIG_FIELDS:
                raise ValueError("%s has no field %s" % (type(self).__name__, name))
            self._set_field(name, value)
        self._check_config()
        self._create_pins()
        if input_inverted is not None:
            self.set_input_inverted(input_inverted)
        if output_inverted is not None:
            self.set_output_inverted(output_inverted)
        self._inputs = [None] * self.input_count

    # configuration
    def _init_fields(self):
        pass

    def _set_field(self, name, value):
        setattr(self, name, value)

    def _check_config(self):
        pass

    def config(self):
        return {name: getattr(self, name) for name in self.CONFIG_FIELDS}

    def set_running(self, name, value):
        """A field written during a run, as the run-time property dialog does."""
        if name not in self.RUNNING_FIELDS:
            raise ValueError("%s: %s cannot be set during a run" % (type(self).__name__, name))
        self._set_field(name, value)

    def _create_pins(self):
        """New pins: uninverted, outputs at 0.0 until written."""
        self.input_inverted = [False] * self.input_count
        self.output_inverted = [False] * self.output_count
        self.outputs = [0.0] * self.output_count

    def set_input_inverted(self, flags):
        if len(flags) != self.input_count:
            raise ValueError("input inversion flags: %d for %d inputs"
                             % (len(flags), self.input_count))
        self.input_inverted = [bool(f) for f in flags]

    def set_output_inverted(self, flags):
        if len(flags) != self.output_count:
            raise ValueError("output inversion flags: %d for %d outputs"
                             % (len(flags), self.output_count))
        self.output_inverted = [bool(f) for f in flags]

    # pin rules
    def din(self, i):
        """Logic level read at input i."""
        source = self._inputs[i]
        if source is None:
            return not self.input_inverted[i]
        return (source_value(source) >= THRESHOLD) != self.input_inverted[i]

    def dout(self, i, level):
        """Drive output i with a logic level."""
        self.outputs[i] = HIGH if bool(level) != self.output_inverted[i] else LOW

    def ain(self, i):
        """Number read at input i: 0.0 when unconnected, negated on an inverted pin."""
        source = self._inputs[i]
        if source is None:
            return 0.0
        value = source_value(source)
        return -value if self.input_inverted[i] else value

    def level_in(self, i):
        """Level read at input i: the value itself; an inverted pin gives 0.0 above 2.5
        and 5.0 otherwise; unconnected 5.0 (0.0 when inverted)."""
        source = self._inputs[i]
        if source is None:
            return LOW if self.input_inverted[i] else HIGH
        value = source_value(source)
        if self.input_inverted[i]:
            return LOW if value > THRESHOLD else HIGH
        return value

    def text_in(self, i):
        """Text read at input i; empty when unconnected."""
        source = self._inputs[i]
        if source is None:
            return ""
        if not isinstance(source, str):
            raise ValueError("a number on a text input is not modelled")
        return source

    def set_level(self, i, value):
        """Drive output i with a level: an inverted pin swaps 5.0 and 0.0 and negates
        any other value."""
        if self.output_inverted[i]:
            if value == HIGH:
                value = LOW
            elif value == LOW:
                value = HIGH
            else:
                value = -value
        self.outputs[i] = value

    # clock
    def set_clock(self, perf, ms, perf_frequency=None):
        """The performance counter, the tick count in ms and, when given, the counter's
        frequency that the next sim_start, step or timer_tick read."""
        self.perf = perf
        self.ms = ms % (1 << 32)
        if perf_frequency is not None:
            self.perf_frequency = perf_frequency

    def elapsed(self, stamp):
        """Seconds from a counter reading to now, exactly."""
        return Fraction(self.perf - stamp, self.perf_frequency)

    def reached(self, value, boundary):
        """value >= boundary; a tie (except 0 against 0) or a near miss is a close call."""
        diff = Fraction(value) - Fraction(boundary)
        if (diff == 0 and boundary != 0) or (diff != 0 and abs(diff) < CLOSE):
            self.close_calls += 1
        return diff >= 0

    def round_even(self, value, exact_tie):
        """value rounded to a whole number, halves to even.  exact_tie: a floating-point
        implementation meets an exact half exactly (one operation on exact operands)."""
        value = Fraction(value)
        distance = abs(value - math.floor(value) - Fraction(1, 2))
        if (distance == 0 and not exact_tie) or (distance != 0 and distance < CLOSE):
            self.close_calls += 1
        return round(value)

    def timer_tick(self):
        """The 50 ms tick of the display timer; only time-driven classes act on it."""

    def word(self, first, width):
        """The inputs first .. first+width-1 as a binary number, the first one bit 0."""
        return sum(1 << b for b in range(width) if self.din(first + b))

    # run
    def prepare_run(self):
        pass

    def sim_start(self):
        self._sim_start()
        return list(self.outputs)

    def sim_stop(self):
        return self.sim_start()

    def set_inputs(self, inputs):
        """The driving values, read by the next sim_start or step."""
        if len(inputs) != self.input_count:
            raise ValueError("%s: %d inputs given for %d pins"
                             % (type(self).__name__, len(inputs), self.input_count))
        self._inputs = list(inputs)

    def step(self, inputs):
        self.set_inputs(inputs)
        self._step()
        return list(self.outputs)

    def _sim_start(self):
        pass

    def _step(self):
        raise NotImplementedError

    # retained state: None means the class keeps none
    def save_state(self):
        return None

    def load_state(self, values):
        return list(self.outputs)


class _WordOutputs(Component):
    """Components whose outputs show a word, output k carrying bit (w - 1 - k)."""

    WIDTH = 0

    def show_word(self, value, first_output=0):
        for k in range(self.WIDTH):
            self.dout(first_output + k, (value >> (self.WIDTH - 1 - k)) & 1)


class _StateWord(_WordOutputs):
    """Word outputs that show the word "State"; the fields named in SAVED are kept
    across runs."""
    SAVED = ("State",)

    def save_state(self):
        return {name: getattr(self, name) for name in self.SAVED}

    def load_state(self, values):
        for name in self.SAVED:
            setattr(self, name, int(values.get(name, 0)))
        self.show_word(self.State)
        return list(self.outputs)


def _members(base, fields, *rows):
    """The classes of one family: a subclass of base per row, named by its first
    column, the other columns filling in fields."""
    return tuple(type(name, (base,), dict(zip(fields, values))) for name, *values in rows)


# --- gates ---------------------------------------------------------------------

class TBTInverter(Component):
    INPUT_COUNT = 1
    OUTPUT_COUNT = 1

    def _step(self):
        self.dout(0, not self.din(0))


class _Gate(Component):
    CONFIG_FIELDS = ("InputCount",)
    INPUT_COUNT = 2
    OUTPUT_COUNT = 1

    @property
    def InputCount(self):
        return self.input_count

    def _set_field(self, name, value):
        if not isinstance(value, int) or not 2 <= value <= 16:
            raise ValueError("InputCount must be 2 .. 16")
        self.input_count = value

    def _step(self):
        levels = [self.din(i) for i in range(self.input_count)]
        self.dout(0, self.function(levels))


_GATES = _members(
    _Gate, ("function",),
    ("TBTAnd", staticmethod(all)),
    ("TBTNand", staticmethod(lambda levels: not all(levels))),
    ("TBTOr", staticmethod(any)),
    ("TBTNor", staticmethod(lambda levels: not any(levels))),
    ("TBTExor", staticmethod(lambda levels: sum(levels) % 2 == 1)))


# --- flip-flops ----------------------------------------------------------------
# Outputs: 0 "/Q", 1 "Q"; "Q" is written first.

class _FlipFlop(Component):
    OUTPUT_COUNT = 2
    START_Q = False
    RETAINED_DEFAULTS = {"Q": False}

    def _init_fields(self):
        self.State = False
        self.LastClock = False

    def show(self):
        self.dout(1, self.State)
        self.dout(0, not self.State)

    def _sim_start(self):
        self.State = self.START_Q
        self.show()

    def save_state(self):
        return {"Q": self.State}

    def load_state(self, values):
        self.State = bool(values.get("Q", self.RETAINED_DEFAULTS["Q"]))
        return list(self.outputs)


class TBTRSFF(_FlipFlop):
    """Inputs "S", "R"."""
    INPUT_COUNT = 2

    def _step(self):
        s, r = self.din(0), self.din(1)
        if s:
            self.State = True
        if r:
            self.State = False
        self.show()


class _LevelClocked(_FlipFlop):
    """Starts set; while "C1" (input 1) is high, _latch sets the state."""
    START_Q = True
    RETAINED_DEFAULTS = {"Q": True}

    def _step(self):
        if self.din(1):
            self._latch()
        self.show()


class TBTRSFFZ(_LevelClocked):
    """Inputs "1S", "C1", "1R"."""
    INPUT_COUNT = 3

    def _latch(self):
        s, r = self.din(0), self.din(2)
        if s and not r:
            self.State = True
        elif r and not s:
            self.State = False


class TBTDFFZ(_LevelClocked):
    """Inputs "1D", "C1"."""
    INPUT_COUNT = 2

    def _latch(self):
        self.State = self.din(0)


class _MasterSlave(_FlipFlop):
    """Inputs "/S", ..., "|C1" at 2, ..., "/R" last; outputs change only on a change of Q."""
    INPUT_COUNT = 5

    def _step(self):
        levels = [self.din(i) for i in range(self.input_count)]
        s, c, r = levels[0], levels[2], levels[-1]
        q = self.State
        if not s:
            q = True
            self._preset(True)
        if not r:
            q = False
            self._preset(False)
        if s and r:
            if not c and self.LastClock:
                q = self._falling(q)
            elif c and not self.LastClock:
                self._rising(levels)
        if q != self.State:
            self.State = q
            self.show()
        self.LastClock = c

    def _preset(self, level):
        pass

    def load_state(self, values):
        super().load_state(values)
        self._load_master(values)
        self.show()
        return list(self.outputs)


class TBTJKFF(_MasterSlave):
    """Inputs "/S", "1J", "|C1", "1K", "/R"."""
    START_Q = True
    RETAINED_DEFAULTS = {"Q": True, "J1internal": False, "K1internal": False}

    def _init_fields(self):
        super()._init_fields()
        self.MasterJ = False
        self.MasterK = False

    def _sim_start(self):
        super()._sim_start()
        self.MasterJ = False
        self.MasterK = False

    def _falling(self, q):
        if self.MasterJ and not self.MasterK:
            return True
        if self.MasterK and not self.MasterJ:
            return False
        if self.MasterJ and self.MasterK:
            return not self.State
        return q

    def _rising(self, levels):
        self.MasterJ = levels[1]
        self.MasterK = levels[3]

    def save_state(self):
        return {"Q": self.State, "J1internal": self.MasterJ, "K1internal": self.MasterK}

    def _load_master(self, values):
        self.MasterJ = bool(values.get("J1internal", False))
        self.MasterK = bool(values.get("K1internal", False))


class _MasterSlaveInternal(_MasterSlave):
    START_INTERNAL = False

    def _init_fields(self):
        super()._init_fields()
        self.StateInternal = False

    def _sim_start(self):
        super()._sim_start()
        self.StateInternal = self.START_INTERNAL

    def _falling(self, q):
        return self.StateInternal

    def save_state(self):
        return {"Q": self.State, "Qinternal": self.StateInternal}

    def _load_master(self, values):
        self.StateInternal = bool(values.get("Qinternal", self.START_INTERNAL))


class TBTRSFFF(_MasterSlaveInternal):
    """Inputs "/S", "1S", "|C1", "1R", "/R"."""
    START_Q = True
    START_INTERNAL = True
    RETAINED_DEFAULTS = {"Q": True, "Qinternal": True}

    def _preset(self, level):
        self.StateInternal = level

    def _rising(self, levels):
        if levels[1]:
            self.StateInternal = True
        if levels[3]:
            self.StateInternal = False


class TBTDFFF(_MasterSlaveInternal):
    """Inputs "/S", "1D", "|C1", "/R"."""
    INPUT_COUNT = 4
    START_Q = False
    START_INTERNAL = False
    RETAINED_DEFAULTS = {"Q": False, "Qinternal": False}

    def _rising(self, levels):
        self.StateInternal = levels[1]


# --- multiplexers and demultiplexers -------------------------------------------

class _Mux(Component):
    """Inputs "EN", "S0".., "D0"..; outputs 0 "/Q", 1 "Q"."""
    SELECTS = 0
    OUTPUT_COUNT = 2

    def _show(self, d):
        self.dout(1, d)
        self.dout(0, not d)

    def _sim_start(self):
        self._show(False)

    def _step(self):
        en = self.din(0)
        s = self.word(1, self.SELECTS)
        if en:
            self._show(self.din(1 + self.SELECTS + s))
        else:
            self._show(False)


_MUXES = _members(
    _Mux, ("SELECTS", "INPUT_COUNT"),
    ("TBTMUX2", 1, 4),
    ("TBTMUX4", 2, 7),
    ("TBTMUX8", 3, 12),
    ("TBTMUX16", 4, 21))


class _Demux(Component):
    """Inputs "EN", "S0"..; output j is "Q" + (n - 1 - j); writes only on a new selection."""
    SELECTS = 0

    def _init_fields(self):
        self.Selected = 0

    def _write(self, sel):
        n = self.output_count
        for k in range(n):
            self.dout(n - 1 - k, k == sel)
        self.Selected = sel

    def _sim_start(self):
        self._write(-1)

    def _step(self):
        en = self.din(0)
        s = self.word(1, self.SELECTS)
        sel = s if en else -1
        if sel != self.Selected:
            self._write(sel)


_DEMUXES = _members(
    _Demux, ("SELECTS", "INPUT_COUNT", "OUTPUT_COUNT"),
    ("TBTDMUX2", 1, 2, 2),
    ("TBTDMUX4", 2, 3, 4),
    ("TBTDMUX8", 3, 4, 8),
    ("TBTDMUX16", 4, 5, 16))


# --- bus driver, address decoder, adders, comparators --------------------------

WIDTHS = (2, 4, 8, 16)


class TBTBustreiber(Component):
    """Inputs "D0".."D(n-1)", "EN"; output i is "D" + (n - 1 - i).

    Configured through the pin counts: InputCount = n + 1, OutputCount = n.
    """
    CONFIG_FIELDS = ("InputCount", "OutputCount")
    INPUT_COUNT = 9
    OUTPUT_COUNT = 8

    @property
    def InputCount(self):
        return self.input_count

    @property
    def OutputCount(self):
        return self.output_count

    def _set_field(self, name, value):
        if name == "InputCount":
            self.input_count = value
        else:
            self.output_count = value

    def _check_config(self):
        if self.output_count not in WIDTHS or self.input_count != self.output_count + 1:
            raise ValueError("bus driver needs OutputCount 2, 4, 8 or 16 and "
                             "InputCount = OutputCount + 1")

    def _disable(self):
        # Driving the pin's own inversion flag stores 0.0, inverted or not.
        for i in range(self.output_count):
            self.dout(i, self.output_inverted[i])

    def _sim_start(self):
        self._disable()

    def _step(self):
        n = self.output_count
        if self.din(n):
            for i in range(n):
                self.dout(i, self.din(n - 1 - i))
        else:
            self._disable()


class TBTAdressdekoder(Component):
    """Inputs "A0".."A(n-1)"; output "CS" high while RangeLow <= address <= RangeHigh."""
    CONFIG_FIELDS = ("InputCount", "RangeLow", "RangeHigh")
    INPUT_COUNT = 8
    OUTPUT_COUNT = 1

    def _init_fields(self):
        self.RangeLow = 0
        self.RangeHigh = 0

    @property
    def InputCount(self):
        return self.input_count

    def _set_field(self, name, value):
        if name == "InputCount":
            if value not in WIDTHS:
                raise ValueError("InputCount must be 2, 4, 8 or 16")
            self.input_count = value
        else:
            if not isinstance(value, int) or not 0 <= value <= 65535:
                raise ValueError("%s must be 0 .. 65535" % name)
            setattr(self, name, value)

    def _step(self):
        a = self.word(0, self.input_count)
        self.dout(0, self.RangeLow <= a <= self.RangeHigh)


class _Adder(_WordOutputs):
    """Inputs "A0".., "B0".., "C0"; output 0 the carry, output k bit (w - k) of the sum."""

    def _sim_start(self):
        for i in range(self.output_count):
            self.dout(i, False)

    def _step(self):
        w = self.WIDTH
        total = self.word(0, w) + self.word(w, w) + (1 if self.din(2 * w) else 0)
        self.dout(0, (total >> w) & 1)
        self.show_word(total & ((1 << w) - 1), 1)


_ADDERS = _members(
    _Adder, ("WIDTH", "INPUT_COUNT", "OUTPUT_COUNT"),
    ("TBTADD2", 2, 5, 3),
    ("TBTADD4", 4, 9, 5),
    ("TBTADD8", 8, 17, 9))


class _Comparator(Component):
    """Inputs "A0".., "B0".., cascade "A<B", "A>B", "A=B"; outputs "A=B", "A>B", "A<B"."""
    WIDTH = 0
    OUTPUT_COUNT = 3

    def _sim_start(self):
        for i in range(3):
            self.dout(i, False)

    def _step(self):
        w = self.WIDTH
        a, b = self.word(0, w), self.word(w, w)
        lt, gt, eq = self.din(2 * w), self.din(2 * w + 1), self.din(2 * w + 2)
        if a != b:
            out_eq, out_gt, out_lt = False, a > b, a < b
        else:
            out_eq = eq or not (lt or gt or eq)
            out_lt = lt and not eq and not gt
            out_gt = gt and not eq
        self.dout(0, out_eq)
        self.dout(1, out_gt)
        self.dout(2, out_lt)


_COMPARATORS = _members(
    _Comparator, ("WIDTH", "INPUT_COUNT"),
    ("TBTVGL4", 4, 11),
    ("TBTVGL8", 8, 19))


# --- counters ------------------------------------------------------------------
# Inputs "|CK", "/RST", "U/D", "/ENT", "/ENP" (+ "/LD", "D0".. when loadable);
# output 0 "/RCO", output k (1 .. w) bit (w - k) of the count.

class _Counter(_WordOutputs):
    MAX = 0
    LOADABLE = False
    RETAINED = True

    def _init_fields(self):
        self.Count = 0
        self.Carry = False
        self.LastClock = False

    def _sim_start(self):
        for i in range(self.output_count):
            self.dout(i, False)
        self.Count = 0
        self.Carry = False

    def _step(self):
        ck, rst, ud, ent, enp = (self.din(i) for i in range(5))
        ld = self.din(5) if self.LOADABLE else True
        nxt = self.Count
        if not rst:
            nxt = 0
        else:
            if not ck and self.LastClock and enp and ent and ld:
                nxt = self.Count + 1 if ud else self.Count - 1
                if nxt > self.MAX:
                    nxt = 0
                if nxt < 0:
                    nxt = self.MAX
            if not ld:
                nxt = self.word(6, self.WIDTH)
        if nxt != self.Count:
            self.show_word(nxt, 1)
            self.Count = nxt
        self.dout(0, self.Carry)
        self.Carry = ent and (nxt == self.MAX if ud else nxt == 0)
        self.LastClock = ck

    def save_state(self):
        return {"Z": self.Count} if self.RETAINED else None

    def load_state(self, values):
        if self.RETAINED:
            self.Count = int(values.get("Z", 0))
            self.show_word(self.Count & ((1 << self.WIDTH) - 1), 1)
        return list(self.outputs)


_COUNTERS = _members(
    _Counter, ("WIDTH", "MAX", "INPUT_COUNT", "OUTPUT_COUNT", "LOADABLE", "RETAINED"),
    ("TBTCNT4", 4, 15, 5, 5, False, True),
    ("TBTCNT8", 8, 255, 5, 9, False, True),
    ("TBTCNT16", 16, 65535, 5, 17, False, True),
    ("TBTCNT4D", 4, 9, 5, 5, False, True),
    ("TBTCNTLD", 4, 9, 10, 5, True, True),
    ("TBTCNTL", 4, 15, 10, 5, True, False),
    ("TBTCNTL8", 8, 255, 14, 9, True, True),
    ("TBTCNTL16", 16, 65535, 22, 17, True, True))


# --- registers and latches -----------------------------------------------------
# Inputs "/RST", clock ("|CK" or "CK"), "D0"..; output k bit (w - 1 - k).

class _Register(_StateWord):
    SAVED = ("State", "StateInternal")

    def _init_fields(self):
        self.State = 0
        self.StateInternal = 0
        self.LastClock = False

    def _sim_start(self):
        self.show_word(0)
        self.State = 0
        self.StateInternal = 0

    def _step(self):
        rst, ck = self.din(0), self.din(1)
        nxt = self.State
        if not rst:
            nxt = 0
        else:
            if ck and not self.LastClock:
                self.StateInternal = self.word(2, self.WIDTH)
            if self.LastClock and not ck:
                nxt = self.StateInternal
        if nxt != self.State:
            self.show_word(nxt)
        self.State = nxt
        self.LastClock = ck


class _Latch(_StateWord):
    def _init_fields(self):
        self.State = 0

    def _sim_start(self):
        self.show_word(0)
        self.State = 0

    def _step(self):
        rst, ck = self.din(0), self.din(1)
        if not rst:
            nxt = 0
        elif ck:
            nxt = self.word(2, self.WIDTH)
        else:
            nxt = self.State
        if nxt != self.State:
            self.show_word(nxt)
            self.State = nxt


_REGISTERS = _members(
    _Register, ("WIDTH", "INPUT_COUNT", "OUTPUT_COUNT"),
    ("TBTREG2", 2, 4, 2),
    ("TBTREG4", 4, 6, 4),
    ("TBTREG8", 8, 10, 8),
    ("TBTREG16", 16, 18, 16))

_LATCHES = _members(
    _Latch, ("WIDTH", "INPUT_COUNT", "OUTPUT_COUNT"),
    ("TBTREG2_T", 2, 4, 2),
    ("TBTREG4_T", 4, 6, 4),
    ("TBTREG8_T", 8, 10, 8),
    ("TBTREG16_T", 16, 18, 16))


# --- shift registers -----------------------------------------------------------
# Inputs "|CK", "/RST", "L/R", "DL", "DR" (+ "/LD", "D0".. when loadable);
# output k bit (w - 1 - k).

class _ShiftRegister(_StateWord):
    LOADABLE = False

    def _init_fields(self):
        self.State = 0
        self.SerialLeft = False
        self.SerialRight = False
        self.LastClock = False
        self.ParallelLatch = 0

    def _sim_start(self):
        self.show_word(0)
        self.State = 0
        self.SerialLeft = False
        self.SerialRight = False
        self.ParallelLatch = 0

    def _step(self):
        ck, rst, lr, dl, dr = (self.din(i) for i in range(5))
        w = self.WIDTH
        nxt = 0
        if rst:
            nxt = self.State
            if ck or not self.LastClock:
                self.SerialRight = dr
                self.SerialLeft = dl
                if self.LOADABLE:
                    self.ParallelLatch = self.word(6, w)
            elif lr:
                nxt = ((self.State << 1) & ((1 << w) - 1)) + (1 if self.SerialLeft else 0)
            else:
                nxt = (self.State >> 1) + ((1 << (w - 1)) if self.SerialRight else 0)
        if self.LOADABLE and not self.din(5):
            nxt = self.ParallelLatch
        if nxt != self.State:
            self.show_word(nxt)
            self.State = nxt
        self.LastClock = ck


_SHIFT_REGISTERS = _members(
    _ShiftRegister, ("WIDTH", "INPUT_COUNT", "OUTPUT_COUNT", "LOADABLE"),
    ("TBTSREG", 4, 5, 4, False),
    ("TBTSREG8", 8, 5, 8, False),
    ("TBTSREG16", 16, 5, 16, False),
    ("TBTSREGL", 4, 10, 4, True),
    ("TBTSREGL8", 8, 14, 8, True),
    ("TBTSREGL16", 16, 22, 16, True))


# --- clock generators ----------------------------------------------------------

def _check_int(name, value, low, high):
    if isinstance(value, bool) or not isinstance(value, int) or not low <= value <= high:
        raise ValueError("%s must be %d .. %d" % (name, low, high))
    return value


class _SlowClock(Component):
    """Counts display ticks; the output toggles once the count reaches Interval.

    The count restarts when it reaches or passes Interval, so an Interval lowered
    during a run ends the half period at the next tick."""
    OUTPUT_COUNT = 1

    def _init_fields(self):
        self.State = False      # not reset at run start: a later run goes on from it
        self.Interval = 1
        self.TickCount = 0

    def _sim_start(self):
        self.TickCount = 0

    def timer_tick(self):
        self.TickCount += 1
        if self.TickCount >= self.Interval:
            self.State = not self.State
            self.TickCount = 0


class TBTTaktgeber(_SlowClock):
    """No inputs; one unnamed output; half period Interval ticks of 50 ms."""
    CONFIG_FIELDS = ("Interval",)
    RUNNING_FIELDS = ("Interval",)

    def _set_field(self, name, value):
        self.Interval = _check_int(name, value, 1, 9999)

    def _step(self):
        self.dout(0, self.State)


class TBTTaktgeber_ES(_SlowClock):
    """Input "f" (full period in seconds); output "CLK"."""
    INPUT_COUNT = 1

    def _step(self):
        self.dout(0, self.State)
        ticks = self.round_even(Fraction(self.ain(0)) * 10, exact_tie=True)
        self.Interval = min(max(ticks, 1), 10000)


class TBTHiTakt(Component):
    """No inputs; one unnamed output; Frequency 1 .. 1000 Hz on the counter's grid."""
    CONFIG_FIELDS = ("Frequency",)
    OUTPUT_COUNT = 1

    def _init_fields(self):
        self.Frequency = 1000
        self.State = False
        self.HalfPeriods = 1
        self.StartStamp = 0

    def _set_field(self, name, value):
        self.Frequency = _check_int(name, value, 1, 1000)

    def _sim_start(self):
        self.StartStamp = self.perf
        self.State = False
        self.dout(0, False)
        self.HalfPeriods = 1

    def _step(self):
        due = Fraction(self.HalfPeriods, 2 * self.Frequency)
        if not self.reached(self.elapsed(self.StartStamp), due):
            return
        self.State = not self.State
        self.dout(0, self.State)
        self.HalfPeriods += 1
        if self.HalfPeriods >= 1000:
            span = Fraction(999, 2 * self.Frequency) * self.perf_frequency
            self.StartStamp += self.round_even(span, exact_tie=False)
            self.HalfPeriods = 1


class TBTVCO(Component):
    """Input "f" (Hz, limited to 0.01 .. 1000); output "CLK"."""
    INPUT_COUNT = 1
    OUTPUT_COUNT = 1

    def _init_fields(self):
        self.Frequency = 1000.0
        self.State = False
        self.StartStamp = 0

    def _sim_start(self):
        self.StartStamp = self.perf
        self.State = False
        self.dout(0, False)

    def _step(self):
        self.Frequency = min(max(self.ain(0), 0.01), 1000.0)
        half = 1 / (2 * Fraction(self.Frequency))
        if not self.reached(self.elapsed(self.StartStamp), half):
            return
        self.State = not self.State
        self.dout(0, self.State)
        self.StartStamp += self.round_even(half * self.perf_frequency, exact_tie=False)


# --- monoflops, delays, power-on reset, ground ---------------------------------
# Monoflop outputs: 0 "/Q", 1 "Q".

class _MonoFlop(Component):
    OUTPUT_COUNT = 2
    RESET_INPUT = 1

    def _init_fields(self):
        self.Triggered = False
        self.Retrigger = True
        self.LastTrigger = False    # survives run stop and start
        self.StartStamp = 0

    def _set_field(self, name, value):
        if name == "Retrigger":
            if not isinstance(value, bool):
                raise ValueError("Retrigger must be a Boolean")
            self.Retrigger = value
        else:
            self._set_duration(name, value)

    def _rest(self):
        self.dout(0, True)
        self.dout(1, False)
        self.Triggered = False

    def _sim_start(self):
        self._rest()

    def _step(self):
        self._read_duration()
        t, r = self.din(0), self.din(self.RESET_INPUT)
        if not r:
            self._rest()
        else:
            if not t and self.LastTrigger and (self.Retrigger or not self.Triggered):
                self.Triggered = True
                self.dout(0, False)
                self.dout(1, True)
                self.StartStamp = self.perf
            if self.Triggered and self._over(self.elapsed(self.StartStamp)):
                self._rest()
        self.LastTrigger = t

    def save_state(self):
        return {"Triggered": self.Triggered}


class TBTMonoFlop(_MonoFlop):
    """Inputs "|E", "/RST"; Duration in seconds."""
    CONFIG_FIELDS = ("Duration", "Retrigger")
    INPUT_COUNT = 2

    def _init_fields(self):
        super()._init_fields()
        self.Duration = 1.0

    def _set_duration(self, name, value):
        if isinstance(value, bool) or not isinstance(value, (int, float)):
            raise ValueError("Duration must be a number")
        self.Duration = float(value)

    def _read_duration(self):
        pass

    def _over(self, elapsed):
        return self.reached(elapsed, self.Duration)


class TBTMonoFlopDyn(_MonoFlop):
    """Inputs "|E", "T" (seconds), "/RST"."""
    CONFIG_FIELDS = ("Retrigger",)
    INPUT_COUNT = 3
    RESET_INPUT = 2

    def _init_fields(self):
        super()._init_fields()
        self.DurationMs = 1

    def _read_duration(self):
        self.DurationMs = self.round_even(Fraction(self.ain(1)) * 1000, exact_tie=True)

    def _over(self, elapsed):
        return self.reached(elapsed * 1000, self.DurationMs)


class TBTOnOffDelay(Component):
    """Input "In", output "Out"; delays in 50 ms ticks.

    The count restarts when it reaches or passes the delay in force, so a delay
    lowered during a run acts at the next tick."""
    CONFIG_FIELDS = ("OnDelay", "OffDelay")
    RUNNING_FIELDS = ("OnDelay", "OffDelay")
    INPUT_COUNT = 1
    OUTPUT_COUNT = 1

    def _init_fields(self):
        self.OnDelay = 0
        self.OffDelay = 0
        self.Rising = False
        self.TickCount = 0
        self.LastInput = False
        self.State = False

    def _set_field(self, name, value):
        setattr(self, name, _check_int(name, value, 0, 9999))

    def _sim_start(self):
        self.TickCount = 0
        self.dout(0, self.din(0))

    def _step(self):
        i = self.din(0)
        if i and not self.LastInput:
            self.Rising = True
            self.TickCount = 0
            if self.OnDelay == 0:
                self.dout(0, True)
        elif not i and self.LastInput:
            self.Rising = False
            self.TickCount = 0
            if self.OffDelay == 0:
                self.dout(0, False)
        self.LastInput = i

    def timer_tick(self):
        self.TickCount += 1
        delay = self.OnDelay if self.Rising else self.OffDelay
        if self.TickCount >= delay:
            self.TickCount = 0
            self.State = self.Rising
            self.dout(0, self.Rising)


class TBTVerzoegerung(Component):
    """Input "E", output "A": the input level of Steps steps earlier, as a number."""
    CONFIG_FIELDS = ("Steps",)
    INPUT_COUNT = 1
    OUTPUT_COUNT = 1

    def _init_fields(self):
        self.Steps = 1
        self.Position = 1
        self.Ring = [0.0] * 101     # entries 1 .. 100

    def _set_field(self, name, value):
        self.Steps = _check_int(name, value, 1, 100)

    def _sim_start(self):
        self.Position = 1
        self.Ring = [0.0] * 101

    def _step(self):
        k = self.Position - self.Steps
        if k < 1:
            k += self.Steps
        self.set_level(0, self.Ring[k])
        self.Ring[self.Position] = self.level_in(0)
        self.Position += 1
        if self.Position > self.Steps:
            self.Position = 1


class TBTPowerOnReset(Component):
    """One unnamed output: high, low from 10 ms to 100 ms after the first step, high."""
    OUTPUT_COUNT = 1

    def _init_fields(self):
        self.Active = False
        self.Started = False
        self.StartTick = 0

    def _sim_start(self):
        self.Active = True
        self.Started = False
        self.dout(0, True)

    def _step(self):
        if not self.Active:
            return
        if not self.Started:
            self.StartTick = self.ms
            self.Started = True
        passed = (self.ms - self.StartTick) % (1 << 32)
        if passed > 10:
            self.dout(0, False)
        if passed > 100:
            self.dout(0, True)
            self.Active = False


class TBTMasse(Component):
    """One unnamed output, written low at run start only."""
    OUTPUT_COUNT = 1

    def _sim_start(self):
        self.dout(0, False)

    def _step(self):
        pass


# --- I2C master ----------------------------------------------------------------
# Inputs "SDA", "SCL", "ADR", "$WR", "CLK", "|NOW";
# outputs "ERR", "BSY", "$RD", "/SCL", "/SDA".

I2C_BUS = {"busy": False}   # one flag for every I2C master of a program

I2C_START, I2C_READ_ADDRESS, I2C_WRITE_ADDRESS, I2C_DATA, I2C_RECEIVE, I2C_STOP, \
    I2C_ACK, I2C_WAIT_ACK, I2C_NO_ACK, I2C_LOOP_START, I2C_LOOP_END = range(11)
I2C_ACK_TIMEOUT_MS = 1000
SDA, SCL, ADR, WR, CLK, NOW = range(6)
ERR, BSY, RD, NSCL, NSDA = range(5)


UNDEFINED_CODES = (0x81, 0x8D, 0x8F, 0x90, 0x9D)   # no character in the code page


def to_byte_text(data):
    """Bytes as the characters the program's 8-bit code page gives them."""
    return "".join(chr(b) if b in UNDEFINED_CODES else bytes([b]).decode("cp1252")
                   for b in data)


def from_byte_text(text):
    return list(text.encode("cp1252"))


class TBT_I2C_Master(Component):
    CONFIG_FIELDS = ("Program", "InternalClock", "LoopCount")
    INPUT_COUNT = 6
    OUTPUT_COUNT = 5

    def _init_fields(self):
        self.Program = []
        self.Queue = []
        self.InternalClock = True
        self.LoopCount = 1
        self.LoopCounter = 0
        self.LastClock = False
        self.LastNow = False
        self.ShiftByte = 0
        self.Received = ""
        self.WriteData = []
        self.WriteIndex = 1
        self.AckStart = 0

    def _create_pins(self):
        super()._create_pins()
        self.outputs[RD] = ""

    def _set_field(self, name, value):
        if name == "Program":
            if not isinstance(value, list) or any(
                    isinstance(c, bool) or not isinstance(c, int) or not 0 <= c <= 10
                    for c in value):
                raise ValueError("Program holds operation codes 0 .. 10")
            self.Program = list(value)
        elif name == "InternalClock":
            if not isinstance(value, bool):
                raise ValueError("InternalClock must be a Boolean")
            self.InternalClock = value
        else:
            self.LoopCount = _check_int(name, value, 1, 100000)

    def _sim_start(self):
        self.LastClock = False
        self.LastNow = False
        self.Queue = [1, 3]
        self.dout(ERR, False)
        self.dout(BSY, False)
        self.AckStart = 0
        I2C_BUS["busy"] = False
        self.LoopCounter = 0

    def _step(self):
        self._trigger()
        self._clock()

    def _trigger(self):
        n = self.din(NOW)
        if n == self.LastNow:
            return
        self.LastNow = n
        # An empty program queues nothing: the trigger must not leave the bus busy.
        if n or I2C_BUS["busy"] or not self.Program:
            return
        I2C_BUS["busy"] = True
        a = self.ain(ADR)
        if not a >= 0:
            a = 0.0
        if a > 127:
            a = 127.0
        address = (self.round_even(Fraction(a), exact_tie=True) * 2) & 0xFF
        self.Received = ""
        self.WriteData = from_byte_text(self.text_in(WR))
        self.WriteIndex = 1
        self.Queue.extend(self.expand(address))

    def expand(self, address):
        """The line actions of the program, loops unrolled."""
        actions = []

        def send(byte):
            for bit in range(7, -1, -1):
                actions.extend([3 if (byte >> bit) & 1 else 2, 1, 0])

        program = self.Program
        i = 0
        while i < len(program):
            op = program[i]
            i += 1
            if op == I2C_START:
                actions.extend([3, 1, 2, 0])
                self.WriteIndex = 1
            elif op == I2C_READ_ADDRESS:
                send(address + 1)
            elif op == I2C_WRITE_ADDRESS:
                send(address)
            elif op == I2C_DATA:
                if self.WriteData:
                    send(self.WriteData[self.WriteIndex - 1])
                    if self.WriteIndex < len(self.WriteData):
                        self.WriteIndex += 1
            elif op == I2C_RECEIVE:
                actions.append(3)
                for bit in range(7, -1, -1):
                    actions.extend([1, 4 + bit, 0])
            elif op == I2C_STOP:
                actions.extend([2, 1, 3])
            elif op == I2C_ACK:
                actions.extend([2, 1, 0])
            elif op == I2C_WAIT_ACK:
                actions.extend([3, 1, 12, 0])
            elif op == I2C_NO_ACK:
                actions.extend([3, 1, 0])
            elif op == I2C_LOOP_START:
                self.LoopCounter = self.LoopCount
            elif op == I2C_LOOP_END:
                if self.LoopCounter > 0:
                    self.LoopCounter -= 1
                if self.LoopCounter > 0 and I2C_LOOP_START in program:
                    i = program.index(I2C_LOOP_START) + 1
        return actions

    def _clock(self):
        c = self.din(CLK)
        if c == self.LastClock and not self.InternalClock:
            return
        self.LastClock = c
        if not self.Queue:
            self.outputs[RD] = self.Received
            self.dout(BSY, False)
            if I2C_BUS["busy"]:
                self.dout(NSCL, False)
                self.dout(NSDA, False)
            return
        self.dout(BSY, True)
        action = self.Queue[0]
        if action == 12:
            if not self.din(SDA):
                self.AckStart = 0
                self.dout(ERR, False)
            else:
                if self.AckStart == 0:
                    if self.ms == 0:
                        self.close_calls += 1   # the tick count 0 reads as "no wait"
                    self.AckStart = self.ms
                if (self.ms - self.AckStart) % (1 << 32) <= I2C_ACK_TIMEOUT_MS:
                    return
                self.AckStart = 0
                self.dout(ERR, True)
        elif action < 4:
            self.dout(NSDA if action >= 2 else NSCL, action in (0, 2))
        else:
            bit = action - 4
            if self.din(SDA):
                self.ShiftByte |= 1 << bit
            else:
                self.ShiftByte &= ~(1 << bit) & 0xFF
            if bit == 0:
                if self.ShiftByte in UNDEFINED_CODES:
                    self.close_calls += 1       # the text pin's character is open
                self.Received += to_byte_text([self.ShiftByte])
        del self.Queue[0]
        if not self.Queue:
            I2C_BUS["busy"] = False


# --- RAM and ROM ---------------------------------------------------------------
# Inputs "A0".. (+ "Di0".."Di7", "|R/W" for the RAM); output k "D" + (7 - k).

def memory_runs(data):
    """The non-zero stretches of a memory as [first address, hex text] pairs."""
    runs = []
    address = 0
    while address < len(data):
        if data[address] == 0:
            address += 1
            continue
        end = address
        while end < len(data) and (data[end] != 0 or
                                   any(data[end:end + 8])):
            end += 1
        runs.append([address, bytes(data[address:end]).hex().upper()])
        address = end
    return runs


UPPER_HEX = "0123456789ABCDEF"


def import_hex(text, size):
    """The bytes of a content file: pairs of adjacent hexadecimal digits (upper case
    only), scanned from the left of each line, at most size of them."""
    data = bytearray()
    for line in text.splitlines():
        i = 0
        while i < len(line) - 1 and len(data) < size:
            if line[i] in UPPER_HEX and line[i + 1] in UPPER_HEX:
                data.append(int(line[i:i + 2], 16))
                i += 2
            else:
                i += 1
    return data


class _Memory(_WordOutputs):
    """A byte memory of 2^a bytes for a = 8 .. 16 address lines.

    With AutoLoad the run start and stop read ContentFile; files holds the texts of
    the files that can be opened, by name."""
    CONFIG_FIELDS = ("InputCount", "Memory", "AutoLoad", "ContentFile")
    OUTPUT_COUNT = 8
    WIDTH = 8
    OTHER_INPUTS = 0

    def _init_fields(self):
        self.contents = bytearray(65536)
        self.LastOutput = -1
        self.AutoLoad = False
        self.ContentFile = ""
        self.files = {}

    @property
    def InputCount(self):
        return self.input_count

    @property
    def address_lines(self):
        return self.input_count - self.OTHER_INPUTS

    @property
    def size(self):
        return 1 << self.address_lines

    @property
    def Memory(self):
        return memory_runs(self.contents[:self.size])

    def _set_field(self, name, value):
        if name == "InputCount":
            _check_int(name, value, 8 + self.OTHER_INPUTS, 16 + self.OTHER_INPUTS)
            self.input_count = value
            return
        if name == "AutoLoad":
            if not isinstance(value, bool):
                raise ValueError("AutoLoad must be a Boolean")
            self.AutoLoad = value
            return
        if name == "ContentFile":
            if not isinstance(value, str):
                raise ValueError("ContentFile must be a text")
            self.ContentFile = value
            return
        for first, text in value:
            data = bytes.fromhex(text)
            if first < 0 or first + len(data) > self.size:
                raise ValueError("memory run outside %d bytes" % self.size)
            self.contents[first:first + len(data)] = data

    def _sim_start(self):
        self.LastOutput = -1
        if self.AutoLoad:
            # A file that cannot be opened leaves the memory cleared.
            data = import_hex(self.files.get(self.ContentFile, ""), self.size)
            self.contents[:self.size] = data + bytearray(self.size - len(data))

    def _show(self, out):
        if out != self.LastOutput:
            self.show_word(out)
            self.LastOutput = out


class TBTRAM(_Memory):
    INPUT_COUNT = 17
    OTHER_INPUTS = 9

    def _init_fields(self):
        super()._init_fields()
        self.LastRW = False

    def _sim_start(self):
        super()._sim_start()
        self.LastRW = False

    def _step(self):
        a = self.address_lines
        out = self.LastOutput
        rw = self.din(a + 8)
        if rw:
            out = self.contents[self.word(0, a)]
        elif self.LastRW:
            self.contents[self.word(0, a)] = self.word(a, 8)
        self._show(out)
        self.LastRW = rw


class TBTROM(_Memory):
    INPUT_COUNT = 10

    def _step(self):
        self._show(self.contents[self.word(0, self.address_lines)])


# --- registry ------------------------------------------------------------------

CLASSES = {cls.__name__: cls for cls in (
    TBTInverter, *_GATES,
    TBTRSFF, TBTRSFFZ, TBTRSFFF, TBTJKFF, TBTDFFZ, TBTDFFF,
    *_MUXES, *_DEMUXES,
    TBTBustreiber, TBTAdressdekoder, *_ADDERS, *_COMPARATORS,
    *_COUNTERS, *_REGISTERS, *_LATCHES, *_SHIFT_REGISTERS,
)}

# Classes whose vectors set the clock, run-time fields and memory contents.
CLOCKED_CLASSES = {cls.__name__: cls for cls in (
    TBTTaktgeber, TBTHiTakt, TBTTaktgeber_ES, TBTVCO,
    TBTMonoFlop, TBTMonoFlopDyn, TBTOnOffDelay, TBTVerzoegerung, TBTPowerOnReset, TBTMasse,
    TBT_I2C_Master, TBTRAM, TBTROM,
)}


def create(class_name, config=None, input_inverted=None, output_inverted=None):
    """The model of a component class, configured and with its pin inversion flags."""
    cls = CLASSES.get(class_name) or CLOCKED_CLASSES[class_name]
    return cls(config, input_inverted, output_inverted)
