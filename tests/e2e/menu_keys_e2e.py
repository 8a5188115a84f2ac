#!/usr/bin/env python3
"""Responses released while the Edit menu or a pop-up list is open or
closing, end to end, each taken exactly once and in order.

While a pop-up is open it holds the keyboard, so X reports keys to the
pop-up's own window. A response released after the Escape or click that
closes the pop-up, but before the X server has seen the program close it,
still comes for the pop-up's window: a list's window is only hidden, but Qt
destroys a menu's window as the menu closes. This script makes that order
certain: it holds the X server (XGrabServer) from just before the Escape or
click until the response has been sent, so the program's closing of the
pop-up takes effect only after the response has gone out to it.

Usage: menu_keys_e2e.py PATH/TO/orvane
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is not installed).
"""

import ctypes
import os
import sys
import time

from desktop import (MAIN_TITLE, Desktop, Failure, Keyboard, history_log, program_to_test,
                     run_test, save_report, start_program, start_xvfb)

# In the main X window's coordinates, the menu bar's 19 pixels above the content.
EDIT_MENU = (70, 10)
POPUP_MENU = (420 + 45, 19 + 294 + 10)  # the pop-up list's button
BESIDE_THE_LIST = (15 + 100, 19 + 13 + 100)  # the graph, which takes no click
HOLD_PASSED_S = 0.8  # the hold after a release (0.5 s) and some to spare

# X protocol constants (X.h).
FOCUS_OUT = 10
DESTROY_NOTIFY = 17
UNMAP_NOTIFY = 18
MAP_NOTIFY = 19
NOTIFY_GRAB = 1
FOCUS_CHANGE_MASK = 1 << 21
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class FocusEvent(ctypes.Structure):  # XFocusChangeEvent
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("mode", ctypes.c_int),
                ("detail", ctypes.c_int)]


class WindowEvent(ctypes.Structure):  # the start of XMapEvent and XDestroyWindowEvent
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class Watch:
    """What the X server tells this test's own connection (the one the keys
    go through) about the program's windows: the main window losing the
    focus to a grab, a menu window mapped or destroyed. Any client may
    select these events on any window."""

    def __init__(self, keys, main):
        self.keys = keys
        x11 = keys.x11
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x11.XGrabServer.argtypes = [ctypes.c_void_p]
        x11.XUngrabServer.argtypes = [ctypes.c_void_p]
        x11.XSelectInput(keys.display, int(main), FOCUS_CHANGE_MASK)
        x11.XSelectInput(keys.display, x11.XDefaultRootWindow(keys.display), SUBSTRUCTURE_NOTIFY_MASK)
        x11.XSync(keys.display, 0)
        self.x11 = x11

    def wait_for(self, wanted, what, timeout=20.0):
        """The first event for which wanted(event) gives a value; that value."""
        deadline = time.monotonic() + timeout
        event = XEvent()
        while time.monotonic() < deadline:
            while self.x11.XPending(self.keys.display):
                self.x11.XNextEvent(self.keys.display, ctypes.byref(event))
                found = wanted(event)
                if found:
                    return found
            time.sleep(0.005)
        raise Failure(f"{what} did not happen within {timeout:g} s")

    def popup_open(self):
        """Waits for a pop-up window to be mapped and to take the keyboard
        from the main window; its X window."""
        def mapped(event):
            e = ctypes.cast(ctypes.byref(event), ctypes.POINTER(WindowEvent)).contents
            return e.window if event.type == MAP_NOTIFY else None
        popup = self.wait_for(mapped, "a pop-up window was mapped")

        def grabbed(event):
            e = ctypes.cast(ctypes.byref(event), ctypes.POINTER(FocusEvent)).contents
            return event.type == FOCUS_OUT and e.mode == NOTIFY_GRAB
        self.wait_for(grabbed, "the pop-up's keyboard grab")
        return popup

    def gone(self, window, how=DESTROY_NOTIFY):
        """Waits for the window to be destroyed (or with UNMAP_NOTIFY, hidden)."""
        def done(event):
            e = ctypes.cast(ctypes.byref(event), ctypes.POINTER(WindowEvent)).contents
            return event.type == how and e.window == window
        self.wait_for(done, f"{'hiding' if how == UNMAP_NOTIFY else 'destroying'} the pop-up "
                      f"window {window:#x}")

    def hold_server(self):
        self.x11.XGrabServer(self.keys.display)
        self.x11.XSync(self.keys.display, 0)

    def release_server(self):
        self.x11.XUngrabServer(self.keys.display)
        self.x11.XSync(self.keys.display, 0)


def press(keys, name):
    keys.down(name)
    keys.up(name)


def response(keys, sent, key):
    press(keys, key)
    sent.append("1.0" if key == "y" else "0.0")


def responses_around_pop_ups(program, home):
    desktop = Desktop(start_xvfb(), os.environ.get("ORVANE_E2E_SHOTS"))
    proc, log_path = start_program(program, desktop, home)
    main = desktop.find_window(MAIN_TITLE)
    # The response keys become y and n a second after the window opens.
    time.sleep(2.0)
    desktop.focus(main)
    keys = Keyboard(desktop.display)
    watch = Watch(keys, main)

    def point_at(point):
        desktop.xdotool("mousemove", "--window", main, *map(str, point))
        time.sleep(0.2)

    def closing(close, key, gone=DESTROY_NOTIFY):
        """`close` closes the open pop-up while the X server is held, and `key`
        is released before the program's closing reaches the server; then
        waits for the pop-up's window to be gone."""
        popup = watch.popup_open()
        # The program has done opening it (a request that waits for an answer
        # would stop it until the server is let go, and it would then read the
        # closing input and the response together, while the window is there).
        time.sleep(1.0)
        watch.hold_server()
        close()
        # The program reads that input and closes the pop-up meanwhile; what
        # it asks of the X server waits until the server is let go.
        time.sleep(1.0)
        response(keys, sent, key)
        watch.release_server()
        watch.gone(popup, gone)
        time.sleep(HOLD_PASSED_S)

    sent = []
    point_at(EDIT_MENU)
    # Released while the menu is open: the menu's window is there to take it.
    keys.click()
    menu = watch.popup_open()
    response(keys, sent, "y")
    press(keys, "Escape")
    watch.gone(menu)
    time.sleep(HOLD_PASSED_S)

    # Released after the Escape that closes the menu.
    for key in ("n", "y", "n"):
        keys.click()
        closing(lambda: press(keys, "Escape"), key)

    # Released after a click beside an open pop-up list, which closes it.
    point_at(POPUP_MENU)
    keys.click()
    point_at(BESIDE_THE_LIST)
    closing(keys.click, "y", UNMAP_NOTIFY)

    desktop.screenshot("menu-keys")
    if proc.poll() is not None:
        raise Failure(f"the program ended with exit code {proc.returncode}")
    path = os.path.join(home, "report.rtf")
    save_report(desktop, main, path)
    if not os.path.exists(path):
        raise Failure("no report was saved")
    with open(path, encoding="utf-8") as f:
        log = history_log(f.read().splitlines())
    # The log lists the newest step first.
    taken = [line.split()[2] for line in reversed(log)]
    if taken != sent:
        raise Failure(f"responses sent {sent}, steps taken {taken}; the log is:\n" + "\n".join(log))
    print(f"{len(sent)} responses around the Edit menu and a pop-up list, each taken once and in order")


def main():
    program = program_to_test(__doc__)
    return run_test("orvane-menu-keys-", lambda home: responses_around_pop_ups(program, home))


if __name__ == "__main__":
    sys.exit(main())
