#!/usr/bin/env python3
"""HTTPS server for the HTTP client's tests.

Usage: https_server.py CERT KEY
Listens on 127.0.0.1 at a free port, prints that port on one line, then serves
until it is terminated. Paths:
  /echo            the request as text: "method: M", one "name: value" line per
                   request header, an empty line, then the request body
  /status/N        status N
  /delay/MS        waits MS milliseconds, then 200
  /redirect        302 to /echo
  /bytes/N         a body of N bytes
  /headers         header lines written loosely (case, blanks around the colon)
"""
import http.server
import socketserver
import ssl
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, body, extra=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        parts = self.path.strip("/").split("/")
        if parts[0] == "echo":
            lines = ["method: " + self.command]
            lines += ["%s: %s" % (k, v) for k, v in self.headers.items()]
            self.reply(200, ("\n".join(lines) + "\n\n").encode() + body)
        elif parts[0] == "status":
            self.reply(int(parts[1]), b"status " + parts[1].encode())
        elif parts[0] == "delay":
            time.sleep(int(parts[1]) / 1000.0)
            self.reply(200, b"slept")
        elif parts[0] == "redirect":
            self.reply(302, b"moved", [("Location", "/echo")])
        elif parts[0] == "bytes":
            self.reply(200, b"x" * int(parts[1]))
        elif parts[0] == "headers":
            self.send_response(200)
            self.send_header("Content-Length", "2")
            self._headers_buffer.append(b"X-Spaced-Name :   spaced value  \r\n")
            self._headers_buffer.append(b"Second:two\r\n")
            self.end_headers()
            self.wfile.write(b"ok")
        else:
            self.reply(404, b"no such path")

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = handle_any


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes are part of the tests


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server = Server(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
