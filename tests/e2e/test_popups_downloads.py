"""Pop-up windows, new tabs, page rules and downloads on the real executable."""

import os
import subprocess
import time
import unittest

from harness import (E2ETest, NODE_A, REAL_BOXES, SCREEN_H, SCREEN_W, box_gone, find_box,
                     press_box, wait_for)

A = "http://127.0.0.1:%d/" % NODE_A
BROWSER_TOP = 61  # the maximised main window's browser area starts here (download line hidden)


class PageTest(E2ETest):
    def start(self, **kwargs):
        client = self.start_client(**kwargs)
        client.wait_page(lambda p: p["url"] == A, what="first page")
        wait_for(lambda: client.title() == "Tolvex Demo Home", what="window title")
        # The tests act on the page as a user does once it is drawn: two of its frames.
        client.evaluate(A, "new Promise(r => requestAnimationFrame("
                           "() => requestAnimationFrame(() => r(true))))")
        return client

    def evaluate(self, client, url, expression):
        return client.evaluate(url, expression)

    def pixels_dark(self, x0, y0, x1, y1):
        """Whether the screen holds dark (text) pixels in the rectangle."""
        path = os.path.join(self.folder, "probe.png")
        self.screenshot(path)
        out = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0),
                              "-colorspace", "Gray", "-format", "%[fx:minima]", "info:"],
                             capture_output=True, text=True).stdout
        return float(out or 1) < 0.5


