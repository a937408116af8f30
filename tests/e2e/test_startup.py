"""Start-up of the real executable: its roles, its first page and its exit."""

import os
import unittest

from harness import E2ETest, NODE_A, wait_for


def child_executables(pid):
    """Executables of every descendant process of pid."""
    found, queue = [], [pid]
    while queue:
        parent = queue.pop()
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                if ppid == parent:
                    queue.append(int(entry))
                    found.append(os.path.realpath("/proc/%s/exe" % entry))
            except (OSError, ValueError, IndexError):
                pass
    return found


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
