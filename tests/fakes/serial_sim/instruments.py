"""Serial instruments and sensors as a model table of serial_sim.py.

hygrosens_weather: a HYGROSENS weather transmitter sending, unasked every 0.2 s, air
temperature (value 1, degrees) and relative humidity (value 2, percent) as "V" lines: "V",
two hexadecimal digits of the channel, four of the value (hundredths of a degree, signed;
half-hundredths of a percent), CR.

lcr4080: the LCR 4080 meter answering "N" CR LF with a 37-character record and CR LF: capacity
mode, Q sub mode, 1 kHz, the main value (value 1, nanofarad) as five digits in range 1 (two
before the point), all status characters blank.
"""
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


MODELS = {"hygrosens_weather": HygrosensWeather, "lcr4080": Lcr4080}
