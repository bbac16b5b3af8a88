#!/usr/bin/python3
"""A test SMTP server on 127.0.0.1 and a free port (aiosmtpd), for the mail tests.

    smtp_server.py OUTDIR --mode plain|tls|starttls [--cert F --key F] [--user U --password P]
                   [--delay SECONDS]

Prints the port on the first line of standard output once it listens; runs until SIGTERM.
For every received mail it writes OUTDIR/msgN/ with:
  envelope.txt   "from ADDR", one "rcpt ADDR" per recipient, "tls 0|1", "auth USER|-"
  headers.txt    one "Name: decoded value" per header (Python's email parser, default policy)
  body.txt       the decoded text/plain part
  parts.txt      one "content-type<TAB>filename" per leaf part
  the attachments, under their decoded file names
  raw.eml        the message as received
OUTDIR/events.txt logs the commands in order ("STARTTLS", "AUTH ok|fail tls=0|1",
"MAIL tls=0|1", "RCPT ADDR"); events are written as they happen, mails when DATA completes.
"""
import argparse
import asyncio
import email
import email.policy
import logging
import os
import signal
import socket
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Recorder:
    def __init__(self, outdir, delay):
        self.outdir = outdir
        self.delay = delay
        self.count = 0

    def event(self, line):
        with open(os.path.join(self.outdir, "events.txt"), "a", encoding="utf-8") as f:
            f.write(line + "\n")

    async def handle_MAIL(self, server, session, envelope, address, options):
        self.event("MAIL tls=%d" % (session.ssl is not None))
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        self.event("RCPT " + address)
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.delay:
            await asyncio.sleep(self.delay)
        self.count += 1
        folder = os.path.join(self.outdir, "msg%d" % self.count)
        os.makedirs(folder)
        raw = envelope.original_content or envelope.content
        with open(os.path.join(folder, "raw.eml"), "wb") as f:
            f.write(raw)
        with open(os.path.join(folder, "envelope.txt"), "w", encoding="utf-8") as f:
            f.write("from %s\n" % envelope.mail_from)
            for r in envelope.rcpt_tos:
                f.write("rcpt %s\n" % r)
            f.write("tls %d\n" % (session.ssl is not None))
            login = session.auth_data.login.decode() if session.authenticated else "-"
            f.write("auth %s\n" % login)
        write_message(folder, email.message_from_bytes(raw, policy=email.policy.default))
        return "250 Message accepted"


def write_message(folder, msg):
    with open(os.path.join(folder, "headers.txt"), "w", encoding="utf-8") as f:
        for name, value in msg.items():
            f.write("%s: %s\n" % (name, str(value)))
    with open(os.path.join(folder, "parts.txt"), "w", encoding="utf-8") as parts:
        for part in msg.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            parts.write("%s\t%s\n" % (part.get_content_type(), name or ""))
            if name:
                safe = os.path.basename(name)
                with open(os.path.join(folder, safe), "wb") as f:
                    f.write(part.get_payload(decode=True))
            elif part.get_content_type() == "text/plain":
                with open(os.path.join(folder, "body.txt"), "w", encoding="utf-8") as f:
                    f.write(part.get_content().replace("\r\n", "\n"))


class TestSMTP(SMTP):
    """Marks a connection that is encrypted from the start (implicit TLS) as secure, as
    STARTTLS would, so that login is offered and the session records it."""

    def __init__(self, *a, implicit_tls=False, **kw):
        super().__init__(*a, **kw)
        if implicit_tls:
            self._tls_protocol = True

    def connection_made(self, transport):
        super().connection_made(transport)
        if transport.get_extra_info("ssl_object") is not None and self.session.ssl is None:
            self.session.ssl = {"implicit": True}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("outdir")
    ap.add_argument("--mode", choices=["plain", "tls", "starttls"], default="plain")
    ap.add_argument("--cert")
    ap.add_argument("--key")
    ap.add_argument("--user")
    ap.add_argument("--password")
    ap.add_argument("--delay", type=float, default=0.0,
                    help="seconds to wait before accepting the data of a mail")
    args = ap.parse_args()

    recorder = Recorder(args.outdir, args.delay)
    context = None
    if args.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (args.user is not None and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        recorder.event("AUTH %s tls=%d" % ("ok" if ok else "fail", session.ssl is not None))
        return AuthResult(success=ok, handled=False, auth_data=auth_data)

    def starttls_hook(server, session, envelope):
        recorder.event("STARTTLS")
        return True

    recorder.handle_STARTTLS = starttls_hook

    def factory():
        kw = dict(authenticator=authenticate, auth_require_tls=True,
                  auth_required=args.user is not None)
        if args.mode == "starttls":
            kw.update(tls_context=context, require_starttls=True)
        return TestSMTP(recorder, implicit_tls=args.mode == "tls", **kw)

    # Refused handshakes are expected in the tests: their tracebacks go to a file, not the
    # test's output.
    logging.basicConfig(filename=os.path.join(args.outdir, "server.log"), level=logging.INFO)
    loop = asyncio.new_event_loop()
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind(("127.0.0.1", 0))
    sock.listen(8)
    implicit = context if args.mode == "tls" else None
    server = loop.run_until_complete(loop.create_server(factory, sock=sock, ssl=implicit))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    print(sock.getsockname()[1], flush=True)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    sys.exit(main())
