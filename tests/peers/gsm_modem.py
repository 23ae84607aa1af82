#!/usr/bin/python3
"""A small GSM modem on a pseudo-terminal, for tests of the modem port and of gsmlib's chat.

It opens a pseudo-terminal pair, prints the path of the terminal side on its first output line,
and answers AT commands on the other side until it gets SIGTERM. Every command line it receives
is appended to the log file, a message sent with AT+CMGS as "PDU <hex>".

  --log FILE          where the commands go (required)
  --ignore-resets N   stay silent to the first N ATZ commands (a modem that is slow to wake)
  --reset-answer TEXT what ATZ and the init command get instead of OK ("CABLE: GSM")
  --pin-status TEXT   what AT+CPIN? reports until a PIN is given (default READY)
  --cme-error N       answer AT+CPIN? with +CME ERROR: N instead
  --send-error N      take each message, then answer +CMS ERROR: N (a network that refuses it)
  --send-delay S      wait S seconds before answering a message (a slow network)
  --mute-after-sends K
                      after K messages answer nothing more, to anything (a modem that hangs)
  --chatter-after-pdu S
                      take each message, then write an empty line every S seconds instead of
                      the answer, for --chatter-for seconds (default 30), and answer after that
"""
import argparse
import os
import select
import signal
import sys
import time
import tty


class Modem:
    def __init__(self, fd, args):
        self.fd = fd
        self.args = args
        self.log = open(args.log, "a", buffering=1)
        self.echo = True
        self.resets = 0
        self.pin_status = args.pin_status
        self.pdu_length = None
        self.buf = b""
        self.refs = 0
        self.muted = False
        self.chatter_next = None   # when the next empty line goes out
        self.chatter_until = None  # when the answer finally does

    def send(self, text):
        if self.muted:
            return
        os.write(self.fd, text.encode("latin-1"))

    def answer(self, *lines, final="OK"):
        self.send("".join("\r\n%s\r\n" % l for l in lines) + "\r\n%s\r\n" % final)

    def feed(self, data):
        self.buf += data
        while True:
            if self.pdu_length is not None:
                if not self.take_pdu():
                    return
                continue
            cut = [i for i in (self.buf.find(b"\r"), self.buf.find(b"\n")) if i >= 0]
            if not cut:
                return
            end = min(cut)
            line, self.buf = self.buf[:end], self.buf[end + 1:]
            # gsmlib writes the length of AT+CMGS with a NUL after it; modems drop NULs.
            line = line.replace(b"\x00", b"").decode("latin-1").strip()
            if line:
                self.command(line)

    def take_pdu(self):
        for stop in (b"\x1a", b"\x1b"):
            at = self.buf.find(stop)
            if at >= 0:
                pdu, self.buf = self.buf[:at].decode("latin-1").strip(), self.buf[at + 1:]
                self.pdu_length = None
                if stop == b"\x1b":
                    self.log.write("ABORTED\n")
                    self.answer(final="OK")
                    return True
                self.log.write("PDU %s\n" % pdu)
                if self.args.send_delay:
                    time.sleep(self.args.send_delay)
                if self.args.send_error is not None:
                    self.answer(final="+CMS ERROR: %d" % self.args.send_error)
                    return True
                if self.args.chatter_after_pdu:
                    self.chatter_next = time.monotonic()
                    self.chatter_until = self.chatter_next + self.args.chatter_for
                    return True
                self.answer_message()
                return True
        return False

    def answer_message(self):
        self.refs += 1
        self.answer("+CMGS: %d" % self.refs)
        if self.args.mute_after_sends is not None and self.refs >= self.args.mute_after_sends:
            self.muted = True

    def chatter(self):
        """Seconds until the chatter after a message needs this modem again; None when silent."""
        if self.chatter_next is None:
            return None
        now = time.monotonic()
        if now >= self.chatter_until:
            self.chatter_next = self.chatter_until = None
            self.answer_message()
            return None
        if now >= self.chatter_next:
            self.send("\r\n")
            self.chatter_next = now + self.args.chatter_after_pdu
        return max(0.0, min(self.chatter_next, self.chatter_until) - now)

    def command(self, line):
        self.log.write(line + "\n")
        self.chatter_next = self.chatter_until = None  # whoever sent the message gave up on it
        if self.echo:
            self.send(line + "\r")
        upper = line.upper()
        if not upper.startswith("AT"):
            self.answer(final="ERROR")
            return
        cmd = upper[2:]
        if cmd == "Z":
            self.resets += 1
            if self.resets <= self.args.ignore_resets:
                return
            self.echo = True
            self.reset_answer()
        elif cmd in ("E0", "E1"):
            self.echo = cmd == "E1"
            self.reset_answer()
        elif cmd == "+CPIN?":
            if self.args.cme_error is not None:
                self.answer(final="+CME ERROR: %d" % self.args.cme_error)
            else:
                self.answer("+CPIN: %s" % self.pin_status)
        elif cmd.startswith("+CPIN="):
            self.pin_status = "READY"
            self.answer()
        elif cmd.startswith("+CSMS="):
            self.answer("+CSMS: 1,1,1")
        elif cmd == "+CSMS?":
            self.answer("+CSMS: 1,1,1,1")
        elif cmd.startswith("+CMGS="):
            self.pdu_length = int(cmd[6:])
            self.send("\r\n> ")
        elif cmd == "+CGMI":
            self.answer("Halvexa test modem")
        elif cmd == "+CGMM":
            self.answer("SIM-1")
        elif cmd == "+CGMR":
            self.answer("1.0")
        elif cmd in ("+CGSN", "+CIMI"):
            self.answer("001010123456789")
        elif cmd == "+CSCA?":
            self.answer('+CSCA: "+4917200000",145')
        elif cmd == "+CMGF=?":
            self.answer("+CMGF: (0,1)")
        elif cmd == "+CMGF?":
            self.answer("+CMGF: 0")
        else:
            self.answer()

    def reset_answer(self):
        self.answer(final=self.args.reset_answer)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log", required=True)
    parser.add_argument("--ignore-resets", type=int, default=0)
    parser.add_argument("--reset-answer", default="OK")
    parser.add_argument("--pin-status", default="READY")
    parser.add_argument("--cme-error", type=int)
    parser.add_argument("--send-error", type=int)
    parser.add_argument("--send-delay", type=float, default=0)
    parser.add_argument("--mute-after-sends", type=int)
    parser.add_argument("--chatter-after-pdu", type=float)
    parser.add_argument("--chatter-for", type=float, default=30)
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    master, slave = os.openpty()
    tty.setraw(slave)  # until the port sets the line itself
    # The terminal side stays open here too, so that the port can close and open it again.
    print(os.ttyname(slave), flush=True)
    modem = Modem(master, args)
    while True:
        if not select.select([master], [], [], modem.chatter())[0]:
            continue
        try:
            data = os.read(master, 4096)
        except OSError:
            continue
        modem.feed(data)


if __name__ == "__main__":
    main()
