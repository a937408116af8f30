"""The window under a real window manager (openbox on the test's display): maximise and restore,
minimise and re-activation, the manager's close, the shadow and where a pop-up goes."""

import subprocess
import time
import unittest

from harness import CLOSE_BUTTON, E2ETest, NODE_A, SCREEN_H, SCREEN_W, new_tab_center, wait_for

A = "http://127.0.0.1:%d/" % NODE_A
MAXIMISED = {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}
RESTORED = ((SCREEN_W - 1280) // 2, (SCREEN_H - 800) // 2, 1280, 800)  # the skin's size, centred
SHADOW_SIZE, SHADOW_OFFSET = 6, (2, 2)  # the skin's shadowsize and shadowposition


def caption_button(window, k):
    """Centre of the k-th caption button from the right (0 close, 1 maximise or restore, 2 minimise)."""
    x, y, width = window[2], window[3], window[4]
    return x + width - 17 - 30 * k, y + 16


class WindowManagerTest(E2ETest):
    window_manager = True

    def start(self):
        client = self.start_client(start_url=A)
        client.wait_page(lambda p: p["url"] == A and p["title"] == "Tolvex Demo Home", what="first page")
        wait_for(lambda: client.title() == "Tolvex Demo Home", what="window title")
        return client

    def xprop(self, client, *args):
        return subprocess.run(["xprop"] + list(args), capture_output=True, text=True,
                              env=client._xenv()).stdout

    def net_wm_state(self, client, wid):
        """The window's _NET_WM_STATE as the window manager keeps it."""
        out = self.xprop(client, "-id", wid, "_NET_WM_STATE")
        return {a.strip() for a in out.partition("=")[2].split(",") if a.strip()}

    def wm_state(self, client, wid):
        out = self.xprop(client, "-id", wid, "WM_STATE")
        return out.split("window state:")[1].split()[0] if "window state:" in out else None

    def geometry(self, client, wid):
        return next((w[2:] for w in client.windows() if w[0] == wid), None)

    def shadows(self, client):
        """Visible shadow windows of the client: (id, x, y, w, h)."""
        found = []
        for wid in subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(client.proc.pid), ""],
                                  capture_output=True, text=True, env=client._xenv()).stdout.split():
            if "UTILITY" not in self.xprop(client, "-id", wid, "_NET_WM_WINDOW_TYPE"):
                continue
            geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
                                 text=True, env=client._xenv()).stdout
            v = dict(line.split("=", 1) for line in geo.split() if "=" in line)
            found.append((wid, int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])))
        return found

    def stacking(self, client):
        """Managed windows from the bottom up, as decimal ids."""
        out = self.xprop(client, "-root", "_NET_CLIENT_LIST_STACKING").partition("#")[2]
        return [str(int(w.strip(), 16)) for w in out.split(",") if w.strip()]

    def assert_shadow_around(self, client, wid, geometry):
        x, y, w, h = geometry
        expected = (x + SHADOW_OFFSET[0] - SHADOW_SIZE, y + SHADOW_OFFSET[1] - SHADOW_SIZE,
                    w + 2 * SHADOW_SIZE, h + 2 * SHADOW_SIZE)
        shadow = wait_for(lambda: [s for s in self.shadows(client) if s[1:] == expected], 10,
                          what="shadow at %r (seen %r)" % (expected, self.shadows(client)))[0]
        order = self.stacking(client)
        self.assertLess(order.index(shadow[0]), order.index(wid), "the shadow is stacked below its window")

    def test_maximise_and_restore_through_the_skin_buttons(self):
        client = self.start()
        main = client.main_window()
        wid = main[0]
        wait_for(lambda: MAXIMISED <= self.net_wm_state(client, wid), 10, what="maximised for the manager")
        self.assertEqual(main[2:], (0, 0, SCREEN_W, SCREEN_H))
        self.assertEqual(self.shadows(client), [])

        client.click(caption_button(main, 1))  # restore
        wait_for(lambda: self.geometry(client, wid) == RESTORED, 10, what="restored geometry")
        self.assertFalse(MAXIMISED & self.net_wm_state(client, wid))
        self.assert_shadow_around(client, wid, RESTORED)

        client.click(caption_button((wid, "") + RESTORED, 1))  # maximise
        wait_for(lambda: MAXIMISED <= self.net_wm_state(client, wid), 10, what="maximised again")
        wait_for(lambda: self.geometry(client, wid) == (0, 0, SCREEN_W, SCREEN_H), 10, what="full screen")
        wait_for(lambda: not self.shadows(client), 10, what="no shadow while maximised")

    def test_minimise_and_reactivation(self):
        for restored in (False, True):
            with self.subTest(restored=restored):
                client = self.start()
                main = client.main_window()
                wid = main[0]
                if restored:
                    client.click(caption_button(main, 1))
                    wait_for(lambda: self.geometry(client, wid) == RESTORED, 10, what="restored")
                    main = (wid, "") + RESTORED
                    self.assert_shadow_around(client, wid, RESTORED)
                client.click(caption_button(main, 2))  # minimise
                wait_for(lambda: self.wm_state(client, wid) == "Iconic", 10, what="iconic")
                self.assertIn("_NET_WM_STATE_HIDDEN", self.net_wm_state(client, wid))
                self.assertEqual(client.windows(), [])
                wait_for(lambda: not self.shadows(client), 10, what="no shadow while minimised")

                client.xdotool("windowactivate", "--sync", wid)
                wait_for(lambda: self.wm_state(client, wid) == "Normal", 10, what="normal again")
                self.assertNotIn("_NET_WM_STATE_HIDDEN", self.net_wm_state(client, wid))
                if restored:
                    wait_for(lambda: self.geometry(client, wid) == RESTORED, 10, what="restored")
                    self.assertFalse(MAXIMISED & self.net_wm_state(client, wid))
                    self.assert_shadow_around(client, wid, RESTORED)
                else:
                    wait_for(lambda: self.geometry(client, wid) == (0, 0, SCREEN_W, SCREEN_H), 10,
                             what="maximised")
                    self.assertTrue(MAXIMISED <= self.net_wm_state(client, wid))
                # The window takes input again: its new-tab button opens a tab.
                x, y = new_tab_center(1)
                client.click((main[2] + x, main[3] + y))
                wait_for(lambda: len(client.pages()) == 2, 20, what="a new tab")
                client.kill()
                self.clients.remove(client)

    def test_close_from_the_window_manager_is_ignored(self):
        client = self.start()
        wid = client.main_window()[0]
        client.xdotool("windowactivate", "--sync", wid)
        client.xdotool("key", "alt+F4")  # openbox's binding: it sends WM_DELETE_WINDOW
        client.request_close(wid)  # as its menus and taskbars do
        time.sleep(1.5)
        self.assertIsNone(client.proc.poll())
        self.assertEqual([w[0] for w in client.windows()], [wid])
        client.click(CLOSE_BUTTON)
        self.assertEqual(client.wait_exit(30), 0)

    def test_popup_is_placed_on_screen_where_its_page_asks(self):
        client = self.start()
        main = client.main_window()[0]
        client.navigate(A + "pages/popup.html")
        client.evaluate(A + "pages/popup.html", "document.getElementById('open-all').click()")
        popup = wait_for(lambda: [w for w in client.windows() if w[0] != main] or None, 20,
                         what="pop-up window")[0]
        wait_for(lambda: self.geometry(client, popup[0]) == (100, 50, 402, 331), 10,
                 what="pop-up at its features (seen %r)" % (client.windows(),))
        x, y, w, h = self.geometry(client, popup[0])
        self.assertTrue(0 <= x and 0 <= y and x + w <= SCREEN_W and y + h <= SCREEN_H)
        self.assertFalse(MAXIMISED & self.net_wm_state(client, popup[0]))
        self.assert_shadow_around(client, popup[0], (x, y, w, h))
        # The main window stays as it was, maximised, below the pop-up.
        self.assertEqual(self.geometry(client, main), (0, 0, SCREEN_W, SCREEN_H))
        self.assertTrue(MAXIMISED <= self.net_wm_state(client, main))
        order = self.stacking(client)
        self.assertLess(order.index(main), order.index(popup[0]))


if __name__ == "__main__":
    unittest.main()
