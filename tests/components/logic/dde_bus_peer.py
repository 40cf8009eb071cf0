"""Another program's DDE service on the session bus, for the tests.

dde_bus_peer.py SERVICE TOPIC ITEM=TEXT ...  owns org.kalvoran.DDE.SERVICE, serves the items
under /TOPIC, prints READY once the name is owned and POKE item text for each poke. A line
"set ITEM TEXT" on standard input changes an item and sends the Changed signal.
"""
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

IFACE = "org.kalvoran.DDE"
XML = """<node><interface name='org.kalvoran.DDE'>
<method name='Request'><arg name='item' type='s' direction='in'/>
<arg name='text' type='s' direction='out'/></method>
<method name='Advise'><arg name='item' type='s' direction='in'/>
<arg name='text' type='s' direction='out'/></method>
<method name='Poke'><arg name='item' type='s' direction='in'/>
<arg name='text' type='s' direction='in'/></method>
<signal name='Changed'><arg name='item' type='s'/><arg name='text' type='s'/></signal>
</interface></node>"""

service, topic = sys.argv[1], sys.argv[2]
items = dict(a.split("=", 1) for a in sys.argv[3:])
path = "/" + topic
state = {}


def on_call(conn, sender, obj, iface, method, params, inv):
    if method in ("Request", "Advise"):
        item = params.unpack()[0]
        if item in items:
            inv.return_value(GLib.Variant("(s)", (items[item],)))
        else:
            inv.return_dbus_error(IFACE + ".UnknownItem", "no such item")
    elif method == "Poke":
        item, text = params.unpack()
        items[item] = text
        print("POKE", item, text, flush=True)
        inv.return_value(None)


def on_bus(conn, name):
    state["conn"] = conn
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    conn.register_object(path, node.interfaces[0], on_call, None, None)


def on_name(conn, name):
    print("READY", flush=True)


def on_input(source, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    parts = line.rstrip("\n").split(" ", 2)
    if len(parts) == 3 and parts[0] == "set":
        items[parts[1]] = parts[2]
        state["conn"].emit_signal(None, path, IFACE, "Changed",
                                  GLib.Variant("(ss)", (parts[1], parts[2])))
        state["conn"].flush_sync(None)
        print("SET", parts[1], flush=True)
    return True


Gio.bus_own_name(Gio.BusType.SESSION, "org.kalvoran.DDE." + service,
                 Gio.BusNameOwnerFlags.NONE, on_bus, on_name, None)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
loop = GLib.MainLoop()
loop.run()
