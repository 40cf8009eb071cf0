#!/usr/bin/env python3
"""The real program ends with exit code 0 and no window left however it is told to: its main
window closed the way a window manager's close box does (a WM_DELETE_WINDOW message), idle,
during a run and while the help viewer the desktop's opener waits for is open (the viewer stays);
and a SIGTERM or SIGINT, as a logout, `kill`, `timeout` or Ctrl+C send them, idle,
during a run and while a box is open. A signal gets no question (nobody would answer it) and
ends the program within two seconds; the circuit the question would have asked about is kept in
a file of its own, which the next start offers to open as the user's project: on Yes the title
names the user's file, quitting asks, and saving writes that file. Two instances ended by one
signal keep two files, and the next start offers both; a signal while the offer is open declines
nothing; a start with a run on its command line runs at once instead of asking. Runs the built
program in a fresh program folder on the X display it is given (ctest starts it under xvfb-run).

    quit_process.py <folder of the built program> <project to close> <project to signal>
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

MAIN_TITLE = "Kalvoran Expert 4.0"


def program_windows(d, pid):
    """The viewable top-level windows of the program, as (window, title)."""
    found = []
    pid_atom = d.intern_atom("_NET_WM_PID")
    for w in d.screen().root.query_tree().children:
        try:
            if w.get_attributes().map_state != X.IsViewable:
                continue
            prop = w.get_full_property(pid_atom, X.AnyPropertyType)
            if not prop or prop.value[0] != pid:
                continue
            name = w.get_full_property(d.intern_atom("_NET_WM_NAME"), X.AnyPropertyType)
            title = name.value.decode("utf-8", "replace") if name else (w.get_wm_name() or "")
            found.append((w, title))
        except Exception:  # the window went away meanwhile
            continue
    return found


def wait_for(what, timeout):
    end = time.time() + timeout
    while time.time() < end:
        result = what()
        if result:
            return result
        time.sleep(0.2)
    return None


def press(d, keysym_name):
    code = d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
    xtest.fake_input(d, X.KeyPress, code)
    xtest.fake_input(d, X.KeyRelease, code)
    d.sync()


def close_window(d, w):
    message = protocol.event.ClientMessage(
        window=w, client_type=d.intern_atom("WM_PROTOCOLS"),
        data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
    w.send_event(message)
    d.sync()


PROJECT_HEADER = b"\x02\x00\x00\x2a\x00"
# How long a signalled program may take to end.
END_WITHIN = 2.0


def kept_files(folder):
    return sorted(f for f in os.listdir(folder) if f.startswith("Kept_") and f.endswith(".prj"))


def kept_records(folder):
    """The records of kept work still to be offered."""
    return sorted(f for f in os.listdir(folder) if f.startswith("Kept_") and f.endswith(".origin"))


def start(folder, *params, path=None):
    env = dict(os.environ)
    if path:
        env["PATH"] = path + os.pathsep + env.get("PATH", "")
    env.pop("QT_QPA_PLATFORM", None)  # a real X client
    args = [os.path.join(folder, "kalvoran40")] + list(params)
    return subprocess.Popen(args, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def offers(d, proc, timeout=60):
    """The box that offers kept work, once it is there."""
    box = wait_for(lambda: [w for w, t in program_windows(d, proc.pid) if t == "Kalvoran"],
                   timeout)
    return box[0] if box else None


def answer(d, box, key):
    box.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    time.sleep(0.3)
    press(d, key)


def check_offer(d, folder, kept):
    """The next start names the kept file and on Yes opens it as the user's project: the title
    names the user's file, quitting asks, and the answer Yes saves the kept circuit there."""
    with open(os.path.join(folder, kept), "rb") as f:
        kept_bytes = f.read()
    project = os.path.join(folder, "example.prj")
    proc = start(folder)
    try:
        box = offers(d, proc)
        if not box:
            return "the next start did not offer the kept circuit"
        answer(d, box, "Return")  # Yes
        main = wait_for(lambda: [w for w, t in program_windows(d, proc.pid)
                                 if t.startswith(MAIN_TITLE) and "example.prj" in t], 30)
        if not main:
            return "Yes did not open the kept circuit as the user's project"
        close_window(d, main[0])
        question = offers(d, proc, 10)
        if not question:
            return "quitting the opened kept circuit asked nothing"
        answer(d, question, "Return")  # Yes: save
        proc.wait(timeout=30)
        with open(project, "rb") as f:
            if f.read() != kept_bytes:
                return "saving did not write the kept circuit into the user's file"
        if kept_files(folder):
            return "the opened kept file is still there: %r" % kept_files(folder)
        return None
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def new_folder(built, example):
    """A fresh program folder with the example as example.prj; returns both paths."""
    folder = tempfile.mkdtemp(prefix="kal_quit_")
    shutil.copy2(os.path.join(built, "kalvoran40"), folder)
    library = os.path.join(built, "EXP_BIBO")
    if os.path.isdir(library):
        shutil.copytree(library, os.path.join(folder, "EXP_BIBO"))
    project = os.path.join(folder, "example.prj")
    shutil.copy2(example, project)
    return folder, project


