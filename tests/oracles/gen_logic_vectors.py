#!/usr/bin/python3
"""Writes test vectors for the digital library components from the reference model.

Usage: gen_logic_vectors.py OUTFILE [SEED] [GROUP]

One JSON object per line and scenario; LOGIC_VECTORS.md describes the format.
GROUP "basic" (the default) holds the gates, flip-flops, multiplexers, arithmetic,
counters and registers; "clocked" the clocks, monoflops and delays, power-on reset,
ground, I2C master, RAM and ROM, whose steps also carry the clock.
The same seed and group always give the same file.
"""

import json
import os
import random
import sys

import logic_model

DEFAULT_SEED = 1
COMBINATIONAL_STEPS = 64
SEQUENTIAL_STEPS = 300
OPEN_STEPS = 8

# Source values per level; the plain logic levels dominate, the rest probe the threshold.
NUM_HIGH = [5.0] * 8 + [2.5, 3.3, 12.0, 2.5000001]
NUM_LOW = [0.0] * 8 + [2.4999, 1.0, -5.0, 2.4999999]
# Text sources, read as numbers; anything containing TRUE reads 5.0.
TEXT_HIGH = ["5", "TRUE", "true", "3", "2,5", "x TRUE y", "$A", "12,5 V", "1e3"]
TEXT_LOW = ["0", "1,5", "abc", "", "2.4", "-3", "$1", "FALSE", "U = -3,3E2"]


# --- level generators: each returns a function giving the next level ----------------

def clock(rng):
    """A clock with irregular half periods, now and then held."""
    state = {"level": rng.random() < 0.5, "left": rng.randint(1, 3)}

    def nxt():
        state["left"] -= 1
        if state["left"] <= 0:
            state["level"] = not state["level"]
            state["left"] = rng.choice([1, 1, 1, 2, 2, 3, 4, 7])
        return state["level"]
    return nxt


def active_low(rng, p_low=0.05):
    """Mostly high, with short low pulses (resets, presets, loads)."""
    state = {"left": 0}

    def nxt():
        if state["left"] > 0:
            state["left"] -= 1
            return False
        if rng.random() < p_low:
            state["left"] = rng.randint(0, 4)
            return False
        return True
    return nxt


def wandering(rng, p_change, p_high=0.5):
    """A level that is re-drawn with probability p_change per step."""
    state = {"level": rng.random() < p_high}

    def nxt():
        if rng.random() < p_change:
            state["level"] = rng.random() < p_high
        return state["level"]
    return nxt


def data(rng):
    return wandering(rng, 0.3)


def enable(rng):
    return wandering(rng, 0.1, 0.85)


def direction(rng):
    return wandering(rng, 0.04)


def word_bits(rng, width, candidates, p_change=0.15):
    """The bits of a word that jumps now and then to one of the candidate values."""
    state = {"value": rng.choice(candidates(rng))}

    def nxt():
        if rng.random() < p_change:
            state["value"] = rng.choice(candidates(rng))
        return [bool((state["value"] >> b) & 1) for b in range(width)]
    return nxt


def near_ends(width, top):
    """Values at the ends of a counting range, and some anywhere in the word."""
    full = (1 << width) - 1

    def candidates(rng):
        return [0, 1, 2, top - 2, top - 1, top, full, rng.randint(0, full), rng.randint(0, full)]
    return candidates


def any_word(width):
    full = (1 << width) - 1
    return lambda rng: [rng.randint(0, full)]


# --- stimulus per class: a list of level generators, one per input -----------------

