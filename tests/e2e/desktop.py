"""What every end-to-end test of the real program needs: a virtual X display
of its own, a window manager where window behaviour matters, xdotool and
wmctrl to click, type and ask for window changes, screenshots and grabbed
pixels, and clean-up of every process a test started."""

import array
import ctypes
import ctypes.util
import mmap
import os
import re
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77  # the exit code ctest reads as "skipped"

MAIN_TITLE = "^Adaptive PEST Procedure"
MAIN_SIZE = (833, 612)
OUTPUT_TITLE = "^Output$"
OUTPUT_SIZE = (640, 480)

# Control centres, in content coordinates of their windows.
REFINEMENT = (417 + 40, 42 + 10)
NO_PRIOR_INFORMATION = (417 + 40, 84 + 10)
START = (445 + 59, 198 + 24)
RESET = (572 + 40, 207 + 10)
PRINT_SAVE = (664 + 40, 207 + 10)
QUIT = (662 + 41, 239 + 10)
SAVE = (562 + 34, 46 + 10)
CLOSE = (562 + 34, 78 + 10)
RESPONSE_LOG = (15, 243, 378, 260)  # left, top, width, height

# What a sanitizer build writes when it finds a fault.
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:")

# A response log line: step, output, response, interval.
LOG_LINE = re.compile(r"^(\d\d)  (\d\d\d\.\d\d)  ([01]\.0)   (\d\d\d\.\d\d)  (\d\d\d\.\d\d)$")


started = []  # every process this script started, stopped at exit


def stop(proc):
    """Ends one process this script started."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    if proc in started:
        started.remove(proc)


def stop_all():
    for proc in reversed(list(started)):
        stop(proc)


def on_signal(signum, _frame):
    stop_all()
    sys.exit(128 + signum)


def stop_on_signals():
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)


def missing_tools(*tools):
    """The first of the tools that is not installed, or None."""
    return next((t for t in tools if not shutil.which(t)), None)


class Failure(Exception):
    pass


def program_to_test(usage, *tools):
    """The program named on the command line, as an absolute path. Exits
    with `usage` (code 2) when it is not named, and as skipped when Xvfb,
    xdotool or one of `tools` is missing. From here on a signal stops what
    the test started."""
    if len(sys.argv) != 2:
        print(usage)
        sys.exit(2)
    tool = missing_tools("Xvfb", "xdotool", *tools)
    if tool:
        print(f"skipped: {tool} is not installed")
        sys.exit(SKIP)
    stop_on_signals()
    return os.path.abspath(sys.argv[1])


def quit_cleanly(desktop, main, proc, log_path, timeout=10):
    """Quit in the main window: the program must end within `timeout`
    seconds, with exit code 0 and no sanitizer report in its output."""
    desktop.click(main, MAIN_SIZE, QUIT)
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        raise Failure(f"the program did not end within {timeout:g} s of Quit")
    with open(log_path, errors="replace") as log:
        output = log.read()
    if proc.returncode != 0 or any(mark in output for mark in SANITIZER_MARKS):
        raise Failure(f"exit code {proc.returncode} after Quit")


def output_tail(log_path):
    """The end of the program's output, to follow a failure message."""
    with open(log_path) as log:
        tail = log.read()[-4000:]
    return "\n--- program output ---\n" + tail if tail else ""


def run_test(prefix, body):
    """Runs body(home) with a fresh home folder; afterwards every process the
    test started is stopped and the folder removed. Returns the exit code:
    0 when it passed, 1 when it raised Failure (whose message is printed)."""
    home = tempfile.mkdtemp(prefix=prefix)
    try:
        body(home)
    except Failure as e:
        print(f"FAILED: {e}")
        return 1
    finally:
        stop_all()
        shutil.rmtree(home, ignore_errors=True)
    print("passed")
    return 0