class PopupTest(PageTest):
    def open_popup(self, client, link):
        client.navigate(A + "pages/popup.html")
        self.evaluate(client, A + "pages/popup.html", "document.getElementById(%r).click()" % link)
        return wait_for(lambda: [w for w in client.windows() if w[4] < SCREEN_W] or None, 20,
                        what="pop-up window")[0]

    def test_popup_window_takes_its_place_and_size_from_the_features(self):
        cases = [("open-all", (100, 50, 402, 331)), ("open-size", (0, 0, 402, 331)),
                 ("open-pos", ((SCREEN_W - 1280) // 2, (SCREEN_H - 800) // 2, 1280, 800))]
        for link, geometry in cases:
            with self.subTest(link=link):
                client = self.start()
                popup = self.open_popup(client, link)
                # The window may be seen once at its skin's size, before it is placed.
                placed = wait_for(lambda: [w for w in client.windows() if w[0] == popup[0] and
                                           tuple(w[2:]) == geometry] or None, 10,
                                  what="pop-up at %r" % (geometry,))
                self.assertEqual(tuple(placed[0][2:]), geometry)
                wait_for(lambda: [w for w in client.windows() if w[0] == popup[0] and w[1] == "Pop-up child"],
                         20, what="pop-up title")
                opener = self.evaluate(client, A + "pages/popup-child.html",
                                       "document.getElementById('opener').textContent")
                self.assertEqual(opener, "has opener")
                client.kill()
                self.clients.remove(client)

    def test_popup_keeps_the_process_after_the_main_window_closes(self):
        client = self.start()
        popup = self.open_popup(client, "open-all")
        main = [w for w in client.windows() if w[4] == SCREEN_W][0]
        client.click((main[2] + SCREEN_W - 17, 16))
        wait_for(lambda: len(client.windows()) == 1, 20, what="main window gone")
        time.sleep(1)
        self.assertIsNone(client.proc.poll())
        x, y, width = popup[2], popup[3], popup[4]
        client.click((x + width - 17, y + 16))
        self.assertEqual(client.wait_exit(30), 0)

    def test_blank_targets_and_plain_window_open_become_tabs(self):
        client = self.start()
        client.navigate(A + "pages/blank.html")
        self.evaluate(client, A + "pages/blank.html", "document.getElementById('blank-link').click()")
        wait_for(lambda: len(client.pages()) == 2, 20, what="tab from target=_blank")
        client.navigate(A + "pages/popup.html", current=A + "pages/about.html")
        self.evaluate(client, A + "pages/popup.html", "document.getElementById('open-plain').click()")
        wait_for(lambda: len(client.pages()) == 3, 20, what="tab from window.open without features")
        self.assertEqual(len(client.windows()), 1)

    def test_modified_and_middle_clicks_open_nothing(self):
        client = self.start()
        client.navigate(A + "pages/popup.html")
        rect = self.evaluate(client, A + "pages/popup.html",
                             "(r => [r.x + 5, r.y + r.height / 2])"
                             "(document.getElementById('plain-link').getBoundingClientRect())")
        point = (2 + int(rect[0]), BROWSER_TOP + int(rect[1]))
        client.move(point)
        client.xdotool("keydown", "ctrl")
        client.xdotool("click", 1)
        client.xdotool("keyup", "ctrl")
        client.xdotool("click", 2)
        time.sleep(2)
        self.assertEqual([p["url"] for p in client.pages()], [A + "pages/popup.html"])
        self.assertEqual(len(client.windows()), 1)


class PageRulesTest(PageTest):
    def test_context_menu_has_no_print_or_view_source(self):
        log = os.path.join(self.folder, "menus.log")
        client = self.start(env={"TOLVEX_CONTEXTMENU_LOG": log})
        client.click((600, 600), button=3)
        wait_for(lambda: os.path.exists(log) and open(log).read().strip(), 20, what="context menu")
        client.xdotool("key", "Escape")
        entries = [e for e in open(log).read().splitlines()[0].split("\t") if e != "-"]
        ids = [int(e.split(":", 1)[0]) for e in entries]
        self.assertTrue(ids)
        self.assertNotIn(131, ids)
        self.assertNotIn(132, ids)

    def test_space_key_reaches_text_fields_only(self):
        client = self.start()
        self.evaluate(client, A, "window.keys = [];"
                      "document.addEventListener('keydown', e => window.keys.push(e.key));"
                      "var i = document.createElement('input'); i.id = 'field';"
                      "document.body.prepend(i); true")
        client.click((800, 700))
        client.xdotool("key", "space")
        client.xdotool("key", "a")
        # The space, sent first, never arrives; the "a" after it does.
        wait_for(lambda: self.evaluate(client, A, "window.keys") == ["a"], 10, what="the key a alone")
        rect = self.evaluate(client, A, "(r => [r.x + 5, r.y + 5])"
                             "(document.getElementById('field').getBoundingClientRect())")
        client.click((2 + int(rect[0]), BROWSER_TOP + int(rect[1])))
        wait_for(lambda: self.evaluate(client, A, "document.activeElement.id") == "field", 10,
                 what="the field focused")
        client.xdotool("type", "a b")
        wait_for(lambda: self.evaluate(client, A, "document.getElementById('field').value") == "a b",
                 10, what="typed text")
        self.assertEqual(self.evaluate(client, A, "window.keys"), ["a", "a", " ", "b"])

    def test_link_drag_is_refused(self):
        client = self.start()
        self.evaluate(client, A, "var i = document.createElement('textarea'); i.id = 'target';"
                      "i.style.cssText = 'position:absolute;left:500px;top:300px;width:300px;height:100px';"
                      "document.body.append(i); true")
        link = self.evaluate(client, A, "(r => [r.x + 10, r.y + r.height / 2])"
                             "(document.getElementById('about').getBoundingClientRect())")
        start = (2 + int(link[0]), BROWSER_TOP + int(link[1]))
        end = (2 + 650, BROWSER_TOP + 350)
        client.move(start)
        client.xdotool("mousedown", 1)
        for step in range(1, 11):
            client.move((start[0] + (end[0] - start[0]) * step // 10,
                         start[1] + (end[1] - start[1]) * step // 10))
            time.sleep(0.05)
        client.xdotool("mouseup", 1)
        time.sleep(1)
        self.assertEqual(self.evaluate(client, A, "document.getElementById('target').value"), "")
        self.assertEqual([p["url"] for p in client.pages()], [A])

    def test_storage_quota_up_to_twenty_mebibytes(self):
        client = self.start()
        ask = ("new Promise(r => navigator.webkitPersistentStorage.requestQuota(%d,"
               " g => r(g), e => r(-1)))")
        self.assertEqual(self.evaluate(client, A, ask % (20 * 1024 * 1024)), 20 * 1024 * 1024)
        self.assertNotEqual(self.evaluate(client, A, ask % (20 * 1024 * 1024 + 1)), 20 * 1024 * 1024 + 1)


class DownloadTest(PageTest):
    service_args = ("--download-chunks", "120", "--download-delay", "0.05")

    def download(self, client, link):
        client.navigate(A + "pages/downloads.html")
        self.evaluate(client, A + "pages/downloads.html", "document.getElementById(%r).click()" % link)

    def test_download_with_a_size_shows_progress_then_the_box(self):
        client = self.start(env=dict(REAL_BOXES, TOLVEX_SAVE_DIALOG="accept"))
        self.download(client, "known")
        wait_for(lambda: self.pixels_dark(4, BROWSER_TOP + 2, 300, BROWSER_TOP + 22), 20,
                 what="download line with its text")
        # The box stands over the middle of its window (once placed: it may be seen before).
        def centred():
            box = find_box(client, "File Download")
            return box if abs(box[2] + box[4] // 2 - SCREEN_W // 2) < 100 and \
                abs(box[3] + box[5] // 2 - SCREEN_H // 2) < 100 else None
        box = wait_for(centred, 10, what="the box over the middle of the window")
        path = os.path.join(client.home, "Documents", "demo-known.bin")
        self.assertEqual(os.path.getsize(path), 120 * 65536)
        # The line is gone again (at the window's next paint).
        wait_for(lambda: not self.pixels_dark(4, BROWSER_TOP + 2, 300, BROWSER_TOP + 22), 10,
                 what="download line hidden")
        # Its button closes the box, and the window goes on.
        press_box(client, box)
        wait_for(lambda: box_gone(client, box), 10, what="box closed")
        client.navigate(A + "pages/about.html", current=A + "pages/downloads.html")
        wait_for(lambda: client.title() == "About the demo", what="window goes on")

    def test_download_without_a_size_shows_only_the_box(self):
        client = self.start(env={"TOLVEX_SAVE_DIALOG": "accept"})
        self.download(client, "stream")
        seen_line = False
        deadline = time.time() + 30
        while not client.message_boxes() and time.time() < deadline:
            seen_line = seen_line or self.pixels_dark(4, BROWSER_TOP + 2, 300, BROWSER_TOP + 22)
            time.sleep(0.3)
        boxes = client.message_boxes()
        path = os.path.join(client.home, "Documents", "demo-stream.bin")
        self.assertEqual(boxes, [["File Download", 'File "%s" Downloaded successfully.' % path, "0x40"]])
        self.assertFalse(seen_line)
        self.assertEqual(os.path.getsize(path), 120 * 65536)

    def test_cancelled_save_dialog_changes_nothing(self):
        client = self.start(env={"TOLVEX_SAVE_DIALOG": "cancel"})
        self.download(client, "known")
        time.sleep(4)
        self.assertEqual(client.message_boxes(), [])
        documents = os.path.join(client.home, "Documents")
        self.assertEqual(os.listdir(documents) if os.path.isdir(documents) else [], [])
        self.assertFalse(self.pixels_dark(4, BROWSER_TOP + 2, 300, BROWSER_TOP + 22))

    def test_download_in_a_popup_reports_to_the_popup(self):
        client = self.start(env={"TOLVEX_SAVE_DIALOG": "accept"})
        client.navigate(A + "pages/popup.html")
        self.evaluate(client, A + "pages/popup.html", "document.getElementById('open-all').click()")
        popup = wait_for(lambda: [w for w in client.windows() if w[4] < SCREEN_W] or None, 20,
                         what="pop-up")[0]
        client.wait_page(lambda p: p["url"] == A + "pages/popup-child.html", what="pop-up page")
        self.evaluate(client, A + "pages/popup-child.html",
                      "document.getElementById('child-download').click()")
        x, y = popup[2], popup[3]
        # The pop-up has no toolbar: its download line sits right below the tab row.
        wait_for(lambda: self.pixels_dark(x + 4, y + 32, x + 300, y + 52), 20,
                 what="download line in the pop-up")
        # The main window's line, left of the pop-up, stays hidden.
        self.assertFalse(self.pixels_dark(4, BROWSER_TOP + 2, 96, BROWSER_TOP + 22))
        wait_for(client.message_boxes, 30, what="message box")


class DownloadFaultTest(PageTest):
    """Downloads that meet each other or a dropped connection."""

    service_args = ("--download-chunks", "40", "--download-delay", "0.05")

    def click(self, client, link):
        self.evaluate(client, A + "pages/downloads.html", "document.getElementById(%r).click()" % link)

    def requests_of(self, path):
        return [r for r in self.service.requests() if r["path"] == path]

    def save_dialogs(self, client):
        return [w for w in client.windows() if w[1] == "Save File"]

    def test_downloads_of_one_name_at_once_each_keep_their_own_file(self):
        client = self.start(env={"TOLVEX_SAVE_DIALOG": "accept"})
        client.navigate(A + "pages/downloads.html")
        # The same link twice and another link that names the same file, each started while the
        # ones before still run.
        for count, (link, path) in enumerate([("known", "/download/known.bin"),
                                              ("same-name", "/download/same-name.bin"),
                                              ("known", "/download/known.bin")]):
            self.click(client, link)
            wait_for(lambda: len(self.requests_of("/download/known.bin")) +
                     len(self.requests_of("/download/same-name.bin")) == count + 1,
                     10, what="download %d started" % (count + 1))
        boxes = wait_for(lambda: len(client.message_boxes()) == 3 and client.message_boxes(), 30,
                         what="three message boxes")
        documents = os.path.join(client.home, "Documents")
        names = ["demo-known.bin", "demo-known (1).bin", "demo-known (2).bin"]
        self.assertEqual(sorted(boxes), sorted(
            ["File Download", 'File "%s" Downloaded successfully.' % os.path.join(documents, n), "0x40"]
            for n in names))
        self.assertEqual(sorted(os.listdir(documents)), sorted(names))
        for n in names:
            self.assertEqual(os.path.getsize(os.path.join(documents, n)), 40 * 65536, n)

    def test_dropped_download_fails_once_without_a_second_dialog(self):
        client = self.start()
        client.navigate(A + "pages/downloads.html")
        self.click(client, "drop")
        # The real save dialog: its Save takes the proposed file.
        dialog = wait_for(lambda: self.save_dialogs(client), 20, what="save dialog")[0]
        time.sleep(0.5)
        client.xdotool("windowfocus", "--sync", dialog[0])
        client.xdotool("key", "Return")
        wait_for(lambda: not self.save_dialogs(client), 10, what="save dialog closed")
        wait_for(lambda: self.pixels_dark(4, BROWSER_TOP + 2, 300, BROWSER_TOP + 22), 10,
                 what="download line with its text")
        # The engine retries the dropped connection a few times by itself; no dialog comes back
        # meanwhile, and the end is told once.
        dialogs = []
        deadline = time.time() + 30
        while not client.message_boxes() and time.time() < deadline:
            dialogs += self.save_dialogs(client)
            time.sleep(0.2)
        self.assertEqual(dialogs, [])
        path = os.path.join(client.home, "Documents", "demo-drop.bin")
        self.assertEqual(client.message_boxes(),
                         [["File Download", 'File "%s" Failed to download.' % path, "0x40"]])
        self.assertFalse(os.path.exists(path))
        wait_for(lambda: not self.pixels_dark(4, BROWSER_TOP + 2, 300, BROWSER_TOP + 22), 10,
                 what="download line hidden")
        time.sleep(3)
        self.assertEqual(self.save_dialogs(client), [])
        self.assertEqual(len(client.message_boxes()), 1)


if __name__ == "__main__":
    unittest.main()
