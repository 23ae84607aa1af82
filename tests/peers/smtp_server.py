#!/usr/bin/python3
"""SMTP server for the mail tests (aiosmtpd; run it with /usr/bin/python3).

    smtp_server.py --port P --spool DIR [--tls-cert C --tls-key K] [--auth-user U --auth-password W]

Prints "ready" once it listens on 127.0.0.1:P and runs until SIGTERM. Every mail accepted is
stored in DIR before the server answers the DATA command, as message number N (1, 2, ...):
  N.eml        the message as it arrived (after the server removed the dot-stuffing)
  N.env        "from <addr>", one "rcpt <addr>" per recipient, "auth <login>|-", "tls 1|0"
  N.parts      parsed with the email module: "header <Name>: <value>" per top-level header as
               written (unfolded), "decoded <Name>: <value>" as a reader shows it (encoded words
               decoded), "defect <Name>: <kind>" per fault the parser found in it, "address
               <Name>\t<display name>\t<mailbox>" per address of To, Cc, Bcc and From,
               "multipart 0|1", "epilogue <repr>", then per leaf part "part <j> <type> <filename|->"
The display names come through email.utils.getaddresses and email.header.decode_header, which
join adjacent encoded words as RFC 2047 asks; the newer parser puts a blank between two of them
in a display name.
  N.part<j>    the decoded bytes of leaf part j
With --tls-cert the server offers STARTTLS and refuses mail before it; with --auth-user it offers
AUTH (also without TLS) and checks the login. A server that falls silent is smtp_silent_server.py.
"""
import argparse
import email
import email.header
import email.policy
import email.utils
import logging
import os
import re
import signal
import ssl
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Spool:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.folder, str(n))
        raw = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        login = getattr(session.auth_data, "login", b"-").decode()
        with open(base + ".env", "w") as f:
            f.write(f"from {envelope.mail_from}\n")
            for r in envelope.rcpt_tos:
                f.write(f"rcpt {r}\n")
            f.write(f"auth {login if session.authenticated else '-'}\n")
            f.write(f"tls {1 if session.ssl else 0}\n")
        self.write_parts(base, raw)
        return "250 OK"

    @staticmethod
    def write_parts(base, raw):
        msg = email.message_from_bytes(raw, policy=email.policy.compat32)
        lines = [f"header {k}: {unfold(v)}" for k, v in msg.items()]
        for k, v in email.message_from_bytes(raw, policy=email.policy.default).items():
            lines.append(f"decoded {k}: {v}")
            lines += [f"defect {k}: {type(d).__name__}" for d in v.defects]
        for k in ("To", "Cc", "Bcc", "From"):
            for name, box in email.utils.getaddresses([unfold(v) for v in msg.get_all(k, [])]):
                if not box:  # an empty list
                    continue
                name = str(email.header.make_header(email.header.decode_header(name)))
                lines.append(f"address {k}\t{name}\t{box}")
        lines.append(f"multipart {1 if msg.is_multipart() else 0}")
        lines.append(f"epilogue {msg.epilogue!r}")
        j = 0
        for part in msg.walk():
            if part.is_multipart():
                continue
            j += 1
            with open(f"{base}.part{j}", "wb") as f:
                f.write(part.get_payload(decode=True) or b"")
            lines.append(f"part {j} {part.get_content_type()} {part.get_filename() or '-'}")
        with open(base + ".parts", "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write("\n".join(lines) + "\n")


def unfold(value):
    """A folded header value as one line (RFC 5322: the line breaks go, the white space stays)."""
    return re.sub(r"\r?\n", "", value)


def make_authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login == user.encode() \
            and auth_data.password == password.encode()
        # handled=False: the server itself answers a refused login (535).
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return check


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--spool")
    ap.add_argument("--tls-cert")
    ap.add_argument("--tls-key")
    ap.add_argument("--auth-user")
    ap.add_argument("--auth-password", default="")
    args = ap.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    # Refused handshakes and logins are what the tests provoke: keep their tracebacks quiet.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.simplefilter("ignore")
    params = {"data_size_limit": 0}
    if args.tls_cert:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(args.tls_cert, args.tls_key)
        params.update(tls_context=ctx, require_starttls=True)
    if args.auth_user:
        params.update(authenticator=make_authenticator(args.auth_user, args.auth_password),
                      auth_require_tls=False)
    controller = Controller(Spool(args.spool), hostname="127.0.0.1", port=args.port, **params)
    controller.start()
    print("ready", flush=True)
    try:
        signal.pause()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
