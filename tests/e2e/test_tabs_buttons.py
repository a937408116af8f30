"""Tabs and buttons as a user meets them: closing a tab whose page asks to stay, many tabs,
back and forward across tabs, the hover look, the resize border and pop-ups."""

import os
import subprocess
import time
import unittest

from harness import (Display, NODE_A, SCREEN_H, SCREEN_W, TOOLBAR, new_tab_center,
                     tab_center, tab_close_center, wait_for)
from test_popups_downloads import PageTest

A = "http://127.0.0.1:%d/" % NODE_A
SELECTED, UNSELECTED, FRAME = (0x5C, 0xAC, 0xEE), (0xB0, 0xC4, 0xDE), (0x60, 0x6A, 0x77)
STRIP_Y = 8          # a row of the maximised window's tabs clear of text and close buttons
STRIP_END = SCREEN_W - 2 - 90  # the strip ends where the three caption buttons begin
PAGE_POINT = (SCREEN_W // 2, SCREEN_H // 2)


class Shot:
    """A screenshot of the whole display, read pixel by pixel."""

    def __init__(self, display, path=None):
        env = dict(os.environ, DISPLAY=display.name)
        data = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"],
                              capture_output=True, check=True, env=env).stdout
        fields, at = [], 0
        while len(fields) < 4:  # P6, width, height, maximum
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]
        if path:
            subprocess.run(["convert", "ppm:-", path], input=data, check=True)

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def area(self, x0, y0, x1, y1):
        return [self.at(x, y) for y in range(y0, y1) for x in range(x0, x1)]


def near(a, b, tolerance=10):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def tab_spans(shot):
    """The tabs of the maximised main window: (left, right, selected), left to right."""
    spans, x = [], 0
    while x < STRIP_END:
        colour = shot.at(x, STRIP_Y)
        kind = SELECTED if near(colour, SELECTED) else UNSELECTED if near(colour, UNSELECTED) else None
        if not kind:
            x += 1
            continue
        left = x
        while x < STRIP_END and near(shot.at(x, STRIP_Y), kind):
            x += 1
        spans.append((left, x, kind is SELECTED))
    return spans