def roles_for(name, model, rng):
    """The level generators of every input, grouped where inputs form a word."""
    n = model.input_count
    if name in ("TBTAnd", "TBTNand", "TBTOr", "TBTNor", "TBTExor"):
        return [gate_levels(rng, n)]
    if name in ("TBTInverter", "TBTRSFF", "TBTADD2", "TBTADD4", "TBTADD8"):
        return [data(rng) for _ in range(n)]
    if name == "TBTAdressdekoder":
        return [wandering(rng, 0.5) for _ in range(n)]
    if name in ("TBTRSFFZ", "TBTDFFZ"):
        gens = [data(rng) for _ in range(n)]
        gens[1] = wandering(rng, 0.3)   # level-acting clock
        return gens
    if name in ("TBTJKFF", "TBTRSFFF", "TBTDFFF"):
        gens = [data(rng) for _ in range(n)]
        gens[0] = active_low(rng, 0.03)
        gens[2] = clock(rng)
        gens[-1] = active_low(rng, 0.03)
        return gens
    if name.startswith("TBTMUX") or name.startswith("TBTDMUX"):
        selects = model.SELECTS
        gens = [enable(rng)] + [wandering(rng, 0.25) for _ in range(selects)]
        return gens + [data(rng) for _ in range(n - 1 - selects)]
    if name == "TBTBustreiber":
        return [data(rng) for _ in range(n - 1)] + [wandering(rng, 0.15, 0.7)]
    if name.startswith("TBTVGL"):
        return [comparator_words(rng, model.WIDTH)] + [data(rng) for _ in range(3)]
    if name.startswith("TBTCNT"):
        width = model.WIDTH
        gens = [clock(rng), active_low(rng, 0.02), direction(rng), enable(rng), enable(rng)]
        if model.LOADABLE:
            top = model.MAX if model.MAX != 9 else rng.choice([9, 15])
            gens += [active_low(rng, 0.03),
                     word_bits(rng, width, near_ends(width, top))]
        return gens
    if name.startswith("TBTREG"):
        width = model.WIDTH
        ck = clock(rng) if not name.endswith("_T") else wandering(rng, 0.3)
        return [active_low(rng, 0.03), ck, word_bits(rng, width, any_word(width), 0.35)]
    if name.startswith("TBTSREG"):
        width = model.WIDTH
        gens = [clock(rng), active_low(rng, 0.02), direction(rng), data(rng), data(rng)]
        if model.LOADABLE:
            gens += [active_low(rng, 0.04), word_bits(rng, width, any_word(width), 0.35)]
        return gens
    raise KeyError(name)


def gate_levels(rng, n):
    """All inputs high or all low, or all but one, often enough to flip wide gates."""
    def nxt():
        mode = rng.random()
        if mode < 0.6:
            level = mode < 0.3
            levels = [level] * n
            if rng.random() < 0.5:
                odd = rng.randrange(n)
                levels[odd] = not level
            return levels
        return [rng.random() < 0.5 for _ in range(n)]
    return nxt


def comparator_words(rng, width):
    """A and B bits together; half of the time the two words are equal."""
    full = (1 << width) - 1
    state = {"a": 0, "b": 0}

    def nxt():
        if rng.random() < 0.3:
            state["a"] = rng.randint(0, full)
            state["b"] = state["a"] if rng.random() < 0.5 else rng.randint(0, full)
        return ([bool((state["a"] >> i) & 1) for i in range(width)]
                + [bool((state["b"] >> i) & 1) for i in range(width)])
    return nxt


def next_levels(gens):
    levels = []
    for gen in gens:
        value = gen()
        if isinstance(value, list):
            levels.extend(value)
        else:
            levels.append(value)
    return levels


# --- scenarios -----------------------------------------------------------------------



def configs_for(name, rng):
    """The configurations to cover for a class."""
    if name in ("TBTAnd", "TBTNand", "TBTOr", "TBTNor", "TBTExor"):
        counts = [2, 3, 4, 5, 8, 16, rng.randint(6, 15)]
        return [{"InputCount": c} for c in counts]
    if name == "TBTBustreiber":
        return [{"InputCount": n + 1, "OutputCount": n} for n in logic_model.WIDTHS]
    if name == "TBTAdressdekoder":
        result = []
        for n in logic_model.WIDTHS:
            full = (1 << n) - 1
            lo = rng.randint(0, full)
            hi = rng.randint(lo, full)
            result.append({"InputCount": n, "RangeLow": lo, "RangeHigh": hi})
            result.append({"InputCount": n, "RangeLow": hi, "RangeHigh": lo})
        result.append({"InputCount": 8, "RangeLow": 0x80, "RangeHigh": 0xFF})
        result.append({"InputCount": 16, "RangeLow": 0, "RangeHigh": 65535})
        result.append({"InputCount": 4, "RangeLow": 3, "RangeHigh": 3})
        return result
    return [{}]


