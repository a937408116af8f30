#!/usr/bin/env python3
"""Loopback demo and test service of Tolvex.

One process serves the node-list service and two or more nodes. Every node answers
"checkenv.php" and serves the same small demo site. A node can be told to stop answering
(connections are closed at once) or to hang (connections are held open without an answer)
through the control paths of the node-list port:

    GET /_control/<mode>/<node-port>     mode: up, down, hang
    GET /_control/list/<mode>            mode: up, hang (the node-list answer itself)
    GET /_control/log                    the requests received so far, one JSON object a line

Every request is also appended to --log (JSON lines: port, method, path, headers).
"""

import argparse
import html
import json
import os
import socketserver
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

STATE = {"modes": {}, "list_mode": "up", "log": [], "lock": threading.Lock()}
OPTIONS = None


def page(title, body):
    return ("<!DOCTYPE html><html><head><meta charset='utf-8'><title>%s</title>"
            "<style>body{font-family:sans-serif;margin:40px;color:#223}"
            "a{display:block;margin:8px 0}</style></head><body>%s</body></html>"
            % (title, body)).encode("utf-8")


def site_pages(node_port):
    here = "Node %d" % node_port
    links = (
        "<a id='about' href='/pages/about.html'>About</a>"
        "<a id='deep' href='/pages/deep/path.html?x=1#top'>A deep page</a>"
        "<a id='cjk' href='/pages/%E4%B8%AD%E6%96%87.html'>中文页面</a>"
        "<a id='http-title' href='/pages/http-title.html'>Title with an address</a>"
        "<a id='popup' href='/pages/popup.html'>Pop-up page</a>"
        "<a id='blank' href='/pages/blank.html'>Link with target _blank</a>"
        "<a id='unload' href='/pages/unload.html'>Page that refuses to unload</a>"
        "<a id='downloads' href='/pages/downloads.html'>Downloads</a>")
    return {
        "/": ("Tolvex Demo Home", "<h1>Tolvex demo</h1><p id='node'>%s</p>%s" % (here, links)),
        "/pages/about.html": ("About the demo", "<h1>About</h1><p id='node'>%s</p>" % here),
        "/pages/deep/path.html": ("Deep page", "<h1>Deep</h1><p id='node'>%s</p>" % here),
        "/pages/中文.html": ("中文页面", "<h1>中文</h1><p id='node'>%s</p>" % here),
        "/pages/http-title.html": ("see http://example.com/", "<h1>Address in the title</h1>"),
        "/pages/popup.html": ("Pop-up opener", (
            "<h1>Pop-ups</h1>"
            "<a id='open-all' href='#' onclick=\"window.open('/pages/popup-child.html','p1',"
            "'left=100,top=50,width=400,height=300');return false\">x, y, width, height</a>"
            "<a id='open-size' href='#' onclick=\"window.open('/pages/popup-child.html','p2',"
            "'width=400,height=300');return false\">width and height</a>"
            "<a id='open-pos' href='#' onclick=\"window.open('/pages/popup-child.html','p3',"
            "'left=100,top=50');return false\">x and y</a>"
            "<a id='open-plain' href='#' onclick=\"window.open('/pages/about.html');return false\">"
            "no features</a>"
            "<a id='plain-link' href='/pages/about.html'>plain link</a>"
            "<a id='open-download-close' href='#' onclick=\"window.open('/pages/download-close.html',"
            "'p4','left=100,top=50,width=400,height=300');return false\">downloads, then closes</a>")),
        "/pages/popup-child.html": ("Pop-up child", (
            "<h1>Child</h1><p id='opener'></p><script>document.getElementById('opener')"
            ".textContent = window.opener ? 'has opener' : 'no opener';</script>"
            "<a id='child-download' href='/download/known.bin'>download here</a>")),
        "/pages/download-close.html": ("Download and close", (
            "<h1>Download and close</h1><a id='dl' href='/download/known.bin'>download</a>"
            "<script>var after = Number(new URLSearchParams(location.search).get('close') || 5000);"
            "document.getElementById('dl').click();"
            "setTimeout(function(){window.close();}, after);</script>")),
        "/pages/blank.html": ("Blank target", (
            "<a id='blank-link' target='_blank' href='/pages/about.html'>new tab</a>")),
        "/pages/unload.html": ("Unload guard", (
            "<h1>Unload guard</h1><script>window.addEventListener('beforeunload',"
            "function(e){e.preventDefault();e.returnValue='';});</script>")),
        "/pages/downloads.html": ("Downloads", (
            "<a id='known' href='/download/known.bin'>known size</a>"
            "<a id='stream' href='/download/stream.bin'>streamed</a>"
            "<a id='same-name' href='/download/same-name.bin'>another link named demo-known.bin</a>"
            "<a id='drop' href='/download/drop.bin'>connection dropped half-way</a>")),
    }


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def record(self):
        entry = {"port": self.server.server_port, "method": self.command, "path": self.path,
                 "headers": [[k, v] for k, v in self.headers.items()], "time": time.time()}
        with STATE["lock"]:
            STATE["log"].append(entry)
            if OPTIONS.log:
                with open(OPTIONS.log, "a", encoding="utf-8") as f:
                    f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def send(self, status, body, content_type="text/html; charset=utf-8", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def hang(self):
        # Hold the connection without an answer until the client goes away.
        self.close_connection = True
        deadline = time.time() + OPTIONS.hang_seconds
        while time.time() < deadline:
            time.sleep(0.2)

    def do_HEAD(self):
        self.do_GET()

    def do_GET(self):
        self.record()
        port = self.server.server_port
        if port == OPTIONS.list_port:
            return self.list_get()
        mode = STATE["modes"].get(port, "up")
        if mode == "down":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if mode == "hang":
            return self.hang()
        return self.node_get(port)

    def list_get(self):
        path = self.path.split("?")[0]
        if path.startswith("/_control/"):
            return self.control(path[len("/_control/"):].split("/"))
        if path != "/api2/1/cdnnodes":
            return self.send(404, b"not found", "text/plain")
        if STATE["list_mode"] == "hang":
            return self.hang()
        if OPTIONS.list_body:
            with open(OPTIONS.list_body, "rb") as f:
                body = f.read()
        else:
            names = [("一号节点", "Node A"), ("二号节点", "Node B"), ("三号节点", "Node C")]
            data = []
            for i, p in enumerate(OPTIONS.node_ports):
                cn, en = names[i] if i < len(names) else ("节点%d" % (i + 1), "Node %d" % (i + 1))
                data.append({"name_cn": cn, "name_en": en, "url": "http://127.0.0.1:%d/" % p})
            body = json.dumps({"result": "true", "appVersionWin": "1.0.0", "data": data},
                              ensure_ascii=False).encode("utf-8")
        self.send(200, body, "application/json; charset=utf-8")

    def control(self, parts):
        if parts == ["log"]:
            with STATE["lock"]:
                body = "".join(json.dumps(e, ensure_ascii=False) + "\n" for e in STATE["log"])
            return self.send(200, body.encode("utf-8"), "text/plain; charset=utf-8")
        if len(parts) == 2 and parts[0] == "list" and parts[1] in ("up", "hang"):
            STATE["list_mode"] = parts[1]
            return self.send(200, b"ok", "text/plain")
        if len(parts) == 2 and parts[0] in ("up", "down", "hang") and parts[1].isdigit():
            STATE["modes"][int(parts[1])] = parts[0]
            return self.send(200, b"ok", "text/plain")
        return self.send(400, b"bad control", "text/plain")

    def node_get(self, port):
        from urllib.parse import unquote
        path = unquote(self.path.split("?")[0].split("#")[0])
        if path == "/checkenv.php":
            body = json.dumps({"REQUEST_TIME": int(time.time()), "node": port}).encode()
            return self.send(200, body, "application/json")
        if path == "/download/known.bin":
            return self.download(known_size=True)
        if path == "/download/stream.bin":
            return self.download(known_size=False)
        if path == "/download/same-name.bin":
            return self.download(known_size=True)
        if path == "/download/drop.bin":
            return self.download(known_size=True, drop_after=OPTIONS.download_chunks * 3 // 8)
        if path == "/pages/login.html":
            return self.login()
        pages = site_pages(port)
        if path in pages:
            title, body = pages[path]
            return self.send(200, page(title, body))
        return self.send(404, page("Not found", "<h1>Not found</h1>"))

    def login(self):
        # What a site's login keeps: a cookie from the server and a value in local storage.
        from urllib.parse import parse_qs, urlsplit
        token = parse_qs(urlsplit(self.path).query).get("t", ["none"])[0]
        body = page("Logged in", "<h1>Logged in</h1><p id='token'>%s</p><script>"
                    "localStorage.setItem('login', %s);</script>" % (html.escape(token), json.dumps(token)))
        self.send(200, body, extra={"Set-Cookie": "login=%s; Max-Age=86400; Path=/" % token})

    def download(self, known_size, drop_after=None):
        chunk = b"T" * 65536
        count = OPTIONS.download_chunks
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        name = "demo-known.bin" if known_size else "demo-stream.bin"
        if drop_after is not None:
            name = "demo-drop.bin"
        self.send_header("Content-Disposition", "attachment; filename=\"%s\"" % name)
        if known_size:
            self.send_header("Content-Length", str(len(chunk) * count))
        else:
            self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        for sent in range(count):
            if sent == drop_after:
                # Cut the connection short; a range request to resume gets the same.
                self.close_connection = True
                self.connection.shutdown(2)
                return
            if known_size:
                self.wfile.write(chunk)
            else:
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
            self.wfile.flush()
            time.sleep(OPTIONS.download_delay)
        if not known_size:
            self.wfile.write(b"0\r\n\r\n")


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list-port", type=int, default=18080)
    parser.add_argument("--node-ports", default="18081,18082")
    parser.add_argument("--list-body", help="serve this file as the node-list answer")
    parser.add_argument("--log", help="append every request to this file (JSON lines)")
    parser.add_argument("--down", default="", help="node ports that start down")
    parser.add_argument("--hang-seconds", type=float, default=60)
    parser.add_argument("--download-chunks", type=int, default=32)
    parser.add_argument("--download-delay", type=float, default=0.05)
    parser.add_argument("--ready-file", help="written once every port listens")
    OPTIONS = parser.parse_args()
    OPTIONS.node_ports = [int(p) for p in OPTIONS.node_ports.split(",") if p]
    for p in OPTIONS.down.split(","):
        if p:
            STATE["modes"][int(p)] = "down"

    servers = []
    for port in [OPTIONS.list_port] + OPTIONS.node_ports:
        server = Server(("127.0.0.1", port), Handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        servers.append(server)
    if OPTIONS.ready_file:
        with open(OPTIONS.ready_file, "w") as f:
            f.write("ready\n")
    print("demo service: node list http://127.0.0.1:%d/api2/1/cdnnodes, nodes %s"
          % (OPTIONS.list_port, ", ".join("http://127.0.0.1:%d/" % p for p in OPTIONS.node_ports)),
          flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
