"""The I/O modules and relay cards of the serial module tests, as a model table of serial_sim.py.

Each model answers as its module does; `set KEY VALUE` changes the inputs it shows:

usb_io24   "!" letter dir sets a port's directions (a set bit an input; all inputs at power-up),
           letter value writes a port's output latch, a lower-case letter asks for the levels of a
           port's lines: the latch on its output lines, what is applied on its input lines (keys
           a, b, c). With loop 1 (the default) port A's lines are applied to B and C, as with a
           cable from A to the others, so that what was written to A reads back there only when
           A's lines were made outputs.
io88       STX "I" ETX answers STX "I" data ETX (key inputs; 2, 3 and 5 escaped), STX "o" ... ETX
           is taken silently.
m232       SOH "W" hh CR answers ACK, SOH "w" CR the lines (key lines) in two hex digits and ACK,
           SOH "a" c CR channel c (keys an0 .. an5) in three hex digits and ACK.
csi7002    SOH "A" .. EOT answers EOT, SOH "DE" EOT answers SOH, the inputs (key inputs, DLE
           escaped), EOT.
pcio16     like csi7002 with "C", "FG" and "SR", 16-bit inputs, its own escapes.
sios       0x10 d and 0x40/0x41 v are taken silently, 0x20 answers the inputs (key inputs), "0" ..
           "3" the analog channel (keys ai0 .. ai3).
compulab   0x48 d taken, 0x40 answers inputs, ":" answers aib, "<" answers aia.
ft         two or three command bytes answer the inputs and an analog value (keys e, e2, ex, ey:
           ex after 0xC5/0xC6, ey after 0xC9/0xCA, as the interface alternates).
dlp_io8    "\\" and the outputs are taken silently, an analog read "Z" .. "," answers channel 1 .. 8
           (keys ch1 .. ch8) in two bytes, high byte first.
relays     a card that is only written (Conrad, K8056, USB relay card): nothing is answered.
freq       the USB frequency counter module: each 5-byte request answers 30 bytes, the count (key
           count) little-endian in bytes 10 .. 13 at gate code 0, the first A/D value (key ad1)
           high byte first in bytes 16 and 17.
"""
import re

from serial_sim import Model, TableModel

STX, ETX, ESC = 0x02, 0x03, 0x05
SOH, EOT, DLE, ACK, CR = 0x01, 0x04, 0x10, 0x06, 0x0D


class UsbIo24(TableModel):
    STATE = {"a": 0, "b": 0, "c": 0, "loop": 1}
    REQUESTS = (
        (re.compile(rb"!([ABC])(.)", re.S), lambda m, g: m.direct(g)),
        (re.compile(rb"([ABC])(.)", re.S), lambda m, g: m.write(g)),
        (re.compile(rb"([abc])"), lambda m, g: m.read(g)),
    )

    def __init__(self, values):
        super().__init__(values)
        self.inputs = {"A": 0xFF, "B": 0xFF, "C": 0xFF}
        self.latch = {"A": 0, "B": 0, "C": 0}

    def direct(self, match):
        self.inputs[match[1].decode()] = match[2][0]
        return b""

    def write(self, match):
        self.latch[match[1].decode()] = match[2][0]
        return b""

    def lines(self, port):
        applied = self.state[port.lower()] & 0xFF
        if self.state["loop"] and port != "A":
            applied = self.lines("A")
        return (self.latch[port] & ~self.inputs[port] | applied & self.inputs[port]) & 0xFF

    def read(self, match):
        return bytes([self.lines(match[1].decode().upper())])


def io88_escaped(value):
    return bytes([ESC, 0x10 + value]) if value in (STX, ETX, ESC) else bytes([value])


class Io88(TableModel):
    STATE = {"inputs": 0}
    REQUESTS = (
        (bytes([STX]) + b"I" + bytes([ETX]),
         lambda m, _: bytes([STX]) + b"I" + io88_escaped(m.state["inputs"] & 0xFF) + bytes([ETX])),
        (re.compile(rb"\x02o(\x05.|[^\x05])\x03", re.S), lambda m, _: b""),
    )


class M232(TableModel):
    STATE = {"lines": 0, "an0": 0, "an1": 0, "an2": 0, "an3": 0, "an4": 0, "an5": 0}
    REQUESTS = (
        (re.compile(rb"\x01W[0-9A-F]{2}\r"), lambda m, _: bytes([ACK])),
        (b"\x01w\r", lambda m, _: f"{m.state['lines'] & 0xFF:02X}".encode() + bytes([ACK])),
        (re.compile(rb"\x01a([0-5])\r"),
         lambda m, g: f"{m.state['an' + g[1].decode()] & 0x3FF:03X}".encode() + bytes([ACK])),
        (b"\x01M0\r", lambda m, _: b""),
    )