def is_sequential(name):
    return not (name in ("TBTInverter", "TBTAnd", "TBTNand", "TBTOr", "TBTNor", "TBTExor",
                         "TBTAdressdekoder", "TBTADD2", "TBTADD4", "TBTADD8",
                         "TBTVGL4", "TBTVGL8", "TBTBustreiber")
                or name.startswith("TBTMUX"))


def source_for(kind, level, inverted, rng):
    """The value that makes an input of this kind read the wanted level."""
    if kind == "open":
        return None
    source_high = level != inverted
    if kind == "text":
        return rng.choice(TEXT_HIGH if source_high else TEXT_LOW)
    return rng.choice(NUM_HIGH if source_high else NUM_LOW)


def scenario(name, config, variant, rng):
    model = logic_model.create(name, config)
    n_in, n_out = model.input_count, model.output_count
    if variant == "plain":
        in_inv, out_inv = [False] * n_in, [False] * n_out
        kinds = ["num"] * n_in
    elif variant == "open":
        in_inv = [rng.random() < 0.3 for _ in range(n_in)]
        out_inv = [rng.random() < 0.3 for _ in range(n_out)]
        kinds = ["open"] * n_in
    else:
        in_inv = [rng.random() < 0.2 for _ in range(n_in)]
        out_inv = [rng.random() < 0.2 for _ in range(n_out)]
        kinds = [rng.choices(["num", "open", "text"], [0.8, 0.1, 0.1])[0]
                 for _ in range(n_in)]
    model.set_input_inverted(in_inv)
    model.set_output_inverted(out_inv)
    gens = roles_for(name, model, rng)
    if variant == "open":
        count = OPEN_STEPS
    elif is_sequential(name):
        count = SEQUENTIAL_STEPS
    else:
        count = COMBINATIONAL_STEPS
    model.prepare_run()
    model.sim_start()
    steps = []
    for _ in range(count):
        levels = next_levels(gens)
        inputs = [source_for(kinds[i], levels[i], in_inv[i], rng) for i in range(n_in)]
        outputs = model.step(inputs)
        steps.append({"in": inputs, "out": outputs})
    return {"class": name, "config": model.config(), "input_inverted": in_inv,
            "output_inverted": out_inv, "steps": steps}


def generate(seed):
    rng = random.Random(seed)
    for name in logic_model.CLASSES:
        configs = configs_for(name, rng)
        mixed = 2 if len(configs) > 1 else 5
        for config in configs:
            variants = ["plain", "open"] + ["mixed"] * mixed
            for variant in variants:
                yield scenario(name, config, variant, rng)


GROUPS = ("basic", "clocked")


def main(argv):
    if len(argv) not in (2, 3, 4):
        sys.stderr.write("usage: gen_logic_vectors.py OUTFILE [SEED] [GROUP]\n")
        return 2
    path = argv[1]
    try:
        seed = int(argv[2]) if len(argv) >= 3 else DEFAULT_SEED
    except ValueError:
        sys.stderr.write("SEED must be an integer\n")
        return 2
    group = argv[3] if len(argv) == 4 else GROUPS[0]
    if group not in GROUPS:
        sys.stderr.write("GROUP must be one of %s\n" % ", ".join(GROUPS))
        return 2
    if group == "clocked":
        import clocked_scenarios
        records = clocked_scenarios.generate(seed)
    else:
        records = generate(seed)
    tmp = path + ".tmp"
    count = 0
    with open(tmp, "w", encoding="utf-8", newline="\n") as out:
        for record in records:
            out.write(json.dumps(record, separators=(",", ":")))
            out.write("\n")
            count += 1
    os.replace(tmp, path)
    print("%d scenarios written to %s" % (count, path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
