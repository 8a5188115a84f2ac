#!/usr/bin/env python3
"""A measurement, not a test: responses released around the Edit menu on a
loaded machine, counted in the saved reports.

Each response (y or n, at random) is followed 0.05-0.3 s later by a click on
"Edit", 0.2 s later by Escape, and 0-0.2 s later by the next response, so
that responses often come while the menu is still opening, open or closing.
Each round of 50 responses starts with Reset and START ("No prior
information"), which also empties the list of trials; then the report is saved
and its steps compared with the responses sent. The program runs under
openbox on its own Xvfb while BUSY processes keep the CPU busy.

Usage: menu_keys_stress.py PATH/TO/orvane RESPONSES [BUSY [SEED]]
Prints one line per round and a summary; exits 1 when a round's steps differ
from its responses.
"""

import difflib
import os
import random
import sys
import time

from desktop import (CLOSE, MAIN_SIZE, MAIN_TITLE, NO_PRIOR_INFORMATION, OUTPUT_SIZE,
                     OUTPUT_TITLE, RESET, START, Desktop, Failure, Keyboard, history_log,
                     program_to_test, run_test, save_report, start_load, start_openbox,
                     start_program, start_xvfb)
from menu_keys_e2e import EDIT_MENU, press

ROUND = 50  # responses per report; a run holds at most 51 steps


def measure(program, home, responses, busy, seed):
    desktop = Desktop(start_xvfb(), None)
    start_openbox(desktop, home)
    env = {}
    if os.environ.get("LSAN_OPTIONS"):
        env["LSAN_OPTIONS"] = os.environ["LSAN_OPTIONS"] + ":print_suppressions=0"
    proc, log_path = start_program(program, desktop, home, env)
    main = desktop.find_window(MAIN_TITLE)
    time.sleep(2.0)  # the response keys are set a second after the window opens
    desktop.focus(main)
    keys = Keyboard(desktop.display)
    start_load(busy)
    rng = random.Random(seed)
    sent_total = taken_total = lost = extra = rounds_wrong = 0
    began = time.monotonic()
    reports = 0
    while sent_total < responses:
        for button in (RESET, NO_PRIOR_INFORMATION, START):
            desktop.click(main, MAIN_SIZE, button)
        time.sleep(1.0)  # the new run is set up
        desktop.xdotool("mousemove", "--window", main, *map(str, EDIT_MENU))
        time.sleep(0.2)
        sent = []
        for _ in range(min(ROUND, responses - sent_total)):
            key = rng.choice("yn")
            press(keys, key)
            sent.append("1.0" if key == "y" else "0.0")
            time.sleep(rng.uniform(0.05, 0.3))
            keys.click()
            time.sleep(0.2)
            press(keys, "Escape")
            time.sleep(rng.uniform(0.0, 0.2))
        time.sleep(3.0)  # the last holds end, the last menu has closed
        if proc.poll() is not None:
            raise Failure(f"the program ended with exit code {proc.returncode}")
        reports += 1
        path = os.path.join(home, f"report {reports}.rtf")
        save_report(desktop, main, path)
        with open(path, encoding="utf-8") as f:
            taken = [line.split()[2] for line in reversed(history_log(f.read().splitlines()))]
        desktop.click(desktop.find_window(OUTPUT_TITLE), OUTPUT_SIZE, CLOSE)
        desktop.focus(main)

        sent_total += len(sent)
        taken_total += len(taken)
        for op, i1, i2, j1, j2 in difflib.SequenceMatcher(a=sent, b=taken, autojunk=False).get_opcodes():
            if op in ("delete", "replace"):
                lost += i2 - i1
            if op in ("insert", "replace"):
                extra += j2 - j1
        wrong = sent != taken
        rounds_wrong += wrong
        print(f"round {reports}: {len(sent)} sent, {len(taken)} taken"
              + (f" DIFFERENT\n  sent  {' '.join(sent)}\n  taken {' '.join(taken)}" if wrong else ""),
              flush=True)
    minutes = (time.monotonic() - began) / 60
    load = os.getloadavg()
    print(f"{sent_total} responses sent, {taken_total} taken, {lost} lost, {extra} extra, "
          f"{rounds_wrong} of {reports} rounds differ; {busy} busy processes, "
          f"{minutes:.1f} min, load average at the end {load[0]:.1f} {load[1]:.1f} {load[2]:.1f}")
    if rounds_wrong:
        raise Failure("some responses were not taken exactly once and in order")


def main():
    if len(sys.argv) not in (3, 4, 5):
        print(__doc__)
        return 2
    responses = int(sys.argv[2])
    busy = int(sys.argv[3]) if len(sys.argv) > 3 else 16
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    sys.argv[1:] = sys.argv[1:2]
    program = program_to_test(__doc__)
    return run_test("orvane-menu-stress-", lambda home: measure(program, home, responses, busy, seed))


if __name__ == "__main__":
    sys.exit(main())
