"""What the site keeps (cookies, local storage) and what a download leaves, on every way out."""

import os
import signal
import sqlite3
import time
import unittest

from harness import CLOSE_BUTTON, E2ETest, NODE_A, wait_for

A = "http://127.0.0.1:%d/" % NODE_A


class SiteDataTest(E2ETest):
    # Slow downloads (30 s), so that one is still running when the client is told to end.
    service_args = ("--download-chunks", "600", "--download-delay", "0.05")

    def start(self, **kwargs):
        client = self.start_client(**kwargs)
        client.wait_page(lambda p: p["url"] == A and p["title"] == "Tolvex Demo Home", what="first page")
        return client

    def log_in(self, client, token):
        """The login page: the server sets a cookie, the page a local-storage value."""
        url = A + "pages/login.html?t=" + token
        client.navigate(url, current=A)
        wait_for(lambda: client.evaluate(url, "localStorage.getItem('login')") == token, 10,
                 what="login stored")
        return url

    def saved_cookies(self, client):
        """The cookies in the profile's database on disk, as (name, value)."""
        path = os.path.join(client.tmp, "Browser", "Cookies")
        if not os.path.exists(path):
            return []
        db = sqlite3.connect(path)
        try:
            return db.execute("SELECT name, value FROM cookies").fetchall()
        finally:
            db.close()

    def finish(self, client):
        client.kill()
        self.clients.remove(client)

    def test_login_set_just_before_the_close_button_is_kept(self):
        # Each run logs in, closes a moment later, and the next start must find the login again
        # (the engine writes lazily: a process that skips its shutdown loses the last seconds).
        previous = None
        for run, delay in enumerate((1.0, 2.5, 1.5, None)):
            client = self.start()
            if previous:
                seen = client.evaluate(A, "[document.cookie, localStorage.getItem('login')]")
                self.assertEqual(seen, ["login=" + previous, previous], "run %d" % run)
            if delay is None:
                self.finish(client)
                break
            token = "run%d-%d" % (run, int(time.time()))
            self.log_in(client, token)
            time.sleep(delay)
            client.click(CLOSE_BUTTON)
            self.assertEqual(client.wait_exit(30), 0)
            self.assertIn(("login", token), self.saved_cookies(client), "run %d" % run)
            self.finish(client)
            previous = token

    def test_end_signals_close_the_client_in_order(self):
        # (signal, to the whole process group as a terminal's Ctrl+C does)
        cases = [(signal.SIGTERM, False), (signal.SIGINT, False), (signal.SIGHUP, False),
                 (signal.SIGINT, True)]
        for sig, group in cases:
            with self.subTest(signal=sig.name, group=group):
                client = self.start(env={"TOLVEX_SAVE_DIALOG": "accept"})
                token = "%s-%d" % (sig.name, int(time.time()))
                url = self.log_in(client, token)
                client.navigate(A + "pages/downloads.html", current=url)
                client.evaluate(A + "pages/downloads.html", "document.getElementById('stream').click()")
                documents = os.path.join(client.home, "Documents")
                partial = wait_for(lambda: os.path.isdir(documents) and os.listdir(documents), 20,
                                   what="download under way")
                time.sleep(2)
                if group:
                    os.killpg(client.proc.pid, sig)
                else:
                    client.proc.send_signal(sig)
                self.assertEqual(client.wait_exit(30), 0)
                self.assertIn(("login", token), self.saved_cookies(client))
                self.assertEqual(os.listdir(documents), [], "left behind of %s" % partial)
                self.finish(client)
                # Local storage too: the next start reads the login back.
                again = self.start()
                self.assertEqual(again.evaluate(A, "localStorage.getItem('login')"), token)
                self.finish(again)


if __name__ == "__main__":
    unittest.main()
