"""The HTTP server of the request tests, on 127.0.0.1.

Usage: http_server.py PORT IMAGE_PNG
  GET  /hello          200 "hello world"
  GET  /missing        404 "not here"
  GET  /nul            200 "before", a NUL, "after"
  GET  /empty          200 with no body
  GET  /image.png      200, the image file
  GET  /loop           302 to itself, for ever
  GET  /to-file        302 to a file: address
  POST /echo           200 "posted:" and the body, with its content type
Prints one line per request it answers."""
import http.server
import sys

PORT = int(sys.argv[1])
with open(sys.argv[2], "rb") as f:
    IMAGE = f.read()


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        print(self.command, self.path, status, flush=True)

    def do_GET(self):
        routes = {
            "/hello": (200, b"hello world"),
            "/missing": (404, b"not here"),
            "/nul": (200, b"before\0after"),
            "/empty": (200, b""),
            "/image.png": (200, IMAGE),
        }
        if self.path in routes:
            self.answer(*routes[self.path])
        elif self.path == "/loop":
            self.answer(302, headers=[("Location", "/loop")])
        elif self.path == "/to-file":
            self.answer(302, headers=[("Location", "file:///etc/hostname")])
        else:
            self.answer(500, b"unexpected " + self.path.encode())

    def do_POST(self):
        n = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(n)
        kind = self.headers.get("Content-Type", "").encode()
        self.answer(200, b"posted:" + body + b" as " + kind)

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