def elv_escaped(values, substitutes):
    out = b""
    for v in values:
        out += bytes([DLE, substitutes[v]]) if v in substitutes else bytes([v])
    return out


class Csi7002(TableModel):
    STATE = {"inputs": 0}
    SUBSTITUTES = {0x01: 0x11, 0x04: 0x14, 0x10: 0x20}
    SET = re.compile(rb"\x01A(\x10.|[^\x10])(\x10.|[^\x10])\x04", re.S)
    READ = b"\x01DE\x04"

    def inputs(self):
        return [self.state["inputs"] & 0xFF]

    @property
    def REQUESTS(self):
        return (
            (self.SET, lambda m, _: bytes([EOT])),
            (self.READ, lambda m, _: bytes([SOH]) + elv_escaped(m.inputs(), m.SUBSTITUTES)
             + bytes([EOT])),
        )


class PcIo16(Csi7002):
    SUBSTITUTES = {0x01: 0x81, 0x04: 0x84, 0x10: 0x90}
    SET = re.compile(rb"\x01C(\x10.|[^\x10])(\x10.|[^\x10])(\x10.|[^\x10])\x04|\x01SR\x04", re.S)
    READ = b"\x01FG\x04"

    def inputs(self):
        return [self.state["inputs"] & 0xFF, (self.state["inputs"] >> 8) & 0xFF]


class Sios(TableModel):
    STATE = {"inputs": 0, "ai0": 0, "ai1": 0, "ai2": 0, "ai3": 0}
    REQUESTS = (
        (re.compile(rb"[\x10\x40\x41].", re.S), lambda m, _: b""),
        (b"\x20", lambda m, _: bytes([m.state["inputs"] & 0xFF])),
        (re.compile(rb"([0-3])"), lambda m, g: bytes([m.state["ai" + g[1].decode()] & 0xFF])),
    )


class CompuLab(TableModel):
    STATE = {"inputs": 0, "aia": 0, "aib": 0}
    REQUESTS = (
        (re.compile(rb"\x48.", re.S), lambda m, _: b""),
        (b"\x40", lambda m, _: bytes([m.state["inputs"] & 0xFF])),
        (b":", lambda m, _: bytes([m.state["aib"] & 0xFF])),
        (b"<", lambda m, _: bytes([m.state["aia"] & 0xFF])),
    )


class Fischertechnik(TableModel):
    STATE = {"e": 0, "e2": 0, "ex": 0, "ey": 0}
    REQUESTS = (
        (re.compile(rb"([\xc6\xca])(.)(.)", re.S), lambda m, g: m.answer(g[1][0], True)),
        (re.compile(rb"([\xc5\xc9])(.)", re.S), lambda m, g: m.answer(g[1][0], False)),
    )

    def answer(self, command, extension):
        value = self.state["ey" if command in (0xC9, 0xCA) else "ex"] & 0x3FF
        head = bytes([self.state["e"] & 0xFF])
        if extension:
            head += bytes([self.state["e2"] & 0xFF])
        return head + bytes([value >> 8, value & 0xFF])


class DlpIo8(TableModel):
    STATE = {f"ch{n}": 0 for n in range(1, 9)}
    READS = b"ZXCVBNM,"
    REQUESTS = (
        (re.compile(rb"([ZXCVBNM,])"),
         lambda m, g: (m.state[f"ch{m.READS.index(g[1]) + 1}"] & 0x3FF).to_bytes(2, "big")),
    )


class FrequencyCounter(TableModel):
    STATE = {"count": 0, "ad1": 0}
    REQUESTS = ((re.compile(rb".{5}", re.S), lambda m, _: m.reply()),)

    def reply(self):
        reply = bytearray(30)
        reply[10:14] = (self.state["count"] & 0xFFFFFFFF).to_bytes(4, "little")
        reply[16:18] = (self.state["ad1"] & 0x3FF).to_bytes(2, "big")
        return bytes(reply)


class Relays(Model):
    pass


MODELS = {
    "usb_io24": UsbIo24,
    "io88": Io88,
    "m232": M232,
    "csi7002": Csi7002,
    "pcio16": PcIo16,
    "sios": Sios,
    "compulab": CompuLab,
    "ft": Fischertechnik,
    "dlp_io8": DlpIo8,
    "relays": Relays,
    "freq": FrequencyCounter,
}
