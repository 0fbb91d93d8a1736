#!/usr/bin/python3
"""A screen reader left running beside the program, for the power benchmark: it listens for the
events a reader listens for (focus, states, names, values, text, children, windows) and reads each
Vesperly that comes on the bus once, as a reader does when a window appears. It prints "listening"
once its listeners are registered, and runs until it is killed."""

import sys
import time

import pyatspi
from gi.repository import GLib

from reader import walk

EVENTS = ["focus:", "object:state-changed", "object:property-change", "object:text-changed",
          "object:children-changed", "window:activate", "window:create"]


def heard(event):
    pass


def main():
    for event in EVENTS:
        pyatspi.Registry.registerEventListener(heard, event)
    print("listening", flush=True)
    read = set()
    context = GLib.MainContext.default()
    next_look = 0.0
    while True:
        if time.monotonic() >= next_look:
            next_look = time.monotonic() + 1.0
            for app in pyatspi.Registry.getDesktop(0):
                if app is None or "Vesperly" not in (app.name or ""):
                    continue
                key = app.get_process_id()
                if key not in read:
                    read.add(key)
                    sum(1 for _ in walk(app))
        if not context.iteration(False):
            time.sleep(0.05)


if __name__ == "__main__":
    sys.exit(main())
