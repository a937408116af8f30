#!/usr/bin/env python3
"""Benchmark: start-up and memory of the client against the engine's floor, side by side.

Usage: tests/bench/client_vs_floor.py <tolvex executable> <floor executable> [runs]

The floor (tests/bench/floor) is a bare QApplication with Qt WebEngine views on the same page,
started as the client starts the engine (same switches, a disk profile, the screen's available
area), whose tabs open one after another and hide when not current, as the client's do. Each
tab, in both, stays in front for DWELL seconds after its page has loaded before the next opens,
so that every tab has drawn its page before it goes to the background.
Runs alternate client, floor, client, floor ... on one Xvfb display and one demo service, after
one start of each that is not counted (cold libraries).
Start-up, from launch: the page's request in the demo service's log ("first request"), the page
in the engine's DevTools listing with its title, polled every 20 ms ("first page"), and the
page's last resource fetched (the last request of the start, node checks left out: "start-up").
"On screen": the moment the page's heading is drawn on the display, as the user sees it: the
first run of each program, once its page has settled, finds the heading on the screen and keeps
its pixels; the later runs watch that part of the screen from the launch (tolvex_screen_wait,
built beside the floor) until it shows them.
Memory: proportional set size summed over every process (smaps_rollup), 5 s after one page, then
after five tabs (views). Each round also starts each program SHORT_STARTS more times for
start-up alone (ended SHORT_SETTLE s after the page is listed), so that the start-up medians
rest on more starts than the memory runs take. Prints each run, the medians of each program,
and the ratio client / floor as the median of the ratios of the runs made one right after the
other (the machine's speed drifts over a set, and a median of each program's own runs can fall
between a fast and a slow spell), for start-up with their quartiles (the spread); with
--summary FILE it also writes these there as JSON.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
import json
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from summary import split_summary, write_summary  # noqa: E402
from harness import NODE_A, descendants, free_port, new_tab_center, pss_kib, wait_for  # noqa: E402

A = "http://127.0.0.1:%d/" % NODE_A
TITLE = "Tolvex Demo Home"
SETTLE = 5.0
DWELL = 1.0
SHORT_STARTS = 2
SHORT_SETTLE = 1.5


def pss_mib(pid):
    return pss_kib(pid) / 1024.0


def pages(port):
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d/json" % port, timeout=1) as r:
            return [p for p in json.loads(r.read().decode()) if p.get("type") == "page"]
    except Exception:
        return []


def first_request_after(service, since):
    for r in service.requests():
        if r["port"] == NODE_A and r["path"] == "/" and r["time"] >= since:
            return r["time"]
    return None


def last_resource_after(service, since):
    """The last request of the page's load (node checks left out)."""
    times = [r["time"] for r in service.requests()
             if r["port"] == NODE_A and r["time"] >= since and "checkenv" not in r["path"]]
    return max(times) if times else None


class Screen:
    """Watches the display for the page's heading, in the demo page's text colour (#223,
    tests/servers/demo_service.py)."""

    TEXT = ("34", "34", "51")

    def __init__(self, tool, display, folder):
        self.tool, self.folder = tool, folder
        self.env = dict(os.environ)
        self.env["DISPLAY"] = display.name
        self.found = {}  # kind -> (rectangle, reference file), or None when not found

    def watch(self, kind):
        """Started just before the launch; None until the kind's heading has been found."""
        if not self.found.get(kind):
            return None
        rect, ref = self.found[kind]
        return subprocess.Popen([self.tool, "wait"] + rect + [ref, "30"], env=self.env,
                                stdout=subprocess.PIPE, text=True)

    def settled(self, kind):
        """Called once the page has been drawn: the first time, finds and keeps the heading."""
        if kind in self.found:
            return
        self.found[kind] = None
        out = subprocess.run([self.tool, "find"] + list(self.TEXT), env=self.env,
                             capture_output=True, text=True)
        rect = out.stdout.split()
        if out.returncode != 0 or len(rect) != 4:
            print("(%s: the page's heading was not found on the screen)" % kind)
            return
        ref = os.path.join(self.folder, "%s-heading.raw" % kind)
        if subprocess.run([self.tool, "dump"] + rect + [ref], env=self.env).returncode == 0:
            self.found[kind] = (rect, ref)

    @staticmethod
    def seen(watcher, launched):
        """Seconds from the launch to the heading on the screen, or None."""
        if not watcher:
            return None
        out = watcher.communicate()[0].split()
        return float(out[0]) - launched if watcher.returncode == 0 and out else None


