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
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77

MAIN_TITLE = "^Adaptive PEST Procedure"
MAIN_SIZE = (833, 612)
OUTPUT_SIZE = (640, 480)

# Control centres, in content coordinates of their windows.
REFINEMENT = (417 + 40, 42 + 10)
START = (445 + 59, 198 + 24)
PRINT_SAVE = (664 + 40, 207 + 10)
SAVE = (562 + 34, 46 + 10)

BEST_GUESS = "50"
RESPONSES = "yynynnynyynn"  # y: a response was seen, n: none

RULE = "_" * 48
METHOD_LINE = "Estimation Method: REFINEMENT OF A RAW THRESHOLD ESTIMATE"
LOG_LINE = re.compile(r"^(\d\d)  (\d\d\d\.\d\d)  ([01]\.0)   (\d\d\d\.\d\d)  (\d\d\d\.\d\d)$")

started = []  # every process this script started, stopped at exit


def stop_all():
    for proc in reversed(started):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
    started.clear()


def on_signal(signum, _frame):
    stop_all()
    sys.exit(128 + signum)


class Failure(Exception):
    pass


def start_xvfb():
    """Starts Xvfb on a display number it picks itself; returns ':N'."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(proc)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise Failure("Xvfb did not start")
    return ":" + number


class Desktop:
    def __init__(self, display, shots):
        self.env = dict(os.environ, DISPLAY=display)
        self.shots = shots

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout.strip()

    def find_window(self, title, timeout=20.0):
        """The visible window whose title matches, waiting for it to appear."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = self.xdotool("search", "--onlyvisible", "--name", title, check=False).split()
            if found:
                return found[-1]
            time.sleep(0.2)
        raise Failure(f"no window titled {title!r} appeared")

    def wait_gone(self, window, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            visible = self.xdotool("search", "--onlyvisible", "--name", ".", check=False).split()
            if window not in visible:
                return
            time.sleep(0.2)
        raise Failure(f"window {window} did not close")

    def content_origin(self, window, content_size):
        """Where the content area starts inside the X window: a menu bar
        above the content makes the window taller than its content."""
        out = self.xdotool("getwindowgeometry", window)
        match = re.search(r"Geometry: (\d+)x(\d+)", out)
        if not match:
            raise Failure(f"no geometry for window {window}: {out}")
        width, height = int(match.group(1)), int(match.group(2))
        return width - content_size[0], height - content_size[1]

    def click(self, window, content_size, point):
        dx, dy = self.content_origin(window, content_size)
        self.xdotool("mousemove", "--window", window, str(point[0] + dx), str(point[1] + dy))
        time.sleep(0.2)
        self.xdotool("click", "1")

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def key(self, name):
        self.xdotool("key", name)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)

    def screenshot(self, name):
        if not self.shots or not shutil.which("import"):
            return
        os.makedirs(self.shots, exist_ok=True)
        subprocess.run(["import", "-window", "root", os.path.join(self.shots, name + ".png")],
                       env=self.env, check=False, capture_output=True)


def run_operator(desktop, report_path):
    main = desktop.find_window(MAIN_TITLE)
    desktop.screenshot("1-opened")
    # The response keys become y and n a second after the window opens.
    time.sleep(2.0)

    desktop.click(main, MAIN_SIZE, REFINEMENT)
    desktop.click(main, MAIN_SIZE, START)

    guess = desktop.find_window("^Motor Threshold$")
    desktop.focus(guess)
    desktop.type(BEST_GUESS)
    desktop.key("Return")
    desktop.wait_gone(guess)

    desktop.focus(main)
    for response in RESPONSES:
        desktop.key(response)
        # Each release is followed by a short hold; let it pass.
        time.sleep(0.7)
    # The last release's hold ends before "Print/Save" is pressed.
    time.sleep(0.5)
    desktop.screenshot("2-after-steps")

    desktop.click(main, MAIN_SIZE, PRINT_SAVE)
    output = desktop.find_window("^Output$")
    time.sleep(0.5)
    desktop.screenshot("3-output-window")

    desktop.click(output, OUTPUT_SIZE, SAVE)
    dialog = desktop.find_window("^Save")
    time.sleep(0.5)
    desktop.focus(dialog)
    desktop.screenshot("4-save-dialog")
    desktop.key("ctrl+a")
    desktop.type(report_path)
    desktop.key("Return")
    desktop.wait_gone(dialog)

    deadline = time.monotonic() + 10
    while not os.path.exists(report_path) and time.monotonic() < deadline:
        time.sleep(0.2)
    desktop.screenshot("5-saved")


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

    log = lines[history + 2:]
    while log and log[-1] == "":
        log.pop()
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


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"skipped: {tool} is not installed")
            return SKIP

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    home = tempfile.mkdtemp(prefix="orvane-e2e-")
    try:
        display = start_xvfb()
        desktop = Desktop(display, os.environ.get("ORVANE_E2E_SHOTS"))
        env = dict(desktop.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="xcb", QT_QPA_PLATFORMTHEME="")
        env.pop("XDG_CURRENT_DESKTOP", None)
        env.pop("SESSION_MANAGER", None)
        log_path = os.path.join(home, "orvane.log")
        with open(log_path, "w") as log:
            app = subprocess.Popen([program], cwd=home, env=env, stdout=log, stderr=log)
        started.append(app)

        report_path = os.path.join(home, "run report.rtf")
        try:
            run_operator(desktop, report_path)
            check_report(report_path)
        except Failure as e:
            desktop.screenshot("9-failure")
            print(f"FAILED: {e}")
            with open(log_path) as log:
                tail = log.read()[-4000:]
            if tail:
                print("--- program output ---\n" + tail)
            return 1
        if app.poll() is not None:
            print(f"FAILED: the program ended early with exit code {app.returncode}")
            return 1
        print("passed")
        return 0
    finally:
        stop_all()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
