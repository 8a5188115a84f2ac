#!/usr/bin/env python3
"""The real program under a real window manager (openbox on a virtual X
display), asked what a window manager asks of it.

First run: a run of ten steps; the step graph's labels are checked pixel by
pixel; the main window is asked to close (wmctrl, then Alt+F4), to maximise,
to resize and to minimise, and must keep its size, its log and its graph;
then the output window is minimised and "Print/Save" must bring it back;
"Quit" must end the program with 0.
Second run: with the output window open and a close request refused, the
menu's quit key Ctrl+Q must end the program with 0.

Usage: window_manager_e2e.py PATH/TO/orvane
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is missing here).
Set ORVANE_E2E_SHOTS to a folder to keep screenshots.
"""

import os
import sys
import time

from desktop import (MAIN_SIZE, MAIN_TITLE, OUTPUT_TITLE, PRINT_SAVE, SKIP, START, Desktop, Failure,
                     missing_tools, output_tail, program_to_test, run_test, start_openbox,
                     start_program, start_xvfb)

# Control centres, in content coordinates of the main window.
NO_PRIOR = (417 + 40, 84 + 10)
QUIT = (662 + 41, 239 + 10)

# Places in the main window's content area.
CANVAS = (15, 13, 378, 198)
LOG = (15, 243, 378, 260)

RESPONSES = "ynynnyynyn"  # ten steps: the graph has columns for steps 4 to 10

WHITE, BLACK = (255, 255, 255), (0, 0, 0)
GUIDE_COLOURS = {(255, 0, 0), (255, 220, 56), (0, 255, 0)}


def region(image, box):
    return image.crop(*box)


def expect_exit_zero(proc, how, timeout=15.0):
    deadline = time.monotonic() + timeout
    while proc.poll() is None:
        if time.monotonic() > deadline:
            raise Failure(f"{how} did not end the program")
        time.sleep(0.1)
    if proc.returncode != 0:
        raise Failure(f"{how} ended the program with exit code {proc.returncode}")


def run_program(desktop, program, home, name, operate):
    """Starts the program and lets `operate(proc)` drive it; a failure
    leaves a screenshot and tells the program's output."""
    proc, log = start_program(program, desktop, home)
    try:
        operate(proc)
    except Failure as e:
        desktop.screenshot(f"wm-9-failure-{name}")
        raise Failure(f"{e}{output_tail(log)}") from None


def step(desktop, main, key):
    """Releases a response key and waits until its line is in the log."""
    before = region(desktop.grab(main, MAIN_SIZE), LOG).rgb
    desktop.key(key)
    deadline = time.monotonic() + 10
    while region(desktop.grab(main, MAIN_SIZE), LOG).rgb == before:
        if time.monotonic() > deadline:
            raise Failure(f"the key {key} added no line to the log")
        time.sleep(0.1)
    time.sleep(0.6)  # each release is followed by a short hold


def settled(grab, check, timeout=10.0):
    """The first grab that passes `check` and stays the same on a second look;
    past the timeout, the last grab goes through `check` to say what is wrong."""
    deadline = time.monotonic() + timeout
    while True:
        image = grab()
        try:
            check(image)
            if grab().rgb == image.rgb:
                return image
        except Failure:
            if time.monotonic() > deadline:
                raise
        if time.monotonic() > deadline:
            raise Failure("the window did not settle")
        time.sleep(0.2)


def check_graph_labels(main_area):
    """The rounded estimates above the dots: solid pen colour, no grey."""
    canvas = region(main_area, CANVAS)
    problems = []
    for step in range(4, len(RESPONSES) + 1):
        column = 12 * (step - 2)
        ink = 0
        # Between the start of the upper whisker (y 85) and the dot (from y 96).
        for y in range(86, 96):
            for x in range(column - 6, column + 7):
                colour = canvas.pixel(x, y)
                if colour == BLACK:
                    ink += 1
                elif colour != WHITE and colour not in GUIDE_COLOURS:
                    problems.append(f"step {step}: pixel ({x}, {y}) is #{bytes(colour).hex()}")
        if ink < 12:
            problems.append(f"step {step}: only {ink} black pixels where its label stands")
    if problems:
        raise Failure("graph labels are not solid in the pen colour:\n  " + "\n  ".join(problems[:20]))


