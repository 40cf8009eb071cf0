"""Serial instruments and sensors as a model table of serial_sim.py.

hygrosens_weather: a HYGROSENS weather transmitter sending, unasked every 0.2 s, air
temperature (value 1, degrees) and relative humidity (value 2, percent) as "V" lines: "V",
two hexadecimal digits of the channel, four of the value (hundredths of a degree, signed;
half-hundredths of a percent), CR.

lcr4080: the LCR 4080 meter answering "N" CR LF with a 37-character record and CR LF: capacity
mode, Q sub mode, 1 kHz, the main value (value 1, nanofarad) as five digits in range 1 (two
before the point), all status characters blank.

digi35: the DIGI 35 CPU power supply, which takes its commands and answers nothing.

lps305: the MOTECH LPS-305 power supply answering "VOUT1" and "VOUT2" (keys v1, v2) and "STATUS"
(key status) CR with the value and CR LF, every other command with "OK" CR LF.

htronic: the H-TRONIC A/D module answering "s9" with its eight channels, the values 1 .. 8 as
10-bit codes (missing ones 0), each in two bytes high byte first, and one unused byte.
"""
import re

from serial_sim import Model, TableModel


def hex16(v):
    return f"{int(round(v)) & 0xFFFF:04X}"


class HygrosensWeather(Model):
    period = 0.2

    def unasked(self):
        temperature, humidity = self.values[0], self.values[1]
        return f"V01{hex16(temperature * 100)}\rV02{hex16(humidity * 200)}\r".encode()


def lcr_record(values):
    main = f"{int(round(values[0] * 1000)) % 100000:05d}"
    return ("CQAPA" + main + "1" + "00001" + " " + "00001" + "00001" + " " * 10).encode() + b"\r\n"


class Lcr4080(TableModel):
    REQUESTS = ((b"N\r\n", lambda m, _: lcr_record(m.values)),)


class Digi35(Model):
    pass


def htronic_packet(values):
    codes = [int(v) & 0x3FF for v in values[:8]] + [0] * 8
    return b"".join(bytes([code >> 8, code & 0xFF]) for code in codes[:8]) + b"\0"


class HTronic(TableModel):
    REQUESTS = ((b"s9", lambda m, _: htronic_packet(m.values)),)


class Lps305(TableModel):
    STATE = {"v1": 0.0, "v2": 0.0, "status": 0}
    REQUESTS = (
        (b"VOUT1\r", lambda m, _: f"{m.state['v1']:.3f}\r\n".encode()),
        (b"VOUT2\r", lambda m, _: f"{m.state['v2']:.3f}\r\n".encode()),
        (b"STATUS\r", lambda m, _: f"{m.state['status']}\r\n".encode()),
        (re.compile(rb"[A-Z]+[0-9]*( [0-9.]+)?\r"), lambda m, _: b"OK\r\n"),
    )


MODELS = {"hygrosens_weather": HygrosensWeather, "lcr4080": Lcr4080, "digi35": Digi35,
          "htronic": HTronic, "lps305": Lps305}
