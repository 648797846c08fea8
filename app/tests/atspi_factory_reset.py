#!/usr/bin/env python3
"""Restores the factory settings of a running Quillon through AT-SPI alone,
as a screen reader or a desktop test would: the program is started on the
session bus this script runs on (dbus-run-session gives a private one, on
which the AT-SPI bus and registry start on demand), and every step finds its
control by role and name and carries out the control's own action.

Usage: atspi_factory_reset.py PROGRAM SETTINGS_TAB RESET_BUTTON YES_BUTTON

Exits 0 once the question was answered, 1 when a step found nothing in
time (saying what it looked for), 77 when pyatspi is missing.
"""
import os
import signal
import subprocess
import sys
import time

try:
    import pyatspi
except ImportError:
    print("pyatspi missing: skipped", file=sys.stderr)
    sys.exit(77)

PATIENCE_S = 60
LOOK_EVERY_S = 0.25


def wait_for(what, find):
    end = time.monotonic() + PATIENCE_S
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # a node that went while we looked: look again
            found = None
        if found is not None:
            return found
        time.sleep(LOOK_EVERY_S)
    print(f"not found in time: {what}", file=sys.stderr)
    return None


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(app, role, name=None):
    """The first showing node of the role (and name) in any of the program's
    windows."""
    def matches(node):
        return (node is not None and node.getRole() == role and
                (name is None or node.name == name) and showing(node))
    for window in app:
        found = pyatspi.findDescendant(window, matches)
        if found is not None:
            return found
    return None


def act(node, action):
    """Carries out the node's action named `action`."""
    actions = node.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == action:
            return actions.doAction(i)
    return False


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    program, settings, reset, yes = sys.argv[1:]
    process = subprocess.Popen([program])
    try:
        app = wait_for("the program on the AT-SPI bus", lambda: application(process.pid))
        if app is None:
            return 1
        # The home page lists the keyboard; choosing it shows the page tabs.
        device = wait_for("the keyboard in the device list",
                          lambda: find(app, pyatspi.ROLE_LIST_ITEM))
        if device is None or not act(device, "select"):
            return 1
        tab = wait_for(f"the page tab {settings!r}",
                       lambda: find(app, pyatspi.ROLE_PAGE_TAB, settings))
        if tab is None or not act(tab, "select"):
            return 1
        button = wait_for(f"the push button {reset!r}",
                          lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, reset))
        if button is None or not act(button, "press"):
            return 1
        answer = wait_for(f"the push button {yes!r} of the question",
                          lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, yes))
        if answer is None or not act(answer, "press"):
            return 1
        gone = wait_for("the question closing",
                        lambda: True if find(app, pyatspi.ROLE_PUSH_BUTTON, yes) is None
                        else None)
        return 0 if gone else 1
    finally:
        # The caller reads the transfer log once the program has ended.
        time.sleep(float(os.environ.get("QUILLON_ATSPI_SETTLE_S", "2")))
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=PATIENCE_S)
        except subprocess.TimeoutExpired:
            process.kill()


if __name__ == "__main__":
    sys.exit(main())
