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


class Vectors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.path = os.path.join(cls.tmp.name, "vectors.jsonl")
        with open(os.devnull, "w") as quiet:
            saved, sys.stdout = sys.stdout, quiet
            try:
                gen_logic_vectors.main(["gen", cls.path, "7"])
            finally:
                sys.stdout = saved
        with open(cls.path, encoding="utf-8") as f:
            cls.records = [json.loads(line) for line in f]

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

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
        with open(os.devnull, "w") as quiet:
            saved, sys.stdout = sys.stdout, quiet
            try:
                gen_logic_vectors.main(["gen", again, "7"])
                gen_logic_vectors.main(["gen", other, "8"])
            finally:
                sys.stdout = saved
        with open(self.path, "rb") as a, open(again, "rb") as b, open(other, "rb") as c:
            first = a.read()
            self.assertEqual(first, b.read())
            self.assertNotEqual(first, c.read())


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
