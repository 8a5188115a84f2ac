#!/usr/bin/env python3
"""No paste can freeze the program.

Starts `orvane` on its own virtual X display, presses "Print/Save" and saves
the report as the program built it. Then, into the end of the report, with
the text held on the clipboard by xclip, Ctrl+V pastes:

- one line of 1,000,000 characters without a space: refused, the message
  saying why must be on the screen within 2 s of the paste;
- 5 MB of ordinary lines, the control: it must be on the screen within 2 s.

Between the two, a short line is pasted over a run 10 characters short of
the limit and dragged with the mouse onto the run's start: the drop, which
takes the line out before it inserts it, is refused with a message, and the
line is back where it was.

After each paste keys are typed into the line pasted into (or the report's
last line), and the window must show each within a second. The pixels are
read straight from the screen. Before each paste and each key the text
cursor must blink, which only a window back in its event loop does, and a
picture that only the blinking cursor makes is no answer. Each time the
report is saved through the real save dialog: it must hold the paste whole,
or not at all.

Usage: large_paste_e2e.py PATH/TO/orvane
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or xclip here).
Set ORVANE_E2E_SHOTS to a folder to keep screenshots (needs ImageMagick).
"""

import os
import subprocess
import sys
import time

from desktop import (MAIN_SIZE, MAIN_TITLE, OUTPUT_SIZE, OUTPUT_TITLE, PRINT_SAVE, Failure,
                     output_tail, program_to_test, quit_cleanly, run_test, save_output, start_program,
                     started, stop, watched_desktop)

SHOWN_S = 2.0  # the longest a paste may keep the window from showing its outcome
ANSWER_S = 1.0  # the longest a key may wait for the window to answer
IDLE_S = 3.0  # the longest the text cursor may take to blink on and off
TEXT_AREA = (0, 0, 550, 480)  # the report's text area in the output window
REPORT_POINT = (275, 400)  # inside the text area, below the report's text
UNBROKEN = "x" * 1_000_000
LINE = "01  050.00  1.0   025.00  075.00  the operator's note\n"
# Keys go into the last line: it has no line break and is shorter than the
# rest. (Where the widest line of many gets narrower, Qt measures every line
# again: see BM_WidestLineShrinks in bench/gui/paste_bench.cpp.)
ORDINARY = LINE * (5_000_000 // len(LINE)) + "last line"
PROBES = ("a", "b", "BackSpace", "BackSpace")
# A short line over a run 10 short of the text area's limit of 5,000
# characters without a place to wrap: the line dropped onto the run's start
# would make it too long.
SHORT = "x" * 20
NEAR_LIMIT = "x" * 4_990
SHORT_OVER_RUN = SHORT + "\n" + NEAR_LIMIT + "\n"
CHAR_W, LINE_H, TEXT_LEFT, TEXT_TOP = 7.2, 15, 6, 6  # Courier 12 px in the text area


class Screen:
    """A region of the screen, read straight from Xvfb's frame buffer."""

    def __init__(self, framebuffer, rect):
        self.framebuffer, self.rect = framebuffer, rect

    def idle_pictures(self, what):
        """What the region shows while nothing happens: the text cursor
        blinks twice a second, and both of its pictures must be seen, or the
        window is not back in its event loop (a busy window shows one)."""
        pictures = set()
        began = time.monotonic()
        while len(pictures) < 2:
            if time.monotonic() - began > IDLE_S:
                raise Failure(f"{what}: the text cursor did not blink within {IDLE_S:g} s")
            pictures.add(self.framebuffer.region(*self.rect))
            time.sleep(0.01)
        return pictures

    def wait_new(self, pictures, timeout):
        """Seconds until the region shows none of `pictures`, or None."""
        began = time.monotonic()
        while time.monotonic() - began < timeout:
            if self.framebuffer.region(*self.rect) not in pictures:
                return time.monotonic() - began
            time.sleep(0.002)
        return None


def point_at_text_end(desktop, output):
    """A click below the report's text puts the cursor at its end; then the
    pointer leaves the window, so that only the window draws there."""
    desktop.focus(output)
    desktop.click(output, OUTPUT_SIZE, REPORT_POINT)
    desktop.key("ctrl+End")
    desktop.xdotool("mousemove", "1270", "1010")


def hold_on_clipboard(desktop, folder, text):
    """The text on the clipboard, held by xclip as another program would."""
    path = os.path.join(folder, "clipboard.txt")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    holder = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-i", path],
                              env=desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(holder)
    deadline = time.monotonic() + 10
    while True:
        targets = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"],
                                 env=desktop.env, capture_output=True, text=True, timeout=30).stdout
        if "UTF8_STRING" in targets.split():
            return holder
        if time.monotonic() > deadline:
            raise Failure(f"xclip does not offer the text; the clipboard offers {targets.split()}")
        time.sleep(0.2)


def ctrl_v(keys):
    keys.down("Control_L")
    keys.down("v")
    keys.up("v")
    keys.up("Control_L")


def paste(desktop, keys, screen, folder, text, what):
    """Ctrl+V with `text` on the clipboard; seconds until the window showed
    something new."""
    holder = hold_on_clipboard(desktop, folder, text)
    try:
        idle = screen.idle_pictures(f"before {what}")
        ctrl_v(keys)
        shown = screen.wait_new(idle, SHOWN_S)
        if shown is None:
            desktop.screenshot("9-frozen")
            raise Failure(f"{what}: the window showed nothing within {SHOWN_S:g} s of the paste")
        return shown
    finally:
        stop(holder)


