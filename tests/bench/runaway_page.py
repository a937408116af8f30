#!/usr/bin/env python3
"""Benchmark: the node store's fill time for large node lists, and the client's CPU while a page
sets its title in a loop.

Usage: tests/bench/runaway_page.py <build dir> [seconds]

Runs <build>/tests/bench_node_fill (parse and fill of 1,000 / 10,000 / 100,000 nodes), then
starts the demo service and the client, makes its page set its title in a loop and prints, over
the span (default 10 s), the CPU of the client's main thread and of its main process, and the
updates that reached the window's title.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from harness import NODE_A, wait_for  # noqa: E402

A = "http://127.0.0.1:%d/" % NODE_A
TICK = os.sysconf("SC_CLK_TCK")
LOOP = "var k = 0; setTimeout(function () { for (;;) document.title = 'busy ' + (++k); }, 200); 1"


def ticks(path):
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = os.path.abspath(sys.argv[1])
    span = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    print("-- node list: parse and fill of the node store")
    subprocess.run([os.path.join(build, "tests", "bench_node_fill")], check=True,
                   stderr=subprocess.DEVNULL)

    harness.EXECUTABLE = os.path.join(build, "Browser", "tolvex")
    folder = tempfile.mkdtemp(prefix="tolvex-bench-title-")
    display = harness.Display()
    service = harness.DemoService(folder)
    client = harness.Client(folder, display, start_url=A)
    client.display_name = display.name
    try:
        wait_for(lambda: [p for p in client.pages() if p["url"] == A and p["title"]], 30, what="page")
        page = client.page(lambda p: p["url"] == A)
        page.evaluate(LOOP)
        page.close()
        wait_for(lambda: client.main_window()[1].startswith("busy"), 30, what="title loop")
        pid = client.proc.pid
        main0, proc0 = ticks("/proc/%d/task/%d/stat" % (pid, pid)), ticks("/proc/%d/stat" % pid)
        first = int(client.main_window()[1].split()[1])
        time.sleep(span)
        main1, proc1 = ticks("/proc/%d/task/%d/stat" % (pid, pid)), ticks("/proc/%d/stat" % pid)
        last = int(client.main_window()[1].split()[1])
        print("-- a page that sets its title in a loop, over %.0f s" % span)
        print("main thread CPU %.2f s (%.0f %% of a core), main process CPU %.2f s, "
              "title %d -> %d in the window" % ((main1 - main0) / TICK, 100.0 * (main1 - main0) / TICK / span,
                                                 (proc1 - proc0) / TICK, first, last))
    finally:
        client.kill()
        service.close()
        display.close()


if __name__ == "__main__":
    main()