def change(d, main):
    """Deletes the whole circuit, as Ctrl+A and Del do."""
    main.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    control = d.keysym_to_keycode(XK.string_to_keysym("Control_L"))
    xtest.fake_input(d, X.KeyPress, control)
    press(d, "a")
    xtest.fake_input(d, X.KeyRelease, control)
    press(d, "Delete")
    time.sleep(1.0)


def main_window(d, proc):
    found = wait_for(lambda: [w for w, t in program_windows(d, proc.pid)
                              if t.startswith(MAIN_TITLE) and "example.prj" in t], 60)
    return found[0] if found else None


def two_instances(built, example):
    """Two instances with changes, ended by one SIGTERM, keep two files; the next start offers
    both, a SIGTERM while the offer is open declines neither, and a start with a run asked for
    on its command line runs at once."""
    folder, project = new_folder(built, example)
    d = display.Display()
    procs = []
    try:
        for _ in range(2):
            proc = start(folder, project)
            procs.append(proc)
            main = main_window(d, proc)
            if not main:
                return "an instance did not show its main window with the project"
            time.sleep(1.5)  # the splash closes and the panel appears
            change(d, main)
        for proc in procs:
            proc.send_signal(signal.SIGTERM)
        for proc in procs:
            proc.wait(timeout=10)
        kept = kept_files(folder)
        if len(kept) != 2:
            return "two instances ended together kept %r" % kept
        backup = os.path.join(folder, "Backup.prj")
        if os.path.exists(backup):
            os.remove(backup)
        proc = start(folder, project, "/run")
        procs.append(proc)
        if not wait_for(lambda: os.path.exists(backup), 20):
            box = offers(d, proc, 1)
            return "the run asked for on the command line did not start" + (
                " (a box waits for an answer)" if box else "")
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=10)
        records = kept_records(folder)
        proc = start(folder)
        procs.append(proc)
        if not offers(d, proc):
            return "the kept work was not offered"
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=10)
        if kept_records(folder) != records:
            return "a SIGTERM while the offer was open declined %r" % (
                sorted(set(records) - set(kept_records(folder))))
        proc = start(folder)
        procs.append(proc)
        for n in range(2):
            box = offers(d, proc)
            if not box:
                return "kept work %d of 2 was not offered" % (n + 1)
            answer(d, box, "n")  # No
            wait_for(lambda: box.id not in [w.id for w, _ in program_windows(d, proc.pid)], 10)
        if not wait_for(lambda: [w for w, t in program_windows(d, proc.pid)
                                 if t.startswith(MAIN_TITLE)], 10):
            return "after the offers the main window did not come"
        if kept_files(folder) != kept:
            return "the declined files did not stay: %r" % kept_files(folder)
        return None
    finally:
        for proc in procs:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        d.close()
        shutil.rmtree(folder, ignore_errors=True)


def desktop_opener(folder):
    """A desktop opener, first on the PATH it returns, that waits for the viewer it starts, as
    xdg-open does on a desktop it does not know; the viewer notes its process number in
    viewer.pid."""
    tools = os.path.join(folder, "tools")
    os.mkdir(tools)
    opener = os.path.join(tools, "xdg-open")
    with open(opener, "w") as f:
        f.write("#!/bin/sh\nsleep 60 &\necho $! > '%s'\nwait\n"
                % os.path.join(folder, "viewer.pid"))
    os.chmod(opener, 0o755)
    return tools