def start_xvfb(fbdir=None):
    """Starts Xvfb on a display number it picks itself; returns ':N'. The
    server does not reset when its last client goes (a desktop's never does):
    a program that started during such a reset could not connect. With
    `fbdir` the screen is also a file there that Framebuffer reads."""
    read_fd, write_fd = os.pipe()
    extra = ["-fbdir", fbdir] if fbdir else []
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
         "-noreset", *extra],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(proc)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        number = pipe.readline().strip()
    if not number:
        raise Failure("Xvfb did not start")
    return ":" + number


def start_load(n):
    """Keeps n processes busy computing, as on a loaded machine."""
    for _ in range(n):
        started.append(subprocess.Popen([sys.executable, "-c", "while True: pass"]))


def watched_desktop(home):
    """A display of its own whose screen is read straight from Xvfb's frame
    buffer file, and keys sent to it through XTEST: (Desktop, Framebuffer,
    Keyboard)."""
    fbdir = os.path.join(home, "fb")
    os.makedirs(fbdir)
    desktop = Desktop(start_xvfb(fbdir), os.environ.get("ORVANE_E2E_SHOTS"))
    return desktop, Framebuffer(fbdir), Keyboard(desktop.display)


class Framebuffer:
    """The screen of an Xvfb started with fbdir, read straight from its file
    (no X request): a region can be watched for changes every millisecond."""

    def __init__(self, fbdir):
        with open(os.path.join(fbdir, "Xvfb_screen0"), "rb") as f:
            self.map = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
        # The XWD header: 25 big-endian 32-bit fields, then the colour map.
        fields = struct.unpack(">25I", self.map[:100])
        header_size, bits_per_pixel, self.stride, colours = fields[0], fields[11], fields[12], fields[19]
        self.pixel = bits_per_pixel // 8
        self.start = header_size + 12 * colours

    def region(self, x, y, width, height):
        rows = []
        for row in range(y, y + height):
            at = self.start + row * self.stride + x * self.pixel
            rows.append(self.map[at:at + width * self.pixel])
        return b"".join(rows)

    def wait_change(self, rect, before, timeout):
        """Seconds until the region differs from `before`, or None."""
        began = time.monotonic()
        while time.monotonic() - began < timeout:
            if self.region(*rect) != before:
                return time.monotonic() - began
            time.sleep(0.0005)
        return None


