#!/usr/bin/env python3
"""No folder can freeze the save dialog.

Starts `orvane` on its own virtual X display, presses "Print/Save", then
"Save", and types `/proc/` into the save dialog's "File name": its completer
lists /proc, where /proc/kmsg never ends a read once the kernel messages it
holds are read (they are read first, as root). Then, several times, a key is
typed into the dialog and its pixels, read straight from the screen, must
change within a second. Last the report is saved elsewhere and checked.

Usage: dialogs_e2e.py PATH/TO/orvane
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool here).
Set ORVANE_E2E_SHOTS to a folder to keep screenshots (needs ImageMagick).
"""

import os
import re
import sys
import time

from desktop import (MAIN_SIZE, MAIN_TITLE, OUTPUT_TITLE, PRINT_SAVE, Failure, output_tail,
                     program_to_test, run_test, save_output, start_program, watched_desktop)

ANSWER_S = 1.0  # the longest a key may wait for the window to answer
LISTED_S = 2.0  # time for the completer to list /proc before the first probe
PROBES = ("x", "BackSpace", "y", "BackSpace", "z", "BackSpace")
RULE = "_" * 48  # the report's first line


def drain_kernel_messages():
    """Reads away what /proc/kmsg holds, so that its next read waits for a new
    kernel message. Only root can open it (and only then can a listing's read
    of it wait): elsewhere nothing is read. What is read is gone for a logging
    daemon that reads /proc/kmsg; the kernel's log buffer (dmesg) keeps it."""
    try:
        fd = os.open("/proc/kmsg", os.O_RDONLY | os.O_NONBLOCK)
    except OSError:
        return False
    try:
        while os.read(fd, 65536):
            pass
    except BlockingIOError:
        pass
    finally:
        os.close(fd)
    return True


def window_rect(desktop, window):
    """The window's place and size on the screen: left, top, width, height."""
    out = desktop.xdotool("getwindowgeometry", window)
    position = re.search(r"Position: (-?\d+),(-?\d+)", out)
    size = re.search(r"Geometry: (\d+)x(\d+)", out)
    if not position or not size:
        raise Failure(f"no geometry for window {window}: {out}")
    left, top = max(0, int(position.group(1))), max(0, int(position.group(2)))
    return left, top, min(int(size.group(1)), 1280 - left), min(int(size.group(2)), 1024 - top)


def answers(screen, keys, rect, key):
    """Types `key` and returns the seconds until the window's pixels changed,
    or None when they did not within ANSWER_S."""
    before = screen.region(*rect)
    keys.down(key)
    keys.up(key)
    return screen.wait_change(rect, before, ANSWER_S)


def run(program, home):
    desktop, screen, keys = watched_desktop(home)
    app, log_path = start_program(program, desktop, home)
    saved = os.path.join(home, "saved", "after proc.rtf")
    os.makedirs(os.path.dirname(saved))
    try:
        main = desktop.find_window(MAIN_TITLE)
        desktop.click(main, MAIN_SIZE, PRINT_SAVE)
        output = desktop.find_window(OUTPUT_TITLE)
        time.sleep(0.5)
        waits = []
        kmsg_waits = False

        def probe_after_proc(dialog):
            """With /proc/ typed, the dialog must answer every key."""
            nonlocal kmsg_waits
            rect = window_rect(desktop, dialog)
            kmsg_waits = drain_kernel_messages()
            desktop.key("ctrl+a")
            desktop.type("/proc/")
            time.sleep(LISTED_S)
            desktop.screenshot("1-proc-typed")
            for key in PROBES:
                waited = answers(screen, keys, rect, key)
                if waited is None:
                    desktop.screenshot("9-frozen")
                    raise Failure(f"with /proc/ typed into the save dialog, the window did not answer "
                                  f"the key {key!r} within {ANSWER_S:g} s"
                                  + (" (/proc/kmsg waits for a kernel message)" if kmsg_waits else ""))
                waits.append(waited)
                time.sleep(0.3)

        save_output(desktop, output, saved, in_dialog=probe_after_proc)
        if not os.path.exists(saved):
            raise Failure(f"after /proc, no report was saved at {saved}")
        with open(saved, encoding="utf-8") as f:
            first = f.readline().rstrip("\r\n")
        if first != RULE:
            raise Failure(f"the saved report begins {first!r}")
        if app.poll() is not None:
            raise Failure(f"the program ended early with exit code {app.returncode}")
    except Failure as e:
        raise Failure(f"{e}{output_tail(log_path)}")
    print(f"with /proc/ typed, {len(waits)} keys each answered within {max(waits) * 1000:.0f} ms "
          f"(slowest); /proc/kmsg {'drained first' if kmsg_waits else 'not readable here'}; "
          f"report saved elsewhere")


def main():
    program = program_to_test(__doc__)
    return run_test("orvane-e2e-", lambda home: run(program, home))


if __name__ == "__main__":
    sys.exit(main())