def run_once(built, example, during_run, end_signal=None, damaged=False, changed=False,
             help_open=False):
    """Starts the program with the example and ends it by its close box or, when end_signal is
    given, by that signal; damaged cuts the example short, so that a box says so; changed
    deletes the whole circuit first (Ctrl+A, Del); help_open shows the help file first (F1)
    with an opener that waits for its viewer, which must outlive the program. Returns what went
    wrong, or None."""
    folder, project = new_folder(built, example)
    viewer = None
    try:
        if damaged:
            with open(project, "r+b") as f:
                f.truncate(os.path.getsize(project) * 2 // 3)
        backup = os.path.join(folder, "Backup.prj")
        tools = None
        if help_open:
            with open(os.path.join(folder, "Kalvoran40.CHM"), "wb") as f:
                f.write(b"ITSF")
            tools = desktop_opener(folder)
        proc = start(folder, project, path=tools)
        d = display.Display()
        try:
            if damaged:
                if not wait_for(lambda: [w for w, t in program_windows(d, proc.pid)
                                         if t == "Kalvoran"], 60):
                    return "no box said that the project is damaged"
            else:
                # The caption names the project once it has been read.
                main = wait_for(lambda: [w for w, t in program_windows(d, proc.pid)
                                         if t.startswith(MAIN_TITLE) and "example.prj" in t], 60)
                if not main:
                    return "the main window did not appear with the project"
                time.sleep(1.5)  # the splash closes and the panel appears
            if changed:
                change(d, main[0])
            if help_open:
                main[0].set_input_focus(X.RevertToParent, X.CurrentTime)
                d.sync()
                press(d, "F1")
                pid_file = os.path.join(folder, "viewer.pid")
                if not wait_for(lambda: os.path.exists(pid_file) and open(pid_file).read(), 10):
                    return "F1 started no viewer"
                viewer = int(open(pid_file).read())
            if during_run:
                main[0].set_input_focus(X.RevertToParent, X.CurrentTime)
                d.sync()
                press(d, "F9")
                if not wait_for(lambda: os.path.exists(backup), 10):
                    return "F9 started no run"
                time.sleep(1.0)
                if proc.poll() is not None:
                    return "the program ended on F9"
            elif os.path.exists(backup):
                return "Backup.prj was there before the end"
            if end_signal:
                sent = time.time()
                proc.send_signal(end_signal)
            else:
                close_window(d, main[0])
                # The program asks whether to save the circuit (a box titled "Kalvoran"); its
                # default answer is taken.
                question = wait_for(lambda: [w for w, t in program_windows(d, proc.pid)
                                             if t == "Kalvoran"], 10)
                if question:
                    question[0].set_input_focus(X.RevertToParent, X.CurrentTime)
                    d.sync()
                    time.sleep(0.3)
                    press(d, "Return")
            try:
                code = proc.wait(timeout=END_WITHIN if end_signal else 30)
            except subprocess.TimeoutExpired:
                left = [t for _, t in program_windows(d, proc.pid)]
                proc.kill()
                proc.wait()
                return "the program still ran %.0f s after it was told to end; " \
                       "windows left: %r" % (END_WITHIN if end_signal else 30, left)
            if code != 0:
                return "exit code %d" % code
            if viewer and not os.path.exists("/proc/%d" % viewer):
                return "the help viewer ended with the program"
            if not end_signal:
                return None
            print("  ended %.1f s after the signal" % (time.time() - sent))
            # Only a run's start writes the backup.
            if os.path.exists(backup) != during_run:
                return "Backup.prj is %s" % ("missing" if during_run else "there without a run")
            kept = kept_files(folder)
            if not changed:
                # An unchanged project has nothing to keep; a run alone is no change.
                return None if not kept else "%s kept an unchanged project" % kept
            if len(kept) != 1:
                return "not one file kept the unsaved circuit: %r" % kept
            with open(os.path.join(folder, kept[0]), "rb") as f:
                if f.read(len(PROJECT_HEADER)) != PROJECT_HEADER:
                    return "%s does not hold the project" % kept[0]
            return check_offer(d, folder, kept[0])
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            d.close()
    finally:
        if viewer:
            try:
                os.kill(viewer, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(folder, ignore_errors=True)


def main():
    built, to_close, to_signal = sys.argv[1:4]
    runs = [("close box, idle, the help viewer open",
             dict(example=to_close, during_run=False, help_open=True)),
            ("close box, during a run", dict(example=to_close, during_run=True)),
            ("SIGTERM, idle", dict(example=to_signal, during_run=False,
                                   end_signal=signal.SIGTERM)),
            ("SIGINT, idle", dict(example=to_signal, during_run=False,
                                  end_signal=signal.SIGINT)),
            ("SIGTERM, a change unsaved", dict(example=to_signal, during_run=False,
                                               end_signal=signal.SIGTERM, changed=True)),
            ("SIGTERM, during a run", dict(example=to_signal, during_run=True,
                                           end_signal=signal.SIGTERM)),
            ("SIGTERM, a change unsaved, during a run",
             dict(example=to_signal, during_run=True, end_signal=signal.SIGTERM, changed=True)),
            ("SIGTERM, a box open", dict(example=to_signal, during_run=False,
                                         end_signal=signal.SIGTERM, damaged=True))]
    failures = []
    for label, how in runs:
        problem = run_once(built, **how)
        print("%s: %s" % (label, problem or "ended with exit code 0"))
        if problem:
            failures.append(label)
    problem = two_instances(built, to_signal)
    print("SIGTERM to two instances: %s" % (problem or "both kept, both offered"))
    if problem:
        failures.append("two instances")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
