"""End-to-end harness: the real executable under Xvfb against the loopback demo service.

Each test gets a fresh folder holding a hard link of the executable (the start-URL file
"UserData/data.txt" lives beside it), its own HOME (Documents folder) and TMPDIR (engine cache),
its own X display, and the demo service on the ports that the test build was configured with.
Pages are observed through the engine's DevTools listing (QTWEBENGINE_REMOTE_DEBUGGING), windows
through xdotool and xprop, message boxes through the layer's automation log.
"""

import ctypes
import ctypes.util
import json
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
SERVERS = os.path.join(os.path.dirname(HERE), "servers")
EXECUTABLE = os.environ.get("TOLVEX_EXECUTABLE", "")
SETTINGS = ("TOLVEX_NODE_LIST_URL", "TOLVEX_DEFAULT_START_URL", "TOLVEX_FALLBACK_NODE_URL")


def build_settings():
    """The node-list, start and fallback addresses the executable was built with: from the
    environment (CTest passes them), else from the CMake cache of the executable's build (or of
    build/ in the source tree)."""
    if all(os.environ.get(name) for name in SETTINGS):
        return [os.environ[name] for name in SETTINGS]
    root = os.path.dirname(os.path.dirname(HERE))
    build = os.path.dirname(os.path.dirname(EXECUTABLE)) if EXECUTABLE else os.path.join(root, "build")
    values = {}
    try:
        with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
            for line in f:
                name, _, value = line.rstrip("\n").partition("=")
                values[name.split(":", 1)[0]] = value
    except OSError:
        pass
    return [values.get(name, "") for name in SETTINGS]


NODE_LIST_URL, START_URL, FALLBACK_URL = build_settings()


def _port(url):
    try:
        return urllib.parse.urlsplit(url).port or 0
    except ValueError:
        return 0


# The demo service listens where the build points: the node list, then the start URL's node (A)
# and the fallback node (B). TOLVEX_E2E_PORTS ("list,a,b") overrides them.
LIST_PORT, NODE_A, NODE_B = (int(p) for p in os.environ["TOLVEX_E2E_PORTS"].split(",")) \
    if os.environ.get("TOLVEX_E2E_PORTS") else (_port(u) for u in (NODE_LIST_URL, START_URL, FALLBACK_URL))


def on_demo_service():
    """Why this build cannot run against the loopback demo service, or "" when it can."""
    for url, port in ((NODE_LIST_URL, LIST_PORT), (START_URL, NODE_A), (FALLBACK_URL, NODE_B)):
        parts = urllib.parse.urlsplit(url)
        if parts.scheme != "http" or parts.hostname != "127.0.0.1" or not port:
            return "the build's address %r is not on the loopback demo service" % url
    return ""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(predicate, timeout=30.0, interval=0.1, what="condition"):
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        last = predicate()
        if last:
            return last
        time.sleep(interval)
    raise AssertionError("timed out waiting for %s (last: %r)" % (what, last))


def gdb_stacks(pid, keep=lambda header, frames: True):
    """The stacks of a running process's threads that keep(header, frames) takes, as gdb shows
    them."""
    if not shutil.which("gdb"):
        return "(no gdb for the threads' stacks)"
    found = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx",
                            "-ex", "set pagination off", "-ex", "thread apply all bt 30"],
                           capture_output=True, text=True, timeout=120).stdout
    kept = []
    for thread in found.split("\nThread ")[1:]:
        header = thread.splitlines()[0]
        frames = [l for l in thread.splitlines()[1:] if l.startswith("#")]
        if keep(header, frames):
            kept.append("Thread " + header + "\n" + "\n".join(f[:220] for f in frames))
    return "\n".join(kept)[-12000:]


def descendants(pid):
    """Pids of every descendant process of pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


def pss_kib(pid):
    """Proportional set size of pid and all its descendants, in KiB."""
    total = 0
    for p in [pid] + descendants(pid):
        try:
            with open("/proc/%d/smaps_rollup" % p) as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _StructureEvent(ctypes.Structure):
    """CreateNotify, DestroyNotify, UnmapNotify and MapNotify alike up to their window."""
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("structure", _StructureEvent),
                ("pad", ctypes.c_long * 24)]


def _x11():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def _open_display(x11, display_name):
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise AssertionError("cannot open display %s" % display_name)
    return display


def send_delete_window(display_name, window):
    """Sends the window what a window manager sends for its close: a WM_PROTOCOLS client message
    holding WM_DELETE_WINDOW (ICCCM 4.2.8.1)."""
    x11 = _x11()
    display = _open_display(x11, display_name)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(display, int(window), False, 0, ctypes.byref(event)):
            raise AssertionError("XSendEvent failed")
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)


class StructureLog:
    """The top-level windows created, mapped, unmapped and destroyed on a display from the moment
    this is made (the root window's structure events)."""

    NAMES = {16: "created", 17: "destroyed", 18: "unmapped", 19: "mapped"}

    def __init__(self, display_name):
        self.x11 = _x11()
        self.display = _open_display(self.x11, display_name)
        self.x11.XSelectInput(self.display, self.x11.XDefaultRootWindow(self.display),
                              1 << 19)  # SubstructureNotifyMask
        self.x11.XSync(self.display, False)
        self.seen = []

    def events(self):
        """Every (event, window) so far, in order."""
        event = _XEvent()
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, ctypes.byref(event))
            name = self.NAMES.get(event.structure.type)
            if name:
                self.seen.append((name, event.structure.window))
        return self.seen

    def close(self):
        self.x11.XCloseDisplay(self.display)


