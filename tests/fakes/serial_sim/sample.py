"""Sample models of serial_sim.py, for the simulator's own tests.

register: one number. "VAL?\\r" answers "VAL=<n>\\r\\n", "SET<n>\\r" stores n and answers
"OK\\r\\n"; `set value N` stores it from the test.
"""
import re

from serial_sim import TableModel


def store(model, match):
    model.state["value"] = int(match[1])
    return b"OK\r\n"


class Register(TableModel):
    STATE = {"value": 0}
    REQUESTS = (
        (b"VAL?\r", lambda m, _: f"VAL={m.state['value']}\r\n".encode()),
        (re.compile(rb"SET(-?\d+)\r"), store),
    )


MODELS = {"register": Register}