def type_into(desktop, keys, screen, what):
    """Each probe key in turn; the slowest answer in seconds."""
    slowest = 0.0
    for key in PROBES:
        idle = screen.idle_pictures(f"{what}, before the key {key!r}")
        keys.down(key)
        keys.up(key)
        waited = screen.wait_new(idle, ANSWER_S)
        if waited is None:
            desktop.screenshot("9-frozen")
            raise Failure(f"{what}: the window did not answer the key {key!r} within {ANSWER_S:g} s")
        slowest = max(slowest, waited)
    return slowest


def text_point(row, column):
    """The middle of a character cell of the text area's first rows."""
    return (round(TEXT_LEFT + (column + 0.5) * CHAR_W), round(TEXT_TOP + (row + 0.5) * LINE_H))


def drag(desktop, window, start, end):
    """The left button pressed at `start`, moved in steps to `end` and let go
    there (points of the window's content)."""
    dx, dy = desktop.content_origin(window, OUTPUT_SIZE)

    def move_to(x, y):
        desktop.xdotool("mousemove", "--window", window, str(round(x) + dx), str(round(y) + dy))
        time.sleep(0.1)

    move_to(*start)
    desktop.xdotool("mousedown", "1")
    for step in (0.25, 0.5, 0.75, 1.0):
        move_to(start[0] + (end[0] - start[0]) * step, start[1] + (end[1] - start[1]) * step + 12 * (1 - step))
    time.sleep(0.3)
    desktop.xdotool("mouseup", "1")


def close_message(desktop, title):
    message = desktop.find_window(f"^{title}$", timeout=10)
    desktop.focus(message)
    desktop.key("Return")
    desktop.wait_gone(message)


def saved(desktop, output, folder, name):
    path = os.path.join(folder, name)
    save_output(desktop, output, path)
    if not os.path.exists(path):
        raise Failure(f"no report was saved at {path}")
    with open(path, "rb") as f:
        return f.read()


def run(program, home):
    desktop, framebuffer, keys = watched_desktop(home)
    app, log_path = start_program(program, desktop, home)
    try:
        main = desktop.find_window(MAIN_TITLE)
        desktop.click(main, MAIN_SIZE, PRINT_SAVE)
        output = desktop.find_window(OUTPUT_TITLE)
        time.sleep(0.5)
        before = saved(desktop, output, home, "before.rtf")
        screen = Screen(framebuffer, desktop.content_rect(output, OUTPUT_SIZE, TEXT_AREA))

        # The unbroken line: refused, with the message on the screen.
        point_at_text_end(desktop, output)
        refused_in = paste(desktop, keys, screen, home, UNBROKEN, "the unbroken line")
        desktop.screenshot("1-refused")
        close_message(desktop, "Paste")
        desktop.focus(output)
        after_refusal = type_into(desktop, keys, screen, "after the unbroken line")
        refused = saved(desktop, output, home, "refused.rtf")
        if refused != before:
            raise Failure(f"after the refused paste the report saved {len(refused)} bytes, "
                          f"expected the {len(before)} saved before it")

        # A short line dragged within the report onto the start of a long
        # run: the drop is refused, and the line is back where it was.
        point_at_text_end(desktop, output)
        desktop.key("ctrl+Home")
        paste(desktop, keys, screen, home, SHORT_OVER_RUN, "a short line over a long run")
        desktop.key("ctrl+Home")
        desktop.key("shift+End")
        time.sleep(0.3)
        drag(desktop, output, text_point(0, len(SHORT) // 2), text_point(1, 0))
        desktop.screenshot("2-drop-refused")
        close_message(desktop, "Drop")
        dropped = saved(desktop, output, home, "dropped.rtf")
        if dropped != SHORT_OVER_RUN.encode() + before:
            raise Failure(f"after the refused drop the report saved {len(dropped)} bytes, expected "
                          f"{len(SHORT_OVER_RUN.encode() + before)}; it begins {dropped[:60]!r}")
        before = dropped

        # Ordinary lines: pasted whole.
        point_at_text_end(desktop, output)
        pasted_in = paste(desktop, keys, screen, home, ORDINARY, "5 MB of ordinary lines")
        desktop.screenshot("3-pasted")
        if desktop.xdotool("search", "--onlyvisible", "--name", "^Paste$", check=False):
            raise Failure("5 MB of ordinary lines were refused")
        after_paste = type_into(desktop, keys, screen, "in the last line of 5 MB pasted")
        pasted = saved(desktop, output, home, "pasted.rtf")
        expected = before + ORDINARY.encode()
        if pasted != expected:
            raise Failure(f"after pasting 5 MB the report saved {len(pasted)} bytes, expected "
                          f"{len(expected)}; it ends {pasted[-80:]!r}")

        quit_cleanly(desktop, main, app, log_path, timeout=20)
    except Failure as e:
        raise Failure(f"{e}{output_tail(log_path)}")
    print(f"1,000,000 characters without a space: refused, message shown {refused_in * 1000:.0f} ms "
          f"after Ctrl+V, keys then answered within {after_refusal * 1000:.0f} ms; "
          f"{len(ORDINARY):,} characters of ordinary lines: shown {pasted_in * 1000:.0f} ms after Ctrl+V, "
          f"keys in the pasted line answered within {after_paste * 1000:.0f} ms; saved whole")


def main():
    program = program_to_test(__doc__, "xclip")
    return run_test("orvane-large-paste-", lambda home: run(program, home))


if __name__ == "__main__":
    sys.exit(main())
