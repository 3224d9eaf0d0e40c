"""Helpers of the desktop tests: the program's accessibility tree read from outside (AT-SPI), and input
given through XTEST (xdotool), as an assistive technology and a candidate give it."""

import os
import re
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

Role = Atspi.Role
State = Atspi.StateType

# The roles a candidate can press, type into or choose.
CONTROL_ROLES = {
    Role.PUSH_BUTTON, Role.TOGGLE_BUTTON, Role.RADIO_BUTTON, Role.CHECK_BOX, Role.COMBO_BOX,
    Role.TEXT, Role.ENTRY, Role.PASSWORD_TEXT, Role.LIST_ITEM, Role.MENU_ITEM, Role.LINK,
    Role.PAGE_TAB, Role.SLIDER, Role.SPIN_BUTTON,
}

# The QML runtime errors that fail a run (the same list as the test programs' gate).
QML_ERRORS = re.compile(
    r"TypeError|ReferenceError|is not a function|Cannot read property|Binding loop detected"
    r"|is not a type|is not installed|is ambiguous|Type \S+ unavailable|Cannot assign to non-existent"
    r"|Non-existent attached object|Unable to assign|Invalid property assignment"
    r"|Component is not ready|\[Router\] Could not build")


class Failure(Exception):
    pass


_steps = []
_shot = [0]


def step(text):
    """Names the step now running (printed, and in the failure message)."""
    _steps.append(text)
    print(f"[desktop] {text}", flush=True)