class Display:
    """An Xvfb server of its own; with window_manager, openbox runs on it."""

    def __init__(self, width=1600, height=1000, window_manager=False, audit_log=None):
        # Xvfb takes the first free display itself and says which: runs side by side never
        # share one. With audit_log, the server writes there when a client connects or leaves.
        read_end, write_end = os.pipe()
        audit = ["-audit", "4"] if audit_log else []
        self.audit = open(audit_log, "w") if audit_log else None
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp"] + audit,
            stdout=subprocess.DEVNULL, stderr=self.audit or subprocess.DEVNULL,
            pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        try:
            deadline = time.time() + 10
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.time()))
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    raise AssertionError("Xvfb did not start")
                number += chunk
        finally:
            os.close(read_end)
        self.name = ":%d" % int(number)
        self.window_manager = None
        if window_manager:
            try:
                self.start_window_manager()
            except BaseException:
                self.close()
                raise

    def env(self):
        return {"DISPLAY": self.name}

    def start_window_manager(self):
        """openbox with its default configuration, in a HOME of its own. One that has not taken
        the screen within 15 s is reported (its stack and output) and started once more."""
        self.wm_home = tempfile.mkdtemp(prefix="tolvex-openbox-")
        env = dict(os.environ, DISPLAY=self.name, HOME=self.wm_home,
                   XDG_CONFIG_HOME=os.path.join(self.wm_home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.wm_home, ".cache"))

        def running():
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                                 text=True, env=env).stdout
            return "window id" in out
        for attempt in (1, 2):
            log_path = os.path.join(self.wm_home, "openbox-%d.log" % attempt)
            with open(log_path, "w") as log:
                self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                                       stdout=log, stderr=subprocess.STDOUT)
            try:
                wait_for(running, 15, what="openbox")
                return
            except AssertionError:
                ended = self.window_manager.poll()
                state = "ended with %s" % ended if ended is not None else "still running"
                with open(log_path) as log:
                    output = log.read()[-3000:]
                report = "openbox had not taken the screen within 15 s (%s)\n%s\n--- its output ---\n%s" \
                    % (state, gdb_stacks(self.window_manager.pid) if ended is None else "", output)
                self.window_manager.kill()
                self.window_manager.wait(10)
                if attempt == 2:
                    raise AssertionError(report) from None
                sys.stderr.write(report + "\n--- openbox started once more ---\n")

    def close(self):
        if self.window_manager:
            self.window_manager.terminate()
            self.window_manager.wait(10)
            shutil.rmtree(self.wm_home, ignore_errors=True)
        self.proc.terminate()
        self.proc.wait(10)
        if self.audit:
            self.audit.close()


class DemoService:
    def __init__(self, folder, extra=()):
        self.log = os.path.join(folder, "requests.jsonl")
        ready = os.path.join(folder, "service.ready")
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(SERVERS, "demo_service.py"), "--list-port", str(LIST_PORT),
             "--node-ports", "%d,%d" % (NODE_A, NODE_B), "--log", self.log, "--ready-file", ready]
            + list(extra), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(ready), 15, what="demo service")

    def control(self, path):
        urllib.request.urlopen("http://127.0.0.1:%d/_control/%s" % (LIST_PORT, path), timeout=5).read()

    def requests(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.strip()]

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


