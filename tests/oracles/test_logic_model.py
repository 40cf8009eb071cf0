#!/usr/bin/python3
"""Hand-worked cases for the reference model of the digital components.

Run with /usr/bin/python3; prints "N passed, M failed" as its last line and exits
with 0 only when every case passed.
"""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_logic_vectors  # noqa: E402
import logic_model as lm  # noqa: E402

H, L, N = 5.0, 0.0, None


def generate_quietly(*runs):
    """Runs the vector generator once per argument list, its progress lines silenced."""
    with open(os.devnull, "w") as quiet:
        saved, sys.stdout = sys.stdout, quiet
        try:
            for args in runs:
                gen_logic_vectors.main(["gen"] + args)
        finally:
            sys.stdout = saved


def read_records(path):
    with open(path, encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def new(name, config=None, inv_in=None, inv_out=None):
    model = lm.create(name, config, inv_in, inv_out)
    model.prepare_run()
    model.sim_start()
    return model


def pattern(outputs):
    """Outputs in index order as a text of 0 and 1."""
    for v in outputs:
        assert v in (0.0, 5.0), v
    return "".join("1" if v == 5.0 else "0" for v in outputs)


def run(model, steps):
    """Steps the model through input rows; the output pattern after each."""
    return [pattern(model.step(row)) for row in steps]


def bits_lsb_first(value, width):
    return [H if (value >> b) & 1 else L for b in range(width)]


class PinRules(unittest.TestCase):
    def test_threshold_and_unconnected_inputs(self):
        cases = [  # source, inverted, read level
            (2.5, False, True), (2.4999, False, False), (5.0, False, True),
            (-5.0, False, False), (1e9, False, True),
            (2.5, True, False), (2.4999, True, True),
            (None, False, True), (None, True, False),
        ]
        for source, inverted, level in cases:
            inverter = lm.create("TBTInverter", None, [inverted], [False])
            self.assertEqual(inverter.step([source]), [L if level else H], (source, inverted))

    def test_inverted_output_inverts_what_is_driven(self):
        gate = new("TBTAnd", None, [False, False], [True])
        self.assertEqual(gate.step([H, H]), [L])
        self.assertEqual(gate.step([H, L]), [H])

    def test_text_sources_are_read_as_numbers(self):
        cases = [("3", True), ("1,5", False), ("TRUE", True), ("untrue", True),
                 ("True", True), ("2,5", True), ("2.4", False), ("abc", False),
                 ("", False), ("$A", True), ("$1", False), ("12,5 V", True)]
        for text, level in cases:
            gate = new("TBTInverter")
            self.assertEqual(gate.step([text]), [L if level else H], text)

    def test_parse_number(self):
        cases = [("12,5 V", 12.5), ("U = -3.3E2", -330.0), ("Temp: 21 °C", 21.0),
                 ("$1A", 26.0), ("abc", 0.0), ("1 000", 1000.0), ("$FF", 255.0),
                 ("$GG", 0.0), ("$1G", 1.0), ("-12,5", -12.5), ("- 12,5", -12.5),
                 ("+12", 12.0), ("1e3", 1000.0), ("TRUE", 0.0), (".5", 5.0),
                 ("-.5", 5.0), ("", 0.0), ("$FFFFFFFF", -1.0)]
        for text, value in cases:
            self.assertEqual(lm.parse_number(text), value, text)
        self.assertEqual(lm.text_to_value("TRUE"), 5.0)
        self.assertEqual(lm.text_to_value("untrue"), 5.0)
        self.assertEqual(lm.text_to_value("1,5"), 1.5)


class Gates(unittest.TestCase):
    def test_two_input_truth_tables(self):
        table = {  # outputs for inputs 00, 01, 10, 11
            "TBTAnd": "0001", "TBTNand": "1110", "TBTOr": "0111",
            "TBTNor": "1000", "TBTExor": "0110",
        }
        rows = [[L, L], [L, H], [H, L], [H, H]]
        for name, expected in table.items():
            self.assertEqual("".join(run(new(name), rows)), expected, name)
        self.assertEqual(run(new("TBTInverter"), [[L], [H]]), ["1", "0"])

    def test_all_inputs_unconnected(self):
        for count in range(2, 17):
            row = [N] * count
            for name, expected in (("TBTAnd", "1"), ("TBTNand", "0"),
                                   ("TBTOr", "1"), ("TBTNor", "0"),
                                   ("TBTExor", "1" if count % 2 else "0")):
                model = new(name, {"InputCount": count})
                self.assertEqual(run(model, [row]), [expected], (name, count))

    def test_inverted_unconnected_input_reads_low(self):
        gate = new("TBTAnd", None, [False, True], [False])
        self.assertEqual(run(gate, [[N, N], [H, N]]), ["0", "0"])

    def test_exor_parity(self):
        gate = new("TBTExor", {"InputCount": 4})
        self.assertEqual(run(gate, [[H, H, H, L], [H, H, H, H], [L, L, L, H]]),
                         ["1", "0", "1"])
        gate = new("TBTExor", {"InputCount": 3})
        self.assertEqual(run(gate, [[H, L, L], [H, H, L], [H, H, H]]), ["1", "0", "1"])

    def test_wide_gates_read_every_input(self):
        for name, all_high, one_low in (("TBTAnd", "1", "0"), ("TBTNor", "0", "0"),
                                         ("TBTOr", "1", "1"), ("TBTNand", "0", "1")):
            gate = new(name, {"InputCount": 16})
            rows = [[H] * 16, [H] * 15 + [L]]
            self.assertEqual(run(gate, rows), [all_high, one_low], name)

    def test_input_count_range(self):
        self.assertEqual(lm.create("TBTOr").input_count, 2)
        self.assertEqual(lm.create("TBTOr", {"InputCount": 16}).input_count, 16)
        for bad in (1, 17):
            with self.assertRaises(ValueError):
                lm.create("TBTOr", {"InputCount": bad})
        with self.assertRaises(ValueError):
            lm.create("TBTInverter", {"InputCount": 2})


class FlipFlops(unittest.TestCase):
    def test_run_start_values(self):
        # outputs "/Q", "Q" after the run start
        for name, expected in (("TBTRSFF", "10"), ("TBTRSFFZ", "01"), ("TBTRSFFF", "01"),
                               ("TBTJKFF", "01"), ("TBTDFFZ", "01"), ("TBTDFFF", "10")):
            self.assertEqual(pattern(new(name).outputs), expected, name)

    def test_plain_rs(self):
        ff = new("TBTRSFF")
        # S; nothing; S and R (R wins); released
        self.assertEqual(run(ff, [[H, L], [L, L], [H, H], [L, L]]),
                         ["01", "01", "10", "10"])

    def test_clocked_rs(self):
        ff = new("TBTRSFFZ")  # "1S", "C1", "1R"; starts with Q high
        rows = [[H, H, H],    # both high with C1 high: no change
                [L, H, H],    # reset
                [H, L, L],    # C1 low: ignored
                [H, L, H],
                [H, H, L]]    # set
        self.assertEqual(run(ff, rows), ["01", "10", "10", "10", "01"])

    def test_d_latch(self):
        ff = new("TBTDFFZ")  # "1D", "C1"
        rows = [[L, H], [H, H], [L, H], [H, L], [L, L], [L, H]]
        self.assertEqual(run(ff, rows), ["10", "01", "10", "10", "10", "10"])
        # C1 going low holds the value 1D has in that very step
        ff = new("TBTDFFZ")
        self.assertEqual(run(ff, [[L, H], [H, L], [L, L]]), ["10", "10", "10"])

    def test_jk_toggles_on_falling_edge(self):
        ff = new("TBTJKFF")  # "/S", "1J", "|C1", "1K", "/R"; Q high at start
        def clk(c):
            return [H, H, c, H, H]
        # clock starts low: rise, fall, hold, rise, hold high, fall
        rows = [clk(L), clk(H), clk(L), clk(L), clk(H), clk(H), clk(L)]
        self.assertEqual(run(ff, rows), ["01", "01", "10", "10", "10", "10", "01"])

    def test_jk_master_takes_levels_at_rising_edge_only(self):
        ff = new("TBTJKFF")
        rows = [[H, L, L, H, H],   # clock low, K high
                [H, L, H, H, H],   # rising edge: master J=0 K=1
                [H, H, H, L, H],   # J, K change while high: no effect
                [H, H, L, L, H]]   # falling edge: Q := 0
        self.assertEqual(run(ff, rows), ["01", "01", "01", "10"])
        rows = [[H, H, H, L, H],   # rising: J=1 K=0
                [H, L, L, H, H]]   # falling: Q := 1 whatever J, K now
        self.assertEqual(run(ff, rows), ["10", "01"])

    def test_jk_neither_j_nor_k_holds(self):
        ff = new("TBTJKFF")
        self.assertEqual(run(ff, [[H, L, L, L, H], [H, L, H, L, H], [H, L, L, L, H]]),
                         ["01", "01", "01"])

    def test_asynchronous_reset_wins_and_blocks_edges(self):
        for name, s_idx, c_idx, r_idx, n in (("TBTJKFF", 0, 2, 4, 5),
                                             ("TBTRSFFF", 0, 2, 4, 5),
                                             ("TBTDFFF", 0, 2, 3, 4)):
            ff = new(name)
            row = [H] * n
            row[c_idx] = L
            both = list(row)
            both[s_idx] = L
            both[r_idx] = L
            self.assertEqual(run(ff, [both]), ["10"], name)  # Q low at once
            edge = list(both)
            edge[c_idx] = H
            self.assertEqual(run(ff, [edge, both]), ["10", "10"], name)
            preset = list(row)
            preset[s_idx] = L
            self.assertEqual(run(ff, [preset]), ["01"], name)

    def test_edges_during_reset_are_not_acted_on_but_clock_is_followed(self):
        ff = new("TBTJKFF")  # J=1, K=1 would toggle
        rows = [[H, H, L, H, L],   # reset, clock low
                [H, H, H, H, L],   # rising edge during reset: ignored
                [H, H, H, H, H],   # reset released with clock high: no edge
                [H, H, L, H, H]]   # falling edge: master still 0/0, Q holds
        self.assertEqual(run(ff, rows), ["10", "10", "10", "10"])

    def test_master_slave_d(self):
        ff = new("TBTDFFF")  # "/S", "1D", "|C1", "/R"; Q low at start
        rows = [[H, H, L, H],   # clock low
                [H, H, H, H],   # rising edge takes D = 1
                [H, L, H, H],   # D goes low before the falling edge
                [H, L, L, H],   # falling edge shows 1
                [H, L, H, H],   # rising takes 0
                [H, H, L, H]]   # falling shows 0
        self.assertEqual(run(ff, rows), ["10", "10", "10", "01", "01", "10"])

    def test_master_slave_rs(self):
        ff = new("TBTRSFFF")  # "/S", "1S", "|C1", "1R", "/R"; Q high, master high
        rows = [[H, L, L, H, H],   # clock low
                [H, L, H, H, H],   # rising: 1R high -> master 0
                [H, L, L, H, H],   # falling: Q 0
                [H, H, H, H, H],   # rising with both: 1R wins -> 0
                [H, H, L, L, H],   # falling: Q 0
                [H, H, H, L, H],   # rising: 1S -> 1
                [H, L, L, L, H],   # falling: Q 1
                [H, L, H, L, H],   # rising with neither: master keeps 1
                [H, L, L, L, H]]   # falling: Q 1
        self.assertEqual(run(ff, rows),
                         ["01", "01", "10", "10", "10", "10", "01", "01", "01"])
        # "/R" also clears the master: the next falling edge shows 0
        ff = new("TBTRSFFF")
        rows = [[H, L, H, L, L], [H, L, H, L, H], [H, L, L, L, H]]
        self.assertEqual(run(ff, rows), ["10", "10", "10"])

    def test_clock_level_survives_the_run_stop(self):
        for name, n, c_idx in (("TBTJKFF", 5, 2), ("TBTDFFF", 4, 2), ("TBTRSFFF", 5, 2)):
            row_low = [H] * n
            row_low[c_idx] = L
            row_high = [H] * n
            # a new component: a clock high in the first step is a rising edge
            ff = new(name)
            ff.step(row_high)
            self.assertTrue(ff.LastClock)
            # previous run ended low: the first high step is a rising edge
            ff = new(name)
            ff.step(row_low)
            ff.sim_stop()
            ff.sim_start()
            self.assertFalse(ff.LastClock)
            # previous run ended high: no edge at the start, falling edge acts
            ff = new(name)
            ff.step(row_low)
            ff.step(row_high)
            ff.sim_stop()
            ff.sim_start()
            self.assertTrue(ff.LastClock)
        # observable: JK with J=1, K=0 after a run that ended with the clock low
        ff = new("TBTJKFF")
        ff.step([L, H, L, L, H])   # preset, clock low -> Q high
        ff.sim_stop()
        ff.sim_start()
        run(ff, [[H, L, L, H, H], [H, L, H, H, H]])
        self.assertEqual(run(ff, [[H, L, L, H, H]]), ["10"])
        ff.sim_stop()
        ff.sim_start()   # ended low again; first step high = rising edge with J=0 K=1
        self.assertEqual(run(ff, [[H, L, H, H, H], [H, L, L, H, H]]), ["01", "10"])

    def test_retained_state(self):
        ff = new("TBTJKFF")
        run(ff, [[H, L, L, H, L]])            # reset -> Q low
        saved = ff.save_state()
        self.assertEqual(saved, {"Q": False, "J1internal": False, "K1internal": False})
        ff.sim_stop()
        ff.sim_start()
        self.assertEqual(pattern(ff.load_state(saved)), "10")
        ff = new("TBTJKFF")
        self.assertEqual(pattern(ff.load_state({})), "01")
        # master-slave D: a restored master is shown at the next falling edge
        ff = new("TBTDFFF")
        ff.step([H, L, H, L])      # run ends in reset with the clock high
        ff.sim_stop()
        ff.sim_start()
        self.assertEqual(pattern(ff.load_state({"Q": False, "Qinternal": True})), "10")
        self.assertEqual(run(ff, [[H, L, L, H]]), ["01"])
        # plain types restore the bit; the next step writes it
        for name, default in (("TBTRSFF", "10"), ("TBTRSFFZ", "01"), ("TBTDFFZ", "01")):
            ff = new(name)
            self.assertEqual(ff.save_state(), {"Q": name != "TBTRSFF"})
            ff.load_state({})
            n = ff.input_count
            hold = [L] * n      # RS: neither set nor reset; clocked ones: clock low
            self.assertEqual(run(ff, [hold]), [default], name)
            ff = new(name)
            ff.load_state({"Q": name == "TBTRSFF"})
            self.assertEqual(run(ff, [hold]), ["01" if name == "TBTRSFF" else "10"], name)


class Multiplexers(unittest.TestCase):
    def test_mux4_all_unconnected_passes_d3(self):
        self.assertEqual(run(new("TBTMUX4"), [[N] * 7]), ["01"])

    def test_mux4_selects_each_input(self):
        for s in range(4):
            for level in (H, L):
                data = [L if level == H else H] * 4
                data[s] = level
                row = [H] + bits_lsb_first(s, 2) + data
                expect = "01" if level == H else "10"
                self.assertEqual(run(new("TBTMUX4"), [row]), [expect], (s, level))

    def test_mux8_select_word(self):
        # EN high, S0 low, S1 high, S2 low -> D2
        data = [L] * 8
        data[2] = H
        self.assertEqual(run(new("TBTMUX8"), [[H, L, H, L] + data]), ["01"])
        data = [H] * 8
        data[2] = L
        self.assertEqual(run(new("TBTMUX8"), [[H, L, H, L] + data]), ["10"])

    def test_mux_disabled(self):
        mux = new("TBTMUX2")
        self.assertEqual(pattern(mux.outputs), "10")
        self.assertEqual(run(mux, [[L, H, H, H], [L, L, H, L]]), ["10", "10"])
        mux16 = new("TBTMUX16")
        self.assertEqual(run(mux16, [[L] + [N] * 20]), ["10"])

    def test_demux_decodes(self):
        dm = new("TBTDMUX4")  # outputs "Q3" .. "Q0"
        self.assertEqual(pattern(dm.outputs), "0000")
        self.assertEqual(run(dm, [[N, N, N], [L, N, N], [H, L, L], [H, H, L], [H, L, H]]),
                         ["1000", "0000", "0001", "0010", "0100"])
        dm16 = new("TBTDMUX16")
        self.assertEqual(run(dm16, [[H, L, L, L, L]]), ["0" * 15 + "1"])
        dm2 = new("TBTDMUX2")
        self.assertEqual(run(dm2, [[H, L], [H, H], [L, H]]), ["01", "10", "00"])

    def test_demux_writes_only_on_a_new_selection(self):
        dm = new("TBTDMUX4")
        dm.step([H, H, L])
        dm.outputs[0] = 1.25   # stands for another driver on the net
        self.assertEqual(dm.step([H, H, L])[0], 1.25)
        self.assertEqual(dm.step([H, H, H]), [H, L, L, L])


class BusAndDecoder(unittest.TestCase):
    def test_bus_driver_passes_lines_by_name(self):
        bus = new("TBTBustreiber", {"InputCount": 5, "OutputCount": 4})
        # inputs D0..D3, EN; outputs D3, D2, D1, D0
        self.assertEqual(run(bus, [[H, L, L, H, H], [H, H, L, L, H]]), ["1001", "0011"])
        self.assertEqual(lm.create("TBTBustreiber").input_count, 9)

    def test_disabled_bus_driver_drives_nothing(self):
        bus = new("TBTBustreiber", {"InputCount": 3, "OutputCount": 2}, None, [True, False])
        self.assertEqual(bus.outputs, [L, L])
        self.assertEqual(bus.step([H, H, L]), [L, L])
        self.assertEqual(bus.step([H, L, H]), [H, H])
        self.assertEqual(bus.step([L, L, H]), [H, L])  # inverted output of a low line
        wide = new("TBTBustreiber", {"InputCount": 17, "OutputCount": 16})
        self.assertEqual(run(wide, [[H] * 16 + [L], [N] * 17]), ["0" * 16, "1" * 16])

    def test_bus_driver_counts_must_match(self):
        for bad in ({"InputCount": 5, "OutputCount": 8}, {"InputCount": 4, "OutputCount": 3}):
            with self.assertRaises(ValueError):
                lm.create("TBTBustreiber", bad)

    def test_address_decoder(self):
        dec = new("TBTAdressdekoder", {"InputCount": 8, "RangeLow": 0x80, "RangeHigh": 0xFF})
        for a in range(256):
            self.assertEqual(dec.step(bits_lsb_first(a, 8)), [H if a & 0x80 else L], a)
        dec = new("TBTAdressdekoder", {"InputCount": 4, "RangeLow": 9, "RangeHigh": 3})
        self.assertEqual({pattern(dec.step(bits_lsb_first(a, 4))) for a in range(16)}, {"0"})
        dec = new("TBTAdressdekoder")  # 8 lines, range 0 .. 0
        self.assertEqual(run(dec, [[N] * 8, [L] * 8]), ["0", "1"])
        dec = new("TBTAdressdekoder", {"InputCount": 16, "RangeLow": 65535,
                                       "RangeHigh": 65535})
        self.assertEqual(run(dec, [[N] * 16]), ["1"])
        with self.assertRaises(ValueError):
            lm.create("TBTAdressdekoder", {"RangeHigh": 65536})


class AddersAndComparators(unittest.TestCase):
    def test_adders(self):
        add = new("TBTADD4")  # outputs C4, S3, S2, S1, S0
        self.assertEqual(pattern(add.outputs), "00000")
        row = bits_lsb_first(15, 4) + bits_lsb_first(1, 4) + [H]
        self.assertEqual(run(add, [row]), ["10001"])
        self.assertEqual(run(new("TBTADD8"), [[N] * 17]), ["1" * 9])
        add2 = new("TBTADD2")  # C2, S1, S0
        cases = [(0, 0, False, "000"), (1, 1, False, "010"), (3, 0, True, "100"),
                 (2, 3, True, "110"), (3, 3, True, "111"), (1, 2, False, "011")]
        for a, b, c, expect in cases:
            row = bits_lsb_first(a, 2) + bits_lsb_first(b, 2) + [H if c else L]
            self.assertEqual(run(add2, [row]), [expect], (a, b, c))

    def test_comparator_words(self):
        cmp8 = new("TBTVGL8")  # outputs A=B, A>B, A<B
        for cascade in range(8):
            row = bits_lsb_first(200, 8) + bits_lsb_first(100, 8) + bits_lsb_first(cascade, 3)
            self.assertEqual(run(cmp8, [row]), ["010"], cascade)
            row = bits_lsb_first(100, 8) + bits_lsb_first(200, 8) + bits_lsb_first(cascade, 3)
            self.assertEqual(run(cmp8, [row]), ["001"], cascade)

    def test_comparator_cascade_for_equal_words(self):
        # cascade inputs "A<B", "A>B", "A=B" -> outputs "A=B", "A>B", "A<B"
        table = [((L, L, L), "100"), ((H, L, L), "001"), ((L, H, L), "010"),
                 ((H, H, L), "010"), ((L, L, H), "100"), ((H, L, H), "100"),
                 ((L, H, H), "100"), ((H, H, H), "100")]
        cmp4 = new("TBTVGL4")
        self.assertEqual(pattern(cmp4.outputs), "000")
        for cascade, expect in table:
            row = bits_lsb_first(9, 4) + bits_lsb_first(9, 4) + list(cascade)
            self.assertEqual(run(cmp4, [row]), [expect], cascade)
        self.assertEqual(run(cmp4, [[N] * 11]), ["100"])


def counter_row(ck, rst=H, ud=H, ent=H, enp=H, ld=None, data=None):
    row = [ck, rst, ud, ent, enp]
    if ld is not None:
        row += [ld] + data
    return row


def clock_pulses(count, **kw):
    """count full clock periods: high, then low (the falling edge counts)."""
    rows = []
    for _ in range(count):
        rows += [counter_row(H, **kw), counter_row(L, **kw)]
    return rows


class Counters(unittest.TestCase):
    # outputs: "/RCO", then the count from the most significant bit to "Q0"

    def test_counts_on_falling_edges_and_wraps(self):
        cnt = new("TBTCNT4")
        self.assertEqual(pattern(cnt.outputs), "00000")
        out = run(cnt, clock_pulses(16))
        self.assertEqual(out[1], "00001")
        self.assertEqual(out[29], "01111")   # reached 15: carry not yet shown
        self.assertEqual(out[30], "11111")   # carry shown one step later
        self.assertEqual(out[31], "10000")   # wrapped to 0; carry of 15 still shown
        cnt = new("TBTCNT4")
        # counting down from 0: the carry of 0 shows with the wrap to 15
        self.assertEqual(run(cnt, clock_pulses(1, ud=L)), ["00000", "11111"])
        dec = new("TBTCNT4D")
        self.assertEqual(run(dec, clock_pulses(10))[-1], "10000")
        dec = new("TBTCNT4D")
        self.assertEqual(run(dec, clock_pulses(1, ud=L)), ["00000", "11001"])

    def test_carry_is_one_step_late_and_needs_ent(self):
        cnt = new("TBTCNT4")
        cnt.load_state({"Z": 14})
        rows = [counter_row(H), counter_row(L), counter_row(L), counter_row(L),
                counter_row(L, enp=L), counter_row(L, ent=L), counter_row(L, ent=L),
                counter_row(L, ud=L), counter_row(L, ud=L)]
        self.assertEqual(run(cnt, rows),
                         ["01110", "01111", "11111", "11111", "11111", "11111", "01111",
                          "01111", "01111"])
        # counting down the carry flags 0; a change of direction shows one step late
        cnt = new("TBTCNT4")
        rows = [counter_row(L, ud=L), counter_row(L, ud=L), counter_row(L, ud=H),
                counter_row(L, ud=H)]
        self.assertEqual(run(cnt, rows), ["00000", "10000", "10000", "00000"])

    def test_reset_and_edge_detection(self):
        cnt = new("TBTCNT8")
        rows = clock_pulses(3, rst=L) + [counter_row(H, rst=L), counter_row(L)]
        out = run(cnt, rows)
        self.assertTrue(all(o[1:] == "0" * 8 for o in out[:-1]))
        self.assertEqual(out[-1][1:], "00000001")  # released while the clock fell
        cnt = new("TBTCNT4")
        out = run(cnt, [counter_row(L), counter_row(H), counter_row(H), counter_row(L),
                        counter_row(L), counter_row(L)])
        self.assertEqual([o[1:] for o in out], ["0000", "0000", "0000", "0001", "0001",
                                                "0001"])

    def test_enables(self):
        for kw in ({"enp": L}, {"ent": L}):
            cnt = new("TBTCNT4")
            self.assertEqual(run(cnt, clock_pulses(3, **kw))[-1][1:], "0000", kw)
        # ENT low keeps the carry low from the next step on, ENP does not
        cnt = new("TBTCNT4")
        out = run(cnt, [counter_row(L, ud=L), counter_row(L, ud=L, enp=L),
                        counter_row(L, ud=L, enp=L), counter_row(L, ud=L, ent=L),
                        counter_row(L, ud=L, ent=L)])
        self.assertEqual([o[0] for o in out], ["0", "1", "1", "1", "0"])

    def test_clock_held_low_counts_once_and_unconnected_counts_up(self):
        cnt = new("TBTCNT16")
        self.assertEqual(run(cnt, [counter_row(H)] + [counter_row(L)] * 4)[-1][1:],
                         "0" * 15 + "1")
        cnt = new("TBTCNT4")
        self.assertEqual(run(cnt, [[N] * 5, [L, N, N, N, N], [N] * 5, [L, N, N, N, N]]),
                         ["00000", "00001", "00001", "00010"])

    def test_load_is_level_acting_and_reset_wins(self):
        cnt = new("TBTCNTL")
        rows = [counter_row(H, ld=L, data=bits_lsb_first(5, 4)),
                counter_row(L, ld=L, data=bits_lsb_first(9, 4)),
                counter_row(H, ld=L, data=bits_lsb_first(9, 4)),
                counter_row(L, rst=L, ld=L, data=bits_lsb_first(9, 4)),
                counter_row(H, ld=H, data=bits_lsb_first(9, 4)),
                counter_row(L, ld=H, data=bits_lsb_first(9, 4))]
        self.assertEqual([o[1:] for o in run(cnt, rows)],
                         ["0101", "1001", "1001", "0000", "0000", "0001"])
        wide = new("TBTCNTL16")
        self.assertEqual(run(wide, [counter_row(L, ld=L, data=bits_lsb_first(65535, 16)),
                                    counter_row(H, ld=H, data=[L] * 16),
                                    counter_row(L, ld=H, data=[L] * 16)]),
                         ["0" + "1" * 16, "1" + "1" * 16, "1" + "0" * 16])

    def test_loaded_decade_counter_beyond_nine(self):
        for ud in (H, L):
            cnt = new("TBTCNTLD")
            twelve = bits_lsb_first(12, 4)
            rows = [counter_row(H, ud=ud, ld=L, data=twelve),
                    counter_row(H, ud=ud, ld=H, data=twelve),
                    counter_row(L, ud=ud, ld=H, data=twelve)]
            self.assertEqual([o[1:] for o in run(cnt, rows)], ["1100", "1100", "0000"], ud)

    def test_retained_count(self):
        for name in ("TBTCNT4", "TBTCNT8", "TBTCNT16", "TBTCNT4D", "TBTCNTLD",
                     "TBTCNTL8", "TBTCNTL16"):
            cnt = new(name)
            load = {"ld": H, "data": [L] * cnt.WIDTH} if cnt.LOADABLE else {}
            run(cnt, clock_pulses(3, **load))
            self.assertEqual(cnt.save_state(), {"Z": 3}, name)
            cnt.sim_stop()
            cnt.sim_start()
            self.assertTrue(cnt.load_state({"Z": 3})[-2:] == [H, H], name)
        cnt = new("TBTCNTL")
        run(cnt, clock_pulses(3, ld=H, data=[L] * 4))
        self.assertIsNone(cnt.save_state())
        cnt.sim_start()
        self.assertEqual(pattern(cnt.load_state({"Z": 3})), "00000")
        # outside the range: taken unchanged, the low bits shown, next up count gives 0
        cnt = new("TBTCNT8")
        self.assertEqual(pattern(cnt.load_state({"Z": 300})), "000101100")
        self.assertEqual(run(cnt, [counter_row(L)]), ["000101100"])
        self.assertEqual(run(cnt, [counter_row(H), counter_row(L)]),
                         ["000101100", "000000000"])


def reg_row(rst, ck, value, width):
    return [rst, ck] + bits_lsb_first(value, width)


class RegistersAndLatches(unittest.TestCase):
    # outputs from the most significant bit to "Q0"

    def test_register_takes_on_rising_and_shows_on_falling(self):
        reg = new("TBTREG4")
        rows = [reg_row(H, L, 0, 4), reg_row(H, H, 5, 4), reg_row(H, H, 10, 4),
                reg_row(H, L, 10, 4), reg_row(H, L, 3, 4)]
        self.assertEqual(run(reg, rows), ["0000", "0000", "0000", "0101", "0101"])

    def test_register_clock_across_runs(self):
        reg = new("TBTREG2")
        run(reg, [reg_row(H, L, 0, 2)])
        reg.sim_stop()
        reg.sim_start()
        self.assertEqual(run(reg, [reg_row(H, H, 3, 2), reg_row(H, L, 0, 2)]), ["00", "11"])
        reg = new("TBTREG2")
        run(reg, [reg_row(H, H, 0, 2)])
        reg.sim_stop()
        reg.sim_start()
        self.assertEqual(run(reg, [reg_row(H, H, 3, 2), reg_row(H, L, 0, 2)]), ["00", "00"])

    def test_register_reset(self):
        reg = new("TBTREG4")
        rows = [reg_row(H, L, 0, 4), reg_row(H, H, 9, 4), reg_row(H, L, 0, 4),  # shows 9
                reg_row(H, H, 6, 4),           # takes 6
                reg_row(L, H, 0, 4),           # reset clears at once
                reg_row(L, L, 0, 4), reg_row(L, H, 15, 4),  # no edge taken in reset
                reg_row(H, H, 0, 4),           # released with the clock high
                reg_row(H, L, 0, 4)]           # falling edge shows the old 6
        self.assertEqual(run(reg, rows), ["0000", "0000", "1001", "1001", "0000", "0000",
                                          "0000", "0000", "0110"])

    def test_latch(self):
        lat = new("TBTREG4_T")
        rows = [reg_row(H, H, 5, 4), reg_row(H, H, 6, 4), reg_row(H, L, 9, 4),
                reg_row(L, L, 9, 4), reg_row(H, L, 9, 4), reg_row(L, H, 9, 4)]
        self.assertEqual(run(lat, rows), ["0101", "0110", "0110", "0000", "0000", "0000"])

    def test_unconnected_inputs(self):
        lat = new("TBTREG8_T")
        self.assertEqual(run(lat, [[N] * 10]), ["1" * 8])
        reg = new("TBTREG16")
        self.assertEqual(run(reg, [[N, L] + [N] * 16, [N] * 18, [N, L] + [N] * 16]),
                         ["0" * 16, "0" * 16, "1" * 16])

    def test_retained_state(self):
        reg = new("TBTREG4")
        self.assertEqual(pattern(reg.load_state({"State": 5})), "0101")
        reg = new("TBTREG8")
        run(reg, [reg_row(H, L, 0, 8), reg_row(H, H, 7, 8), reg_row(H, L, 0, 8),
                  reg_row(H, H, 9, 8)])
        saved = reg.save_state()
        self.assertEqual(saved, {"State": 7, "StateInternal": 9})
        reg.sim_stop()
        reg.sim_start()
        self.assertEqual(pattern(reg.outputs), "0" * 8)
        reg.load_state(saved)
        self.assertEqual(run(reg, [reg_row(H, L, 0, 8)]), ["00001001"])
        lat = new("TBTREG2_T")
        run(lat, [reg_row(H, H, 2, 2)])
        self.assertEqual(lat.save_state(), {"State": 2})
        lat = new("TBTREG16_T")
        self.assertEqual(pattern(lat.load_state({})), "0" * 16)


def sreg_row(ck, rst=H, lr=H, dl=L, dr=L, ld=None, value=0, width=4):
    row = [ck, rst, lr, dl, dr]
    if ld is not None:
        row += [ld] + bits_lsb_first(value, width)
    return row


class ShiftRegisters(unittest.TestCase):
    # outputs from the most significant bit to "Q0"

    def test_shift_left_moves_towards_the_top(self):
        sr = new("TBTSREG")
        sr.load_state({"State": 1})
        rows = []
        for _ in range(4):
            rows += [sreg_row(H), sreg_row(L)]
        self.assertEqual(run(sr, rows)[1::2], ["0010", "0100", "1000", "0000"])

    def test_shift_right_takes_dr_at_the_top(self):
        sr = new("TBTSREG")
        sr.load_state({"State": 8})
        self.assertEqual(run(sr, [sreg_row(H, lr=L, dr=H), sreg_row(L, lr=L, dr=H)]),
                         ["1000", "1100"])

    def test_unconnected_fills_with_ones(self):
        sr = new("TBTSREG8")
        out = run(sr, [[H, N, N, N, N], [L, N, N, N, N]] * 3)
        self.assertEqual(out[1::2], ["00000001", "00000011", "00000111"])

    def test_serial_bit_is_the_one_before_the_edge(self):
        sr = new("TBTSREG")
        rows = [sreg_row(H, dl=L), sreg_row(L, dl=H),    # DL changes in the edge step
                sreg_row(H, dl=H), sreg_row(L, dl=L)]    # sampled, then shifted in
        self.assertEqual(run(sr, rows), ["0000", "0000", "0000", "0001"])
        # a rising edge never shifts
        sr = new("TBTSREG16")
        sr.load_state({"State": 1})
        self.assertEqual(run(sr, [sreg_row(L), sreg_row(H)]), ["0" * 15 + "1"] * 2)

    def test_reset_does_not_sample_the_serial_inputs(self):
        sr = new("TBTSREG")
        rows = [sreg_row(H, dl=L), sreg_row(H, rst=L, dl=H), sreg_row(L, dl=H)]
        self.assertEqual(run(sr, rows), ["0000", "0000", "0000"])

    def test_load_beats_reset(self):
        sr = new("TBTSREGL")
        rows = [sreg_row(H, ld=L, value=5), sreg_row(H, rst=L, ld=L, value=9),
                sreg_row(H, rst=L, ld=H, value=9), sreg_row(H, rst=L, ld=L, value=9)]
        self.assertEqual(run(sr, rows), ["0101", "0101", "0000", "0101"])

    def test_parallel_value_follows_except_at_the_falling_edge(self):
        sr = new("TBTSREGL8")
        rows = [sreg_row(H, ld=L, value=3, width=8), sreg_row(H, ld=L, value=4, width=8),
                sreg_row(L, ld=L, value=200, width=8), sreg_row(L, ld=L, value=200, width=8),
                sreg_row(H, ld=H, value=0, width=8), sreg_row(L, ld=H, value=0, width=8)]
        self.assertEqual(run(sr, rows), ["00000011", "00000100", "00000100", "11001000",
                                         "11001000", "10010000"])

    def test_retained_state(self):
        sr = new("TBTSREGL16")
        self.assertEqual(pattern(sr.load_state({"State": 6})), "0" * 13 + "110")
        sr = new("TBTSREG")
        self.assertEqual(pattern(sr.load_state({"State": 6})), "0110")
        self.assertEqual(sr.save_state(), {"State": 6})
        sr.sim_stop()
        self.assertEqual((sr.State, pattern(sr.outputs)), (0, "0000"))


# --- timed components ------------------------------------------------------------------

class Clock:
    """A manual clock for a model: counter at 10 MHz, tick count in ms, display ticks."""

    def __init__(self, model, ms=5000, perf=10 ** 9, frequency=lm.PERF_FREQUENCY):
        self.model = model
        self.us = 0
        self.ms0 = ms
        self.perf0 = perf
        self.frequency = frequency
        self.sync()

    def sync(self):
        self.model.set_clock(self.perf0 + self.us * self.frequency // 10 ** 6,
                             self.ms0 + self.us // 1000, self.frequency)

    def at(self, seconds):
        """Moves the clock to a time after the start, in seconds."""
        self.us = round(seconds * 10 ** 6)
        self.sync()
        return self

    def ticks(self, count):
        for _ in range(count):
            self.model.timer_tick()


def started(name, config=None, inv_in=None, inv_out=None, inputs=None, **clock):
    model = lm.create(name, config, inv_in, inv_out)
    clk = Clock(model, **clock)
    if inputs is not None:
        model.set_inputs(inputs)
    model.sim_start()
    return model, clk


class SlowClocks(unittest.TestCase):
    def test_fixed_interval_toggles_every_interval_ticks(self):
        # the output after one tick and a step, tick after tick
        for interval, expected in ((1, "10101010"), (2, "01100110"), (3, "00111000")):
            gen, clk = started("TBTTaktgeber", {"Interval": interval})
            out = []
            for _ in range(8):
                clk.ticks(1)
                out.append(pattern(gen.step([])))
            self.assertEqual("".join(out), expected, interval)
        gen, clk = started("TBTTaktgeber", {"Interval": 20})
        outs = []
        for _ in range(40):
            clk.ticks(1)
            outs.append(pattern(gen.step([])))
        self.assertEqual(outs.index("1"), 19)      # 20 ticks: 1 s half period, 2 s period
        self.assertEqual(outs[19:40], ["1"] * 20 + ["0"])

    def test_later_runs_start_at_the_level_the_last_one_ended_with(self):
        gen, clk = started("TBTTaktgeber", {"Interval": 3})
        self.assertEqual(run(gen, [[]]), ["0"])         # a new clock starts low
        clk.ticks(3)
        self.assertEqual(run(gen, [[]]), ["1"])
        clk.ticks(2)
        gen.sim_stop()
        gen.sim_start()                                # the count restarts, the level stays
        clk.ticks(2)
        self.assertEqual(run(gen, [[]]), ["1"])
        clk.ticks(1)
        self.assertEqual(run(gen, [[]]), ["0"])

    def test_interval_lowered_below_the_count_ends_the_half_period_at_the_next_tick(self):
        gen, clk = started("TBTTaktgeber", {"Interval": 30})
        clk.ticks(20)
        self.assertEqual(run(gen, [[]]), ["0"])
        gen.set_running("Interval", 5)
        clk.ticks(1)
        self.assertEqual(run(gen, [[]]), ["1"])        # not 2^31 ticks later
        clk.ticks(4)
        self.assertEqual(run(gen, [[]]), ["1"])
        clk.ticks(1)
        self.assertEqual(run(gen, [[]]), ["0"])
        with self.assertRaises(ValueError):
            gen.set_running("Interval", 0)

    def test_adjustable_interval_from_the_period_input(self):
        cases = [(1.0, 10), (0.0, 1), (-2.0, 1), (None, 1), (5000.0, 10000), (1e9, 10000),
                 (0.25, 2), (0.75, 8), (0.04, 1), ("0,5 s", 5), (2.0, 20)]
        for f, interval in cases:
            gen, _ = started("TBTTaktgeber_ES")
            gen.step([f])
            self.assertEqual((gen.Interval, gen.close_calls), (interval, 0), f)
        # an inverted input negates the number: -1 reads 1 s
        gen, _ = started("TBTTaktgeber_ES", None, [True], [False])
        gen.step([-1.0])
        self.assertEqual(gen.Interval, 10)
        # 0.35 and 0.45 lie next to a half as doubles: a floating-point product may tie
        for f in (0.35, 0.45):
            gen, _ = started("TBTTaktgeber_ES")
            gen.step([f])
            self.assertEqual(gen.close_calls, 1, f)

    def test_adjustable_clock_writes_before_it_reads_the_period(self):
        gen, clk = started("TBTTaktgeber_ES")
        self.assertEqual(run(gen, [[1.0]]), ["0"])     # Interval 10 from now on
        clk.ticks(9)
        self.assertEqual(run(gen, [[1.0]]), ["0"])
        clk.ticks(1)
        self.assertEqual(run(gen, [[1.0]]), ["1"])

    def test_period_dropping_in_a_half_period_toggles_at_the_next_tick(self):
        gen, clk = started("TBTTaktgeber_ES")
        gen.step([100.0])                              # Interval 1000
        clk.ticks(40)
        self.assertEqual(run(gen, [[1.0]]), ["0"])     # Interval 10, 40 ticks counted
        clk.ticks(1)
        self.assertEqual(run(gen, [[1.0]]), ["1"])


class FastClocks(unittest.TestCase):
    def toggles(self, model, clk, times, inputs=()):
        """The output after a step at each time (seconds)."""
        return "".join(pattern(clk.at(t).model.step(list(inputs))) for t in times)

    def test_fixed_clock_on_the_half_period_grid(self):
        gen, clk = started("TBTHiTakt", {"Frequency": 1000})
        self.assertEqual(pattern(gen.outputs), "0")
        # steps every 0.1 ms: a toggle at every 0.5 ms
        times = [k * 0.0001 + 0.000001 for k in range(1, 21)]
        self.assertEqual(self.toggles(gen, clk, times), "00001111100000111110")
        # steps every 5 ms: toggles in every step, half the step rate
        gen, clk = started("TBTHiTakt", {"Frequency": 1000})
        self.assertEqual(self.toggles(gen, clk, [k * 0.005 for k in range(1, 7)]), "101010")

    def test_fixed_clock_keeps_its_grid_past_999_half_periods(self):
        gen, clk = started("TBTHiTakt", {"Frequency": 1000})
        out = self.toggles(gen, clk, [n * 0.0005 + 0.000001 for n in range(1, 2101)])
        self.assertEqual(out, "10" * 1050)             # one toggle per half period
        self.assertEqual(gen.StartStamp, 10 ** 9 + 2 * 999 * 5000)
        self.assertEqual(gen.HalfPeriods, 2101 - 2 * 999)
        self.assertEqual(gen.close_calls, 0)
        # the advance is the rounded span: 999 / 14 s at 10 MHz is 713571428.57 counts
        gen, clk = started("TBTHiTakt", {"Frequency": 7})
        self.toggles(gen, clk, [n / 14 + 0.000001 for n in range(1, 1000)])
        self.assertEqual(gen.StartStamp, 10 ** 9 + 713571429)

    def test_fixed_clock_tie_is_a_close_call(self):
        gen, clk = started("TBTHiTakt", {"Frequency": 1000})
        clk.at(0.0005)
        self.assertEqual(pattern(gen.step([])), "1")    # "not greater than": toggles
        self.assertEqual(gen.close_calls, 1)

    def test_voltage_controlled_clock(self):
        # 250 Hz: a toggle every 2 ms of counter time
        vco, clk = started("TBTVCO", inputs=[250.0])
        times = [k * 0.0005 + 0.000001 for k in range(1, 13)]
        self.assertEqual(self.toggles(vco, clk, times, [250.0]), "000111100001")
        # 0 Hz and less run at 0.01 Hz (50 s half period); 5000 Hz at 1000 Hz
        for f, half in ((0.0, 50.0), (-3.0, 50.0), (None, 50.0), (5000.0, 0.0005),
                        ("$64", 0.005)):
            vco, clk = started("TBTVCO", inputs=[f])
            times = [half - 0.00001, half + 0.00001]
            self.assertEqual(self.toggles(vco, clk, times, [f]), "01", f)
        # an inverted input negates: -250 reads 250 Hz
        vco, clk = started("TBTVCO", None, [True], [False])
        self.assertEqual(self.toggles(vco, clk, [0.00199, 0.00201], [-250.0]), "01")

    def test_new_frequency_acts_from_the_current_half_period(self):
        vco, clk = started("TBTVCO")
        self.assertEqual(self.toggles(vco, clk, [0.00101], [500.0]), "1")   # stamp 1 ms
        # 100 Hz now: the next toggle 5 ms after the last stamp, not 1 ms
        self.assertEqual(self.toggles(vco, clk, [0.00201, 0.00599, 0.00601], [100.0]), "110")

    def test_fast_clocks_restart_low(self):
        for name, inputs in (("TBTHiTakt", []), ("TBTVCO", [1000.0])):
            gen, clk = started(name)
            clk.at(0.0006)
            self.assertEqual(pattern(gen.step(inputs)), "1")
            gen.sim_stop()
            self.assertEqual(pattern(gen.sim_start()), "0", name)


def mono_row(e, rst=H, t=None):
    return [e, rst] if t is None else [e, t, rst]


class MonoFlops(unittest.TestCase):
    # outputs "/Q", "Q"
    def run_at(self, model, clk, rows):
        return [pattern(clk.at(t).model.step(row)) for t, row in rows]

    def test_only_a_falling_edge_of_e_triggers(self):
        mf, clk = started("TBTMonoFlop")
        self.assertEqual(pattern(mf.outputs), "10")
        self.assertEqual(self.run_at(mf, clk, [(0.1, [N, H]), (0.2, [N, H])]),
                         ["10", "10"])                      # open "|E" reads high
        mf, clk = started("TBTMonoFlop")
        self.assertEqual(self.run_at(mf, clk, [(0.1, [L, H]), (0.2, [H, H])]),
                         ["10", "10"])                      # low at the first step, rising
        self.assertEqual(self.run_at(mf, clk, [(0.5, [L, H]), (1.49, [L, H]), (1.51, [L, H])]),
                         ["01", "01", "10"])

    def test_retrigger(self):
        rows = [(0.0, mono_row(H)), (0.1, mono_row(L)), (0.6, mono_row(H)), (0.7, mono_row(L)),
                (1.15, mono_row(L)), (1.65, mono_row(L)), (1.75, mono_row(L))]
        mf, clk = started("TBTMonoFlop", {"Duration": 1.0, "Retrigger": True})
        self.assertEqual(self.run_at(mf, clk, rows),
                         ["10", "01", "01", "01", "01", "01", "10"])   # ends 1.7 s
        mf, clk = started("TBTMonoFlop", {"Duration": 1.0, "Retrigger": False})
        self.assertEqual(self.run_at(mf, clk, rows),
                         ["10", "01", "01", "01", "10", "10", "10"])   # ends 1.1 s

    def test_reset_ends_the_pulse_and_swallows_an_edge(self):
        mf, clk = started("TBTMonoFlop")
        rows = [(0.0, mono_row(H)), (0.1, mono_row(L)), (0.2, mono_row(H, L)),
                (0.3, mono_row(L, L)), (0.4, mono_row(L, H)), (0.5, mono_row(H, H))]
        self.assertEqual(self.run_at(mf, clk, rows), ["10", "01", "10", "10", "10", "10"])

    def test_zero_duration_ends_in_the_starting_step(self):
        for duration in (0.0, -1.0):
            mf, clk = started("TBTMonoFlop", {"Duration": duration})
            self.assertEqual(self.run_at(mf, clk, [(0.0, mono_row(H)), (0.0, mono_row(L))]),
                             ["10", "10"])
            self.assertEqual(mf.close_calls, 0)

    def test_dynamic_duration_from_t(self):
        mf, clk = started("TBTMonoFlopDyn")
        self.assertEqual(self.run_at(mf, clk, [(0.0, mono_row(H, t=0.0004)),
                                               (0.0, mono_row(L, t=0.0004))]), ["10", "10"])
        self.assertEqual(mf.DurationMs, 0)
        mf, clk = started("TBTMonoFlopDyn")
        rows = [(0.0, mono_row(H, t=2.5)), (0.1, mono_row(L, t=2.5)),
                (2.5999, mono_row(L, t=2.5)), (2.6001, mono_row(L, t=2.5))]
        self.assertEqual(self.run_at(mf, clk, rows), ["10", "01", "01", "10"])
        self.assertEqual(mf.DurationMs, 2500)
        # the reset is input 2; "T" follows in every step, also during a pulse
        mf, clk = started("TBTMonoFlopDyn")
        rows = [(0.0, mono_row(H, t=1.0)), (0.1, mono_row(L, t=1.0)),
                (0.3, mono_row(L, t=0.1)), (0.35, mono_row(L, t=0.1, rst=L))]
        self.assertEqual(self.run_at(mf, clk, rows), ["10", "01", "10", "10"])

    def test_a_tie_with_the_duration_is_a_close_call(self):
        mf, clk = started("TBTMonoFlop", {"Duration": 0.5})
        self.run_at(mf, clk, [(0.0, mono_row(H)), (0.1, mono_row(L)), (0.6, mono_row(L))])
        self.assertEqual((pattern(mf.outputs), mf.close_calls), ("10", 1))

    def test_edge_memory_survives_the_run_stop(self):
        mf, clk = started("TBTMonoFlop")
        mf.step(mono_row(H))
        mf.sim_stop()
        mf.sim_start()
        self.assertEqual(self.run_at(mf, clk, [(0.1, mono_row(L))]), ["01"])
        mf.sim_stop()
        self.assertEqual(pattern(mf.sim_start()), "10")
        self.assertEqual(mf.save_state(), {"Triggered": False})


class OnOffDelay(unittest.TestCase):
    def drive(self, model, clk, plan):
        """plan: (input, ticks before the step) per step; the output after each."""
        return "".join(pattern([clk.ticks(t)] and model.step([i])) for i, t in plan)

    def test_on_delay_swallows_short_pulses(self):
        dly, clk = started("TBTOnOffDelay", {"OnDelay": 10, "OffDelay": 0}, inputs=[L])
        self.assertEqual(pattern(dly.outputs), "0")
        # 0.3 s high (6 ticks), then low
        self.assertEqual(self.drive(dly, clk, [(H, 0)] + [(H, 1)] * 6 + [(L, 0)] + [(L, 1)] * 10),
                         "0" * 18)
        # 1 s high: the output follows at the tenth tick and falls with the input
        out = self.drive(dly, clk, [(H, 0)] + [(H, 1)] * 20 + [(L, 0), (L, 1)])
        self.assertEqual(out, "0" * 10 + "1" * 11 + "00")

    def test_off_delay_and_zero_delays(self):
        dly, clk = started("TBTOnOffDelay", {"OnDelay": 0, "OffDelay": 3}, inputs=[L])
        out = self.drive(dly, clk, [(H, 0), (L, 0), (L, 1), (L, 1), (L, 1), (L, 1)])
        self.assertEqual(out, "111100")
        dly, clk = started("TBTOnOffDelay", {"OnDelay": 0, "OffDelay": 0}, inputs=[L])
        self.assertEqual(self.drive(dly, clk, [(H, 0), (L, 0), (H, 2), (N, 0)]), "1011")

    def test_run_start_writes_the_input_level(self):
        dly, _ = started("TBTOnOffDelay", {"OnDelay": 10, "OffDelay": 10}, inputs=[H])
        self.assertEqual(pattern(dly.outputs), "1")
        dly, _ = started("TBTOnOffDelay", {"OnDelay": 10}, [True], [False], inputs=[N])
        self.assertEqual(pattern(dly.outputs), "0")

    def test_lowered_delay_acts_at_the_next_tick(self):
        dly, clk = started("TBTOnOffDelay", {"OnDelay": 60, "OffDelay": 60}, inputs=[L])
        self.assertEqual(self.drive(dly, clk, [(H, 0), (H, 20)]), "00")
        dly.set_running("OnDelay", 5)
        self.assertEqual(self.drive(dly, clk, [(H, 1)]), "1")
        dly.set_running("OffDelay", 2)
        self.assertEqual(self.drive(dly, clk, [(L, 0), (L, 1), (L, 1)]), "110")


class StepDelay(unittest.TestCase):
    def test_input_reaches_the_output_steps_later(self):
        for steps in (1, 3, 100):
            dly, _ = started("TBTVerzoegerung", {"Steps": steps})
            rows = [[L]] + [[H]] * (steps + 1)
            out = [dly.step(r)[0] for r in rows]
            self.assertEqual(out, [L] * (steps + 1) + [H], steps)

    def test_levels_pass_as_numbers(self):
        dly, _ = started("TBTVerzoegerung", {"Steps": 2})
        out = [dly.step([v])[0] for v in (3.3, -7.25, "12,5 V", N, 0.0, 0.0, 0.0)]
        self.assertEqual(out, [L, L, 3.3, -7.25, 12.5, H, L])

    def test_inversion_of_levels(self):
        # inverted input: 0.0 above 2.5, else 5.0 (2.5 itself is not above)
        dly, _ = started("TBTVerzoegerung", None, [True], [False])
        out = [dly.step([v])[0] for v in (3.3, 2.5, N, -1.0, 0.0)]
        self.assertEqual(out, [L, L, H, L, H])
        # inverted output: 0.0 and 5.0 swap, other values are negated
        dly, _ = started("TBTVerzoegerung", None, [False], [True])
        out = [dly.step([v])[0] for v in (3.3, 5.0, 0.0, 0.0)]
        self.assertEqual(out, [H, -3.3, L, H])

    def test_the_ring_starts_afresh(self):
        dly, _ = started("TBTVerzoegerung", {"Steps": 2})
        run(dly, [[H], [H]])
        dly.sim_stop()
        dly.sim_start()
        self.assertEqual([dly.step([H])[0] for _ in range(3)], [L, L, H])


class PowerOnResetAndGround(unittest.TestCase):
    def test_power_on_sequence(self):
        por, clk = started("TBTPowerOnReset")
        self.assertEqual(pattern(por.outputs), "1")
        times = [0.002, 0.012, 0.0129, 0.013, 0.05, 0.102, 0.103, 0.2, 5.0]
        out = "".join(pattern(clk.at(t).model.step([])) for t in times)
        self.assertEqual(out, "111" + "000" + "111")   # first step at 2 ms: more than 10 ms
        # a run stop starts the sequence again
        por.sim_stop()
        por.sim_start()
        out = "".join(pattern(clk.at(t).model.step([])) for t in (5.0, 5.011, 5.101, 5.2))
        self.assertEqual(out, "1011")

    def test_power_on_across_the_tick_count_wrap(self):
        por, clk = started("TBTPowerOnReset", ms=(1 << 32) - 5)
        out = "".join(pattern(clk.at(t).model.step([])) for t in (0.0, 0.011, 0.05, 0.101))
        self.assertEqual(out, "1001")

    def test_ground(self):
        gnd, _ = started("TBTMasse")
        self.assertEqual(pattern(gnd.outputs), "0")
        self.assertEqual(run(gnd, [[]] * 3), ["0"] * 3)
        gnd, _ = started("TBTMasse", None, [], [True])
        self.assertEqual(run(gnd, [[]]), ["1"])


# I2C inputs "SDA", "SCL", "ADR", "$WR", "CLK", "|NOW"; outputs "ERR", "BSY", "$RD",
# "/SCL", "/SDA".

def i2c(program, **config):
    config = dict({"Program": program}, **config)
    model, clk = started("TBT_I2C_Master", config)
    return model, clk


def i2c_row(sda=H, adr=80.0, wr="A", clk=N, now=H):
    return [sda, N, adr, wr, clk, now]


def i2c_run(model, rows):
    """"ERR", "BSY", "/SCL", "/SDA" after each row, as a text of 0 and 1."""
    return [pattern(out[:2] + out[3:]) for out in (model.step(row) for row in rows)]


def sent_bytes(actions):
    """The bytes a line-action list sends: data levels taken at each clock release."""
    data, bits, level = [], [], True
    for a in actions:
        if a in (2, 3):
            level = a == 3
        elif a == 1 and level is not None:
            bits.append(1 if level else 0)
    for k in range(0, len(bits) - len(bits) % 8, 8):
        data.append(int("".join(map(str, bits[k:k + 8])), 2))
    return data


class I2CMaster(unittest.TestCase):
    def setUp(self):
        lm.I2C_BUS["busy"] = False

    def queued(self, program, **row):
        """The line actions a trigger queues (an external clock keeps them waiting)."""
        m, _ = i2c(program, InternalClock=False)
        i2c_run(m, [i2c_row(**row), i2c_row(now=L, **row)])
        self.assertEqual(m.Queue[0], 3)             # the second run-start release
        return m.Queue[1:]

    def trigger(self, model, **row):
        """Idles two steps (the release actions), then a falling "|NOW" edge."""
        i2c_run(model, [i2c_row(**row), i2c_row(**row)])
        return model.step(i2c_row(now=L, **row))

    def test_write_program_queue(self):
        m = lm.create("TBT_I2C_Master", {"Program": [0, 2, 7, 3, 7, 5]})
        m.WriteData, m.WriteIndex = lm.from_byte_text("A"), 1
        actions = m.expand(0xA0)
        self.assertEqual(len(actions), 4 + 24 + 4 + 24 + 4 + 3)
        self.assertEqual(actions[:4], [3, 1, 2, 0])
        self.assertEqual(actions[4:28], [3, 1, 0, 2, 1, 0, 3, 1, 0] + [2, 1, 0] * 5)  # 0xA0
        self.assertEqual(actions[28:32], [3, 1, 12, 0])
        self.assertEqual(actions[-3:], [2, 1, 3])
        self.assertEqual(sent_bytes(actions[4:28] + actions[32:56]), [0xA0, 0x41])

    def test_address_limits_and_rounding(self):
        for adr, write in ((200.0, 0xFE), (-3.0, 0x00), (80.5, 0xA0), (81.5, 0xA4), (N, 0),
                           ("$50", 0xA0), (127.4, 0xFE)):
            self.assertEqual(sent_bytes(self.queued([2, 1], adr=adr)), [write, write + 1], adr)

    def test_data_bytes_repeat_the_last_character(self):
        self.assertEqual(sent_bytes(self.queued([3, 3, 3], wr="xy")),
                         [ord("x"), ord("y"), ord("y")])
        # a start restarts the data position; "é" is one byte
        actions = self.queued([3, 0, 3, 3], wr="éz")
        self.assertEqual(sent_bytes(actions[:24] + actions[28:]), [0xE9, 0xE9, ord("z")])
        # an empty text sends nothing
        self.assertEqual(self.queued([3, 3, 5], wr=""), [2, 1, 3])

    def test_bus_waveform_of_a_start_and_a_byte(self):
        m, _ = i2c([0, 2, 5])
        lines = []
        rows = [i2c_row()] * 2 + [i2c_row(now=L)] + [i2c_row(now=L)] * 40
        for row in rows:
            out = m.step(row)
            lines.append("%d%d" % (out[3] == H, out[4] == H))   # pulls on SCL, SDA
        # run-start release, START (SDA released, SCL released, SDA low, SCL low), then
        # 0xA0 MSB first, data set while SCL is low, then STOP; every pull is released
        expect = ["00", "00",
                  "00", "00", "01", "11"]
        for bit in (1, 0, 1, 0, 0, 0, 0, 0):
            expect += ["10", "00", "10"] if bit else ["11", "01", "11"]
        expect += ["11", "01", "00"]
        self.assertEqual(lines[:len(expect)], expect)
        self.assertEqual(i2c_run(m, [i2c_row()]), ["0000"])  # idle: BSY low, lines free

    def test_receive_with_sda_high_gives_255(self):
        m, _ = i2c([4])
        out = self.trigger(m, sda=H)
        for _ in range(26):
            out = m.step(i2c_row(sda=H))
        self.assertEqual(out[2], "\xff")
        self.assertEqual(out[1], L)
        self.assertFalse(lm.I2C_BUS["busy"])

    def test_loop_receives_loop_count_bytes(self):
        m, _ = i2c([9, 4, 6, 10], LoopCount=3, InternalClock=False)
        i2c_run(m, [i2c_row(), i2c_row(now=L)])
        self.assertEqual(len(m.Queue), 1 + 3 * (25 + 3))
        self.assertEqual(sum(1 for a in m.Queue if a == 4), 3)

    def test_acknowledge_timeout(self):
        m, clk = i2c([7, 7])
        self.trigger(m, sda=H)                      # action 3 runs in the trigger step
        clk.at(0.010)
        i2c_run(m, [i2c_row(sda=H)] * 2)            # 1, then the wait begins at 10 ms
        self.assertEqual(m.Queue[0], 12)
        out = clk.at(1.010).model.step(i2c_row(sda=H))
        self.assertEqual((out[0], m.Queue[0]), (L, 12))       # 1000 ms: not yet more
        out = clk.at(1.011).model.step(i2c_row(sda=H))
        self.assertEqual((out[0], m.Queue[0]), (H, 0))        # gave up, ERR high
        i2c_run(m, [i2c_row(sda=H)] * 3)            # 0, then 3, 1 of the second wait
        out = clk.at(1.5).model.step(i2c_row(sda=H))
        self.assertEqual((out[0], m.Queue[0]), (H, 12))       # its own 1000 ms
        out = clk.at(1.6).model.step(i2c_row(sda=L))
        self.assertEqual((out[0], m.Queue[0]), (L, 0))        # acknowledged: ERR low

    def test_second_trigger_while_busy_is_lost(self):
        m, _ = i2c([4])
        self.trigger(m)
        queued = len(m.Queue)
        i2c_run(m, [i2c_row(), i2c_row(now=L)])
        self.assertEqual(len(m.Queue), queued - 2)

    def test_external_clock(self):
        m, _ = i2c([0], InternalClock=False)
        # "CLK" unconnected reads high: one change from the low level of the run start,
        # then nothing moves
        self.assertEqual(i2c_run(m, [i2c_row()] + [i2c_row(now=L)] * 5), ["0100"] * 6)
        self.assertEqual(m.Queue, [3, 3, 1, 2, 0])
        i2c_run(m, [i2c_row(clk=c) for c in (H, H, L, L, H)])   # rising and falling edges
        self.assertEqual(m.Queue, [1, 2, 0])

    def test_empty_program_trigger_does_nothing(self):
        m, _ = i2c([])
        m.Received = "old"
        out = self.trigger(m)
        self.assertFalse(lm.I2C_BUS["busy"])
        self.assertEqual((out[1], out[2]), (L, "old"))
        # a master with a program still gets the bus afterwards
        other, _ = i2c([4])
        self.trigger(other)
        self.assertTrue(lm.I2C_BUS["busy"])


def ram_row(address, data=0, rw=H, lines=8):
    return bits_lsb_first(address, lines) + bits_lsb_first(data, 8) + [rw]


class Memories(unittest.TestCase):
    # outputs "D7" .. "D0"
    def test_sizes(self):
        for name, count, size in (("TBTRAM", 17, 256), ("TBTRAM", 25, 65536),
                                  ("TBTROM", 8, 256), ("TBTROM", 10, 1024),
                                  ("TBTROM", 16, 65536)):
            self.assertEqual(lm.create(name, {"InputCount": count}).size, size)
        self.assertEqual(lm.create("TBTRAM").size, 256)
        self.assertEqual(lm.create("TBTROM").size, 1024)
        with self.assertRaises(ValueError):
            lm.create("TBTRAM", {"InputCount": 26})
        with self.assertRaises(ValueError):
            lm.create("TBTROM", {"InputCount": 8, "Memory": [[255, "0102"]]})

    def test_write_then_read(self):
        ram, _ = started("TBTRAM")
        rows = [ram_row(3, rw=H), ram_row(3, 0x5A, rw=L), ram_row(7, 0x11, rw=L),
                ram_row(3, rw=H)]
        self.assertEqual(run(ram, rows), ["00000000"] * 3 + ["01011010"])
        self.assertEqual(ram.contents[7], 0)

    def test_no_write_without_a_falling_edge(self):
        ram, _ = started("TBTRAM", None, None, [True] * 8)
        rows = [ram_row(1, 0xFF, rw=L), ram_row(2, 0xFE, rw=L)]
        self.assertEqual([ram.step(r) for r in rows], [[L] * 8] * 2)   # not written yet
        self.assertEqual(ram.contents[1:3], bytearray(2))
        self.assertEqual(run(ram, [ram_row(1)]), ["11111111"])          # read 0, inverted

    def test_write_takes_address_and_data_of_the_falling_step(self):
        ram, _ = started("TBTRAM", {"InputCount": 25})
        big = 0xBEEF
        rows = [ram_row(big, 0x01, H, 16), ram_row(big, 0x42, L, 16),
                ram_row(big + 1, 0x43, L, 16), ram_row(big, 0, H, 16)]
        self.assertEqual(run(ram, rows)[-1], "01000010")
        self.assertEqual(ram.contents[big + 1], 0)

    def test_contents_survive_the_run_stop(self):
        ram, _ = started("TBTRAM", {"InputCount": 17, "Memory": [[0, "A5"]]})
        run(ram, [ram_row(9), ram_row(9, 0x77, L)])
        ram.sim_stop()
        ram.sim_start()
        self.assertEqual(run(ram, [ram_row(9), ram_row(0)]), ["01110111", "10100101"])

    def test_rom_follows_the_address_in_the_same_step(self):
        rom, _ = started("TBTROM", {"InputCount": 8, "Memory": [[0, "0180"], [255, "FF"]]})
        rows = [bits_lsb_first(a, 8) for a in (1, 0, 255, 2)]
        self.assertEqual(run(rom, rows), ["10000000", "00000001", "11111111", "00000000"])
        self.assertEqual(run(new("TBTROM"), [[N] * 10]), ["00000000"])

    def test_content_file_pairs(self):
        cases = [("12 34 56", "123456"), ("$FF", "FF"), ("0x1F", "1F"), ("ab", ""),
                 ("ABC", "AB"), ("A B", ""), ("0A1B2", "0A1B"), ("A\r\nB", ""),
                 ("5A\r\nC3\r\n", "5AC3"), ("5A\nC3\rE1", "5AC3E1"), ("", ""),
                 ("x0Fy", "0F"), ("\u00e9AA", "AA")]
        for text, data in cases:
            self.assertEqual(lm.import_hex(text, 256).hex().upper(), data, text)
        self.assertEqual(len(lm.import_hex("00 " * 300, 256)), 256)

    def test_auto_load_at_every_start_and_stop(self):
        config = {"InputCount": 17, "Memory": [[0, "EEEE"], [200, "77"]], "AutoLoad": True,
                  "ContentFile": "a.hex"}
        ram = lm.create("TBTRAM", config)
        ram.files = {"a.hex": "01\r\n02\r\n"}
        ram.sim_start()
        self.assertEqual(run(ram, [ram_row(1), ram_row(1, 0x99, L), ram_row(1), ram_row(200)]),
                         ["00000010", "00000010", "10011001", "00000000"])
        ram.sim_stop()      # the file again: what the run wrote is gone
        ram.sim_start()
        self.assertEqual(run(ram, [ram_row(1)]), ["00000010"])
        # a file that cannot be opened clears the memory
        rom = lm.create("TBTROM", {"InputCount": 8, "Memory": [[5, "AA"]], "AutoLoad": True,
                                   "ContentFile": "gone.hex"})
        rom.sim_start()
        self.assertEqual(rom.contents[:256], bytearray(256))
        # without AutoLoad the contents stay
        rom = lm.create("TBTROM", {"InputCount": 8, "Memory": [[5, "AA"]],
                                   "ContentFile": "gone.hex"})
        rom.sim_start()
        self.assertEqual(rom.contents[5], 0xAA)

    def test_memory_runs(self):
        data = bytearray(64)
        data[0:2] = b"\x01\x02"
        data[5] = 3
        data[40] = 0xFF
        self.assertEqual(lm.memory_runs(data), [[0, "0102000000" + "03"], [40, "FF"]])
        rom = lm.create("TBTROM", {"InputCount": 8, "Memory": lm.memory_runs(data)})
        self.assertEqual(rom.contents[:64], data)


class GeneratedVectors(unittest.TestCase):
    """Generates the vectors of GROUP_ARGS once with seed 7, into a temporary folder."""
    FILE_NAME = ""
    GROUP_ARGS = []

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.path = os.path.join(cls.tmp.name, cls.FILE_NAME)
        generate_quietly([cls.path, "7"] + cls.GROUP_ARGS)
        cls.records = read_records(cls.path)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()


class Vectors(GeneratedVectors):
    FILE_NAME = "vectors.jsonl"

    def test_every_class_and_a_valid_shape(self):
        self.assertEqual({r["class"] for r in self.records}, set(lm.CLASSES))
        for r in self.records:
            n_in, n_out = len(r["input_inverted"]), len(r["output_inverted"])
            for s in r["steps"]:
                self.assertEqual(len(s["in"]), n_in)
                self.assertEqual(len(s["out"]), n_out)
                self.assertTrue(all(v in (0.0, 5.0) for v in s["out"]))
            # an input keeps its kind (number, text or unconnected) through a scenario
            for i in range(n_in):
                kinds = {type(s["in"][i]) for s in r["steps"]}
                self.assertEqual(len(kinds), 1, r["class"])

    def test_replay_gives_the_same_outputs(self):
        for r in self.records:
            model = lm.create(r["class"], r["config"], r["input_inverted"],
                              r["output_inverted"])
            model.prepare_run()
            model.sim_start()
            for s in r["steps"]:
                self.assertEqual(model.step(s["in"]), s["out"], r["class"])

    def test_deterministic_per_seed(self):
        again = os.path.join(self.tmp.name, "again.jsonl")
        other = os.path.join(self.tmp.name, "other.jsonl")
        generate_quietly([again, "7"], [other, "8"])
        with open(self.path, "rb") as a, open(again, "rb") as b, open(other, "rb") as c:
            first = a.read()
            self.assertEqual(first, b.read())
            self.assertNotEqual(first, c.read())


def replay_clocked(record):
    """Replays a scenario of the clocked group as the vector file describes it; the
    outputs after the run start and after every step."""
    model = lm.create(record["class"], record["config"], record["input_inverted"],
                      record["output_inverted"])
    if "files" in record:
        model.files = record["files"]
    clock = record["clock"]
    model.set_clock(clock["perf"], clock["ms"], clock["perf_frequency"])
    model.set_inputs(record["start_in"])
    model.prepare_run()
    start = model.sim_start()
    outputs = []
    for s in record["steps"]:
        model.set_clock(s["perf"], s["ms"])
        model.set_inputs(s["in"])
        if s.get("restart"):
            model.sim_stop()
            model.sim_start()
        for field, value in s.get("config", {}).items():
            model.set_running(field, value)
        for _ in range(s["ticks"]):
            model.timer_tick()
        outputs.append(model.step(s["in"]))
    return start, outputs


class LiteralTaktgeber(lm.TBTTaktgeber):
    """The clock that restarts its count only when it equals Interval."""
    def timer_tick(self):
        self.TickCount += 1
        if self.TickCount == self.Interval:
            self.State = not self.State
            self.TickCount = 0


class LiteralOnOffDelay(lm.TBTOnOffDelay):
    """The delay that restarts its count only when it equals the delay."""
    def timer_tick(self):
        self.TickCount += 1
        delay = self.OnDelay if self.Rising else self.OffDelay
        if self.TickCount == delay or delay == 0:
            self.TickCount = 0
            self.State = self.Rising
            self.dout(0, self.Rising)


class ClockedVectors(GeneratedVectors):
    FILE_NAME = "clocked.jsonl"
    GROUP_ARGS = ["clocked"]

    def test_every_class_and_a_valid_shape(self):
        self.assertEqual({r["class"] for r in self.records}, set(lm.CLOCKED_CLASSES))
        for r in self.records:
            n_in, n_out = len(r["input_inverted"]), len(r["output_inverted"])
            text_out = [r["class"] == "TBT_I2C_Master" and i == lm.RD for i in range(n_out)]
            levels_only = r["class"] != "TBTVerzoegerung"
            self.assertEqual(len(r["start_in"]), n_in)
            last_perf = r["clock"]["perf"]
            for s in [{"in": r["start_in"], "out": r["start_out"]}] + r["steps"]:
                self.assertEqual(len(s["in"]), n_in)
                self.assertEqual(len(s["out"]), n_out)
                for v, text in zip(s["out"], text_out):
                    self.assertIsInstance(v, str if text else float)
                    if levels_only and not text:
                        self.assertIn(v, (0.0, 5.0))
            for s in r["steps"]:
                self.assertGreaterEqual(s["perf"], last_perf)
                self.assertTrue(0 <= s["ms"] < 1 << 32 and s["ticks"] >= 0)
                last_perf = s["perf"]
            for i in range(n_in):
                kinds = {type(s["in"][i]) for s in r["steps"]} | {type(r["start_in"][i])}
                self.assertEqual(len(kinds), 1, r["class"])

    def test_replay_gives_the_same_outputs(self):
        for r in self.records:
            start, outputs = replay_clocked(r)
            self.assertEqual(start, r["start_out"], r["class"])
            self.assertEqual(outputs, [s["out"] for s in r["steps"]], r["class"])

    def test_vectors_tell_the_mended_counts_from_the_literal_ones(self):
        for name, literal in (("TBTTaktgeber", LiteralTaktgeber),
                              ("TBTOnOffDelay", LiteralOnOffDelay)):
            lowered = [r for r in self.records
                       if r["class"] == name and any("config" in s for s in r["steps"])]
            self.assertTrue(lowered, name)
            saved = lm.CLOCKED_CLASSES[name]
            lm.CLOCKED_CLASSES[name] = literal
            try:
                for r in lowered:
                    _, outputs = replay_clocked(r)
                    self.assertNotEqual(outputs, [s["out"] for s in r["steps"]], name)
            finally:
                lm.CLOCKED_CLASSES[name] = saved

    def test_edge_cases_are_among_the_vectors(self):
        def scenarios(name, **config):
            return [r for r in self.records if r["class"] == name
                    and all(r["config"].get(k) == v for k, v in config.items())]
        # the fast clock passes its 999th half period
        self.assertTrue(any(len(r["steps"]) > 2000 for r in scenarios("TBTHiTakt")))
        # a run stop and start inside a scenario, for every class
        for name in lm.CLOCKED_CLASSES:
            self.assertTrue(any(s.get("restart") for r in scenarios(name) for s in r["steps"]),
                            name)
        # the I2C master: received text, an acknowledge timeout, the empty program
        i2c = scenarios("TBT_I2C_Master")
        received = {s["out"][lm.RD] for r in i2c for s in r["steps"]}
        self.assertIn("\xff", received)
        self.assertTrue(any(len(t) >= 2 and t != "\xff\xff" for t in received))
        self.assertTrue(any(r["output_inverted"][lm.ERR] is False and
                            any(s["out"][lm.ERR] == 5.0 for s in r["steps"]) for r in i2c))
        self.assertTrue(scenarios("TBT_I2C_Master", Program=[]))
        # content files: read, too long, too short, odd lines, and one that cannot be opened
        loaded = [r for r in self.records if r["config"].get("AutoLoad")]
        self.assertEqual({r["class"] for r in loaded}, {"TBTRAM", "TBTROM"})
        self.assertTrue(any(r["files"] == {} for r in loaded))
        self.assertTrue(any(s.get("restart") for r in loaded if r["class"] == "TBTRAM"
                            for s in r["steps"]))
        # the power-on reset across the wrap of the tick count
        self.assertTrue(any(r["clock"]["ms"] > (1 << 32) - 1000
                            for r in scenarios("TBTPowerOnReset")))

    def test_deterministic_per_seed(self):
        again = os.path.join(self.tmp.name, "again.jsonl")
        generate_quietly([again, "7", "clocked"])
        with open(self.path, "rb") as a, open(again, "rb") as b:
            self.assertEqual(a.read(), b.read())


def main():
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    runner = unittest.TextTestRunner(verbosity=1)
    result = runner.run(suite)
    failed = len(result.failures) + len(result.errors)
    passed = result.testsRun - failed - len(result.skipped)
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
