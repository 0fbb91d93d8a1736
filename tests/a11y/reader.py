#!/usr/bin/python3
"""A screen reader's side of the accessibility tests, on python3-pyatspi: it finds the program on the
accessibility bus, walks its tree, checks roles and names, invokes actions, writes text and values,
and listens for events. Run as `reader.py CHECKS...`; each check is a function of the script named
in its own module (bridge_checks.py, app_checks.py), run in order; the exit status tells."""

import importlib
import os
import sys
import time

import pyatspi
from gi.repository import GLib


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def pump(seconds):
    """Runs GLib's main context for a while: events come in through it."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.005)


def until(condition, within=5.0, what="the condition"):
    """Pumps until condition() holds; fails after `within` seconds."""
    context = GLib.MainContext.default()
    end = time.monotonic() + within
    while True:
        try:
            result = condition()
        except GLib.GError:
            result = None  # something read went away meanwhile: the window changed, look again
        if result:
            return result
        if time.monotonic() > end:
            raise Failure(f"{what} did not come within {within} s")
        if not context.iteration(False):
            time.sleep(0.01)


def application(name="Vesperly", within=10.0):
    def found():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and name in (app.name or ""):
                return app
        return None

    return until(found, within, f"an application named {name}")


def fresh(node):
    """The node as the program has it now, not as the reader's cache last saw it."""
    node.clearCache()
    return node


def walk(node):
    """The node and all below it; a part that goes away meanwhile (the window changes as it is
    read) is left out, as a reader leaves it."""
    yield node
    try:
        children = list(fresh(node))
    except GLib.GError:
        return
    for child in children:
        if child is not None:
            yield from walk(child)


def role(node):
    return node.getRoleName()


def states(node):
    return set(fresh(node).getState().getStates())


def find(root, role_name, name=None, within=5.0):
    """The first node of this role (and name) under root, waiting for it to appear."""

    def search():
        for node in walk(root):
            if role(node) == role_name and (name is None or node.name == name):
                return node
        return None

    return until(search, within, f"a {role_name} named {name!r}")


def find_all(root, role_name):
    return [node for node in walk(root) if role(node) == role_name]


def absent(root, role_name, name=None, within=5.0):
    def gone():
        return not any(role(n) == role_name and (name is None or n.name == name) for n in walk(root))

    until(gone, within, f"the {role_name} {name!r} to go")


def text_of(node):
    t = fresh(node).queryText()
    return t.getText(0, -1)


class Events:
    """Events of some types as they come, once the registry has told the program that they are
    listened for."""

    def __init__(self, *types):
        self.seen = []
        self.types = types
        for t in types:
            pyatspi.Registry.registerEventListener(self._heard, t)
        # The registry tells the program; the program's bridge then starts sending.
        pump(0.5)

    def _heard(self, event):
        self.seen.append((event.type, event.source, event.detail1, event.any_data))

    def wait_for(self, test, within=5.0, what="the event"):
        def matched():
            return next((e for e in self.seen if test(*e)), None)

        return until(matched, within, what)

    def count(self, test):
        return sum(1 for e in self.seen if test(*e))

    def clear(self):
        self.seen.clear()

    def close(self):
        for t in self.types:
            pyatspi.Registry.deregisterEventListener(self._heard, t)


def main(argv):
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    module = importlib.import_module(argv[1])
    for name in argv[2:]:
        started = time.monotonic()
        try:
            getattr(module, name)()
        except Failure as failure:
            print(f"FAILED {name}: {failure}", flush=True)
            return 1
        print(f"ok {name} ({time.monotonic() - started:.1f} s)", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
