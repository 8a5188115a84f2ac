#!/usr/bin/env python3
"""Pasting into the real program can never end it.

A fresh X server has nothing on its clipboard and nothing in its primary
selection. On such a server the program is started and, in the best-guess
window's field, in the save dialog's file name and in the output window's
report, Ctrl+V and Shift+Insert are pressed and the middle button (a click of
the wheel) is clicked where its place is known: first with nothing to paste,
then with only a picture on the clipboard and in the selection, held by
another program, then once that program has quit. The report, saved before
and after, must have taken in nothing. Then a line typed into the report is
selected, copied with Ctrl+C and pasted with Ctrl+V, and the report saved
through the real save dialog must hold it twice. Quit must end the program
with exit code 0.

Usage: paste_e2e.py PATH/TO/orvane
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or xclip here).
Set ORVANE_E2E_SHOTS to a folder to keep screenshots (needs ImageMagick).
"""

import os
import signal
import struct
import subprocess
import sys
import time
import zlib

from desktop import (MAIN_SIZE, MAIN_TITLE, OUTPUT_SIZE, OUTPUT_TITLE, PRINT_SAVE, REFINEMENT, START,
                     Desktop, Failure, output_tail, program_to_test, quit_cleanly, run_test, save_output,
                     start_program, start_xvfb, started, stop)

GUESS_SIZE = (249, 97)
GUESS_FIELD = (20 + 24, 60 + 11)  # the best-guess field's centre
REPORT_POINT = (275, 400)  # inside the report's text area, below its text
COPIED = "copied line"


