"""The purchase server and content host of the store tests, on 127.0.0.1.

Usage: store_server.py PORT EVIL_FOLDER
  GET /pack.zip        200, a zip of readme.txt, maps/map1.txt and maps/map2.txt
  GET /hostile.zip     200, a zip of ok.txt and ../../escaped.txt
  GET /garbage.zip     200, a text that is no archive
  GET /missing.zip     404, an error page
  GET /shop-api/products/purchases?product=ID
                       200, the catalogue: level (content), gold (none) and evil
                       (content for the absolute EVIL_FOLDER)
Prints one line per request it answers."""
import http.server
import io
import json
import sys
import zipfile

PORT = int(sys.argv[1])
EVIL = sys.argv[2]
BASE = "http://127.0.0.1:%d" % PORT


def archive(entries):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in entries:
            z.writestr(name, text)
    return data.getvalue()


FILES = {
    "/pack.zip": archive([("readme.txt", "level pack one\n"), ("maps/map1.txt", "map one\n"),
                          ("maps/map2.txt", "map two\n")]),
    "/hostile.zip": archive([("ok.txt", "fine\n"), ("../../escaped.txt", "escaped\n")]),
    "/garbage.zip": b"this is not an archive",
}
CATALOGUE = json.dumps([
    {"purchase_id": "level", "url": BASE + "/pack.zip", "path": "server/pack"},
    {"purchase_id": "gold", "url": "", "path": ""},
    {"purchase_id": "evil", "url": BASE + "/pack.zip", "path": EVIL},
]).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        print(self.command, self.path, status, flush=True)

    def do_GET(self):
        if self.path in FILES:
            self.answer(200, FILES[self.path])
        elif self.path.startswith("/shop-api/products/purchases?"):
            self.answer(200, CATALOGUE)
        else:
            self.answer(404, b"<html>not here</html>")

    def log_message(self, *args):
        pass


http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler).serve_forever()
