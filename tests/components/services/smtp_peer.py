"""A loopback SMTP server for the e-mail tests (aiosmtpd).

smtp_peer.py OUT_DIR [--tls CERT KEY] [--login USER PASSWORD] [--silent]

Prints "port N" once it listens on 127.0.0.1. Each message it accepts becomes OUT_DIR/<n>.json
with the envelope, the parsed headers, body and attachments, whether the message is 7-bit,
whether the session was on TLS and how the client authenticated. --silent accepts connections and never says a word.
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import socket
import ssl
import sys
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def silent(port):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen()
    print("port", port, flush=True)
    held = []
    while True:
        conn, _ = server.accept()
        held.append(conn)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--tls", nargs=2)
    p.add_argument("--login", nargs=2)
    p.add_argument("--silent", action="store_true")
    a = p.parse_args()
    port = free_port()
    if a.silent:
        silent(port)
        return

    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult

    count = [0]

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
            body = msg.get_body(preferencelist=("plain",))
            record = {
                "mail_from": envelope.mail_from,
                "rcpt_tos": envelope.rcpt_tos,
                "subject": str(msg["Subject"]),
                "from_name": msg["From"].addresses[0].display_name,
                "from_addr": msg["From"].addresses[0].addr_spec,
                "to": [x.addr_spec for x in msg["To"].addresses],
                "body": body.get_content() if body is not None else None,
                "attachments": [[part.get_filename(), part.get_content().hex()]
                                for part in msg.iter_attachments()],
                "tls": session.ssl is not None,
                "auth": getattr(session, "auth_log", []),
                "raw_headers": envelope.original_content.split(b"\r\n\r\n")[0].decode("ascii"),
                "seven_bit": all(b < 128 for b in envelope.original_content),
            }
            count[0] += 1
            path = os.path.join(a.out, "%d.json" % count[0])
            with open(path + ".tmp", "w") as f:
                json.dump(record, f)
            os.rename(path + ".tmp", path)
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, data):
        ok = a.login is not None and data.login.decode() == a.login[0] \
            and data.password.decode() == a.login[1]
        log = getattr(session, "auth_log", [])
        log.append({"mechanism": mechanism, "tls": session.ssl is not None, "ok": ok})
        session.auth_log = log
        return AuthResult(success=ok)

    kwargs = {}
    if a.tls:
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(a.tls[0], a.tls[1])
        kwargs["tls_context"] = ctx
    if a.login:
        # AUTH is offered before TLS too: the test checks that the client does not use it there.
        kwargs.update(authenticator=authenticator, auth_require_tls=False)
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("port", port, flush=True)
    try:
        while True:
            time.sleep(3600)
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
