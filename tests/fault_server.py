#!/usr/bin/env python3
"""A web server on 127.0.0.1 that misbehaves on purpose, for the download fault tests.

Each path is one fault (see HANDLERS). It binds a free port and writes the port to --port-file
once it listens; with --cert and --key it speaks https. It ends by itself after --lifetime
seconds, takes at most --max-requests requests, and never sends more than a few megabytes.
"""
import argparse
import http.server
import os
import select
import socket
import socketserver
import ssl
import sys
import threading
import time
import urllib.parse

BANK = (b'<bank><record><Question>Ikan hidup di dalam air.</Question><Bonus>100</Bonus><Time>10</Time>'
        b'<Answers><Answer betul="true" gambar="">Betul</Answer><Answer betul="false" gambar="">Salah</Answer>'
        b'</Answers></record></bank>')
BIG_BYTES = 4 << 20  # far above the limits the tests set, far below what could hurt the machine

deadline = 0.0
requests_left = 0
lock = threading.Lock()


def time_left():
    return deadline - time.monotonic()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        global requests_left
        with lock:
            requests_left -= 1
            allowed = requests_left >= 0
        if not allowed:
            self.close_connection = True
            return
        url = urllib.parse.urlsplit(self.path)
        handler = HANDLERS.get(url.path)
        if handler is None and url.path.startswith("/status/"):
            handler = Handler.status
        if handler is None:
            handler = Handler.not_found
        try:
            handler(self, url)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the client gave up, as it should
        self.close_connection = True

    def head(self, status, length=None, kind="text/xml"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()

    def document(self, status, body):
        self.head(status, len(body))
        self.wfile.write(body)

    def not_found(self, url):
        self.document(404, b"<html>tiada</html>")

    def status(self, url):
        code = int(url.path[len("/status/"):]) if url.path[len("/status/"):].isdigit() else 500
        self.document(code, b"<html>ralat</html>")

    def bank(self, url):
        self.document(200, BANK)

    def bad_xml(self, url):
        self.document(200, b"<bank><record><Question>Tiada penutup</Question>")

    def client_gone(self, wait):
        """Waits up to `wait` seconds (and never past the deadline); true once the client closed."""
        end = min(time.monotonic() + wait, deadline)
        while time.monotonic() < end:
            readable, _, _ = select.select([self.connection], [], [], min(0.1, max(0.0, end - time.monotonic())))
            try:
                if readable and not self.connection.recv(1, socket.MSG_PEEK):
                    return True
            except ValueError:  # a TLS socket cannot peek: wait on
                time.sleep(0.1)
        return False

    def silent(self, url):
        # The request is read; no answer ever comes.
        self.client_gone(time_left())

    def drip(self, url):
        # Never silent long enough for the silence rule, never done either (no length: the body
        # ends when the connection does).
        self.head(200)
        while time_left() > 0:
            self.wfile.write(b"x")
            self.wfile.flush()
            if self.client_gone(0.5):
                return

    def big(self, url, with_length=True):
        self.head(200, BIG_BYTES if with_length else None)
        chunk = b"x" * 4096
        for _ in range(BIG_BYTES // len(chunk)):
            if time_left() <= 0:
                return
            self.wfile.write(chunk)

    def big_without_length(self, url):
        self.big(url, with_length=False)

    def truncated(self, url):
        # Promises a thousand bytes, sends a hundred and closes.
        self.head(200, 1000)
        self.wfile.write(BANK[:100])

    def redirect(self, url):
        # Where to comes from the test: /redirect?to=file:///...
        target = urllib.parse.parse_qs(url.query).get("to", ["file:///etc/hostname"])[0]
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.send_header("Connection", "close")
        self.end_headers()


HANDLERS = {
    "/bank.xml": Handler.bank,
    "/bad.xml": Handler.bad_xml,
    "/silent": Handler.silent,
    "/drip": Handler.drip,
    "/big": Handler.big,
    "/big-without-length": Handler.big_without_length,
    "/truncated": Handler.truncated,
    "/redirect": Handler.redirect,
}


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client that refuses the certificate or hangs up is what the tests want


def main():
    global deadline, requests_left
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=60)
    parser.add_argument("--max-requests", type=int, default=100)
    args = parser.parse_args()
    deadline = time.monotonic() + args.lifetime
    requests_left = args.max_requests

    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        # The handshake happens in the request's thread, so one client cannot hold the others.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    # Written whole under another name, then renamed: the test never reads half a number.
    with open(args.port_file + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(args.port_file + ".part", args.port_file)

    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    while time_left() > 0:
        time.sleep(min(0.2, max(0.0, time_left())))
    server.shutdown()
    server.server_close()
    sys.exit(0)


if __name__ == "__main__":
    main()