class Client:
    """The executable started in a folder of its own."""

    def __init__(self, folder, display, user_data=True, start_url=None, env=None, args=()):
        self.folder = folder
        self.bin = os.path.join(folder, "bin")
        os.makedirs(self.bin, exist_ok=True)
        self.exe = os.path.join(self.bin, "tolvex")
        if not os.path.exists(self.exe):
            try:
                os.link(EXECUTABLE, self.exe)
            except OSError:
                shutil.copy2(EXECUTABLE, self.exe)
        self.user_data = os.path.join(self.bin, "UserData")
        if user_data:
            os.makedirs(self.user_data, exist_ok=True)
            if start_url is not None:
                with open(self.start_url_file, "w", encoding="utf-8") as f:
                    f.write(start_url)
        self.home = os.path.join(folder, "home")
        os.makedirs(self.home, exist_ok=True)
        self.tmp = os.path.join(folder, "tmp")
        os.makedirs(self.tmp, exist_ok=True)
        self.boxes = os.path.join(folder, "messageboxes.log")
        self.devtools = free_port()
        environment = dict(os.environ)
        environment.update(display.env())
        environment.update({
            "HOME": self.home, "TMPDIR": self.tmp, "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "WINQT_MESSAGEBOX_LOG": self.boxes,
            "QTWEBENGINE_REMOTE_DEBUGGING": "127.0.0.1:%d" % self.devtools,
        })
        environment.pop("QT_QPA_PLATFORM", None)
        environment.update(env or {})
        # Clients started one after another in a folder each keep their own output.
        fd, self.stdout_path = tempfile.mkstemp(prefix="client-", suffix=".out", dir=folder)
        self.stdout = os.fdopen(fd, "w")
        self.launched = time.time()
        self.proc = subprocess.Popen([self.exe] + list(args), cwd=folder, env=environment,
                                     stdout=self.stdout, stderr=subprocess.STDOUT,
                                     start_new_session=True)

    @property
    def start_url_file(self):
        return os.path.join(self.user_data, "data.txt")

    def read_start_url_file(self):
        with open(self.start_url_file, "rb") as f:
            return f.read().decode("utf-8")

    def pages(self):
        """The engine's pages: dicts with url and title."""
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/json" % self.devtools, timeout=2) as r:
                return [p for p in json.loads(r.read().decode()) if p.get("type") == "page"]
        except Exception:
            return []

    def wait_page(self, predicate, timeout=30, what="page", report=True):
        """The pages that predicate accepts; a time-out while the client runs reports its stacks
        unless report is false (a wait that is tried again)."""
        try:
            return wait_for(lambda: [p for p in self.pages() if predicate(p)], timeout, what=what)
        except AssertionError as e:
            if not report:
                raise
            if self.proc.poll() is not None:
                raise AssertionError("%s; the client ended with %s" % (e, self.proc.returncode)) from None
            raise AssertionError("%s\n%s" % (e, self.stacks())) from None

    def page(self, predicate, timeout=30, what="page"):
        """A DevTools connection to the first page that predicate accepts."""
        from devtools import DevToolsPage
        found = self.wait_page(predicate, timeout, what)[0]
        return DevToolsPage(found["webSocketDebuggerUrl"])

    def evaluate(self, url, expression, timeout=30):
        """The value of expression in the first page at url."""
        page = self.page(lambda p: p["url"] == url, timeout, what=url)
        try:
            return page.evaluate(expression)
        finally:
            page.close()

    def navigate(self, url, current=None, tries=3):
        """Loads url in the page at current (or the only page), as a followed link would."""
        for attempt in range(tries):
            pages = [p for p in self.pages() if current is None or p["url"] == current]
            if pages:
                from devtools import DevToolsPage
                page = DevToolsPage(pages[0]["webSocketDebuggerUrl"])
                try:
                    page.evaluate("location.href = %r" % url)
                finally:
                    page.close()
            last = attempt == tries - 1
            try:
                return self.wait_page(lambda p: p["url"] == url, 10, what=url, report=last)
            except AssertionError:
                if last:
                    raise

    def message_boxes(self):
        if not os.path.exists(self.boxes):
            return []
        with open(self.boxes, encoding="utf-8") as f:
            return [line.rstrip("\n").split("\t") for line in f if line.strip()]

    def output(self):
        if not self.stdout.closed:
            self.stdout.flush()
        with open(self.stdout_path, errors="replace") as f:
            return f.read()

    def windows(self):
        """Visible top-level windows of the process, shadows left out: (id, title, x, y, w, h)."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid), ""],
                               capture_output=True, text=True, env=self._xenv()).stdout.split()
        result = []
        for wid in found:
            pid = subprocess.run(["xdotool", "getwindowpid", wid], capture_output=True, text=True,
                                 env=self._xenv()).stdout.strip()
            if pid != str(self.proc.pid):
                continue
            kind = subprocess.run(["xprop", "-id", wid, "_NET_WM_WINDOW_TYPE"], capture_output=True,
                                  text=True, env=self._xenv()).stdout
            if "UTILITY" in kind:  # the window's shadow
                continue
            geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
                                 text=True, env=self._xenv()).stdout
            values = dict(line.split("=", 1) for line in geo.split() if "=" in line)
            name = subprocess.run(["xdotool", "getwindowname", wid], capture_output=True, text=True,
                                  env=self._xenv()).stdout.rstrip("\n")
            if "WIDTH" in values:
                result.append((wid, name, int(values["X"]), int(values["Y"]), int(values["WIDTH"]),
                               int(values["HEIGHT"])))
        return result

    def _xenv(self):
        env = dict(os.environ)
        env["DISPLAY"] = self.display_name
        return env

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True, env=self._xenv())

    def request_close(self, window):
        """The window manager's close request (WM_DELETE_WINDOW) to window."""
        send_delete_window(self.display_name, window)

    def pointer(self):
        """Where the pointer is: (x, y)."""
        out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True,
                             text=True, env=self._xenv()).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values.get("X", -1)), int(values.get("Y", -1))

    def move(self, point):
        """Moves the pointer to point and waits until it is there. xdotool's --sync waits for the
        pointer to move, so a move to where it already is would wait for its 15 s time-out."""
        point = (int(point[0]), int(point[1]))
        if self.pointer() != point:
            self.xdotool("mousemove", "--sync", point[0], point[1])

    def click(self, point, button=1):
        self.move(point)
        self.xdotool("click", button)

    def main_window(self, timeout=30):
        """The one visible top-level window of the process: (id, title, x, y, w, h)."""
        return wait_for(lambda: (self.windows() or [None])[0], timeout, what="main window")

    def title(self):
        window = self.main_window()
        return window[1]

    def wait_exit(self, timeout=30):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the client did not end within %s s\n%s\n--- its output ---\n%s"
                                 % (timeout, self.stacks(), self.output()[-3000:])) from None

    def stacks(self):
        """The running client's main thread, and its threads in the program's own code."""
        return gdb_stacks(self.proc.pid, lambda header, frames: header.startswith("1 ") or any(
            "/Browser/" in f or "/platform/" in f for f in frames))

    def kill(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait(10)
        self.stdout.close()


# Where the maximised main window (at 0,0 on the 1600x1000 screen) draws its controls.
SCREEN_W, SCREEN_H = 1600, 1000
TAB_STEP, TAB_W = 258, 256


def tab_center(k):
    return 5 + k * TAB_STEP + 100, 20


def tab_close_center(k):
    return 5 + k * TAB_STEP + TAB_W - 13, 19


def new_tab_center(tabs):
    return 5 + tabs * TAB_STEP + 15, 20


TOOLBAR = {"back": (16, 47), "forward": (40, 47), "refresh": (64, 47), "home": (88, 47)}
CLOSE_BUTTON = (SCREEN_W - 17, 16)


class E2ETest(unittest.TestCase):
    """Base of the end-to-end tests: a display, the demo service and a folder per test."""

    service_args = ()
    window_manager = False  # openbox on the display
    display_audit = False  # the display's log of clients connecting and leaving: self.audit_log

    def setUp(self):
        if not EXECUTABLE or not os.path.exists(EXECUTABLE):
            self.fail("TOLVEX_EXECUTABLE is not set to the built executable")
        if on_demo_service():
            self.fail(on_demo_service())
        self.folder = tempfile.mkdtemp(prefix="tolvex-e2e-")
        self.audit_log = (os.path.join(self.folder, "display-audit.log") if self.display_audit
                          else None)
        self.display = Display(window_manager=self.window_manager, audit_log=self.audit_log)
        self.addCleanup(self.display.close)
        self.service = DemoService(self.folder, self.service_args)
        self.addCleanup(self.service.close)
        self.clients = []

    def tearDown(self):
        for client in self.clients:
            client.kill()
        result = getattr(self, "_outcome", None) and getattr(self._outcome, "result", None)
        # A failed subtest is listed as its own object, which names the test it belongs to.
        failed = result and any(getattr(t, "test_case", t) is self
                                for t, _ in result.failures + result.errors)
        if failed or os.environ.get("TOLVEX_E2E_KEEP"):
            for client in self.clients:
                sys.stderr.write("--- client output (%s) ---\n%s\n" % (client.stdout_path, client.output()[-4000:]))
        else:
            shutil.rmtree(self.folder, ignore_errors=True)

    def start_client(self, **kwargs):
        client = Client(self.folder, self.display, **kwargs)
        client.display_name = self.display.name
        self.clients.append(client)
        return client

    def screenshot(self, path):
        env = dict(os.environ)
        env["DISPLAY"] = self.display.name
        subprocess.run(["import", "-window", "root", path], check=True, env=env)


# The real modal message boxes (most tests route them to the layer's log instead).
REAL_BOXES = {"WINQT_MESSAGEBOX_LOG": ""}


def find_box(client, caption, timeout=30):
    """The shown message box of the client with that caption: (id, caption, x, y, w, h)."""
    return wait_for(lambda: ([w for w in client.windows() if w[1] == caption] or [None])[0], timeout,
                    what="message box %r" % caption)


def box_gone(client, box):
    return box[0] not in [w[0] for w in client.windows()]


def press_box(client, box):
    """Presses the box's (default) button from the keyboard."""
    client.xdotool("windowfocus", "--sync", box[0])
    client.xdotool("key", "Return")



