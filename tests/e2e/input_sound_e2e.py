#!/usr/bin/env python3
"""Keys, clicks and sound on the real program, end to end, as an operator's
machine really is: X key events with auto-repeat, a loaded CPU, an audio
server that works, hangs or is not there.

Usage: input_sound_e2e.py SCENARIO PATH/TO/orvane
Scenarios:
  holds       20 holds of 1.5 s each, eight busy processes: exactly 20 steps
  order       y, n, then a click or Space on a focused button: that input
              comes after the responses, and came while an n still waited
  hung-audio  an audio server that never answers: ten steps at the keys'
              pace, and Quit ends the program within 2 s with exit code 0
  no-audio    no audio server: the same, and not a word of output
  audio       a working audio server: every click and bell heard in order
              at its slider's volume, and the clicks at volume 0 not at all
  burst       twenty steps at once: 20 clicks and 2 bells heard in order,
              each click apart, and all 20 steps in the report; after a
              silence that closes the stream, the next click is heard too
  after-bursts  a step 0.7 s after three at once with a bell among them, and
              one 2.5 s after twenty at once, each heard at most 100 ms later
              than a lone click; each bell's next click within 200 ms
  sound-files a lab's sound files that convert too large, or one of 60 MB,
              each beside a copy of the program under an address-space
              limit: 20 steps each shown within 1 s and in the report, at
              most 300 MB of memory at the peak, exit code 0
  cycles      50 start-and-quit cycles under load: exit code 0 and no
              sanitizer report each time
Exit codes: 0 passed, 1 failed, 77 skipped (a tool is not installed).
Set ORVANE_E2E_SHOTS to a folder to keep screenshots (needs ImageMagick).
"""

import array
import math
import os
import resource
import shutil
import statistics
import subprocess
import sys
import time
import wave

from desktop import (CLOSE, MAIN_SIZE, MAIN_TITLE, NO_PRIOR_INFORMATION, OUTPUT_SIZE,
                     OUTPUT_TITLE, QUIT, RESET, RESPONSE_LOG, SKIP, START, Desktop,
                     Failure, Framebuffer, Keyboard, Recording, history_log, missing_tools,
                     output_tail, run_test, save_report, silent_audio_server, start_audio_server,
                     start_load, start_program, start_xvfb, stop_on_signals)

LOAD = 8  # busy processes, one per core of the machine
STEP_SHOWN_S = 5.0  # far beyond any step: a step not shown by then never comes
# Where the audio server hangs or is missing, a step not shown within this
# long was held up by it: a freeze detector, not a measure of speed.
STEP_NOT_FROZEN_S = 1.0
QUIT_WITHIN_S = 2.0
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                   "runtime error:")


def program_env(extra):
    """The program's environment: `extra`, and under the leak checker no
    list of the suppressions it used, which would read as output."""
    env = dict(extra)
    if os.environ.get("LSAN_OPTIONS"):
        env["LSAN_OPTIONS"] = os.environ["LSAN_OPTIONS"] + ":print_suppressions=0"
    return env