class TabsAndButtonsTest(PageTest):
    def move(self, client, point):
        client.xdotool("mousemove", point[0], point[1])
        time.sleep(0.4)

    def spans(self, count):
        return wait_for(lambda: (lambda s: s if len(s) == count else None)(tab_spans(Shot(self.display))),
                        20, what="%d tabs on the strip" % count)

    def test_tab_of_a_page_that_asks_to_stay_goes_only_when_the_user_leaves(self):
        client = self.start()
        client.click(new_tab_center(1))
        wait_for(lambda: len(client.pages()) == 2, what="second tab")
        client.navigate(A + "pages/unload.html", A)
        wait_for(lambda: client.title() == "Unload guard", what="guarded page")
        client.click(PAGE_POINT)  # the engine asks only once the user has used the page
        time.sleep(0.5)
        for answer, tabs in (("Escape", 2), ("Return", 1)):
            with self.subTest(answer=answer):
                before = {w[0] for w in client.windows()}
                client.click(tab_close_center(1))
                box = wait_for(lambda: [w for w in client.windows() if w[0] not in before], 15,
                               what="leave-page prompt")[0]
                client.xdotool("windowfocus", box[0])
                time.sleep(0.3)
                client.xdotool("key", answer)
                wait_for(lambda: not [w for w in client.windows() if w[0] == box[0]], 10,
                         what="prompt answered")
                time.sleep(1)
                spans = self.spans(tabs)
                urls = sorted(p["url"] for p in client.pages())
                if tabs == 2:
                    # The user stays: the tab and its page stay as they were, and it still selects.
                    self.assertEqual(urls, sorted([A, A + "pages/unload.html"]))
                    self.assertTrue(spans[1][2])
                    client.click(tab_center(0))
                    wait_for(lambda: client.title() == "Tolvex Demo Home", what="first tab")
                    client.click(tab_center(1))
                    wait_for(lambda: client.title() == "Unload guard", what="guarded tab again")
                else:
                    self.assertEqual(urls, [A])
                    wait_for(lambda: client.title() == "Tolvex Demo Home", what="neighbour selected")

    def test_many_tabs_narrow_to_stay_on_the_strip_and_reachable(self):
        client = self.start()
        opener = A + "pages/popup.html"
        client.navigate(opener, A)
        shot_path = os.path.join(self.folder, "forty-tabs.png")
        for count in range(2, 51):
            self.evaluate(client, opener, "window.open('/pages/about.html?%d'); 0" % count)
            wait_for(lambda: len(client.pages()) == count, 20, what="tab %d" % count)
            if count not in (15, 16, 40, 50):
                continue
            wait_for(lambda: client.title() == "About the demo", what="tab %d selected" % count)
            spans = self.spans(count)
            # The new tab is selected, and the new-tab button follows the last tab.
            self.assertEqual([k for k, s in enumerate(spans) if s[2]], [count - 1])
            if count == 40:
                time.sleep(1)  # the picture kept in the folder shows the page drawn
            shot = Shot(self.display, shot_path if count == 40 else None)
            button = spans[-1][1] + 2
            self.assertLessEqual(button + 30, STRIP_END)
            self.assertTrue([c for c in shot.area(button, 12, button + 28, 26) if not near(c, FRAME)],
                            "new-tab button drawn")
        # Every tab answers the mouse: a few across the strip, and the new-tab button.
        spans = self.spans(50)
        for k in (0, 17, 33, 48):
            client.click(((spans[k][0] + spans[k][1]) // 2, 20))
            wait_for(lambda: tab_spans(Shot(self.display))[k][2], 10, what="tab %d selected" % k)
        client.click((spans[-1][1] + 2 + 15, 20))
        wait_for(lambda: len(client.pages()) == 51, 20, what="tab from the new-tab button")
        self.spans(51)

    def test_back_and_forward_show_the_selected_tab(self):
        client = self.start()
        client.navigate(A + "pages/about.html", A)
        client.click(new_tab_center(1))
        wait_for(lambda: len(client.pages()) == 2, what="second tab")
        wait_for(lambda: client.title() == "Tolvex Demo Home", what="second tab selected")
        client.click(tab_center(0))
        wait_for(lambda: client.title() == "About the demo", what="first tab selected")
        # A report of the background tab does not change the buttons.
        self.evaluate(client, A, "location.reload()")
        time.sleep(1.5)
        client.click(TOOLBAR["back"])
        wait_for(lambda: sorted(p["url"] for p in client.pages()) == [A, A], 10,
                 what="first tab back on its first page")
        client.click(TOOLBAR["forward"])
        client.wait_page(lambda p: p["url"] == A + "pages/about.html", 10, what="forward again")

    def test_hover_look_ends_when_the_pointer_goes_straight_into_the_page(self):
        client = self.start()
        client.click(new_tab_center(1))
        wait_for(lambda: len(client.pages()) == 2, what="second tab")
        cases = [("toolbar refresh", TOOLBAR["refresh"], 12),
                 ("caption minimise", (SCREEN_W - 2 - 75, 16), 14),
                 ("tab close", tab_close_center(0), 6)]
        for name, (x, y), half in cases:
            with self.subTest(button=name):
                box = (x - half, y - half, x + half, y + half)
                self.move(client, PAGE_POINT)
                normal = Shot(self.display).area(*box)
                self.move(client, (x, y))
                hot = Shot(self.display).area(*box)
                self.assertNotEqual(hot, normal, "the button shows its hover look")
                self.move(client, PAGE_POINT)
                wait_for(lambda: Shot(self.display).area(*box) == normal, 5,
                         what="hover look gone from the %s button" % name)

    def test_whole_resize_border_resizes_the_restored_window(self):
        client = self.start()
        client.click((SCREEN_W - 2 - 45, 16))  # restore
        window = wait_for(lambda: (lambda w: w if w[4] < SCREEN_W else None)(client.main_window()),
                          10, what="restored window")
        _, _, x, y, width, height = window
        # The inner pixels of the 4-pixel border beside and below the page.
        cases = [("left", (x + 2, y + height // 2), (-40, 0), (-40, 0, 40, 0)),
                 ("right", (x + width - 3, y + height // 2), (40, 0), (0, 0, 40, 0)),
                 ("bottom", (x + width // 2, y + height - 3), (0, 40), (0, 0, 0, 40))]
        for name, (px, py), (dx, dy), change in cases:
            with self.subTest(edge=name):
                before = client.main_window()[2:]
                client.xdotool("mousemove", px, py)
                time.sleep(0.3)
                client.xdotool("mousedown", 1)
                for step in (1, 2, 3, 4):
                    client.xdotool("mousemove", px + dx * step // 4, py + dy * step // 4)
                    time.sleep(0.1)
                client.xdotool("mouseup", 1)
                expected = tuple(v + c for v, c in zip(before, change))
                wait_for(lambda: client.main_window()[2:] == expected, 5,
                         what="window resized by its %s border" % name)

    def open_popup(self, client, features, display_w=SCREEN_W):
        opener = A + "pages/popup.html"
        client.navigate(opener, A)
        self.evaluate(client, opener,
                      "window.open('/pages/popup-child.html', 'p', %r); 0" % features)
        return wait_for(lambda: [w for w in client.windows() if w[1] == "Pop-up child"] or None, 20,
                        what="pop-up window")[0]

    def test_popup_labels_select_the_pages_that_the_popup_opened(self):
        client = self.start()
        popup = self.open_popup(client, "left=100,top=50,width=400,height=300")
        child = A + "pages/popup-child.html"
        self.evaluate(client, child, "window.open('/pages/about.html'); 0")
        wait_for(lambda: [w for w in client.windows() if w[0] == popup[0] and w[1] == "About the demo"],
                 20, what="the pop-up shows its new tab")
        x, y, width = popup[2], popup[3], popup[4]
        strip = width - 4 - 90 - 3  # two labels share it
        for k, title in ((0, "Pop-up child"), (1, "About the demo"), (0, "Pop-up child")):
            client.click((x + 2 + 3 + k * (strip // 2) + 30, y + 20))
            wait_for(lambda: [w for w in client.windows() if w[0] == popup[0] and w[1] == title],
                     10, what="label %d shows %s" % (k, title))
        self.assertGreater(self.evaluate(client, child, "window.innerWidth"), 300)

    def test_popup_larger_than_the_screen_stays_on_it(self):
        self.display.close()
        self.display = Display(640, 480)
        self.addCleanup(self.display.close)
        client = self.start()
        _, _, x, y, width, height = self.open_popup(client, "left=0,top=0,width=640,height=480")
        self.assertGreaterEqual(x, 0)
        self.assertGreaterEqual(y, 0)
        self.assertLessEqual(x + width, 640)
        self.assertLessEqual(y + height, 480)


if __name__ == "__main__":
    unittest.main()