def run_floor(floor, folder, display, service, views, screen, settle=SETTLE, memory=True):
    devtools = free_port()
    env = dict(os.environ)
    env.update(display.env())
    env.update({"HOME": os.path.join(folder, "home"), "TMPDIR": os.path.join(folder, "tmp"),
                "QTWEBENGINE_REMOTE_DEBUGGING": "127.0.0.1:%d" % devtools})
    env.pop("QT_QPA_PLATFORM", None)
    for d in ("home", "tmp"):
        os.makedirs(os.path.join(folder, d), exist_ok=True)
    watcher = screen.watch("floor") if views == 1 else None
    launched = time.time()
    proc = subprocess.Popen([floor, A, str(views), str(int(DWELL * 1000))], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    try:
        wait_for(lambda: len([p for p in pages(devtools) if p["title"] == TITLE]) >= 1, 30,
                 interval=0.02, what="floor page")
        shown = time.time() - launched
        wait_for(lambda: len([p for p in pages(devtools) if p["title"] == TITLE]) >= views, 30,
                 what="floor views")
        requested = wait_for(lambda: first_request_after(service, launched), 5) - launched
        time.sleep(settle)
        last = last_resource_after(service, launched) - launched if views == 1 else shown
        if views == 1:
            screen.settled("floor")
        return shown, requested, pss_mib(proc.pid) if memory else None, last, \
            Screen.seen(watcher, launched)
    finally:
        os.killpg(proc.pid, 9)
        proc.wait(10)
        if watcher and watcher.poll() is None:
            watcher.kill()


def run_client(folder, display, service, views, screen, settle=SETTLE, memory=True):
    watcher = screen.watch("client") if views == 1 else None
    client = harness.Client(folder, display, start_url=A)
    launched = client.launched
    client.display_name = display.name
    try:
        wait_for(lambda: [p for p in client.pages() if p["url"] == A and p["title"] == TITLE], 30,
                 interval=0.02, what="client page")
        shown = time.time() - launched
        requested = wait_for(lambda: first_request_after(service, launched), 5) - launched
        if views == 1:
            time.sleep(settle)
            screen.settled("client")
            return shown, requested, pss_mib(client.proc.pid) if memory else None, \
                last_resource_after(service, launched) - launched, Screen.seen(watcher, launched)
        for k in range(1, views):
            time.sleep(DWELL)
            client.click(new_tab_center(k))
            wait_for(lambda: len([p for p in client.pages() if p["title"] == TITLE]) == k + 1, 30,
                     what="tab %d" % k)
        time.sleep(SETTLE)
        return shown, requested, pss_mib(client.proc.pid), shown, None
    finally:
        client.kill()
        if watcher and watcher.poll() is None:
            watcher.kill()


def main():
    args, summary = split_summary(sys.argv[1:])
    if len(args) < 2:
        sys.exit(__doc__)
    exe, floor = os.path.abspath(args[0]), os.path.abspath(args[1])
    runs = int(args[2]) if len(args) > 2 else 5
    harness.EXECUTABLE = exe
    root = tempfile.mkdtemp(prefix="tolvex-bench-")
    display = harness.Display()
    service = harness.DemoService(root)
    screen = Screen(os.path.join(os.path.dirname(floor), "tolvex_screen_wait"), display, root)
    results = {(kind, views): [] for kind in ("client", "floor") for views in (1, 5)}

    def start(kind, folder, views, settle, memory):
        os.makedirs(folder)
        if kind == "client":
            return run_client(folder, display, service, views, screen, settle, memory)
        return run_floor(floor, folder, display, service, views, screen, settle, memory)

    try:
        # One start of each first, not counted: the first start after a build or an idle spell
        # finds the engine's libraries cold, and would fall on whichever program goes first.
        for kind in ("client", "floor"):
            start(kind, os.path.join(root, "%s-warm-up" % kind), 1, SHORT_SETTLE, False)
        for i in range(runs):
            for n, (views, memory) in enumerate([(1, False)] * SHORT_STARTS + [(1, True), (5, True)]):
                # Alternate which one goes first, from pair to pair and from round to round, so
                # that neither always follows the other.
                kinds = ("client", "floor") if (i + n) % 2 == 0 else ("floor", "client")
                settle = SETTLE if memory else SHORT_SETTLE
                for kind in kinds:
                    time.sleep(0.5)
                    r = start(kind, os.path.join(root, "%s-%d-%d-%d" % (kind, views, i, n)),
                              views, settle, memory)
                    results[(kind, views)].append(r)
                    print("run %d %-6s %d view(s): first request %.3f s, first page %.3f s, "
                          "start-up %.3f s%s%s"
                          % (i + 1, kind, views, r[1], r[0], r[3],
                             ", on screen %.3f s" % r[4] if r[4] is not None else "",
                             ", PSS %.0f MiB" % r[2] if r[2] is not None else ""),
                          flush=True)
    finally:
        service.close()
        display.close()

    def median(kind, views, index):
        return statistics.median(r[index] for r in results[(kind, views)] if r[index] is not None)

    def paired(views, index):
        """The ratios of the runs made one right after the other, sorted."""
        return sorted(a[index] / b[index]
                      for a, b in zip(results[("client", views)], results[("floor", views)])
                      if a[index] is not None and b[index] is not None)

    figures = {}
    print()
    for index, key, what in ((1, "first_request", "first request"), (0, "first_page", "first page"),
                             (3, "startup", "start-up (last resource)"),
                             (4, "on_screen", "page on screen")):
        pairs = paired(1, index)
        if not pairs:
            print("%-26s not measured" % what)
            continue
        c, f = median("client", 1, index), median("floor", 1, index)
        low, high = (statistics.quantiles(pairs, n=4, method="inclusive")[0::2] if len(pairs) > 1
                     else (pairs[0], pairs[0]))
        ratio = statistics.median(pairs)
        figures[key] = {"client": c, "floor": f, "ratio": ratio, "pair_quartiles": [low, high]}
        print("%-26s client %.3f s   floor %.3f s   ratio %.3f   (runs side by side: %.2f-%.2f)"
              % (what, c, f, ratio, low, high))
    for views in (1, 5):
        c, f = median("client", views, 2), median("floor", views, 2)
        ratio = statistics.median(paired(views, 2))
        figures["pss_%d" % views] = {"client": c, "floor": f, "ratio": ratio}
        print("%-26s client %.0f MiB   floor %.0f MiB   ratio %.3f"
              % ("PSS with %d tab(s)" % views, c, f, ratio))
    print("(medians over %d alternating rounds: start-up over %d starts of each, memory over %d; "
          "ratio: the median of the ratios of the runs side by side)"
          % (runs, runs * (SHORT_STARTS + 1), runs))
    write_summary(summary, figures)


if __name__ == "__main__":
    main()