def write_picture(path):
    """An 8 x 8 red PNG, made here."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * 8 for _ in range(8))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8, 8, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Clipboard:
    """The clipboard and the primary selection as other programs leave them:
    nothing there, or a picture held by xclip, which serves it until stopped."""

    SELECTIONS = ("clipboard", "primary")

    def __init__(self, desktop, folder):
        self.desktop = desktop
        self.picture = os.path.join(folder, "picture.png")
        write_picture(self.picture)
        self.holders = []

    def targets(self, selection):
        """The formats the selection's owner offers; None when it has no owner."""
        result = subprocess.run(["xclip", "-o", "-selection", selection, "-t", "TARGETS"],
                                env=self.desktop.env, capture_output=True, text=True, timeout=30)
        return result.stdout.split() if result.returncode == 0 else None

    def expect(self, wanted, what):
        deadline = time.monotonic() + 10
        while True:
            found = {s: self.targets(s) for s in self.SELECTIONS}
            if all(wanted(t) for t in found.values()):
                return
            if time.monotonic() > deadline:
                raise Failure(f"expected {what} on the clipboard and in the selection, found {found}")
            time.sleep(0.2)

    def expect_nothing(self):
        self.expect(lambda targets: targets is None, "nothing")

    def hold_picture(self):
        for selection in self.SELECTIONS:
            holder = subprocess.Popen(
                ["xclip", "-quiet", "-selection", selection, "-t", "image/png", "-i", self.picture],
                env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            started.append(holder)
            self.holders.append(holder)
        self.expect(lambda targets: targets is not None and "image/png" in targets
                    and not any(t in targets for t in ("STRING", "UTF8_STRING", "TEXT", "text/plain")),
                    "only a picture")

    def let_go(self):
        """The picture's owner quits: nothing is left to paste."""
        for holder in self.holders:
            stop(holder)
        self.holders = []
        self.expect_nothing()

    def each_state(self, attempt):
        """Runs attempt(state) with nothing to paste, with only a picture,
        and once the picture's owner has quit."""
        self.expect_nothing()
        attempt("with nothing to paste")
        self.hold_picture()
        attempt("with only a picture to paste")
        self.let_go()
        attempt("once the picture's owner has quit")


class Program:
    def __init__(self, proc, log_path):
        self.proc, self.log_path = proc, log_path

    def expect_running(self, after):
        # A paste that crashes does so as soon as the key or click is handled.
        time.sleep(0.5)
        if self.proc.poll() is not None:
            code = self.proc.returncode
            how = f"signal {signal.Signals(-code).name}" if code < 0 else f"exit code {code}"
            raise Failure(f"the program ended ({how}) after {after}")


def paste_everywhere(desktop, program, where, middle_at=None):
    """Ctrl+V, Shift+Insert, and a middle click at (window, size, point)."""
    def attempt(state):
        for key in ("ctrl+v", "shift+Insert"):
            desktop.key(key)
            program.expect_running(f"{key} in {where} {state}")
        if middle_at:
            desktop.click(*middle_at, button=2)
            program.expect_running(f"a middle click in {where} {state}")
    return attempt


def read(path):
    if not os.path.exists(path):
        raise Failure(f"no report was saved at {path}")
    with open(path, "rb") as f:
        return f.read()


def run(program_path, home):
    desktop = Desktop(start_xvfb(), os.environ.get("ORVANE_E2E_SHOTS"))
    clipboard = Clipboard(desktop, home)
    clipboard.expect_nothing()  # a fresh X server
    program = Program(*start_program(program_path, desktop, home))
    try:
        main = desktop.find_window(MAIN_TITLE)
        time.sleep(2.0)  # the response keys become y and n a second after the window opens

        # The best-guess window's field.
        desktop.click(main, MAIN_SIZE, REFINEMENT)
        desktop.click(main, MAIN_SIZE, START)
        guess = desktop.find_window("^Motor Threshold$")
        desktop.focus(guess)
        clipboard.each_state(paste_everywhere(desktop, program, "the best-guess field",
                                              (guess, GUESS_SIZE, GUESS_FIELD)))
        desktop.focus(guess)
        desktop.type("50")
        desktop.key("Return")
        desktop.wait_gone(guess)
        desktop.focus(main)
        for response in "yny":
            desktop.key(response)
            time.sleep(0.7)

        # The report as "Print/Save" shows it, saved untouched; the save
        # dialog's file name field on the way.
        desktop.click(main, MAIN_SIZE, PRINT_SAVE)
        output = desktop.find_window(OUTPUT_TITLE)
        time.sleep(0.5)
        before_path = os.path.join(home, "before.rtf")
        save_output(desktop, output, before_path, "1-", in_dialog=lambda dialog: clipboard.each_state(
            paste_everywhere(desktop, program, "the save dialog's file name")))
        before = read(before_path)

        # The report's text area.
        desktop.focus(output)
        desktop.click(output, OUTPUT_SIZE, REPORT_POINT)
        clipboard.each_state(paste_everywhere(desktop, program, "the report",
                                              (output, OUTPUT_SIZE, REPORT_POINT)))

        # A real copy and paste within the report.
        desktop.key("ctrl+End")
        desktop.key("Return")
        desktop.type(COPIED)
        desktop.key("shift+Home")
        desktop.key("ctrl+c")
        copied = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=desktop.env,
                                capture_output=True, text=True, timeout=30).stdout
        if copied != COPIED:
            raise Failure(f"Ctrl+C put {copied!r} on the clipboard, expected {COPIED!r}")
        desktop.key("ctrl+End")
        desktop.key("Return")
        desktop.key("ctrl+v")
        program.expect_running("pasting copied text into the report")
        desktop.screenshot("2-3-pasted")
        after_path = os.path.join(home, "after.rtf")
        save_output(desktop, output, after_path, "2-")
        after = read(after_path)
        expected = before + f"\n{COPIED}\n{COPIED}".encode()
        if after != expected:
            raise Failure(f"the report saved after the pastes ends {after[-200:]!r}, "
                          f"expected {expected[-200:]!r}")

        quit_cleanly(desktop, main, program.proc, program.log_path)
    except Failure as e:
        desktop.screenshot("9-failure")
        raise Failure(f"{e}{output_tail(program.log_path)}")
    print(f"report kept its {len(before)} bytes through every empty and picture-only paste; "
          f"copy and paste added {len(after) - len(before)} bytes")


def main():
    program = program_to_test(__doc__, "xclip")
    return run_test("orvane-paste-", lambda home: run(program, home))


if __name__ == "__main__":
    sys.exit(main())
