#!/usr/bin/python3
"""An SMTP server that answers like any other until a chosen phase, then falls silent.

    smtp_silent_server.py --port P --log FILE --silent-at PHASE

PHASE is one of
  greeting   accepts the connection and never greets
  ehlo       no answer to EHLO
  starttls   offers STARTTLS, answers it with 220 and never starts the handshake
  auth       offers AUTH PLAIN LOGIN and never answers it
  mail       no answer to MAIL FROM
  rcpt       no answer to the first RCPT TO
  data       no 354 after DATA
  upload     answers DATA with 354, then stops reading (a small receive window fills at once)
  dot        takes the whole message and never answers the final dot
  quit       accepts the mail and never answers QUIT
Silent, it keeps reading and discarding what arrives (except in "upload") until the client
closes. Prints "ready" once it listens on 127.0.0.1:P and runs until SIGTERM. Every command line
it receives goes to FILE, then "message" once a message arrived whole, then "closed" when the
client closed the connection.
"""
import argparse
import signal
import socket
import sys
import threading
import time

PHASES = ("greeting", "ehlo", "starttls", "auth", "mail", "rcpt", "data", "upload", "dot", "quit")


class Session:
    def __init__(self, conn, phase, log):
        self.conn = conn
        self.phase = phase
        self.log = log
        self.pending = b""

    def note(self, text):
        with open(self.log, "a") as f:
            f.write(text + "\n")

    def line(self):
        while b"\r\n" not in self.pending:
            data = self.conn.recv(65536)
            if not data:
                return None
            self.pending += data
        line, self.pending = self.pending.split(b"\r\n", 1)
        return line.decode("latin-1")

    def message(self):
        while b"\r\n.\r\n" not in self.pending:
            data = self.conn.recv(65536)
            if not data:
                return False
            self.pending += data
        self.pending = self.pending.split(b"\r\n.\r\n", 1)[1]
        return True

    def silent(self):
        if self.phase == "upload":
            while True:
                time.sleep(3600)
        while self.conn.recv(65536):
            pass

    def say(self, text):
        self.conn.sendall(text.encode("latin-1") + b"\r\n")

    def run(self):
        if self.phase == "greeting":
            return self.silent()
        self.say("220 127.0.0.1 ESMTP")
        rcpts = 0
        while True:
            line = self.line()
            if line is None:
                return
            self.note(line)
            verb = line.split(" ", 1)[0].split(":", 1)[0].upper()
            if verb in ("EHLO", "HELO"):
                if self.phase == "ehlo":
                    return self.silent()
                offers = ["127.0.0.1"]
                if self.phase == "starttls":
                    offers.append("STARTTLS")
                if self.phase == "auth":
                    offers.append("AUTH PLAIN LOGIN")
                for offer in offers[:-1]:
                    self.say("250-" + offer)
                self.say("250 " + offers[-1])
            elif verb == "STARTTLS":
                self.say("220 go ahead")
                return self.silent()
            elif verb == "AUTH":
                return self.silent()
            elif verb == "MAIL":
                if self.phase == "mail":
                    return self.silent()
                self.say("250 OK")
            elif verb == "RCPT":
                if self.phase == "rcpt" and rcpts == 0:
                    return self.silent()
                rcpts += 1
                self.say("250 OK")
            elif verb == "DATA":
                if self.phase == "data":
                    return self.silent()
                self.say("354 go ahead")
                if self.phase == "upload":
                    return self.silent()
                if not self.message():
                    return
                self.note("message")
                if self.phase == "dot":
                    return self.silent()
                self.say("250 OK")
            elif verb == "QUIT":
                if self.phase == "quit":
                    return self.silent()
                self.say("221 bye")
                return
            else:
                self.say("250 OK")


def serve(conn, phase, log):
    with conn:
        try:
            Session(conn, phase, log).run()
        except OSError:
            pass
    with open(log, "a") as f:
        f.write("closed\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--log", required=True)
    ap.add_argument("--silent-at", choices=PHASES, required=True)
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    # A small window: a server that stops reading stops the upload after a few kilobytes.
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(8)
    print("ready", flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, args.silent_at, args.log), daemon=True).start()


if __name__ == "__main__":
    main()
