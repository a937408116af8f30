#!/usr/bin/env python3
"""Benchmark: from a click on the close button to the end of the process, while a node check hangs.

Usage: tests/bench/close_to_exit.py <tolvex executable> [runs]

Each run starts the demo service with node A holding every connection open, starts the client on A,
waits until a check of A is under way, clicks the close button and times the process's exit.
Prints each run and the median, in seconds.
"""

import os
import statistics
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from harness import CLOSE_BUTTON, NODE_A, wait_for  # noqa: E402

A = "http://127.0.0.1:%d/" % NODE_A
RESULTS = []


class CloseToExit(harness.E2ETest):
    def test_close_while_a_check_hangs(self):
        self.service.control("hang/%d" % NODE_A)
        client = self.start_client(start_url=A)
        client.wait_page(lambda p: p["url"] == A, 30, what="start on A")
        wait_for(lambda: [r for r in self.service.requests()
                          if r["port"] == NODE_A and r["path"] == "/checkenv.php"], 30,
                 what="a hanging check")
        time.sleep(0.3)
        clicked = time.monotonic()
        client.click(CLOSE_BUTTON)
        client.wait_exit(30)
        RESULTS.append(time.monotonic() - clicked)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    harness.EXECUTABLE = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    for _ in range(runs):
        result = unittest.TextTestRunner(stream=open(os.devnull, "w")).run(
            unittest.defaultTestLoader.loadTestsFromTestCase(CloseToExit))
        if not result.wasSuccessful():
            sys.exit("run failed: %s" % (result.failures + result.errors))
    for i, seconds in enumerate(RESULTS, 1):
        print("run %d: %.3f s" % (i, seconds))
    print("close-to-exit while a check hangs: median %.3f s over %d runs (the check's time-out is 10 s)"
          % (statistics.median(RESULTS), len(RESULTS)))


if __name__ == "__main__":
    main()
