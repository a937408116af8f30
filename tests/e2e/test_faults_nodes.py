"""The real executable under node faults: no node list at start, every node down, flapping nodes."""

import os
import random
import time
import unittest

import harness
from harness import CLOSE_BUTTON, NODE_A, NODE_B, wait_for
from test_faults import FaultTest, ListDownService

A = "http://127.0.0.1:%d/" % NODE_A
B = "http://127.0.0.1:%d/" % NODE_B
NODES = (A, B)


class ListDownAtStartTest(FaultTest):
    def setUp(self):
        saved = harness.DemoService
        harness.DemoService = ListDownService
        try:
            super().setUp()
        finally:
            harness.DemoService = saved

    def test_no_node_list_keeps_the_start_url_and_the_page(self):
        for start_url, expected in ((B, B), (None, A)):
            with self.subTest(start_url=start_url):
                client = self.start_client(start_url=start_url)
                client.wait_page(lambda p: p["url"] == expected, what="start page")
                time.sleep(12)  # the first pass and more
                self.alive(client)
                self.assertEqual([p["url"] for p in client.pages()], [expected])
                self.assertEqual(client.read_start_url_file(), start_url or "")
                self.assertEqual(client.message_boxes(), [])
                client.click(CLOSE_BUTTON)
                self.assertEqual(client.wait_exit(30), 0)
                self.clients.remove(client)
                client.stdout.close()
                os.remove(client.start_url_file)


class DeadNodesTest(FaultTest):
    service_args = ("--down", "%d,%d" % (NODE_A, NODE_B))

    def test_every_node_down_then_one_comes_back(self):
        client = self.start_client(start_url=A)
        client.wait_page(lambda p: p["url"] == A, what="start on A (unreachable)")
        seen = set()
        deadline = time.time() + 30
        while time.time() < deadline:
            seen.update(p["url"] for p in client.pages())
            seen.add(client.read_start_url_file())
            self.alive(client)
            time.sleep(1)
        self.assertTrue(all(u.startswith(NODES) for u in seen), seen)
        self.service.control("up/%d" % NODE_B)
        client.wait_page(lambda p: p["url"] == B, 90, what="the page on B once B answers")
        wait_for(lambda: client.read_start_url_file() == B, 10, what="start-URL file holds B")
        self.alive(client)

    def test_flapping_nodes_end_on_the_working_one(self):
        self.service.control("up/%d" % NODE_A)
        client = self.start_client(start_url=A)
        client.wait_page(lambda p: p["url"] == A, what="start on A")
        rng = random.Random(8)
        seen = set()
        deadline = time.time() + 45
        while time.time() < deadline:
            self.service.control("%s/%d" % (rng.choice(("up", "down")), rng.choice((NODE_A, NODE_B))))
            seen.update(p["url"] for p in client.pages())
            seen.add(client.read_start_url_file())
            self.alive(client)
            time.sleep(rng.uniform(0.5, 3))
        self.assertTrue(all(u.startswith(NODES) for u in seen), seen)
        self.assertEqual(len(client.pages()), 1)
        # Settled: A stays down, B answers; the client ends on B.
        self.service.control("down/%d" % NODE_A)
        self.service.control("up/%d" % NODE_B)
        client.wait_page(lambda p: p["url"].startswith(B), 90, what="the page on B")
        wait_for(lambda: client.read_start_url_file() == B, 10, what="start-URL file holds B")
        self.alive(client)


if __name__ == "__main__":
    unittest.main()
