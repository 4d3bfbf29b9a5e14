#!/usr/bin/env python3
"""Serves one folder over HTTP/1.1 on 127.0.0.1 with byte ranges and keep-alive, limiting every
connection (not every request) to a fixed rate with no initial burst.

Usage: throttled_server.py FOLDER PORT BYTES_PER_SECOND
"""
import http.server
import os
import re
import sys
import time

FOLDER, PORT, RATE = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
CHUNK = 65536


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def setup(self):
        super().setup()
        self.connection_started = time.monotonic()
        self.connection_sent = 0

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = os.path.join(FOLDER, os.path.basename(self.path))
        try:
            size = os.path.getsize(path)
        except OSError:
            self.send_error(404)
            return
        first, last = 0, size - 1
        match = re.match(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        if match:
            first = int(match.group(1))
            if match.group(2):
                last = min(int(match.group(2)), size - 1)
            self.send_response(206)
            self.send_header("Content-Range", f"bytes {first}-{last}/{size}")
        else:
            self.send_response(200)
        self.send_header("Content-Length", str(last - first + 1))
        self.end_headers()
        with open(path, "rb") as f:
            f.seek(first)
            left = last - first + 1
            while left > 0:
                data = f.read(min(CHUNK, left))
                # The connection may have sent RATE bytes for every second it has been open.
                due = self.connection_started + (self.connection_sent + len(data)) / RATE
                delay = due - time.monotonic()
                if delay > 0:
                    time.sleep(delay)
                self.wfile.write(data)
                self.connection_sent += len(data)
                left -= len(data)


http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
