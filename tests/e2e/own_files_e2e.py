#!/usr/bin/env python3
"""The program's own files cannot hang it.

Copies `orvane` and its sounds and splash picture into a folder of its own
(the program looks beside its executable first), puts a FIFO in place of one
file, and runs it on its own virtual X display: first with the splash
picture as the FIFO, then with the click sound. Each time the main window
must appear, an operator's ten responses must all reach the response log
(read back from the saved report), and the FIFO must still be a FIFO.

Usage: own_files_e2e.py PATH/TO/orvane
Exit codes: 0 passed, 1 failed, 77 skipped (no Xvfb or xdotool here).
Set ORVANE_E2E_SHOTS to a folder to keep screenshots (needs ImageMagick).
"""

import os
import shutil
import stat
import sys

from desktop import (LOG_LINE, Desktop, Failure, history_log, output_tail, program_to_test,
                     run_and_save_report, run_test, start_program, start_xvfb, stop)

OWN_FILES = ("click.wav", "ding2.wav", "NewNewSplash.pct")
FIFO_CASES = ("NewNewSplash.pct", "click.wav")
RESPONSES = "ynnyynynny"  # ten: y a response was seen, n none


def install(program, folder, fifo_name):
    """The program and its files in `folder`, `fifo_name` a FIFO there."""
    os.makedirs(folder)
    copy = os.path.join(folder, os.path.basename(program))
    shutil.copy2(program, copy)
    for name in OWN_FILES:
        if name == fifo_name:
            os.mkfifo(os.path.join(folder, name), 0o600)
        else:
            shutil.copy2(os.path.join(os.path.dirname(program), name), folder)
    return copy


def check_log(report_path):
    if not os.path.exists(report_path):
        raise Failure(f"no report was saved at {report_path}")
    with open(report_path, encoding="utf-8") as f:
        text = f.read()
    try:
        log = history_log(text.splitlines())
    except ValueError:
        raise Failure("no HISTORY: line in the report:\n" + text)
    wanted = ["1.0" if r == "y" else "0.0" for r in reversed(RESPONSES)]
    steps = [LOG_LINE.match(line) for line in log]
    got = [m.group(3) if m else line for m, line in zip(steps, log)]
    if got != wanted:
        raise Failure(f"response log {log}, expected the responses {wanted} newest first")


def run_case(program, desktop, home, fifo_name):
    folder = os.path.join(home, "program")
    copy = install(program, folder, fifo_name)
    app, log_path = start_program(copy, desktop, home)
    try:
        report_path = os.path.join(home, "report.rtf")
        run_and_save_report(desktop, RESPONSES, report_path, shot_prefix=fifo_name + "-")
        check_log(report_path)
        if app.poll() is not None:
            raise Failure(f"the program ended early with exit code {app.returncode}")
        if not stat.S_ISFIFO(os.stat(os.path.join(folder, fifo_name)).st_mode):
            raise Failure(f"{fifo_name} is no longer a FIFO")
    except Failure as e:
        desktop.screenshot(fifo_name + "-9-failure")
        raise Failure(f"with {fifo_name} a FIFO: {e}{output_tail(log_path)}")
    finally:
        stop(app)
    print(f"{fifo_name} as a FIFO: window shown, {len(RESPONSES)} responses logged")


def run(program, home):
    desktop = Desktop(start_xvfb(), os.environ.get("ORVANE_E2E_SHOTS"))
    for fifo_name in FIFO_CASES:
        case_home = os.path.join(home, fifo_name)
        os.makedirs(case_home)
        run_case(program, desktop, case_home, fifo_name)


def main():
    program = program_to_test(__doc__)
    return run_test("orvane-e2e-", lambda home: run(program, home))


if __name__ == "__main__":
    sys.exit(main())
