#!/usr/bin/env python3
"""An operator's whole run, end to end, on the real program.

Starts `orvane` on its own virtual X display, chooses "Refinement", presses
START, types the best guess into the best-guess window, releases a dozen
y/n keys, presses "Print/Save", then "Save", types a path into the save
dialog and confirms. The saved report is then checked line by line.

Usage: report_e2e.py PATH/TO/orvane
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool here).
Set ORVANE_E2E_SHOTS to a folder to keep screenshots (needs ImageMagick).
"""

import os
import sys

from desktop import (LOG_LINE, Desktop, Failure, history_log, output_tail, program_to_test,
                     run_and_save_report, run_test, start_program, start_xvfb)

BEST_GUESS = "50"
RESPONSES = "yynynnynyynn"  # y: a response was seen, n: none

RULE = "_" * 48
METHOD_LINE = "Estimation Method: REFINEMENT OF A RAW THRESHOLD ESTIMATE"


def check_report(path):
    if not os.path.exists(path):
        raise Failure(f"no report was saved at {path}")
    with open(path, "rb") as f:
        data = f.read()
    text = data.decode("utf-8")
    lines = text.splitlines()
    problems = []

    def expect(cond, what):
        if not cond:
            problems.append(what)

    expect(len(lines) > 4 and lines[:3] == [RULE, "", "TMS Orvane (ORVN)"] and lines[3]
           and lines[4] == RULE, f"header is {lines[:5]}")
    expect(len(lines) > 7 and lines[6] and lines[7], "date or time stamp missing")
    try:
        strategy = lines.index("Maximum-Liklihood Strategy:")
        history = lines.index("HISTORY:")
    except ValueError:
        raise Failure("strategy or history line missing:\n" + text)
    expect(lines[strategy + 1:history] == [METHOD_LINE, ""],
           f"method lines are {lines[strategy + 1:history]}")
    expect(lines[history + 1] == "", "the line under HISTORY: is not empty")

    log = history_log(lines)
    expect(len(log) == len(RESPONSES), f"{len(log)} log lines, expected {len(RESPONSES)}")
    for i, line in enumerate(log):
        step = len(RESPONSES) - i
        match = LOG_LINE.match(line)
        if not match:
            problems.append(f"log line {line!r} has the wrong form")
            continue
        number, output, response, lower, upper = match.groups()
        expect(int(number) == step, f"log line {i + 1} is step {number}, expected {step:02d}")
        want = "1.0" if RESPONSES[step - 1] == "y" else "0.0"
        expect(response == want, f"step {number} response {response}, expected {want}")
        expect(float(lower) <= float(upper), f"step {number}: bounds {lower} > {upper}")
    # The log ends the text: its last line, the line end the text area gives
    # it, the report's own line end, and nothing added after.
    expect(log and text.endswith(log[-1] + "\n\n"), "the text after the log is not one line end")
    steps = [m.groups() for m in map(LOG_LINE.match, reversed(log)) if m]
    if len(steps) == len(log) and steps:
        # Refinement with a best guess of 50 seeds 35 and 65; the first output is 49.75.
        expect(steps[0][1] == "049.75", f"first step output is {steps[0][1]}")
        # Each step's interval is around the estimate it gave, which is the
        # output the next step was entered at.
        for prev, cur in zip(steps, steps[1:]):
            expect(float(prev[3]) <= float(cur[1]) <= float(prev[4]),
                   f"step {cur[0]} output {cur[1]} outside step {prev[0]}'s interval")

    if problems:
        raise Failure("report check failed:\n  " + "\n  ".join(problems) + "\n--- report ---\n" + text)
    print(f"report ok: {len(lines)} lines, {len(log)} log lines")


def run(program, home):
    desktop = Desktop(start_xvfb(), os.environ.get("ORVANE_E2E_SHOTS"))
    app, log_path = start_program(program, desktop, home)
    report_path = os.path.join(home, "run report.rtf")
    try:
        run_and_save_report(desktop, RESPONSES, report_path, BEST_GUESS)
        check_report(report_path)
    except Failure as e:
        desktop.screenshot("9-failure")
        raise Failure(f"{e}{output_tail(log_path)}")
    if app.poll() is not None:
        raise Failure(f"the program ended early with exit code {app.returncode}")


def main():
    program = program_to_test(__doc__)
    return run_test("orvane-e2e-", lambda home: run(program, home))


if __name__ == "__main__":
    sys.exit(main())
