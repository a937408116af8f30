"""The real executable under faults: a dead renderer, unusable folders, a full disk, and many tabs
opened and closed (the node faults are in test_faults_nodes.py)."""

import os
import shutil
import subprocess
import time
import unittest

import harness
from harness import (E2ETest, descendants, pss_kib, NODE_A, NODE_B, TOOLBAR, free_port,
                     new_tab_center, tab_center, tab_close_center, wait_for)

A = "http://127.0.0.1:%d/" % NODE_A
B = "http://127.0.0.1:%d/" % NODE_B


def cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().split(b"\0")
    except OSError:
        return []


def children(pid):
    return [p for p in descendants(pid) if parent(p) == pid]


def parent(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])
    except (OSError, ValueError, IndexError):
        return None


def renderers(pid):
    """Renderer processes of the client: forks of its zygotes, which keep the zygote's command
    line, and any started as renderers."""
    zygotes = [p for p in children(pid) if b"--type=zygote" in cmdline(p)]
    return sorted({c for z in zygotes for c in descendants(z)}
                  | {p for p in descendants(pid) if b"--type=renderer" in cmdline(p)})


def can_mount():
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return False
    return subprocess.run(["unshare", "--mount", "--propagation", "private", "sh", "-c",
                           "mount -t tmpfs -o size=64k tmpfs /mnt"],
                          capture_output=True).returncode == 0


MOUNTS = can_mount()


class ListDownService(harness.DemoService):
    """The demo service with nothing listening on the node-list port."""

    def __init__(self, folder, extra=()):
        self.list_port = free_port()
        saved = harness.LIST_PORT
        harness.LIST_PORT = self.list_port
        try:
            super().__init__(folder, extra)
        finally:
            harness.LIST_PORT = saved

    def control(self, path):
        import urllib.request
        urllib.request.urlopen("http://127.0.0.1:%d/_control/%s" % (self.list_port, path),
                               timeout=5).read()


class FaultTest(E2ETest):
    def start_client(self, mounts="", **kwargs):
        """A client; mounts is a shell script run in a mount namespace of the client's own."""
        if not mounts:
            return super().start_client(**kwargs)
        real = subprocess.Popen

        def popen(command, **options):
            script = 'set -e; %s; exec "$@"' % mounts
            return real(["unshare", "--mount", "--propagation", "private", "sh", "-c", script,
                         "tolvex"] + list(command), **options)

        subprocess.Popen = popen
        try:
            return super().start_client(**kwargs)
        finally:
            subprocess.Popen = real

    def page_loads(self, port):
        return [r for r in self.service.requests()
                if r["port"] == port and r["method"] == "GET" and r["path"] != "/checkenv.php"]

    def alive(self, client):
        self.assertIsNone(client.proc.poll(), "the client ended:\n" + client.output()[-3000:])

    def evaluates(self, client, url):
        """Whether the page at url still runs script."""
        from devtools import DevToolsPage
        for p in client.pages():
            if p["url"] == url:
                try:
                    page = DevToolsPage(p["webSocketDebuggerUrl"], timeout=3)
                    try:
                        return page.evaluate("1 + 1") == 2
                    finally:
                        page.close()
                except Exception:
                    return False
        return False


class RendererTest(FaultTest):
    def test_killed_renderer_leaves_the_other_tab_and_reload_brings_the_page_back(self):
        client = self.start_client(start_url=A)
        client.wait_page(lambda p: p["url"] == A, what="first tab")
        client.navigate(A + "pages/about.html")
        client.click(new_tab_center(1))
        client.wait_page(lambda p: p["url"] == A, what="second tab")
        # Another site, loaded as from the address bar, so that the tabs do not share a renderer.
        other = "http://localhost:%d/pages/deep/path.html" % NODE_B
        page = client.page(lambda p: p["url"] == A)
        try:
            page.call("Page.navigate", url=other)
        finally:
            page.close()
        client.wait_page(lambda p: p["url"] == other, what="second tab on another site")
        pids = wait_for(lambda: renderers(client.proc.pid), 20, what="renderer processes")
        urls = [A + "pages/about.html", other]
        # The first tab's renderer is the oldest; the engine may give both tabs that one.
        os.kill(min(pids, key=lambda p: os.stat("/proc/%d" % p).st_ctime), 9)
        wait_for(lambda: not all(self.evaluates(client, u) for u in urls), 10,
                 what="a tab's page gone")
        time.sleep(1)
        self.alive(client)
        dead = [k for k, u in enumerate(urls) if not self.evaluates(client, u)]
        self.assertIn(0, dead)
        # A tab whose renderer lives keeps working.
        for k in set(range(2)) - set(dead):
            client.click(tab_center(k))
            client.navigate(urls[k] + "?again", urls[k])
            urls[k] += "?again"
        # Refresh brings a dead tab's page back.
        for k in dead:
            client.click(tab_center(k))
            time.sleep(1)
            client.click(TOOLBAR["refresh"])
            wait_for(lambda: self.evaluates(client, urls[k]), 20, what="tab %d reloaded" % k)
        self.assertTrue(all(self.evaluates(client, u) for u in urls))
        self.assertEqual(len(client.pages()), 2)
        self.alive(client)


