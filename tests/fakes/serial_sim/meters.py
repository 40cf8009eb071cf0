"""The measuring instruments of the serial meter tests, as a model table of serial_sim.py.

Each model: the request it answers (None: it sends unasked), the seconds between unasked
readings, and its reading as bytes, made from the values the simulator was given.
"""

STX = b"\x02"
ESC_P = b"\x1bP\r\n"


def fixed(value, width, decimals):
    return f"{value:{width}.{decimals}f}"[:width]


def gdm(v):
    # Two displays between STX bytes: characters 3-8 and 15-20 numbers, 9-12 and 21-24 units.
    return STX + ("DC" + fixed(v[0], 6, 3) + "V   " + "  " + fixed(v[1], 6, 2) + "Hz  ").encode()


def lx1108(v):
    # 16 characters: 5th "5" for lux, 7th the range ("1": one decimal), 12th-15th the digits;
    # a reading the display cannot hold shows 18h in every digit.
    tenths = round(v[0] * 10)
    digits = b"\x18" * 4 if not 0 <= tenths <= 9999 else f"{tenths:04d}".encode()
    return b"\x02" + b"400" + b"5" + b"0" + b"1" + b"0000" + digits + b"\r"


def sartorius(v):
    # Sign, blank, 8-character number, blank, unit, CR LF.
    sign = "-" if v[0] < 0 else "+"
    return f"{sign} {abs(v[0]):8.2f} g  \r\n".encode()


def metex(v):
    # One 14-character line per value channel.
    return f"DC {fixed(v[0], 6, 3)}   V\r".encode()


def hygrometer(v):
    # Temperature up to its C in characters 1-9, humidity up to its % in characters 8-15.
    return f"T{v[0]:4.1f}C  {v[1]:4.1f}%\r\n".encode()


def anemometer(v):
    # Characters 1-7 the second channel, its unit prefix in the 7th (blank: none), 9-16 the first.
    return f"{v[1]:6.1f} {v[0]:9.1f}\r\n".encode()


def thermometer(v):
    return f"{v[0]:7.1f}C ".encode() + f"{v[1]:12.1f}C ".encode() + b"\r\n"


def manometer(v):
    return f"P= {v[0]:.1f} mbar\r\n".encode()


MODELS = {
    "gdm": (None, 0.1, gdm),
    "lx1108": (None, 0.25, lx1108),
    "sartorius": (ESC_P, None, sartorius),
    "metex": (b"D", None, metex),
    "hygrometer": (None, 1.0, hygrometer),
    "anemometer": (None, 1.0, anemometer),
    "thermometer": (None, 1.0, thermometer),
    "manometer": (None, 1.0, manometer),
}
