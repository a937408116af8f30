"""Pages that run away (a title set in a loop, dialogs in a loop) and start-up without a display:
the window keeps answering, and the client ends as a user asks or says why it cannot start."""

import os
import subprocess
import time
import unittest

from harness import (CLOSE_BUTTON, E2ETest, EXECUTABLE, NODE_A, SCREEN_H, SCREEN_W, new_tab_center,
                     tab_close_center, wait_for)

A = "http://127.0.0.1:%d/" % NODE_A

TITLE_LOOP = "var k = 0; setTimeout(function () { for (;;) document.title = 'busy ' + (++k); }, 500); 1"


def dialog_loop(kind):
    return "setTimeout(function () { for (;;) %s('again'); }, 500); 1" % kind


class RunawayPageTest(E2ETest):
    def start(self):
        client = self.start_client()
        client.wait_page(lambda p: p["url"] == A and p["title"] == "Tolvex Demo Home", what="first page")
        return client

    def run_in_page(self, client, url, script):
        page = client.page(lambda p: p["url"] == url, what=url)
        try:
            page.evaluate(script)
        finally:
            page.close()

    def main_and_dialogs(self, client):
        """The main window and the other top-level windows (the page's dialogs)."""
        windows = client.windows()
        main = [w for w in windows if (w[4], w[5]) == (SCREEN_W, SCREEN_H)]
        return main, [w for w in windows if w not in main]

    def test_title_loop_leaves_the_new_tab_button_answering(self):
        client = self.start()
        self.run_in_page(client, A, TITLE_LOOP)
        wait_for(lambda: client.main_window()[1].startswith("busy"), what="title loop")
        time.sleep(10)  # long enough for any backlog of updates to build up
        client.click(new_tab_center(1))
        # The new tab is selected: the window no longer shows the looping page's title. (Its
        # page shares the busy renderer of the site, so it need not load.)
        wait_for(lambda: not client.main_window()[1].startswith("busy"), 30,
                 what="new tab while the title loop runs")
        client.click(CLOSE_BUTTON)
        self.assertEqual(client.wait_exit(30), 0)

    def test_dialog_loop_leaves_the_tab_and_window_close_answering(self):
        # While a page's dialog is up the engine answers no DevTools request: only the windows
        # are looked at then.
        about = A + "pages/about.html"
        for kind in ("alert", "confirm"):
            with self.subTest(kind=kind, close="tab"):
                client = self.start()
                try:
                    client.navigate(about, A)
                    client.click(new_tab_center(1))
                    client.wait_page(lambda p: p["url"] == A and p["title"] == "Tolvex Demo Home",
                                     what="second tab loaded")
                    self.run_in_page(client, A, dialog_loop(kind))
                    wait_for(lambda: self.main_and_dialogs(client)[1], what="the page's %s" % kind)
                    # Closing the looping tab ends its dialog and its loop; the other tab stays.
                    client.click(tab_close_center(1))
                    wait_for(lambda: not self.main_and_dialogs(client)[1], 20, what="dialog gone")
                    wait_for(lambda: [p["url"] for p in client.pages()] == [about], 20,
                             what="looping tab closed")
                    time.sleep(2)
                    self.assertEqual(self.main_and_dialogs(client)[1], [])
                finally:
                    client.kill()
            with self.subTest(kind=kind, close="window"):
                client = self.start()
                try:
                    self.run_in_page(client, A, dialog_loop(kind))
                    wait_for(lambda: self.main_and_dialogs(client)[1], what="the page's %s" % kind)
                    client.click(CLOSE_BUTTON)
                    self.assertEqual(client.wait_exit(30), 0)
                finally:
                    client.kill()


class NoDisplayTest(unittest.TestCase):
    def test_without_a_display_the_client_says_so_and_exits_with_one(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        done = subprocess.run([EXECUTABLE], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(done.returncode, 1, done.stderr[-2000:])
        lines = [line for line in done.stderr.splitlines() if line.strip()]
        self.assertEqual(len(lines), 1, done.stderr[-2000:])
        self.assertTrue(lines[0].startswith("cannot open display"), lines[0])


if __name__ == "__main__":
    unittest.main()
