"""Start-up of the real executable: its roles, its first page and its exit."""

import os
import re
import time
import unittest

from harness import E2ETest, NODE_A, StructureLog, descendants, wait_for


def child_executables(pid):
    """Executables of every descendant process of pid."""
    return [os.path.realpath("/proc/%d/exe" % p) for p in descendants(pid)]


class StartupTest(E2ETest):
    def test_engine_helpers_are_this_same_executable(self):
        client = self.start_client()
        client.wait_page(lambda p: p["url"].startswith("http://127.0.0.1:%d/" % NODE_A),
                         what="first page on node A")
        helpers = wait_for(lambda: child_executables(client.proc.pid), 20, what="helper processes")
        exe = os.path.realpath(client.exe)
        self.assertTrue(helpers)
        self.assertEqual(set(helpers), {exe}, helpers)


class WindowStructureTest(E2ETest):
    def test_no_window_is_made_anew_while_the_first_page_comes_up(self):
        # A window that is unmapped and made again under the user's eyes flashes, and a click
        # into it at that moment is lost.
        log = StructureLog(self.display.name)
        self.addCleanup(log.close)
        client = self.start_client()
        client.wait_page(lambda p: p["url"].startswith("http://127.0.0.1:%d/" % NODE_A)
                         and p["title"] == "Tolvex Demo Home", what="first page on node A")
        main = client.main_window()
        time.sleep(1)
        events = log.events()
        mapped = {w for e, w in events if e == "mapped"}
        self.assertIn(int(main[0]), mapped, events)
        self.assertEqual([(e, w) for e, w in events if e in ("unmapped", "destroyed") and w in mapped],
                         [], events)


class DisplayConnectionTest(E2ETest):
    display_audit = True

    def test_no_display_connection_is_opened_right_after_one_was_closed(self):
        # An X server answers a connection made just after one closed some 50 ms late: the
        # check for a display keeps its own open until the application has made its connection.
        client = self.start_client()
        client.wait_page(lambda p: p["url"].startswith("http://127.0.0.1:%d/" % NODE_A),
                         what="first page on node A")
        mine, events = set(), []  # the client's connection numbers; what happened to them
        with open(self.audit_log, encoding="utf-8", errors="replace") as f:
            for line in f:
                connected = re.search(r"client (\d+) connected .*pid=(\d+)", line)
                if connected and int(connected.group(2)) == client.proc.pid:
                    mine.add(connected.group(1))
                    events.append(("connected", connected.group(1)))
                left = re.search(r"client (\d+) disconnected", line)
                if left and left.group(1) in mine:
                    events.append(("disconnected", left.group(1)))
        self.assertGreaterEqual(len([e for e in events if e[0] == "connected"]), 2, events)
        for before, after in zip(events, events[1:]):
            self.assertFalse(before[0] == "disconnected" and after[0] == "connected", events)


if __name__ == "__main__":
    unittest.main()
