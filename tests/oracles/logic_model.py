"""Reference model of the digital library components, written independently of the
C++ classes so that vectors produced from it can check them.

Each model class carries the name of the component class it mirrors.  A model is
created with its configuration fields, given its pin inversion flags, started with
sim_start() and stepped with step(inputs); both return the output pin values.

Inputs are what the component reads through its pins: a float (the driving value),
a str (the text of a text source, read as a number) or None (unconnected).
Outputs are the values the component drives: 5.0 or 0.0.
"""

HIGH = 5.0
LOW = 0.0
THRESHOLD = 2.5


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
    INPUT_COUNT = 0
    OUTPUT_COUNT = 0

    def __init__(self, config=None, input_inverted=None, output_inverted=None):
        self.input_count = self.INPUT_COUNT
        self.output_count = self.OUTPUT_COUNT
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

    def step(self, inputs):
        if len(inputs) != self.input_count:
            raise ValueError("%s: %d inputs given for %d pins"
                             % (type(self).__name__, len(inputs), self.input_count))
        self._inputs = list(inputs)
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


class TBTAnd(_Gate):
    @staticmethod
    def function(levels):
        return all(levels)


class TBTNand(_Gate):
    @staticmethod
    def function(levels):
        return not all(levels)


class TBTOr(_Gate):
    @staticmethod
    def function(levels):
        return any(levels)


class TBTNor(_Gate):
    @staticmethod
    def function(levels):
        return not any(levels)


class TBTExor(_Gate):
    @staticmethod
    def function(levels):
        return sum(levels) % 2 == 1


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


class TBTRSFFZ(_FlipFlop):
    """Inputs "1S", "C1", "1R"."""
    INPUT_COUNT = 3
    START_Q = True
    RETAINED_DEFAULTS = {"Q": True}

    def _step(self):
        s, c, r = self.din(0), self.din(1), self.din(2)
        if c:
            if s and not r:
                self.State = True
            elif r and not s:
                self.State = False
        self.show()


class TBTDFFZ(_FlipFlop):
    """Inputs "1D", "C1"."""
    INPUT_COUNT = 2
    START_Q = True
    RETAINED_DEFAULTS = {"Q": True}

    def _step(self):
        d, c = self.din(0), self.din(1)
        if c:
            self.State = d
        self.show()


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


class TBTMUX2(_Mux):
    SELECTS = 1
    INPUT_COUNT = 4


class TBTMUX4(_Mux):
    SELECTS = 2
    INPUT_COUNT = 7


class TBTMUX8(_Mux):
    SELECTS = 3
    INPUT_COUNT = 12


class TBTMUX16(_Mux):
    SELECTS = 4
    INPUT_COUNT = 21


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


class TBTDMUX2(_Demux):
    SELECTS = 1
    INPUT_COUNT = 2
    OUTPUT_COUNT = 2


class TBTDMUX4(_Demux):
    SELECTS = 2
    INPUT_COUNT = 3
    OUTPUT_COUNT = 4


class TBTDMUX8(_Demux):
    SELECTS = 3
    INPUT_COUNT = 4
    OUTPUT_COUNT = 8


class TBTDMUX16(_Demux):
    SELECTS = 4
    INPUT_COUNT = 5
    OUTPUT_COUNT = 16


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


class TBTADD2(_Adder):
    WIDTH = 2
    INPUT_COUNT = 5
    OUTPUT_COUNT = 3


class TBTADD4(_Adder):
    WIDTH = 4
    INPUT_COUNT = 9
    OUTPUT_COUNT = 5


class TBTADD8(_Adder):
    WIDTH = 8
    INPUT_COUNT = 17
    OUTPUT_COUNT = 9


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


class TBTVGL4(_Comparator):
    WIDTH = 4
    INPUT_COUNT = 11


class TBTVGL8(_Comparator):
    WIDTH = 8
    INPUT_COUNT = 19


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


class TBTCNT4(_Counter):
    WIDTH, MAX, INPUT_COUNT, OUTPUT_COUNT = 4, 15, 5, 5


class TBTCNT8(_Counter):
    WIDTH, MAX, INPUT_COUNT, OUTPUT_COUNT = 8, 255, 5, 9


class TBTCNT16(_Counter):
    WIDTH, MAX, INPUT_COUNT, OUTPUT_COUNT = 16, 65535, 5, 17