class Session:
    """One program on its own display, with its home folder."""

    def __init__(self, program, home, extra_env=None, address_space=None):
        self.program = program
        self.home = home
        fbdir = os.path.join(home, "fb")
        os.makedirs(fbdir)
        self.desktop = Desktop(start_xvfb(fbdir), os.environ.get("ORVANE_E2E_SHOTS"))
        self.screen = Framebuffer(fbdir)
        self.keys = Keyboard(self.desktop.display)
        self.proc, self.log_path = start_program(program, self.desktop, home,
                                                 program_env(extra_env or {}))
        if address_space:
            resource.prlimit(self.proc.pid, resource.RLIMIT_AS, (address_space, address_space))
        self.main = self.desktop.find_window(MAIN_TITLE)
        # The response keys become y and n a second after the window opens.
        time.sleep(2.0)
        self.desktop.focus(self.main)
        self.log_rect = self.desktop.content_rect(self.main, MAIN_SIZE, RESPONSE_LOG)
        self.reports = 0

    def output(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def step_shown(self, key, within=STEP_SHOWN_S):
        """Releases the pressed `key` and returns the seconds from just before
        the release went to the X server until the response log changed on
        the screen, which must be `within` seconds."""
        before = self.screen.region(*self.log_rect)
        began = time.monotonic()
        self.keys.up(key)
        waited = self.screen.wait_change(self.log_rect, before, within)
        if waited is None:
            raise Failure(f"a response was released and no step was shown within {within:g} s")
        return time.monotonic() - began

    def history(self):
        self.reports += 1
        path = os.path.join(self.home, f"report {self.reports}.rtf")
        save_report(self.desktop, self.main, path)
        if not os.path.exists(path):
            raise Failure(f"no report was saved at {path}")
        self.desktop.focus(self.main)
        with open(path, encoding="utf-8") as f:
            return history_log(f.read().splitlines())

    def quit(self):
        return quit_program(self.desktop, self.main, self.proc)


def quit_program(desktop, main, proc):
    """Clicks Quit; returns the seconds from the click until the process ended."""
    dx, dy = desktop.content_origin(main, MAIN_SIZE)
    desktop.xdotool("mousemove", "--window", main, str(QUIT[0] + dx), str(QUIT[1] + dy))
    time.sleep(0.2)
    began = time.monotonic()
    desktop.xdotool("click", "1")
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end within 10 s of Quit")
    return time.monotonic() - began


def figures(name, seconds):
    ms = [s * 1000 for s in seconds]
    print(f"{name}: n={len(ms)} min {min(ms):.1f} ms, median {statistics.median(ms):.1f} ms, "
          f"max {max(ms):.1f} ms [" + " ".join(f"{x:.0f}" for x in ms) + "]")


def expect_no_output(session, when):
    """The operator is told nothing about sound, nor is anyone else."""
    if session.output().strip():
        raise Failure(f"the program printed {when}:" + output_tail(session.log_path))


def expect_steps(log, count, response="1.0"):
    numbers = [line[:2] for line in log]
    want = [f"{k:02d}" for k in range(count, 0, -1)]
    if numbers != want or any(line.split()[2] != response for line in log):
        raise Failure(f"expected steps {count}..1, all {response}; the log is:\n" + "\n".join(log))


# ------------------------------------------------------------------ scenarios

def holds(program, home):
    start_load(LOAD)
    s = Session(program, home)
    if not s.keys.repeats("y"):
        raise Failure("the X server does not repeat a held key: holding it would prove nothing")
    shown = []
    for holds_so_far in (10, 20):
        for _ in range(10):
            s.keys.down("y")
            time.sleep(1.5)
            shown.append(s.step_shown("y"))
            # The next press comes within the hold, so the key is held
            # through the hold's end: that must not add a response either.
            time.sleep(0.1)
        time.sleep(1.0)
        s.desktop.screenshot(f"holds-{holds_so_far}")
        # The report's windows come and go in between: one release per
        # press holds after them too.
        expect_steps(s.history(), holds_so_far)
    figures("step shown after the release of a 1.5 s hold, 8 busy processes", shown)


def order(program, home):
    """y, then n (three times) while y's hold still runs, then a click or a
    key that must come after them: a click on Reset or START, Space on a
    focused Reset or START. Every n must be a step of the run before that
    input, and the input must have been handled before the holds could have
    let the last n out, so that n was still waiting then and was taken first."""
    s = Session(program, home)
    d = s.desktop
    dx, dy = d.content_origin(s.main, MAIN_SIZE)
    empty_log = s.screen.region(*s.log_rect)
    hold_s = 0.5  # the hold after every key release
    failures = 3

    def point_at(point):
        d.xdotool("mousemove", "--window", s.main, str(point[0] + dx), str(point[1] + dy))
        time.sleep(0.2)

    def focus_by_pressing_off(point):
        """A button takes the focus when pressed; sliding off before the
        release keeps it from being clicked."""
        point_at(point)
        d.xdotool("mousedown", "1")
        d.xdotool("mousemove_relative", "--", "0", "60")
        d.xdotool("mouseup", "1")
        time.sleep(0.2)

    def y_n_then(what, before_n, after_n):
        s.keys.down("y")
        began = time.monotonic()
        s.keys.up("y")  # its hold starts no earlier than now
        before_n()
        for _ in range(failures):
            time.sleep(0.05)
            s.keys.down("n")
            s.keys.up("n")
        after_n()
        # The log empties (Reset and START clear it) once that input is handled.
        deadline = began + STEP_SHOWN_S
        while s.screen.region(*s.log_rect) != empty_log:
            if time.monotonic() > deadline:
                raise Failure(f"{what}: the response log was not cleared")
            time.sleep(0.0005)
        took = time.monotonic() - began
        # Each n waits for the hold of the release before it.
        if took >= failures * hold_s:
            raise Failure(f"{what}: handled {took * 1000:.0f} ms after y's release, when the holds "
                          "may have let every n out: nothing shows that one still waited")
        time.sleep(hold_s + 0.3)  # every hold has ended
        print(f"{what}: handled {took * 1000:.0f} ms after y's release")

    def history():
        log = s.history()
        # The output window would hide the log that the next case watches.
        d.click(d.find_window(OUTPUT_TITLE), OUTPUT_SIZE, CLOSE)
        d.focus(s.main)
        return log

    def expect_no_history(what):
        log = history()
        if log:
            raise Failure(f"{what}: a step of the old run is in the new one:\n" + "\n".join(log))

    nothing = lambda: None  # noqa: E731
    space_down = lambda: s.keys.down("space")  # noqa: E731
    space_up = lambda: s.keys.up("space")  # noqa: E731

    point_at(RESET)
    y_n_then("y, n, a click on Reset", nothing, s.keys.click)
    expect_no_history("y, n, a click on Reset")

    focus_by_pressing_off(RESET)
    y_n_then("y, Space down on a focused Reset, n, Space up", space_down, space_up)
    expect_no_history("y, Space on a focused Reset, n")

    # Method 1 needs no best guess; Tab goes from its button to START.
    d.click(s.main, MAIN_SIZE, NO_PRIOR_INFORMATION)
    d.key("Tab")
    time.sleep(hold_s + 0.3)  # Tab's release has its hold too
    y_n_then("y, Space down on a focused START, n, Space up", space_down, space_up)
    expect_no_history("y, Space on a focused START, n")

    d.click(s.main, MAIN_SIZE, RESET)
    point_at(START)
    y_n_then("y, n, a click on START", nothing, s.keys.click)
    # The new run's first step is at its first output, 37.
    d.key("y")
    time.sleep(hold_s + 0.3)
    d.screenshot("order")
    log = history()
    if len(log) != 1 or not log[0].startswith("01  037.00  1.0"):
        raise Failure("y, n, START, y: expected the one step 01 at 037.00, got:\n" + "\n".join(log))
    print("order ok: Reset and START, clicked or pressed from the keyboard, each came after "
          "the responses released before them")


def ten_responses_and_quit(program, home, env, what):
    s = Session(program, home, env)
    d = s.desktop
    shown = []
    for i in range(10):
        key = "y" if i % 3 else "n"
        s.keys.down(key)
        shown.append(s.step_shown(key, within=STEP_NOT_FROZEN_S))
        time.sleep(0.6)  # past the hold
    d.screenshot(what)
    log = s.history()
    if len(log) != 10:
        raise Failure(f"{len(log)} steps logged, expected 10:\n" + "\n".join(log))
    took = s.quit()
    figures(f"step shown after the release, {what}", shown)
    print(f"{what}: Quit ended the program after {took * 1000:.0f} ms with exit code "
          f"{s.proc.returncode}")
    if s.proc.returncode != 0:
        raise Failure(f"exit code {s.proc.returncode} after Quit" + output_tail(s.log_path))
    if took > QUIT_WITHIN_S:
        raise Failure(f"the program took {took:.2f} s to end after Quit")
    expect_no_output(s, "with " + what)


def hung_audio(program, home):
    path = os.path.join(home, "silent-audio-server")
    silent_audio_server(path)
    ten_responses_and_quit(program, home, {"PULSE_SERVER": "unix:" + path}, "hung audio server")


def no_audio(program, home):
    ten_responses_and_quit(program, home,
                           {"PULSE_SERVER": "unix:" + os.path.join(home, "no-server")},
                           "no audio server")


RATE = 44100
# The null sink hands our samples to its monitor bit for bit (a recording of
# clicks matched the program's own samples exactly), so nothing is forgiven.
TOLERANCE = 0
FITS_SAMPLES = 512  # how much of a sound must fit where it is found to start
ONSET_SEARCH = 32   # how much earlier than it shows a sound may have started


def wav_samples(path):
    with wave.open(path) as w:
        if (w.getsampwidth(), w.getnchannels(), w.getframerate()) != (2, 1, RATE):
            raise Failure(f"{path} is not 16-bit mono at 44.1 kHz")
        return array.array("h", w.readframes(w.getnframes()))


def at_volume(samples, volume):
    # As the program mixes a sound: each sample times volume / 100, toward zero.
    return [int(x * volume / 100) for x in samples]


def clamp(x):
    return -32768 if x < -32768 else 32767 if x > 32767 else x


class Sounds:
    """The sounds found in a recording: where each starts (in recording
    samples) and the gaps inside them, where the stream ran dry."""

    def __init__(self, starts, gaps):
        self.starts = starts
        self.gaps = gaps  # (recording sample, length)

    def stream(self, index):
        """A recording sample's place in the program's stream: gaps before it left out."""
        return index - sum(length for at, length in self.gaps if at < index)


def find_sounds(heard, expected):
    """Finds the `expected` sounds in the recording, in order: each a (name,
    samples as the program mixes them). Walks the recording in the stream's
    time, as the sum of the sounds under way: where it differs, the next
    expected sound must begin and fit. A run of zeros where a sound was under
    way is a gap (the stream ran dry): it shifts what follows and is counted
    apart, never taken for a sound. Raises Failure on a sound lost, doubled,
    out of order or not as the program makes it."""
    n = len(heard)

    def zeros_from(u):
        z = u
        while z < n and heard[z] == 0:
            z += 1
        return z - u

    def value(voices, u):
        total = 0
        for samples, start in voices:
            if start <= u < start + len(samples):
                total += samples[u - start]
        return clamp(total)

    def misfit(voices, u, count):
        """Where the recording first differs from `voices` within `count`
        samples from `u`, gaps allowed: (sample, heard, expected), or None."""
        voices = [[s, a] for s, a in voices]
        end = min(n, u + count)
        while u < end:
            if abs(heard[u] - value(voices, u)) <= TOLERANCE:
                u += 1
            elif heard[u] == 0:
                z = zeros_from(u)
                for v in voices:
                    v[1] += z
                u += z
            else:
                return u, heard[u], value(voices, u)
        return None

    def fits(voices, u, count):
        return misfit(voices, u, count) is None

    def first_sound(samples):
        return next(i for i, x in enumerate(samples) if x)

    def begin(t, voices, starts):
        k = len(starts)
        if k == len(expected):
            raise Failure(f"a sound more than the {k} expected begins at {t / RATE:.3f} s: "
                          "a sound doubled")
        for name, samples in [expected[k]] + [e for e in expected if e[0] != expected[k][0]]:
            for earlier in range(ONSET_SEARCH):
                start = t - first_sound(samples) - earlier
                if fits(voices + [[samples, start]], start + first_sound(samples), FITS_SAMPLES):
                    if name != expected[k][0]:
                        raise Failure(f"sound {k + 1} at {t / RATE:.3f} s is {name}, where "
                                      f"{expected[k][0]} was expected: a sound lost, doubled or "
                                      "out of order")
                    return start
        samples = expected[k][1]
        at, got, want = misfit(voices + [[samples, t - first_sound(samples)]], t, FITS_SAMPLES)
        raise Failure(f"sound {k + 1} at {t / RATE:.3f} s is not {expected[k][0]} as the "
                      f"program makes it, nor any other expected sound: {at - t} samples in, "
                      f"{got} where {want} was expected ({len(gaps)} gaps before it)")

    voices, starts, gaps = [], [], []
    t = 0
    while t < n:
        voices = [v for v in voices if v[1] + len(v[0]) > t]
        if not voices:
            t += zeros_from(t)  # silence between sounds
            if t == n:
                break
        elif abs(heard[t] - value(voices, t)) <= TOLERANCE:
            t += 1
            continue
        elif heard[t] == 0:
            z = zeros_from(t)
            if t + z == n:
                raise Failure(f"sound {len(starts)} is cut short at {t / RATE:.3f} s")
            gaps.append((t, z))
            for v in voices:
                v[1] += z
            t += z
            continue
        start = begin(t, voices, starts)
        starts.append(start)
        voices.append([expected[len(starts) - 1][1], start])
    if len(starts) < len(expected):
        raise Failure(f"{len(starts)} of the {len(expected)} expected sounds heard: "
                      f"{len(expected) - len(starts)} lost")
    return Sounds(starts, gaps)


def mixed(expected, starts, length):
    """A recording as a null sink would give it: the sounds summed, saturated."""
    out = [0] * length
    for (_, samples), start in zip(expected, starts):
        for i, x in enumerate(samples):
            out[start + i] += x
    return array.array("h", map(clamp, out))


def check_the_counting(expected, found):
    """Shows on this run's own sounds, where they were heard, that the
    counting takes a gap for no sound and catches one lost, doubled or out of
    order. A sound is moved by the program's own spacing (a click and the gap)."""
    stream = [found.stream(a) for a in found.starts]
    starts = [a - stream[0] + RATE // 10 for a in stream]
    length = max(a + len(s) for (_, s), a in zip(expected, starts)) + RATE // 10
    middle = len(expected) // 2
    spacing = RATE * 65 // 1000

    # A gap of 30 ms where the longest sound is under way: once where the
    # stream resumes on a sample that is not zero, and once, where the sound
    # has one, on a zero sample of its own, which must not lengthen the gap.
    longest = max(range(len(expected)), key=lambda k: len(expected[k][1]))
    samples = expected[longest][1]
    whole = mixed(expected, starts, length)
    span = range(starts[longest] + len(samples) // 2, starts[longest] + len(samples))
    places = [next(i for i in span if whole[i])]
    places += [i for i in span if whole[i] == 0 and whole[i - 1]][:1]
    for inside in places:
        heard = array.array("h", whole)
        heard[inside:inside] = array.array("h", [0] * (RATE * 30 // 1000))
        again = find_sounds(heard, expected)
        if [again.stream(a) for a in again.starts] != starts or len(again.gaps) != 1:
            raise Failure("the counting's own check: a gap inside a sound was not found as one gap"
                          + (" where the stream resumed on a zero sample" if whole[inside] == 0 else ""))

    def must_fail(what, changed, at):
        try:
            find_sounds(mixed(changed, at, length + 2 * spacing), expected)
        except Failure:
            return
        raise Failure(f"the counting's own check: {what} went unnoticed")

    for k in (middle, len(expected) - 1):
        must_fail(f"sound {k + 1} lost", expected[:k] + expected[k + 1:], starts[:k] + starts[k + 1:])
        must_fail(f"sound {k + 1} doubled", expected[:k + 1] + expected[k:],
                  starts[:k + 1] + [a + spacing for a in starts[k:]])
    swap = next((k for k in range(len(expected) - 1) if expected[k][0] != expected[k + 1][0]), None)
    if swap is not None:
        must_fail("two sounds out of order",
                  expected[:swap] + [expected[swap + 1], expected[swap]] + expected[swap + 2:], starts)


def count_sounds(program, heard, want):
    """The sounds of `want`, each a (file beside the program, volume), found
    in the recording in order (see find_sounds); the counting is first shown
    to catch a fault on these very sounds."""
    folder = os.path.dirname(program)
    made = {}
    expected = []
    for name, volume in want:
        label = f"{name} at {volume}"
        if label not in made:
            made[label] = at_volume(wav_samples(os.path.join(folder, name)), volume)
        expected.append((label, made[label]))
    try:
        found = find_sounds(heard, expected)
    except Failure:
        keep = os.environ.get("ORVANE_E2E_RECORDINGS")
        if keep:
            os.makedirs(keep, exist_ok=True)
            with open(os.path.join(keep, f"recording-{os.getpid()}.s16"), "wb") as f:
                heard.tofile(f)
        raise
    check_the_counting(expected, found)
    gap_ms = sum(length for _, length in found.gaps) * 1000 / RATE
    print(f"heard {len(found.starts)} of {len(expected)} sounds, each whole and in order; gaps "
          f"inside them (the stream ran dry): {len(found.gaps)}, {gap_ms:.1f} ms in all")
    return found


CLICK, BELL = "click.wav", "ding2.wav"
# The sounds of twenty steps of method 1 from START: the red stage's bell
# rings at step 12, the amber one's at 17, each after its step's click.
TWENTY_STEPS = [(CLICK, 85)] * 12 + [(BELL, 85)] + [(CLICK, 85)] * 5 + [(BELL, 85)] + [(CLICK, 85)] * 3
BACKGROUND = (800, 590)  # the main window's bare background, below every control


def recorded(program, home):
    """The program playing to a private audio server's null sink, and what
    reaches that sink recorded from now on."""
    server = start_audio_server(os.path.join(home, "pulse"))
    recording = Recording(server)
    return server, recording, Session(program, home, {"PULSE_SERVER": server})


def point_at_background(s):
    dx, dy = s.desktop.content_origin(s.main, MAIN_SIZE)
    s.desktop.xdotool("mousemove", "--window", s.main, str(BACKGROUND[0] + dx),
                      str(BACKGROUND[1] + dy))
    time.sleep(0.2)


def start_method_one(s):
    """Method 1, which asks for no best guess, START, and the pointer on the
    background, where a click takes the releases still waiting."""
    s.desktop.click(s.main, MAIN_SIZE, NO_PRIOR_INFORMATION)
    s.desktop.click(s.main, MAIN_SIZE, START)
    time.sleep(0.5)
    point_at_background(s)


def at_once(s, count):
    """`count` releases of y 20 ms apart, then a click on the background:
    the first is a step at once, the rest wait behind its hold until the
    click takes them all."""
    s.desktop.xdotool("key", "--delay", "20", *["y"] * count, "click", "1")


def audio(program, home):
    _, recording, s = recorded(program, home)
    d = s.desktop
    slider = (560 + 4, 178 + 8)  # the "Click Volume" slider, at its left end
    released = []

    def respond(count):
        for _ in range(count):
            s.keys.down("y")
            released.append(time.monotonic())
            s.keys.up("y")
            time.sleep(0.7)

    respond(4)                                  # clicks at 85, the opening volume
    d.click(s.main, MAIN_SIZE, slider)          # the slider takes the focus
    d.key("End")
    for _ in range(3):
        d.key("Next")                           # page down: 100 - 3 x 20 = 40
    time.sleep(0.3)
    respond(4)                                  # clicks at 40
    d.key("Home")                               # 0: the clicks fall silent
    time.sleep(0.3)
    respond(2)                                  # step 10 rings the red stage's bell
    time.sleep(2.0)
    # Six releases within one hold, then a click: the five still waiting are
    # taken at once; their clicks are silent, and the bell of step 15 is
    # still heard, after them.
    point_at_background(s)
    at_once(s, 6)
    time.sleep(3.0)
    d.screenshot("audio")
    took = s.quit()
    time.sleep(0.5)
    heard = recording.stop()
    # The silent clicks are not heard at all: one would be a sound too many.
    found = count_sounds(program, heard, [(CLICK, 85)] * 4 + [(CLICK, 40)] * 4 + [(BELL, 85)] * 2)
    # From the release to the sound's arrival here, through the recorder's
    # own 20 ms: what the operator waits for a click, give or take.
    figures("a click heard after its key's release",
            [recording.arrived(a) - t for a, t in zip(found.starts[:8], released[:8])])
    if s.proc.returncode != 0:
        raise Failure(f"exit code {s.proc.returncode}")
    expect_no_output(s, "with a working audio server")
    print(f"audio ok: 8 clicks and 2 bells heard in order at their sliders' volumes, the silent "
          f"clicks not; Quit took {took * 1000:.0f} ms")


def burst(program, home):
    """Twenty steps taken at once: every click and both bells are heard, in
    order, each click apart from the one before, and every step is in the
    report."""
    server, recording, s = recorded(program, home)
    d = s.desktop
    start_method_one(s)
    at_once(s, 20)
    time.sleep(6.0)  # 22 sounds one after another take about 3 s
    d.screenshot("burst")

    def streams():
        return subprocess.run(["pactl", "list", "short", "sink-inputs"], capture_output=True,
                              text=True, env=dict(os.environ, PULSE_SERVER=server)).stdout.strip()

    # Ten seconds without a sound close the stream; the next sound opens it
    # again and is heard whole.
    if not streams():
        raise Failure("the server lists no stream of the program just after its sounds")
    time.sleep(11.0)
    if streams():
        raise Failure(f"a stream is still open after 11 s without a sound:\n{streams()}")
    d.key("y")
    time.sleep(1.0)
    heard = recording.stop()
    expect_steps(s.history(), 21)
    took = s.quit()
    found = count_sounds(program, heard, TWENTY_STEPS + [(CLICK, 85)])
    starts = [found.stream(a) / RATE for a in found.starts[:22]]
    figures("from a sound's start to the next's in the burst, the stream's time",
            [b - a for a, b in zip(starts, starts[1:])])
    if s.proc.returncode != 0:
        raise Failure(f"exit code {s.proc.returncode}")
    expect_no_output(s, "with a working audio server")
    print(f"burst ok: 20 steps, 20 clicks and 2 bells heard in order, and a click after "
          f"the stream was closed for silence; "
          f"Quit took {took * 1000:.0f} ms")


def after_bursts(program, home):
    """A step taken after a burst is heard as soon as a lone one, and no
    click waits behind a ringing bell: method 1, ten steps at an operator's
    pace, then steps 11, 12 (a bell) and 13 at once and step 14 0.7 s later;
    then Reset, START, twenty steps at once and step 21 2.5 s later."""
    _, recording, s = recorded(program, home)
    d = s.desktop
    start_method_one(s)

    def step():
        s.keys.down("y")
        released = time.monotonic()
        s.keys.up("y")
        return released

    alone = []
    for _ in range(10):
        alone.append(step())
        time.sleep(0.7)
    at_once(s, 3)
    time.sleep(0.7)
    after_three = step()
    time.sleep(2.0)
    d.click(s.main, MAIN_SIZE, RESET)
    start_method_one(s)
    at_once(s, 20)
    time.sleep(2.5)
    after_twenty = step()
    time.sleep(4.0)  # long enough to hear a click held back by seconds, to measure it
    d.screenshot("after-bursts")
    heard = recording.stop()
    expect_steps(s.history(), 21)
    s.quit()
    first_run = [(CLICK, 85)] * 12 + [(BELL, 85)] + [(CLICK, 85)] * 2
    found = count_sounds(program, heard, first_run + TWENTY_STEPS + [(CLICK, 85)])

    # From the release to the sound's arrival here, as the audio scenario
    # measures it; the first click opened the stream, so it is left out.
    delays = [recording.arrived(a) - t for a, t in zip(found.starts[1:10], alone[1:])]
    figures("a lone click heard after its key's release", delays)
    lone = statistics.median(delays)
    for what, index, released in (("three steps at once", 14, after_three),
                                  ("twenty steps at once", len(found.starts) - 1, after_twenty)):
        late = recording.arrived(found.starts[index]) - released - lone
        print(f"the step after {what}: its click heard {late * 1000:.0f} ms later than a lone one")
        if late > 0.1:
            raise Failure(f"the step after {what} was heard {late * 1000:.0f} ms later than a lone "
                          "click")
    wants = first_run + TWENTY_STEPS
    bells = [k for k, (name, _) in enumerate(wants) if name == BELL]
    after = [(found.stream(found.starts[k + 1]) - found.stream(found.starts[k])) / RATE for k in bells]
    figures("from a bell's start to the next click's, the stream's time", after)
    if max(after) > 0.2:
        raise Failure(f"a click began {max(after) * 1000:.0f} ms after the bell before it")
    if s.proc.returncode != 0:
        raise Failure(f"exit code {s.proc.returncode}")
    expect_no_output(s, "with a working audio server")
    print("after-bursts ok: every sound heard in order, the steps after the bursts at once, "
          "no click held back by a bell")


# A lab's own sound files that the 64 MB read limit lets through, each
# beside a copy of the program, played at 20 steps of method 1 0.7 s apart:
# (what, file, rate, channels, frames), 16-bit.
SOUND_FILES = (
    ("click.wav at 1 Hz, 1,000,000 frames", CLICK, 1, 1, 1_000_000),
    ("ding2.wav at 1 Hz, 1,000,000 frames, rung at steps 12 and 17", BELL, 1, 1, 1_000_000),
    ("click.wav at 2 Hz, 20,000 frames", CLICK, 2, 1, 20_000),
    ("a 60 MB click.wav at 44.1 kHz: 5.7 minutes of stereo", CLICK, RATE, 2, 15_000_000),
)
PEAK_MEMORY_MB = 300
# Far above what the program maps for itself (1.2 GB here, thread stacks and
# allocator arenas included), far below what a sound made too large would
# want: a program that swells fails here instead of taking the machine's memory.
ADDRESS_SPACE = 3 << 30


def sanitized():
    """Whether the program under test is the sanitizer build, whose shadow
    memory needs an address space of many terabytes: its build says so."""
    return os.environ.get("ORVANE_SANITIZED") == "1"


def write_tone(path, rate, channels, frames):
    """A 16-bit WAV file of a quiet tone, never silent."""
    cycle = [int(3000 + 2000 * math.sin(2 * math.pi * k / 50)) for k in range(50)]
    frame_bytes = array.array("h", [x for x in cycle for _ in range(channels)]).tobytes()
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frame_bytes * (frames // 50) + frame_bytes[:frames % 50 * 2 * channels])


def memory_mb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    raise Failure(f"no {field} for process {pid}")


def sound_files(program, home):
    limit = None if sanitized() else ADDRESS_SPACE
    for number, (what, name, rate, channels, frames) in enumerate(SOUND_FILES, 1):
        case_home = os.path.join(home, f"case{number}")
        folder = os.path.join(case_home, "program")
        os.makedirs(case_home, mode=0o700)  # the program's runtime folder too
        os.makedirs(folder)
        copy = shutil.copy2(program, folder)
        for shipped in (CLICK, BELL, "NewNewSplash.pct"):
            if shipped != name:
                shutil.copy2(os.path.join(os.path.dirname(program), shipped), folder)
        write_tone(os.path.join(folder, name), rate, channels, frames)
        server = start_audio_server(os.path.join(case_home, "pulse"))
        s = Session(copy, case_home, {"PULSE_SERVER": server}, limit)
        try:
            start_method_one(s)
            shown, rss = [], []
            for _ in range(20):
                s.keys.down("y")
                shown.append(s.step_shown("y", within=STEP_NOT_FROZEN_S))
                rss.append(memory_mb(s.proc.pid, "VmRSS"))
                time.sleep(max(0.0, 0.7 - shown[-1]))
            peak = memory_mb(s.proc.pid, "VmHWM")
            expect_steps(s.history(), 20)
        except Failure as e:
            raise Failure(f"{what}: {e}; exit code {s.proc.poll()}" + output_tail(s.log_path))
        s.quit()
        figures(f"{what}: step shown after the release", shown)
        print(f"{what}: memory {rss[0]:.0f} MB after step 1, {rss[-1]:.0f} MB after step 20, "
              f"peak {peak:.0f} MB; exit code {s.proc.returncode}")
        if s.proc.returncode != 0:
            raise Failure(f"{what}: exit code {s.proc.returncode}" + output_tail(s.log_path))
        expect_no_output(s, f"with {what}")
        # The sanitizer build keeps freed memory aside for a while: twice the
        # bound there still fails a copy of the 60 MB sound per play.
        bound = PEAK_MEMORY_MB * (2 if sanitized() else 1)
        if peak > bound:
            raise Failure(f"{what}: the program's memory peaked at {peak:.0f} MB, over {bound} MB")
    print("sound-files ok: every step shown within 1 s and in the report, memory bounded, "
          "exit code 0")


def cycles(program, home):
    start_load(LOAD)
    display = start_xvfb()
    desktop = Desktop(display, os.environ.get("ORVANE_E2E_SHOTS"))
    silent = os.path.join(home, "silent-audio-server")
    silent_audio_server(silent)
    took = []
    for i in range(50):
        run_home = os.path.join(home, f"run{i}")
        os.makedirs(run_home, mode=0o700)
        # Every other run has an audio server that hangs; the rest have none.
        server = silent if i % 2 else os.path.join(run_home, "no-server")
        proc, log_path = start_program(program, desktop, run_home,
                                       program_env({"PULSE_SERVER": "unix:" + server}))
        try:
            main = desktop.find_window(MAIN_TITLE, timeout=30)
        except Failure as e:
            raise Failure(f"cycle {i + 1}: {e}; exit code {proc.poll()}" + output_tail(log_path))
        if i % 5 == 0:
            time.sleep(1.2)  # the keys are y and n now: a click sound is under way at Quit
            desktop.focus(main)
            desktop.key("y")
        took.append(quit_program(desktop, main, proc))
        with open(log_path, errors="replace") as f:
            output = f.read()
        if proc.returncode != 0 or any(mark in output for mark in SANITIZER_MARKS):
            raise Failure(f"cycle {i + 1}: exit code {proc.returncode}" + output_tail(log_path))
    figures("Quit click to process end, 50 cycles, 8 busy processes", took)


SCENARIOS = {"holds": holds, "order": order, "hung-audio": hung_audio, "no-audio": no_audio,
             "audio": audio, "burst": burst, "after-bursts": after_bursts,
             "sound-files": sound_files, "cycles": cycles}
AUDIO_TOOLS = ("pulseaudio", "pactl", "parec")
TOOLS = {"audio": AUDIO_TOOLS, "burst": AUDIO_TOOLS, "after-bursts": AUDIO_TOOLS,
         "sound-files": AUDIO_TOOLS}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in SCENARIOS:
        print(__doc__)
        return 2
    scenario, program = sys.argv[1], os.path.abspath(sys.argv[2])
    tool = missing_tools("Xvfb", "xdotool", *TOOLS.get(scenario, ()))
    if tool:
        print(f"skipped: {tool} is not installed")
        return SKIP
    stop_on_signals()
    return run_test(f"orvane-{scenario}-", lambda home: SCENARIOS[scenario](program, home))


if __name__ == "__main__":
    sys.exit(main())
