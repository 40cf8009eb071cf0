"""Serial instruments and sensors as a model table of serial_sim.py.

hygrosens_weather: a HYGROSENS weather transmitter sending, unasked every 0.2 s, air
temperature (value 1, degrees) and relative humidity (value 2, percent) as "V" lines: "V",
two hexadecimal digits of the channel, four of the value (hundredths of a degree, signed;
half-hundredths of a percent), CR.

lcr4080: the LCR 4080 meter answering "N" CR LF with a 37-character record and CR LF: capacity
mode, Q sub mode, 1 kHz, the main value (value 1, nanofarad) as five digits in range 1 (two
before the point), the sub value (value 2) as four digits in range 1 (three before the point),
all status characters blank. With key mode "R", resistance mode: the main value in kilohms, in
range 3 (two before the point).

digi35: the DIGI 35 CPU power supply, which takes its commands and answers nothing.

lps305: the MOTECH LPS-305 power supply answering "VOUT1" and "VOUT2" (keys v1, v2) and "STATUS"
(key status) CR with the value and CR LF; it takes its other commands without an answer. A line
set as key once (hex) answers the next query instead of the value.

mxg9810a: the MXG-9810A frequency counter answering "D" with a 23-character record and CR: the
frequency (value 1, kilohertz), channel A, gate time 5, frequency mode, hold, attenuator. A line
set as key once (hex) answers the next request instead of the record.

p500: the P 500 thermometer answering "A" with its temperature (value 1) with a decimal comma
and CR LF.

htronic: the H-TRONIC A/D module answering "s9" with its eight channels, the values 1 .. 8 as
10-bit codes (missing ones 0), each in two bytes high byte first, and one unused byte.
"""

from serial_sim import Model, TableModel


def hex16(v):
    return f"{int(round(v)) & 0xFFFF:04X}"


class HygrosensWeather(Model):
    period = 0.2

    def unasked(self):
        temperature, humidity = self.values[0], self.values[1]
        return f"V01{hex16(temperature * 100)}\rV02{hex16(humidity * 200)}\r".encode()


def lcr_record(m):
    main = f"{int(round(m.values[0] * 1000)) % 100000:05d}"
    sub = f"{int(round(m.values[1] * 10)) % 10000:04d}"
    mode, main_range = ("R", "3") if m.state["mode"] == "R" else ("C", "1")
    return (mode + "QAPA" + main + main_range + sub + "1" + " " + "00001" + "00001"
            + " " * 10).encode() + b"\r\n"


class Lcr4080(TableModel):
    STATE = {"mode": "C"}
    REQUESTS = ((b"N\r\n", lambda m, _: lcr_record(m)),)


class Digi35(Model):
    pass


def htronic_packet(values):
    codes = [int(v) & 0x3FF for v in values[:8]] + [0] * 8
    return b"".join(bytes([code >> 8, code & 0xFF]) for code in codes[:8]) + b"\0"


class HTronic(TableModel):
    REQUESTS = ((b"s9", lambda m, _: htronic_packet(m.values)),)


def once(answer):
    """An answer that gives way, once, to the line set as the model's key once."""

    def answering(m, match):
        line = m.state["once"]
        if line:
            m.state["once"] = b""
            return line
        return answer(m, match)

    return answering


class Lps305(TableModel):
    STATE = {"v1": 0.0, "v2": 0.0, "status": 0, "once": b""}
    REQUESTS = (
        (b"VOUT1\r", once(lambda m, _: f"{m.state['v1']:.3f}\r\n".encode())),
        (b"VOUT2\r", once(lambda m, _: f"{m.state['v2']:.3f}\r\n".encode())),
        (b"STATUS\r", once(lambda m, _: f"{m.state['status']}\r\n".encode())),
    )


class Mxg9810a(TableModel):
    STATE = {"once": b""}
    REQUESTS = ((b"D", once(lambda m, _: (f"{m.values[0]:.2f}".rjust(10) + "K  A 05FRQHA \r")
                              .encode())),)


class P500(TableModel):
    REQUESTS = ((b"A", lambda m, _: f"{m.values[0]:.1f}".replace(".", ",").encode() + b"\r\n"),)


MODELS = {"hygrosens_weather": HygrosensWeather, "lcr4080": Lcr4080, "digi35": Digi35,
          "htronic": HTronic, "lps305": Lps305,
          "mxg9810a": Mxg9810a, "p500": P500}
