"""The real modal "File Download" box and the closing rules: windows that end while a box is open."""

import unittest

from harness import (CLOSE_BUTTON, E2ETest, NODE_A, REAL_BOXES, SCREEN_W, box_gone,
                     find_box, new_tab_center, press_box, wait_for)

A = "http://127.0.0.1:%d/" % NODE_A
CAPTION = "File Download"


class ModalBoxTest(E2ETest):
    def start(self):
        env = dict(REAL_BOXES, TOLVEX_SAVE_DIALOG="accept")
        client = self.start_client(env=env)
        client.wait_page(lambda p: p["url"] == A and p["title"] == "Tolvex Demo Home", what="first page")
        return client

    def main_window(self, client):
        return [w for w in client.windows() if w[4] == SCREEN_W]

    def popups(self, client):
        return [w for w in client.windows() if w[4] < SCREEN_W and w[1] != CAPTION]

    def open_download_popup(self, client, current=A):
        client.navigate(A + "pages/popup.html", current=current)
        client.evaluate(A + "pages/popup.html", "document.getElementById('open-download-close').click()")
        wait_for(lambda: self.popups(client), 20, what="pop-up window")
        return find_box(client, CAPTION)

    def test_popup_that_closes_itself_with_its_box_open_leaves_the_client(self):
        for press_first in (False, True):
            with self.subTest(press_first=press_first):
                client = self.start()
                client.click(new_tab_center(1))
                wait_for(lambda: len(client.pages()) == 2, what="second tab")
                box = self.open_download_popup(client)
                self.assertTrue(self.popups(client), "the box came after the pop-up closed")
                if press_first:
                    press_box(client, box)
                    wait_for(lambda: box_gone(client, box), 10, what="box closed by its button")
                    self.assertTrue(self.popups(client))
                # The page closes its pop-up; the box goes with it, the client stays.
                wait_for(lambda: not self.popups(client) and box_gone(client, box), 20,
                         what="pop-up and box gone")
                wait_for(lambda: len(client.pages()) == 2, 10, what="pop-up page gone")
                self.assertIsNone(client.proc.poll(), client.output()[-2000:])
                self.assertEqual(len(self.main_window(client)), 1)
                client.click(CLOSE_BUTTON)
                self.assertEqual(client.wait_exit(30), 0)
                self.clients.remove(client)
                client.kill()

    def test_main_window_closing_with_a_box_open_ends_in_order(self):
        # The main window closes by its button while the pop-up's box is open: the pop-up and its
        # box stay, and the process ends once the pop-up has closed itself under its box.
        client = self.start()
        box = self.open_download_popup(client)
        client.click(CLOSE_BUTTON)
        wait_for(lambda: not self.main_window(client), 20, what="main window gone")
        self.assertFalse(box_gone(client, box))
        self.assertIsNone(client.proc.poll())
        self.assertEqual(client.wait_exit(30), 0)
        self.clients.remove(client)
        client.kill()
        # Every window told to close (an end signal) while the main window's own box is open.
        client = self.start()
        client.navigate(A + "pages/downloads.html")
        client.evaluate(A + "pages/downloads.html", "document.getElementById('known').click()")
        find_box(client, CAPTION)
        client.proc.terminate()
        self.assertEqual(client.wait_exit(30), 0)


if __name__ == "__main__":
    unittest.main()
