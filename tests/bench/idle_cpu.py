#!/usr/bin/env python3
"""Benchmark: CPU used by the idle client over a span of node checks with a healthy node list.

Usage: tests/bench/idle_cpu.py <tolvex executable> [seconds]

Starts the demo service and the client on node A, waits for the page and the first node check,
then sums utime+stime of every process of the client over the span (default 60 s). Prints the CPU
seconds, the share of one core, the checks the service received and the client's wake-ups
(voluntary context switches of its main process's threads).
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from harness import NODE_A, descendants, wait_for  # noqa: E402

A = "http://127.0.0.1:%d/" % NODE_A
TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    total = 0
    for p in [pid] + descendants(pid):
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])  # utime, stime
        except (OSError, ValueError, IndexError):
            pass
    return total / TICK


def wakeups(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                total += sum(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt"))
        except OSError:
            pass
    return total


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    harness.EXECUTABLE = os.path.abspath(sys.argv[1])
    span = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    folder = tempfile.mkdtemp(prefix="tolvex-bench-idle-")
    display = harness.Display()
    service = harness.DemoService(folder)
    client = harness.Client(folder, display, start_url=A)
    try:
        wait_for(lambda: [p for p in client.pages() if p["url"] == A], 30, what="page")
        checks = lambda: len([r for r in service.requests() if r["path"] == "/checkenv.php"])
        wait_for(checks, 30, what="first node check")
        time.sleep(2)
        cpu0, wake0, checks0, t0 = cpu_seconds(client.proc.pid), wakeups(client.proc.pid), checks(), time.time()
        time.sleep(span)
        cpu1, wake1, checks1, t1 = cpu_seconds(client.proc.pid), wakeups(client.proc.pid), checks(), time.time()
    finally:
        client.kill()
        service.close()
        display.close()
    used = cpu1 - cpu0
    print("idle client over %.0f s: %.2f CPU s (%.2f %% of one core), %d node checks, "
          "%.1f wake-ups/s of the main process" % (t1 - t0, used, 100 * used / (t1 - t0),
                                                   checks1 - checks0, (wake1 - wake0) / (t1 - t0)))


if __name__ == "__main__":
    main()