class TBTCNT4D(_Counter):
    WIDTH, MAX, INPUT_COUNT, OUTPUT_COUNT = 4, 9, 5, 5


class TBTCNTLD(_Counter):
    WIDTH, MAX, INPUT_COUNT, OUTPUT_COUNT = 4, 9, 10, 5
    LOADABLE = True


class TBTCNTL(_Counter):
    WIDTH, MAX, INPUT_COUNT, OUTPUT_COUNT = 4, 15, 10, 5
    LOADABLE = True
    RETAINED = False


class TBTCNTL8(_Counter):
    WIDTH, MAX, INPUT_COUNT, OUTPUT_COUNT = 8, 255, 14, 9
    LOADABLE = True


class TBTCNTL16(_Counter):
    WIDTH, MAX, INPUT_COUNT, OUTPUT_COUNT = 16, 65535, 22, 17
    LOADABLE = True


# --- registers and latches -----------------------------------------------------
# Inputs "/RST", clock ("|CK" or "CK"), "D0"..; output k bit (w - 1 - k).

class _Register(_WordOutputs):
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

    def save_state(self):
        return {"State": self.State, "StateInternal": self.StateInternal}

    def load_state(self, values):
        self.State = int(values.get("State", 0))
        self.StateInternal = int(values.get("StateInternal", 0))
        self.show_word(self.State)
        return list(self.outputs)


class _Latch(_WordOutputs):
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

    def save_state(self):
        return {"State": self.State}

    def load_state(self, values):
        self.State = int(values.get("State", 0))
        self.show_word(self.State)
        return list(self.outputs)


class TBTREG2(_Register):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 2, 4, 2


class TBTREG4(_Register):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 4, 6, 4


class TBTREG8(_Register):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 8, 10, 8


class TBTREG16(_Register):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 16, 18, 16


class TBTREG2_T(_Latch):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 2, 4, 2


class TBTREG4_T(_Latch):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 4, 6, 4


class TBTREG8_T(_Latch):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 8, 10, 8


class TBTREG16_T(_Latch):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 16, 18, 16


# --- shift registers -----------------------------------------------------------
# Inputs "|CK", "/RST", "L/R", "DL", "DR" (+ "/LD", "D0".. when loadable);
# output k bit (w - 1 - k).

class _ShiftRegister(_WordOutputs):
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

    def save_state(self):
        return {"State": self.State}

    def load_state(self, values):
        self.State = int(values.get("State", 0))
        self.show_word(self.State)
        return list(self.outputs)


class TBTSREG(_ShiftRegister):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 4, 5, 4


class TBTSREG8(_ShiftRegister):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 8, 5, 8


class TBTSREG16(_ShiftRegister):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 16, 5, 16


class TBTSREGL(_ShiftRegister):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 4, 10, 4
    LOADABLE = True


class TBTSREGL8(_ShiftRegister):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 8, 14, 8
    LOADABLE = True


class TBTSREGL16(_ShiftRegister):
    WIDTH, INPUT_COUNT, OUTPUT_COUNT = 16, 22, 16
    LOADABLE = True


# --- registry ------------------------------------------------------------------

CLASSES = {cls.__name__: cls for cls in (
    TBTInverter, TBTAnd, TBTNand, TBTOr, TBTNor, TBTExor,
    TBTRSFF, TBTRSFFZ, TBTRSFFF, TBTJKFF, TBTDFFZ, TBTDFFF,
    TBTMUX2, TBTMUX4, TBTMUX8, TBTMUX16, TBTDMUX2, TBTDMUX4, TBTDMUX8, TBTDMUX16,
    TBTBustreiber, TBTAdressdekoder, TBTADD2, TBTADD4, TBTADD8, TBTVGL4, TBTVGL8,
    TBTCNT4, TBTCNT8, TBTCNT16, TBTCNT4D, TBTCNTLD, TBTCNTL, TBTCNTL8, TBTCNTL16,
    TBTREG2, TBTREG4, TBTREG8, TBTREG16, TBTREG2_T, TBTREG4_T, TBTREG8_T, TBTREG16_T,
    TBTSREG, TBTSREG8, TBTSREG16, TBTSREGL, TBTSREGL8, TBTSREGL16,
)}


def create(class_name, config=None, input_inverted=None, output_inverted=None):
    """The model of a component class, configured and with its pin inversion flags."""
    return CLASSES[class_name](config, input_inverted, output_inverted)
