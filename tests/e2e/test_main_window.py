"""The main window as a user sees and uses it: tabs, titles, toolbar and closing."""

import os
import time
import unittest

from harness import (CLOSE_BUTTON, E2ETest, NODE_A, NODE_B, SCREEN_H, SCREEN_W, TOOLBAR,
                     new_tab_center, tab_center, tab_close_center, wait_for)

A = "http://127.0.0.1:%d/" % NODE_A
B = "http://127.0.0.1:%d/" % NODE_B


class MainWindowTest(E2ETest):
    def start(self, **kwargs):
        client = self.start_client(**kwargs)
        client.wait_page(lambda p: p["url"] == A and p["title"] == "Tolvex Demo Home",
                         what="first page")
        wait_for(lambda: client.title() == "Tolvex Demo Home", what="window title")
        return client

    def navigate(self, client, current, url):
        client.navigate(url, current)

    def test_opens_maximised_on_the_start_url(self):
        client = self.start()
        _, title, x, y, width, height = client.main_window()
        self.assertEqual((x, y, width, height), (0, 0, SCREEN_W, SCREEN_H))
        self.screenshot(os.path.join(self.folder, "main-window.png"))
        # A title that holds an address shows the product name.
        self.navigate(client, A, A + "pages/http-title.html")
        wait_for(lambda: client.title() == "Tolvex", what="product name as title")

    def test_new_tab_opens_the_start_url_selected(self):
        client = self.start()
        about = A + "pages/about.html"
        self.navigate(client, A, about)
        wait_for(lambda: client.title() == "About the demo", what="about title")
        client.click(new_tab_center(1))
        client.wait_page(lambda p: p["url"] == A, what="second tab on the start URL")
        self.assertEqual(len(client.pages()), 2)
        wait_for(lambda: client.title() == "Tolvex Demo Home", what="new tab selected")

        def visibility(url):
            page = client.page(lambda p: p["url"] == url, what=url)
            try:
                return page.evaluate("document.visibilityState")
            finally:
                page.close()

        # The background tab's view is hidden, as the engine sees it.
        wait_for(lambda: visibility(about) == "hidden", what="background tab hidden")
        self.assertEqual(visibility(A), "visible")
        # Selecting the first tab again shows it with its page's title, and hides the other.
        client.click(tab_center(0))
        wait_for(lambda: client.title() == "About the demo", what="first tab selected")
        wait_for(lambda: visibility(about) == "visible", what="selected tab shown again")
        wait_for(lambda: visibility(A) == "hidden", what="the other tab hidden")

    def test_closing_a_tab_selects_its_neighbour(self):
        pages = ["pages/about.html", "pages/deep/path.html", "pages/http-title.html"]
        titles = ["About the demo", "Deep page", "Tolvex"]
        cases = [(2, 0, 1), (2, 2, 1), (1, 1, 0), (0, 2, 1)]  # selected, closed, selected after
        for selected, closed, after in cases:
            with self.subTest(selected=selected, closed=closed):
                client = self.start()
                self.navigate(client, A, A + pages[0])
                for k in (1, 2):
                    client.click(new_tab_center(k))
                    wait_for(lambda: len(client.pages()) == k + 1, what="tab %d" % k)
                    self.navigate(client, A, A + pages[k])
                client.click(tab_center(selected))
                wait_for(lambda: client.title() == titles[selected], what="selection")
                client.click(tab_close_center(closed))
                wait_for(lambda: len(client.pages()) == 2, what="tab closed")
                wait_for(lambda: client.title() == titles[after], what="neighbour selected")
                client.kill()
                self.clients.remove(client)

    def test_closing_the_last_tab_reloads_the_start_url_with_the_path(self):
        client = self.start()
        self.navigate(client, A, B + "pages/deep/path.html?x=1")
        client.click(tab_close_center(0))
        client.wait_page(lambda p: p["url"] == A + "pages/deep/path.html?x=1", what="reloaded on A")
        self.assertEqual(len(client.pages()), 1)

    def test_back_forward_and_home(self):
        client = self.start()
        self.navigate(client, A, A + "pages/about.html")
        self.navigate(client, A + "pages/about.html", B + "pages/deep/path.html")
        client.click(TOOLBAR["back"])
        client.wait_page(lambda p: p["url"] == A + "pages/about.html", what="back")
        client.click(TOOLBAR["forward"])
        client.wait_page(lambda p: p["url"] == B + "pages/deep/path.html", what="forward")
        client.click(TOOLBAR["home"])
        client.wait_page(lambda p: p["url"] == A + "pages/deep/path.html", what="home with the path")

    def test_system_close_is_ignored_and_the_close_button_ends_the_process(self):
        client = self.start()
        wid = client.main_window()[0]
        # What a window manager sends for Alt+F4 or its own close button.
        client.request_close(wid)
        time.sleep(1.5)
        self.assertIsNone(client.proc.poll())
        self.assertTrue(client.windows())
        client.click(CLOSE_BUTTON)
        self.assertEqual(client.wait_exit(30), 0)


if __name__ == "__main__":
    unittest.main()
