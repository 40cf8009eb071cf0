#!/usr/bin/env python3
"""The main window and the front panel of the real program under a real window manager:
starts its own X display (Xvfb) with openbox on it, runs the built program in a fresh program
folder on an example project and drives it with real key presses and mouse clicks.

    panel_windows.py <folder of the built program> <example project> <check>

Checks:
  stays   twenty switches between editing and running leave the panel where it was, to the
          pixel, and the settings keep that place
  front   the panel is in front of the maximised main window at open and at every start, and
          after a stop the keyboard stays with the main window, where the user pressed Escape
  escape  one press of Escape stops a run right after the user comes back from the panel
  place   the main window opens where the settings say its frame was, title bar on the screen,
          and a quit writes that place back unchanged, start after start; a maximised one
          restored by the user shows its title bar too, and comes back to the place and size
          kept for it, also after a quit while maximised; a window taller than the screen has
          its whole frame on the screen
  open    after File > Open, and after OK on the box that a file is no project, the keyboard
          stays with the main window: Ctrl+S saves at once
  close   closing the main window during a run with a change unsaved asks; Cancel leaves the
          run going with its panel in front
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

from quit_process import MAIN_TITLE, close_window, press, wait_for


class Session:
    """An X display of its own with openbox as window manager."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop("QT_QPA_PLATFORM", None)  # a real X client
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.d = display.Display(self.name)
        self.root = self.d.screen().root
        if not wait_for(lambda: self.prop(self.root, "_NET_SUPPORTING_WM_CHECK"), 30):
            raise RuntimeError("openbox did not start")

    def close(self):
        self.d.close()
        for p in (self.wm, self.xvfb):
            p.terminate()
            p.wait()

    def atom(self, name):
        return self.d.intern_atom(name)

    def prop(self, w, name):
        try:
            p = w.get_full_property(self.atom(name), X.AnyPropertyType)
        except Exception:  # the window went away meanwhile
            return None
        return p.value if p else None

    def viewable(self, w):
        try:
            return w.get_attributes().map_state == X.IsViewable
        except Exception:  # the window went away meanwhile (the splash, a closed box)
            return False

    def title(self, w):
        name = self.prop(w, "_NET_WM_NAME")
        return name.decode("utf-8", "replace") if name is not None else ""

    def clients(self, pid):
        """The managed top-level windows of the process, bottom to top."""
        ids = self.prop(self.root, "_NET_CLIENT_LIST_STACKING") or []
        found = []
        for i in ids:
            w = self.d.create_resource_object("window", i)
            owner = self.prop(w, "_NET_WM_PID")
            if owner is not None and owner[0] == pid:
                found.append(w)
        return found

    def active(self):
        value = self.prop(self.root, "_NET_ACTIVE_WINDOW")
        return value[0] if value else 0

    def frame_position(self, w):
        """Where the window's frame lies on the screen."""
        at = w.translate_coords(self.root, 0, 0)
        left, _, top, _ = self.prop(w, "_NET_FRAME_EXTENTS") or (0, 0, 0, 0)
        return (-at.x - left, -at.y - top)

    def fixed_size(self, w):
        """True while the window offers no resizing: the panel in run mode."""
        hints = w.get_wm_normal_hints()
        return bool(hints and hints.flags & 16 and hints.flags & 32 and
                    hints.min_width == hints.max_width and hints.min_height == hints.max_height)

    def frame_rect(self, w):
        """Where the window's frame lies and its size, title bar and borders included."""
        left, right, top, bottom = self.prop(w, "_NET_FRAME_EXTENTS") or (0, 0, 0, 0)
        inside = w.get_geometry()
        return self.frame_position(w) + (inside.width + left + right,
                                         inside.height + top + bottom)

    def inside_size(self, w):
        inside = w.get_geometry()
        return (inside.width, inside.height)

    def maximise(self, w, on=True):
        """Maximises the window or takes it out of that state, as its title bar's button does."""
        message = protocol.event.ClientMessage(
            window=w, client_type=self.atom("_NET_WM_STATE"),
            data=(32, [1 if on else 0, self.atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                       self.atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 1, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask |
                             X.SubstructureNotifyMask)
        self.d.sync()

    def restore(self, w):
        self.maximise(w, False)

    def click(self, x, y):
        xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def click_title(self, w):
        """Clicks the title bar of the window's frame, as a user bringing it back does."""
        x, y = self.frame_position(w)
        top = (self.prop(w, "_NET_FRAME_EXTENTS") or (0, 0, 0, 0))[2]
        self.click(x + 60, y + max(top // 2, 1))


class Program:
    """The built program in a fresh program folder, opened on the project; main_window, when
    given, is the main window's [HAUPTFENSTER] settings to start with."""

    def __init__(self, session, built, example, main_window=None):
        self.s = session
        self.folder = tempfile.mkdtemp(prefix="kal_panel_")
        shutil.copy2(os.path.join(built, "kalvoran40"), self.folder)
        library = os.path.join(built, "EXP_BIBO")
        if os.path.isdir(library):
            shutil.copytree(library, os.path.join(self.folder, "EXP_BIBO"))
        self.project = os.path.join(self.folder, "example.prj")
        shutil.copy2(example, self.project)
        if main_window:
            os.makedirs(os.path.dirname(self.settings_file()))
            with open(self.settings_file(), "w", encoding="latin-1") as f:
                f.write("[HAUPTFENSTER]\n" +
                        "".join("%s=%s\n" % item for item in main_window.items()))
        self.start()

    def start(self):
        self.proc = subprocess.Popen([os.path.join(self.folder, "kalvoran40"), self.project],
                                     cwd=self.folder, env=self.s.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        both = wait_for(self.main_and_panel, 60)
        if not both:
            raise RuntimeError("the main window and the front panel did not both appear")
        self.main, self.panel = both

    def settings_file(self):
        return os.path.join(self.folder, "Settings", "EXPKAL.INI")

    def main_and_panel(self):
        windows = [w for w in self.s.clients(self.proc.pid) if self.s.viewable(w)]
        main = [w for w in windows if self.s.title(w).startswith(MAIN_TITLE)]
        others = [w for w in windows if not self.s.title(w).startswith(MAIN_TITLE)]
        return (main[0], others[0]) if len(main) == 1 and len(others) == 1 else None

    def running(self):
        return self.s.fixed_size(self.panel)

    def key_to_main(self, key):
        """Brings the main window back as a user does (its title bar) and presses the key. A
        user clicks only when another window has the keyboard: two clicks in a row on the title
        are a double click, which the window manager takes to restore the maximised window."""
        self.bring_main()
        press(self.s.d, key)

    def bring_main(self):
        if self.s.active() != self.main.id:
            self.s.click_title(self.main)
        if not wait_for(lambda: self.s.active() == self.main.id, 10):
            raise RuntimeError("the main window did not take the keyboard")

    def switch(self, key, run):
        """One switch between editing and running; false when it did not happen in time."""
        self.key_to_main(key)
        return bool(wait_for(lambda: self.running() == run, 10))

    def panel_in_front(self):
        order = [w.id for w in self.s.clients(self.proc.pid)]
        return self.panel.id in order and order.index(self.panel.id) > order.index(self.main.id)

    def settled(self, what, seconds=1.0):
        """Waits until `what` gives the same answer for a while: the window manager is done."""
        last, since = what(), time.time()
        end = time.time() + 15
        while time.time() < end:
            time.sleep(0.1)
            now = what()
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= seconds:
                break
        return last

    def quit(self):
        """Closes the main window as its close box does; a save question gets its default."""
        close_window(self.s.d, self.main)

        def questions():
            return [w for w in self.s.clients(self.proc.pid) if self.s.title(w) == "Kalvoran"]

        # An untouched project ends at once; a changed one asks first.
        wait_for(lambda: self.proc.poll() is not None or questions(), 5)
        question = questions() if self.proc.poll() is None else []
        if question:
            wait_for(lambda: self.s.active() == question[0].id, 5)
            press(self.s.d, "Return")
        self.proc.wait(timeout=30)

    def settings(self):
        values = {}
        with open(self.settings_file(), encoding="latin-1") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                values[key.upper()] = value
        return values

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def check_stays(s, p):
    start = p.settled(lambda: s.frame_position(p.panel))
    for i in range(20):
        run = i % 2 == 0
        if not p.switch("F9" if run else "Escape", run):
            return "switch %d to %s did not happen" % (i + 1, "run" if run else "edit")
        now = p.settled(lambda: s.frame_position(p.panel))
        if now != start:
            return "after switch %d the panel lies at %r, not at %r" % (i + 1, now, start)
    p.quit()
    kept = p.settings()
    if (int(kept["FPX"]), int(kept["FPY"])) != start:
        return "the settings keep the panel at %s,%s, not at %r" % (
            kept["FPX"], kept["FPY"], start)
    return None


def check_front(s, p):
    if not p.settled(p.panel_in_front):
        return "the panel opened behind the main window"
    for round in range(3):
        if not p.switch("F9", True):
            return "round %d: F9 in the main window started no run" % (round + 1)
        if not p.settled(p.panel_in_front):
            return "round %d: the panel stayed behind at the start" % (round + 1)
        if not p.switch("Escape", False):
            return "round %d: Escape stopped no run" % (round + 1)
        if p.settled(s.active) != p.main.id:
            return "round %d: after the stop the keyboard went to another window" % (
                round + 1)
        # The next key goes where the user works, with no click in between.
        press(s.d, "F9")
        if not wait_for(p.running, 10):
            return "round %d: the key after the stop was lost" % (round + 1)
        press(s.d, "Escape")
        if not wait_for(lambda: not p.running(), 10):
            return "round %d: the second Escape stopped no run" % (round + 1)
    return None


def check_escape(s, p):
    for round in range(8):
        if not p.switch("F9", True):
            return "round %d: F9 started no run" % (round + 1)
        s.click_title(p.panel)
        if not wait_for(lambda: s.active() == p.panel.id, 10):
            return "round %d: the panel did not take the keyboard" % (round + 1)
        p.key_to_main("Escape")
        if not wait_for(lambda: not p.running(), 5):
            return "round %d: one press of Escape did not stop the run" % (round + 1)
    return None


def check_place(s, built, example):
    # Where the user left the window, the place scripts/run writes, and a place above the
    # screen (the old fault wrote such places): the title bar comes onto the screen.
    for (x, y), (fx, fy) in [((130, 170), (130, 170)), ((0, 0), (0, 0)), ((40, -20), (40, 0))]:
        p = Program(s, built, example, dict(MAX=0, X=x, Y=y, W=900, H=600))
        try:
            for start in range(3):
                at = p.settled(lambda: s.frame_position(p.main))
                if at != (fx, fy):
                    return "start %d with X=%d, Y=%d: the frame lies at %r, not at %r" % (
                        start + 1, x, y, at, (fx, fy))
                p.quit()
                kept = p.settings()
                if (int(kept["X"]), int(kept["Y"])) != (fx, fy):
                    return "start %d: the quit wrote X=%s, Y=%s for a frame at %d,%d" % (
                        start + 1, kept["X"], kept["Y"], fx, fy)
                if start < 2:
                    p.start()
        finally:
            p.end()
    # A window that opens maximised, restored by the user, shows its title bar too.
    p = Program(s, built, example, dict(MAX=1))
    try:
        p.settled(lambda: s.frame_position(p.main))
        s.restore(p.main)
        at = p.settled(lambda: s.frame_position(p.main))
        if at != (0, 0):
            return "the maximised window, restored, lies at %r, not at (0, 0)" % (at,)
    finally:
        p.end()
    # The place and size a maximised window was left for are kept by a quit while maximised.
    normal = dict(MAX="1", X="130", Y="170", W="700", H="500")
    p = Program(s, built, example, normal)
    try:
        for start in range(2):
            p.settled(lambda: s.inside_size(p.main))
            s.restore(p.main)
            at = p.settled(lambda: (s.frame_position(p.main), s.inside_size(p.main)))
            if at != ((130, 170), (700, 500)):
                return "start %d: the maximised window, restored, lies at %r with the size %r" % (
                    start + 1, at[0], at[1])
            s.maximise(p.main)
            p.settled(lambda: s.inside_size(p.main))
            p.quit()
            kept = p.settings()
            if {key: kept[key] for key in normal} != normal:
                return "start %d: a quit while maximised wrote %r" % (
                    start + 1, {key: kept[key] for key in normal})
            if start < 1:
                p.start()
    finally:
        p.end()
    # A window taller than the room on the screen: the whole frame on the screen.
    p = Program(s, built, example, dict(MAX=0, X=100, Y=100, W=900, H=1000))
    try:
        x, y, width, height = p.settled(lambda: s.frame_rect(p.main))
        if x != 100 or y < 0 or y + height > 1024:
            return "a window 1000 high: the frame lies at %d,%d, %dx%d, on a screen 1024 high" % (
                x, y, width, height)
    finally:
        p.end()
    return None


def chord(d, key):
    """Ctrl and the key, as a user presses a shortcut."""
    control = d.keysym_to_keycode(XK.string_to_keysym("Control_L"))
    xtest.fake_input(d, X.KeyPress, control)
    press(d, key)
    xtest.fake_input(d, X.KeyRelease, control)
    d.sync()


def open_by_dialog(s, p, name):
    """File > Open (Ctrl+L) and the file's name typed into the dialog, which shows the
    project's folder."""
    before = {w.id for w in s.clients(p.proc.pid)}
    p.bring_main()
    chord(s.d, "l")
    dialog = wait_for(lambda: [w for w in s.clients(p.proc.pid) if w.id not in before], 10)
    if not dialog:
        return False
    wait_for(lambda: s.active() == dialog[-1].id, 10)
    chord(s.d, "a")
    for c in name:
        press(s.d, {".": "period", "_": "underscore"}.get(c, c))
    press(s.d, "Return")
    return True


def saves_at_once(s, p, path):
    """Ctrl+S, with nothing clicked in between, writes the project file."""
    before = os.stat(path).st_mtime_ns
    time.sleep(0.05)
    chord(s.d, "s")
    return wait_for(lambda: os.stat(path).st_mtime_ns != before, 10)


def check_open(s, p):
    other = os.path.join(p.folder, "other.prj")
    shutil.copy2(p.project, other)
    with open(os.path.join(p.folder, "noproject.prj"), "wb") as f:
        f.write(b"no project at all\n" * 20)
    if not open_by_dialog(s, p, "other.prj"):
        return "Ctrl+L showed no file dialog"
    if not wait_for(lambda: "other.prj" in s.title(p.main), 20):
        return "the file dialog did not open other.prj"
    if p.settled(s.active) != p.main.id:
        return "after File > Open the keyboard went to another window"
    if not p.settled(p.panel_in_front):
        return "after File > Open the panel lies behind the main window"
    if not saves_at_once(s, p, other):
        return "after File > Open, Ctrl+S saved nothing"
    if not open_by_dialog(s, p, "noproject.prj"):
        return "Ctrl+L showed no file dialog the second time"
    box = wait_for(lambda: [w for w in s.clients(p.proc.pid) if s.title(w) == "Kalvoran"], 20)
    if not box:
        return "no box said that the file is no project"
    wait_for(lambda: s.active() == box[0].id, 10)
    press(s.d, "Return")
    if not wait_for(lambda: not [w for w in s.clients(p.proc.pid) if s.title(w) == "Kalvoran"],
                    10):
        return "OK did not close the box"
    if p.settled(s.active) != p.main.id:
        return "after OK on the box the keyboard went to another window"
    if not saves_at_once(s, p, other):
        return "after OK on the box, Ctrl+S saved nothing"
    return None


def check_close(s, p):
    # A change, so that quitting asks.
    p.bring_main()
    chord(s.d, "a")
    press(s.d, "Delete")
    if not p.switch("F9", True):
        return "F9 started no run"
    if not p.settled(p.panel_in_front):
        return "the panel is not in front of the main window during the run"
    close_window(s.d, p.main)
    question = wait_for(lambda: [w for w in s.clients(p.proc.pid) if s.title(w) == "Kalvoran"],
                        10)
    if not question:
        return "closing during a run with a change unsaved asked nothing"
    wait_for(lambda: s.active() == question[0].id, 10)
    press(s.d, "Escape")  # Cancel
    if not wait_for(lambda: not [w for w in s.clients(p.proc.pid) if s.title(w) == "Kalvoran"],
                    10):
        return "Cancel did not close the question"
    if not p.running():
        return "Cancel stopped the run"
    if not p.settled(p.panel_in_front):
        return "after Cancel the panel stays behind the main window"
    return None


CHECKS = {"stays": check_stays, "front": check_front, "escape": check_escape,
          "open": check_open, "close": check_close}


def main():
    built, example, check = sys.argv[1], sys.argv[2], sys.argv[3]
    s = Session()
    try:
        if check == "place":
            # Program folders of its own, with the settings each start needs.
            problem = check_place(s, built, example)
        else:
            p = Program(s, built, example)
            try:
                problem = CHECKS[check](s, p)
            finally:
                p.end()
    finally:
        s.close()
    print("%s: %s" % (check, problem or "as it should be"))
    return 1 if problem else 0


if __name__ == "__main__":
    sys.exit(main())
