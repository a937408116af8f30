"""The node service on the real executable: the node list, the checks and the failover."""

import time
import unittest

from harness import CLOSE_BUTTON, E2ETest, NODE_A, NODE_B, wait_for

A = "http://127.0.0.1:%d/" % NODE_A
B = "http://127.0.0.1:%d/" % NODE_B
CHECK_HEADER = "application/x-www-form-urlencoded;charset=GBK;Accept:application/json"


class NodeServiceTest(E2ETest):
    def service_list_port(self):
        from harness import LIST_PORT
        return LIST_PORT

    def checks(self, port):
        return [r for r in self.service.requests()
                if r["port"] == port and r["path"] == "/checkenv.php"]

    def test_fails_over_to_the_next_node_after_three_failed_checks(self):
        started = time.time()
        client = self.start_client(start_url=A)
        client.wait_page(lambda p: p["url"] == A, what="start on node A")
        client.navigate(A + "pages/deep/path.html?x=1")
        # The node list came and named A first: nothing moved.
        wait_for(lambda: self.checks(NODE_A), 20, what="first check of A")
        self.assertEqual(client.read_start_url_file(), A)
        check = self.checks(NODE_A)[0]
        self.assertIn(["Content-Type", CHECK_HEADER], check["headers"])

        self.service.control("down/%d" % NODE_A)
        down_since = time.time()
        client.wait_page(lambda p: p["url"] == B + "pages/deep/path.html?x=1", 90,
                         what="page reloaded on node B with its path")
        failed = [r for r in self.checks(NODE_A) if r["time"] >= down_since]
        self.assertGreaterEqual(len(failed), 3)
        wait_for(lambda: client.read_start_url_file() == B, 10, what="start-URL file holds B")
        # The checks' rhythm: 5 s before the first pass, 2 s after each check and 3 s more after
        # each pass over the list (A, B).
        checks = sorted(self.checks(NODE_A) + self.checks(NODE_B), key=lambda r: r["time"])
        self.assertGreaterEqual(checks[0]["time"] - started, 5)
        for before, after in zip(checks, checks[1:]):
            pause = 2 if before["port"] == NODE_A else 5
            self.assertNotEqual(before["port"], after["port"])
            self.assertGreater(after["time"] - before["time"], pause - 0.2, (before, after))

        # The next start opens B; the node list is held back so that its first node (A) does
        # not move the page on at once.
        client.click(CLOSE_BUTTON)
        self.assertEqual(client.wait_exit(30), 0)
        self.clients.remove(client)
        client.stdout.close()
        self.service.control("list/hang")
        again = self.start_client()
        again.wait_page(lambda p: p["url"] == B, 30, what="next start on node B")

    def test_a_node_list_that_never_comes_leaves_the_start_url_alone(self):
        self.service.control("list/hang")
        client = self.start_client(start_url=B)
        client.wait_page(lambda p: p["url"] == B, what="start on B")
        time.sleep(8)
        self.assertEqual(client.read_start_url_file(), B)
        self.assertEqual([p["url"] for p in client.pages()], [B])

    def test_closing_while_a_check_hangs_ends_the_process_promptly(self):
        self.service.control("hang/%d" % NODE_A)
        client = self.start_client(start_url=A)
        client.wait_page(lambda p: p["url"] == A, what="start on A")
        wait_for(lambda: self.checks(NODE_A), 20, what="a hanging check of A")
        time.sleep(0.5)
        client.click(CLOSE_BUTTON)
        # Without cutting the check short the process would wait for its 10-second time-out.
        self.assertEqual(client.wait_exit(8), 0)


if __name__ == "__main__":
    unittest.main()
