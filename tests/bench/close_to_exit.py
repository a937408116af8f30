#!/usr/bin/env python3
"""Benchmark: from a click on the close button to the end of the process, idle and while a node
check hangs.

Usage: tests/bench/close_to_exit.py <tolvex executable> [runs] [--summary FILE]

Each run starts the demo service and the client on node A and waits for the page. The pointer is
put on the close button first; the time runs from the start of the click to the process's end.
Idle: the click comes once the page is shown and no check is under way. While a check hangs:
node A holds every connection open, and the click comes once a check of A is under way. The two
kinds alternate.
Prints each run, the medians and the difference, in seconds; with --summary FILE it also writes
the medians there as JSON.
"""

import os
import select
import statistics
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from summary import split_summary, write_summary  # noqa: E402
from harness import CLOSE_BUTTON, NODE_A, wait_for  # noqa: E402

A = "http://127.0.0.1:%d/" % NODE_A
RESULTS = {"idle": [], "hang": []}


class CloseToExit(harness.E2ETest):
    def close_and_time(self, client, kind):
        # The pointer is on the button first; the time runs from the click to the process's end,
        # seen on a pidfd, not to the end of the tool that clicks (which lingers some 85 ms).
        client.move(CLOSE_BUTTON)
        time.sleep(0.3)
        ended = os.pidfd_open(client.proc.pid)
        try:
            clicked = time.monotonic()
            clicker = subprocess.Popen(["xdotool", "click", "1"], env=client._xenv())
            done = select.select([ended], [], [], 30)[0]
            gone = time.monotonic()
        finally:
            os.close(ended)
        clicker.wait(30)
        client.wait_exit(30)
        self.assertTrue(done, "the client did not end within 30 s of the click")
        RESULTS[kind].append(gone - clicked)

    def test_close_when_idle(self):
        client = self.start_client(start_url=A)
        client.wait_page(lambda p: p["url"] == A and p["title"], 30, what="start on A")
        self.close_and_time(client, "idle")

    def test_close_while_a_check_hangs(self):
        self.service.control("hang/%d" % NODE_A)
        client = self.start_client(start_url=A)
        client.wait_page(lambda p: p["url"] == A, 30, what="start on A")
        wait_for(lambda: [r for r in self.service.requests()
                          if r["port"] == NODE_A and r["path"] == "/checkenv.php"], 30,
                 what="a hanging check")
        self.close_and_time(client, "hang")


def main():
    args, summary = split_summary(sys.argv[1:])
    if not args:
        sys.exit(__doc__)
    harness.EXECUTABLE = os.path.abspath(args[0])
    runs = int(args[1]) if len(args) > 1 else 5
    loader = unittest.defaultTestLoader
    for i in range(runs):
        names = ["test_close_when_idle", "test_close_while_a_check_hangs"]
        if i % 2:
            names.reverse()
        for name in names:
            result = unittest.TextTestRunner(stream=open(os.devnull, "w")).run(
                loader.loadTestsFromName(name, CloseToExit))
            if not result.wasSuccessful():
                sys.exit("run failed: %s" % (result.failures + result.errors))
        print("run %d: idle %.3f s, while a check hangs %.3f s"
              % (i + 1, RESULTS["idle"][-1], RESULTS["hang"][-1]), flush=True)
    idle, hang = statistics.median(RESULTS["idle"]), statistics.median(RESULTS["hang"])
    print("close-to-exit: idle %.3f s, while a check hangs %.3f s, difference %+.3f s "
          "(medians over %d runs)" % (idle, hang, hang - idle, runs))
    write_summary(summary, {"idle": idle, "hang": hang})


if __name__ == "__main__":
    main()