def expect_unchanged(desktop, main, proc, before, what):
    """The program runs on and shows the same log and graph as before."""
    if proc.poll() is not None:
        raise Failure(f"after {what} the program ended with exit code {proc.returncode}")
    desktop.wait_viewable(main)
    # A window shown again is drawn anew a moment after it is mapped.
    deadline = time.monotonic() + 10
    while True:
        after = desktop.grab(main, MAIN_SIZE)
        changed = [name for name, box in (("log", LOG), ("graph", CANVAS))
                   if region(after, box).rgb != region(before, box).rgb]
        if not changed:
            return
        if time.monotonic() > deadline:
            raise Failure(f"after {what} the {' and the '.join(changed)} is no longer the same")
        time.sleep(0.2)


def first_run(desktop, proc):
    main = desktop.find_window(MAIN_TITLE)
    # The response keys become y and n a second after the window opens.
    time.sleep(2.0)
    desktop.activate(main)
    desktop.click(main, MAIN_SIZE, NO_PRIOR)
    desktop.click(main, MAIN_SIZE, START)
    for response in RESPONSES:
        step(desktop, main, response)
    before = settled(lambda: desktop.grab(main, MAIN_SIZE), check_graph_labels)
    desktop.screenshot("wm-1-ten-steps")

    size = desktop.size(main)
    main_hex = hex(int(main))
    desktop.wmctrl("-i", "-c", main_hex)
    time.sleep(1.5)
    expect_unchanged(desktop, main, proc, before, "a close request (wmctrl -c)")
    desktop.activate(main)
    desktop.key("alt+F4")
    time.sleep(1.5)
    expect_unchanged(desktop, main, proc, before, "Alt+F4")

    maximise = ("wmctrl", "-i", "-r", main_hex, "-b", "add,maximized_vert,maximized_horz")
    requests = (("maximise", maximise),
                ("resize", ("xdotool", "windowsize", main, "1000", "800")))
    for what, request in requests:
        desktop.run(*request)
        time.sleep(1.0)
        if desktop.size(main) != size:
            raise Failure(f"a request to {what} changed the main window's size from {size} "
                          f"to {desktop.size(main)}")
        expect_unchanged(desktop, main, proc, before, f"a request to {what}")

    desktop.xdotool("windowminimize", main)
    desktop.wait_viewable(main, viewable=False)
    desktop.activate(main)
    expect_unchanged(desktop, main, proc, before, "minimising and restoring")
    desktop.screenshot("wm-2-after-requests")

    # The run goes on: one more step adds a line to the log.
    step(desktop, main, "y")

    desktop.click(main, MAIN_SIZE, PRINT_SAVE)
    output = desktop.find_window(OUTPUT_TITLE)
    desktop.wait_viewable(output)
    desktop.xdotool("windowminimize", output)
    desktop.wait_viewable(output, viewable=False)
    time.sleep(0.5)  # the window manager animates the change
    desktop.screenshot("wm-3-output-minimised")
    desktop.activate(main)
    desktop.click(main, MAIN_SIZE, PRINT_SAVE)
    desktop.wait_viewable(output)
    deadline = time.monotonic() + 10
    while desktop.xdotool("getactivewindow", check=False) != output:
        if time.monotonic() > deadline:
            raise Failure("the output window came back but is not the active window")
        time.sleep(0.2)
    time.sleep(0.5)
    desktop.screenshot("wm-4-output-back")

    desktop.activate(main)
    desktop.click(main, MAIN_SIZE, QUIT)
    expect_exit_zero(proc, "Quit")


def second_run(desktop, proc):
    main = desktop.find_window(MAIN_TITLE)
    desktop.activate(main)
    desktop.click(main, MAIN_SIZE, PRINT_SAVE)
    desktop.wait_viewable(desktop.find_window(OUTPUT_TITLE))
    desktop.wmctrl("-i", "-c", hex(int(main)))
    time.sleep(1.5)
    if proc.poll() is not None or not desktop.is_viewable(main):
        raise Failure("a close request with the output window open ended the main window")
    desktop.activate(main)
    desktop.key("ctrl+q")
    expect_exit_zero(proc, "Ctrl+Q")


def main():
    program = program_to_test(__doc__)
    tool = missing_tools("openbox", "wmctrl", "import")
    if tool:
        print(f"skipped: {tool} is not installed")
        return SKIP

    def runs(home):
        desktop = Desktop(start_xvfb(), os.environ.get("ORVANE_E2E_SHOTS"))
        start_openbox(desktop, home)
        run_program(desktop, program, home, "quit", lambda proc: first_run(desktop, proc))
        run_program(desktop, program, home, "ctrl-q", lambda proc: second_run(desktop, proc))

    return run_test("orvane-wm-e2e-", runs)


if __name__ == "__main__":
    sys.exit(main())
