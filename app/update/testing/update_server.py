#!/usr/bin/env python3
"""HTTPS server of the update tests.

Makes a throwaway certificate authority and a server certificate for
127.0.0.1 in the given folder (ca.pem is what the client is told to trust),
serves the files of <folder>/www, and answers a few addresses that misbehave
on purpose:

  /truncated  announces 30000 bytes, sends 15000 and closes
  /stall      announces 1000000 bytes, sends one block and then sends nothing

Prints "PORT <number>" on its standard output once it listens. Exits with 3
when the certificates cannot be made.
"""
import http.server
import os
import ssl
import subprocess
import sys
import threading

BLOCK = 10240


def make_certificates(folder):
    def run(*args):
        subprocess.run(["openssl", *args], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run("req", "-x509", *key, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
        "-subj", "/CN=Quillon update test CA",
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("req", *key, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "server.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n")
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")


class Handler(http.server.SimpleHTTPRequestHandler):
    stop = threading.Event()

    def log_message(self, *args):
        pass

    def send_body_start(self, announced, sent):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(announced))
        self.end_headers()
        self.wfile.write(b"x" * sent)
        self.wfile.flush()

    def do_GET(self):
        if self.path == "/truncated":
            self.send_body_start(30000, 15000)
            self.close_connection = True
        elif self.path == "/unannounced":
            # A body without a length, ended by closing the connection.
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"x" * 50000)
            self.wfile.flush()
            self.close_connection = True
        elif self.path == "/stall":
            self.send_body_start(1000000, BLOCK)
            Handler.stop.wait(60)
            self.close_connection = True
        else:
            super().do_GET()


def main():
    folder = sys.argv[1]
    try:
        make_certificates(folder)
    except (OSError, subprocess.CalledProcessError):
        sys.exit(3)
    www = os.path.join(folder, "www")
    os.makedirs(www, exist_ok=True)

    def handler(*args, **kwargs):
        return Handler(*args, directory=www, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"),
                            os.path.join(folder, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