class FolderTest(FaultTest):
    def test_missing_user_data_runs_on_the_default_and_creates_nothing(self):
        client = self.start_client(user_data=False)
        client.wait_page(lambda p: p["url"] == A, what="default start page")
        # The list names A first and A answers; then A fails and the client moves to B.
        self.service.control("down/%d" % NODE_A)
        client.wait_page(lambda p: p["url"] == B, 90, what="failover to B")
        self.alive(client)
        self.assertFalse(os.path.exists(client.user_data))
        self.assertEqual(client.message_boxes(), [])

    @unittest.skipUnless(MOUNTS, "needs root and a mount namespace (unshare) for a read-only mount")
    def test_read_only_user_data_keeps_the_old_file_whole(self):
        client = self.start_client(start_url=B, mounts=(
            'mount --bind "$PWD/bin/UserData" "$PWD/bin/UserData"; '
            'mount -o remount,bind,ro "$PWD/bin/UserData"'))
        # The list's first node A answers: the page moves there; the file cannot follow.
        client.wait_page(lambda p: p["url"] == A, 40, what="move to A")
        time.sleep(2)
        self.alive(client)
        self.assertEqual(client.read_start_url_file(), B)
        self.assertEqual(os.listdir(client.user_data), ["data.txt"])
        self.assertEqual(client.message_boxes(), [])

    def test_missing_documents_folder_is_created_for_a_download(self):
        home = os.path.join(self.folder, "home")
        config = os.path.join(home, ".config")
        os.makedirs(config)
        # A nested folder named by the user's folder settings, of which nothing exists yet.
        with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOCUMENTS_DIR="$HOME/files/papers"\n')
        client = self.start_client(start_url=A, env={"TOLVEX_SAVE_DIALOG": "accept"})
        client.wait_page(lambda p: p["url"] == A, what="first page")
        client.navigate(A + "pages/downloads.html")
        page = client.page(lambda p: p["url"] == A + "pages/downloads.html")
        try:
            page.evaluate("document.getElementById('known').click()")
        finally:
            page.close()
        boxes = wait_for(client.message_boxes, 30, what="message box")
        path = os.path.join(client.home, "files", "papers", "demo-known.bin")
        self.assertEqual(boxes, [["File Download", 'File "%s" Downloaded successfully.' % path, "0x40"]])
        self.assertEqual(os.path.getsize(path), 32 * 65536)


class FullDiskTest(FaultTest):
    service_args = ("--download-chunks", "64", "--download-delay", "0.01")

    # What the user keeps and is told when the disk fills up half-way.
    @unittest.skipUnless(MOUNTS, "needs root and a mount namespace (unshare) for a small tmpfs")
    def test_download_larger_than_the_disk(self):
        client = self.start_client(start_url=A, env={"TOLVEX_SAVE_DIALOG": "accept"}, mounts=(
            'mkdir -p "$PWD/home/Documents"; '
            'mount -t tmpfs -o size=1m tmpfs "$PWD/home/Documents"'))
        client.wait_page(lambda p: p["url"] == A, what="first page")
        client.navigate(A + "pages/downloads.html")
        page = client.page(lambda p: p["url"] == A + "pages/downloads.html")
        try:
            page.evaluate("document.getElementById('known').click()")
        finally:
            page.close()
        path = os.path.join(client.home, "Documents", "demo-known.bin")
        # The failure is told, once, naming the file.
        boxes = wait_for(client.message_boxes, 30, what="message box")
        self.assertEqual(boxes, [["File Download", 'File "%s" Failed to download.' % path, "0x40"]])
        time.sleep(2)
        self.alive(client)
        self.assertEqual(len(client.message_boxes()), 1)
        # No partial file under the final name (seen through the client's own mount namespace),
        # and the start URL stays whole.
        documents = "/proc/%d/root%s" % (client.proc.pid, os.path.dirname(path))
        self.assertNotIn("demo-known.bin", os.listdir(documents))
        self.assertEqual(client.read_start_url_file(), A)


class TabLoopTest(FaultTest):
    ROUNDS = 30

    def test_memory_returns_after_many_tabs(self):
        client = self.start_client(start_url=A)
        client.wait_page(lambda p: p["url"] == A, what="first page")

        def round_trip():
            client.click(new_tab_center(1))
            wait_for(lambda: len(client.pages()) == 2, 15, what="tab opened")
            client.click(tab_close_center(1))
            wait_for(lambda: len(client.pages()) == 1, 15, what="tab closed")

        # The engine's caches and spare renderer grow over the first rounds (about 90 MiB over
        # the first 30 seen here): warm them first.
        for _ in range(10):
            round_trip()
        time.sleep(8)
        before = pss_kib(client.proc.pid)
        for _ in range(self.ROUNDS):
            round_trip()
        time.sleep(8)
        after = pss_kib(client.proc.pid)
        self.alive(client)
        report = "PSS before %d KiB, after %d rounds %d KiB (%+.1f %%)" % (
            before, self.ROUNDS, after, 100.0 * (after - before) / before)
        print("\n" + report)
        # A generous margin: a leaked view or renderer per round would be ~30 x 20 MiB.
        self.assertLess(after, before * 1.25 + 40 * 1024, report)


if __name__ == "__main__":
    unittest.main()
