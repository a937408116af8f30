"""Start-up of the real executable: its roles, its first page and its exit."""

import os
import unittest

from harness import E2ETest, NODE_A, descendants, wait_for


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


if __name__ == "__main__":
    unittest.main()