def fail(message):
    shots = os.environ.get("TUVEK_SHOTS")
    if shots:
        _shot[0] += 1
        path = os.path.join(shots, f"failure-{_shot[0]}.png")
        subprocess.run(["import", "-window", "root", path], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    where = _steps[-1] if _steps else "start"
    raise Failure(f"{where}: {message}")


def check(condition, message):
    if not condition:
        fail(message)


def pump(seconds=0.0):
    """Lets the accessibility events that arrived be delivered, for at least `seconds`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def wait_for(what, probe, timeout=20.0):
    """Calls `probe` until it gives a true value, which is returned; fails after `timeout` seconds."""
    end = time.monotonic() + timeout
    while True:
        pump()
        try:
            value = probe()
        except GLib.Error:
            value = None
        if value:
            return value
        if time.monotonic() > end:
            fail(f"waited {timeout:g} s for {what}")
        time.sleep(0.1)


# --- the tree ---------------------------------------------------------------------------------------

def name(acc):
    try:
        return acc.get_name() or ""
    except GLib.Error:
        return ""


def role(acc):
    try:
        return acc.get_role()
    except GLib.Error:
        return Role.INVALID


def role_name(acc):
    try:
        return acc.get_role_name()
    except GLib.Error:
        return "?"


def states(acc):
    try:
        return acc.get_state_set()
    except GLib.Error:
        return Atspi.StateSet.new([])


def has(acc, state):
    return states(acc).contains(state)


def text_of(acc):
    try:
        return Atspi.Text.get_text(acc, 0, Atspi.Text.get_character_count(acc))
    except (GLib.Error, TypeError, AttributeError):
        return None


def describe(acc):
    return f"{role_name(acc)} {name(acc)!r}"


def find_app(timeout=30.0):
    pid = int(os.environ.get("TUVEK_APP_PID", "0"))

    def probe():
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            a = desktop.get_child_at_index(i)
            if a is not None and (a.get_process_id() == pid or not pid):
                return a
        return None
    app = wait_for("the program on the accessibility bus", probe, timeout)
    app.set_cache_mask(Atspi.Cache.NONE)
    return app


def walk(acc, showing_only=True, depth=0):
    """Every node under `acc` (not `acc` itself); with `showing_only`, only what is shown."""
    if depth > 60:
        return
    try:
        count = acc.get_child_count()
    except GLib.Error:
        return
    for i in range(count):
        try:
            child = acc.get_child_at_index(i)
        except GLib.Error:
            continue
        if child is None:
            continue
        if showing_only and not has(child, State.SHOWING):
            continue
        yield child
        yield from walk(child, showing_only, depth + 1)


def find_all(root, roles=None, named=None, showing_only=True):
    out = []
    for a in walk(root, showing_only):
        if roles is not None and role(a) not in roles:
            continue
        if named is not None:
            n = name(a)
            if not (named(n) if callable(named) else n == named):
                continue
        out.append(a)
    return out


def find_one(root, what, roles=None, named=None, timeout=20.0):
    return wait_for(what, lambda: next(iter(find_all(root, roles, named)), None), timeout)


def focused(root):
    """The item with the keyboard focus: the innermost of those reported focused (the focus scopes
    around it are reported focused too)."""
    last = None
    for a in walk(root):
        if has(a, State.FOCUSED):
            last = a
    return last


def dump(root, out=sys.stdout):
    def rec(acc, depth):
        for i in range(acc.get_child_count()):
            c = acc.get_child_at_index(i)
            if c is None:
                continue
            flags = [s for s, v in (("showing", State.SHOWING), ("focusable", State.FOCUSABLE),
                                    ("focused", State.FOCUSED), ("checked", State.CHECKED),
                                    ("checkable", State.CHECKABLE)) if has(c, v)]
            out.write("  " * depth + f"{describe(c)} [{' '.join(flags)}]\n")
            rec(c, depth + 1)
    rec(root, 0)


# --- input ------------------------------------------------------------------------------------------

def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def center(acc):
    r = acc.get_extents(Atspi.CoordType.SCREEN)
    return r.x + r.width // 2, r.y + r.height // 2, r


def settled(acc, timeout=5.0):
    """Waits until `acc` stands still on the screen (a page sliding in takes no clicks yet)."""
    end = time.monotonic() + timeout
    last = None
    while time.monotonic() < end:
        r = acc.get_extents(Atspi.CoordType.SCREEN)
        now = (r.x, r.y, r.width, r.height)
        if now == last:
            return
        last = now
        pump(0.25)


def click(acc):
    settled(acc)
    x, y, r = center(acc)
    check(r.width > 0 and r.height > 0, f"{describe(acc)} has no place on the screen")
    xdotool("mousemove", "--sync", str(x), str(y))
    xdotool("click", "1")
    pump(0.05)


def key(*keys):
    xdotool("key", "--delay", "40", *keys)
    pump(0.05)


def type_text(text):
    xdotool("type", "--delay", "60", text)
    pump(0.05)


# --- events -----------------------------------------------------------------------------------------

class Events:
    """Collects the accessibility events of the given kinds while it lives."""

    def __init__(self, *kinds):
        self.seen = []
        self._listener = Atspi.EventListener.new(self._on_event)
        self._kinds = kinds
        for k in kinds:
            self._listener.register(k)

    def _on_event(self, event):
        try:
            source_name = name(event.source)
            source_role = role(event.source)
        except Exception:  # the source may be gone already
            source_name, source_role = "", Role.INVALID
        data = event.any_data
        if isinstance(data, Atspi.Accessible):
            data = name(data)
        self.seen.append((event.type, source_role, source_name, data, event.detail1))

    def clear(self):
        pump()
        self.seen.clear()

    def close(self):
        for k in self._kinds:
            self._listener.deregister(k)


def qml_errors():
    """The QML runtime errors in the program's log so far."""
    path = os.environ.get("TUVEK_APP_LOG")
    if not path or not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="replace") as f:
        return [line.rstrip() for line in f if QML_ERRORS.search(line)]


def run(scenario):
    """Runs `scenario()` and exits with its outcome; the program's QML errors fail the run too."""
    Atspi.init()
    started = time.monotonic()
    try:
        scenario()
        errors = qml_errors()
        if errors:
            raise Failure("QML errors in the program's log:\n" + "\n".join(errors))
    except Failure as e:
        print(f"FAIL! {e}", file=sys.stderr, flush=True)
        sys.exit(1)
    print(f"[desktop] passed in {time.monotonic() - started:.1f} s", flush=True)