class Keyboard:
    """Key presses and releases sent through the XTEST extension from this
    process: each call returns once the X server has taken the event, so the
    moment of a release is known to the millisecond (xdotool, a process of its
    own per call, adds its start-up time)."""

    def __init__(self, display):
        x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XGetKeyboardControl.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11, self.xtst = x11, xtst
        self.display = x11.XOpenDisplay(display.encode())
        if not self.display:
            raise Failure(f"cannot open display {display}")

    def _send(self, name, down):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        if not code:
            raise Failure(f"no key code for {name!r}")
        self.xtst.XTestFakeKeyEvent(self.display, code, int(down), 0)
        self.x11.XSync(self.display, 0)

    def repeats(self, name):
        """Whether the X server repeats the key while it is held."""
        class KeyboardState(ctypes.Structure):
            _fields_ = [("key_click_percent", ctypes.c_int), ("bell_percent", ctypes.c_int),
                        ("bell_pitch", ctypes.c_uint), ("bell_duration", ctypes.c_uint),
                        ("led_mask", ctypes.c_ulong), ("global_auto_repeat", ctypes.c_int),
                        ("auto_repeats", ctypes.c_ubyte * 32)]
        state = KeyboardState()
        self.x11.XGetKeyboardControl(self.display, ctypes.byref(state))
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        return bool(state.global_auto_repeat and state.auto_repeats[code // 8] & (1 << (code % 8)))

    def down(self, name):
        self._send(name, True)

    def up(self, name):
        self._send(name, False)

    def click(self):
        """A left click where the pointer is, through the same extension, so
        its moment is known as well as a key's."""
        for down in (1, 0):
            self.xtst.XTestFakeButtonEvent(self.display, 1, down, 0)
            self.x11.XSync(self.display, 0)


def silent_audio_server(path):
    """A UNIX socket that takes every connection and never answers, like an
    audio server that hangs. It lives as long as the test process."""
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(64)
    held = []

    def accept():
        while True:
            try:
                held.append(server.accept()[0])
            except OSError:
                return

    threading.Thread(target=accept, daemon=True).start()
    return server


def start_audio_server(folder, sink="orvane", rate=44100):
    """A private PulseAudio server whose only output is a null sink of one
    16-bit channel at `rate`; returns its PULSE_SERVER value. The sink never
    rewinds: a rewind re-renders what its monitor has already recorded, and
    the recording would hold a stretch of the mix twice."""
    os.makedirs(folder, exist_ok=True)
    socket_path = os.path.join(folder, "native")
    env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=folder, XDG_CONFIG_HOME=folder)
    env.pop("PULSE_SERVER", None)
    proc = subprocess.Popen(
        ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
         "--disable-shm=yes",
         f"--load=module-null-sink sink_name={sink} rate={rate} channels=1 format=s16le norewinds=1",
         f"--load=module-native-protocol-unix socket={socket_path} auth-anonymous=1"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started.append(proc)
    server = "unix:" + socket_path
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            raise Failure(f"pulseaudio ended with exit code {proc.returncode}")
        ready = subprocess.run(["pactl", "info"], env=dict(os.environ, PULSE_SERVER=server),
                               capture_output=True, timeout=10)
        if ready.returncode == 0:
            return server
        time.sleep(0.2)
    raise Failure("pulseaudio did not start")


class Recording:
    """What reaches a null sink of start_audio_server, 16-bit mono at `rate`,
    read from its monitor as it comes: with the moment each piece arrived,
    so that a sample can be put on the clock of time.monotonic()."""

    def __init__(self, server, sink="orvane", rate=44100):
        self.rate = rate
        self.proc = subprocess.Popen(
            ["parec", "-d", sink + ".monitor", "--raw", "--format=s16le", f"--rate={rate}",
             "--channels=1", "--latency-msec=20"],
            env=dict(os.environ, PULSE_SERVER=server), stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL)
        started.append(self.proc)
        self.data = bytearray()
        self.arrivals = []  # (time.monotonic(), samples read by then)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            piece = self.proc.stdout.read1(65536)
            if not piece:
                return
            self.data.extend(piece)
            self.arrivals.append((time.monotonic(), len(self.data) // 2))

    def stop(self):
        """Ends the recording; returns its samples."""
        stop(self.proc)
        self.reader.join(timeout=10)
        return array.array("h", bytes(self.data[:len(self.data) // 2 * 2]))

    def arrived(self, index):
        """When sample `index` reached this process (time.monotonic())."""
        for when, count in self.arrivals:
            if count > index:
                return when - (count - 1 - index) / self.rate
        return None


class Desktop:
    def __init__(self, display, shots):
        self.env = dict(os.environ, DISPLAY=display)
        self.display = display
        self.shots = shots

    def run(self, tool, *args, check=True, timeout=30.0):
        """Runs an X tool on this display; its output, stripped."""
        try:
            result = subprocess.run([tool, *args], env=self.env, capture_output=True, text=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{tool} {' '.join(args)} did not finish in {timeout} s")
        if check and result.returncode != 0:
            raise Failure(f"{tool} {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout.strip()

    def xdotool(self, *args, check=True):
        return self.run("xdotool", *args, check=check)

    def wmctrl(self, *args, check=True):
        return self.run("wmctrl", *args, check=check)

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

    def is_viewable(self, window):
        """Whether the window is mapped and shown (not closed, not minimised)."""
        return window in self.xdotool("search", "--onlyvisible", "--name", ".", check=False).split()

    def wait_viewable(self, window, viewable=True, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.is_viewable(window) == viewable:
                return
            time.sleep(0.2)
        raise Failure(f"window {window} did not become {'viewable' if viewable else 'hidden'}")

    def size(self, window):
        out = self.xdotool("getwindowgeometry", window)
        match = re.search(r"Geometry: (\d+)x(\d+)", out)
        if not match:
            raise Failure(f"no geometry for window {window}: {out}")
        return int(match.group(1)), int(match.group(2))

    def content_origin(self, window, content_size):
        """Where the content area starts inside the X window: a menu bar
        above the content makes the window taller than its content."""
        width, height = self.size(window)
        return width - content_size[0], height - content_size[1]

    def content_rect(self, window, content_size, rect):
        """A rectangle of the content area in screen coordinates."""
        out = self.xdotool("getwindowgeometry", window)
        match = re.search(r"Position: (-?\d+),(-?\d+)", out)
        if not match:
            raise Failure(f"no position for window {window}: {out}")
        dx, dy = self.content_origin(window, content_size)
        left, top, width, height = rect
        return int(match.group(1)) + dx + left, int(match.group(2)) + dy + top, width, height

    def click(self, window, content_size, point, button=1):
        """A click of `button` (1 left, 2 middle: the wheel) at a point of the content."""
        dx, dy = self.content_origin(window, content_size)
        self.xdotool("mousemove", "--window", window, str(point[0] + dx), str(point[1] + dy))
        time.sleep(0.2)
        self.xdotool("click", str(button))

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def activate(self, window):
        """Raises and focuses the window through the window manager."""
        self.xdotool("windowactivate", "--sync", window)

    def grab(self, window, content_size, timeout=10.0):
        """The window's content area as drawn: an Image of its pixels. X
        refuses to read a window that is not wholly on screen, and while the
        window manager animates it (back from being minimised, say) it may be
        read at another size: wait for the window whole, at a size that holds
        its content."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                result = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"],
                                        env=self.env, capture_output=True, timeout=30)
            except subprocess.TimeoutExpired:
                raise Failure(f"grabbing window {window} took too long")
            if result.returncode == 0:
                image = Image.from_ppm(result.stdout)
                dx, dy = self.content_origin(window, content_size)
                # The window's size less its content's is the content's origin.
                whole = (image.width - content_size[0], image.height - content_size[1]) == (dx, dy)
                if (whole and dx >= 0 and dy >= 0) or time.monotonic() > deadline:
                    return image.crop(dx, dy, content_size[0], content_size[1])
            elif time.monotonic() > deadline:
                raise Failure(f"cannot grab window {window}: {result.stderr.decode(errors='replace')}")
            time.sleep(0.2)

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


class Image:
    """RGB pixels, row by row."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_ppm(data):
        fields = []
        pos = 0
        while len(fields) < 4:  # magic, width, height, maximum value
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Failure(f"unexpected picture format {fields}")
        width, height = int(fields[1]), int(fields[2])
        rgb = data[pos + 1:pos + 1 + 3 * width * height]
        if len(rgb) != 3 * width * height:
            raise Failure("the grabbed picture is cut short")
        return Image(width, height, rgb)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.rgb[i:i + 3])

    def crop(self, left, top, width, height):
        if left < 0 or top < 0 or left + width > self.width or top + height > self.height:
            raise Failure(f"{width}x{height}+{left}+{top} is outside the "
                          f"{self.width}x{self.height} picture")
        rows = [self.rgb[3 * ((top + y) * self.width + left):3 * ((top + y) * self.width + left + width)]
                for y in range(height)]
        return Image(width, height, b"".join(rows))


def start_openbox(desktop, home):
    """Starts the openbox window manager on the desktop's display with its
    stock configuration, and waits until it manages the screen."""
    env = dict(desktop.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "wm-config"))
    log_path = os.path.join(home, "openbox.log")
    with open(log_path, "w") as log:
        proc = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=log, stderr=log)
    started.append(proc)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if proc.poll() is not None:
            with open(log_path) as log:
                raise Failure(f"openbox ended at once with exit code {proc.returncode}: "
                              f"{log.read().strip()}")
        if "openbox" in desktop.wmctrl("-m", check=False).lower():
            return proc
        time.sleep(0.2)
    raise Failure("openbox did not take over the screen")


def start_program(program, desktop, home, extra_env=None):
    """Starts the program on the desktop's display with `home` as its home,
    config and runtime folder (so it finds no one's PREFS) and its output in
    a log there. Returns the process and the log's path."""
    env = dict(desktop.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=home, QT_QPA_PLATFORM="xcb", QT_QPA_PLATFORMTHEME="")
    env.pop("XDG_CURRENT_DESKTOP", None)
    env.pop("SESSION_MANAGER", None)
    env.update(extra_env or {})
    log_path = os.path.join(home, "orvane.log")
    with open(log_path, "w") as log:
        proc = subprocess.Popen([program], cwd=home, env=env, stdout=log, stderr=log)
    started.append(proc)
    return proc, log_path


def run_and_save_report(desktop, responses, report_path, best_guess="50", shot_prefix=""):
    """An operator's run: "Refinement", START, the best guess, one key
    release per response (y: a response was seen, n: none), then
    "Print/Save" and "Save" to `report_path` through the real save dialog."""
    main = desktop.find_window(MAIN_TITLE)
    desktop.screenshot(shot_prefix + "1-opened")
    # The response keys become y and n a second after the window opens.
    time.sleep(2.0)

    desktop.click(main, MAIN_SIZE, REFINEMENT)
    desktop.click(main, MAIN_SIZE, START)

    guess = desktop.find_window("^Motor Threshold$")
    desktop.focus(guess)
    desktop.type(best_guess)
    desktop.key("Return")
    desktop.wait_gone(guess)

    desktop.focus(main)
    for response in responses:
        desktop.key(response)
        # Each release is followed by a short hold; let it pass.
        time.sleep(0.7)
    # The last release's hold ends before "Print/Save" is pressed.
    time.sleep(0.5)
    desktop.screenshot(shot_prefix + "2-after-steps")
    save_report(desktop, main, report_path, shot_prefix)


def save_report(desktop, main, report_path, shot_prefix=""):
    """"Print/Save" in the main window, then "Save" in the output window to
    `report_path` through the real save dialog; waits for the file."""
    desktop.click(main, MAIN_SIZE, PRINT_SAVE)
    output = desktop.find_window(OUTPUT_TITLE)
    time.sleep(0.5)
    desktop.screenshot(shot_prefix + "3-output-window")
    save_output(desktop, output, report_path, shot_prefix)


def save_output(desktop, output, report_path, shot_prefix="", in_dialog=None):
    """"Save" in the open output window to `report_path` through the real
    save dialog; waits for the file. `in_dialog(dialog)`, when given, runs
    once the dialog has the focus, before the path is typed."""
    desktop.click(output, OUTPUT_SIZE, SAVE)
    dialog = desktop.find_window("^Save")
    time.sleep(0.5)
    desktop.focus(dialog)
    desktop.screenshot(shot_prefix + "4-save-dialog")
    if in_dialog:
        in_dialog(dialog)
    desktop.key("ctrl+a")
    desktop.type(report_path)
    desktop.key("Return")
    desktop.wait_gone(dialog)

    deadline = time.monotonic() + 10
    while not os.path.exists(report_path) and time.monotonic() < deadline:
        time.sleep(0.2)
    desktop.screenshot(shot_prefix + "5-saved")


def history_log(lines):
    """The response log of a saved report's lines: what follows "HISTORY:"
    and the empty line under it, without the empty lines at the end."""
    history = lines.index("HISTORY:")
    log = lines[history + 2:]
    while log and log[-1] == "":
        log.pop()
    return log
