"""Writes a hand-made scope or analyser component record, field by field, to standard output.

usage: instrument_records.py scope|analyser VERSION
"""
import math
import struct
import sys

VA_INT8, VA_INT16, VA_INT32, VA_EXTENDED, VA_STRING, VA_FALSE, VA_TRUE = 2, 3, 4, 5, 6, 8, 9


def integer(v):
    if -128 <= v <= 127:
        return struct.pack('<Bb', VA_INT8, v)
    if -32768 <= v <= 32767:
        return struct.pack('<Bh', VA_INT16, v)
    return struct.pack('<Bi', VA_INT32, v)


def boolean(v):
    return bytes([VA_TRUE if v else VA_FALSE])


def extended(v):
    if v == 0:
        return bytes([VA_EXTENDED]) + bytes(10)
    m, e = math.frexp(abs(v))
    mantissa = int(m * (1 << 64))
    exponent = e - 1 + 16383 + (0x8000 if v < 0 else 0)
    return bytes([VA_EXTENDED]) + struct.pack('<QH', mantissa, exponent)


def string(s):
    data = s.encode('cp1252')
    return struct.pack('<BB', VA_STRING, len(data)) + data


def short_string(s, capacity):
    data = s.encode('cp1252')
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def base(version, inputs):
    out = integer(0) + integer(100) + integer(60) + integer(inputs) + integer(0) + boolean(False)
    if version >= 3:
        out += boolean(False) * inputs
    if version >= 40:
        out += boolean(False) + string('Messung')
    return out


def print_settings():
    out = b''.join(integer(v) for v in (11, 12, 13, 14, 80))
    out += extended(1.5) + string('Kopf')
    out += boolean(True) + boolean(False) + boolean(True)
    out += integer(7) + integer(1) + integer(2) + string('eins') + string('zwei')
    return out


def scope(version):
    out = base(version, 3)
    out += b''.join(integer(v) for v in (5, 6, 300, 200, 6, 3))
    out += boolean(False) + extended(1.25)
    out += b''.join(integer(v) for v in (18, 20, 2))
    if version > 39:
        out += print_settings()
    return out


def analyser(version):
    out = base(version, 10)
    block = b''.join(short_string('Kanal%d' % i, 30) for i in range(8))
    block += bytes([0, 1, 0]) + struct.pack('<hh', 3, 4) + bytes([0]) + struct.pack('<hh', 70, 80)
    assert len(block) == 260
    out += block
    if version >= 3:
        out += integer(5) + integer(350) + integer(250) + boolean(True)
        out += b''.join(struct.pack('<I', 0x0000FF + i) for i in range(8))
    if version >= 40:
        out += print_settings()
    return out


kind, version = sys.argv[1], int(sys.argv[2])
sys.stdout.buffer.write(scope(version) if kind == 'scope' else analyser(version))
