"""SMTP sink for the tests: an aiosmtpd server on a free loopback port.

Prints "listening PORT" once, then one JSON line per message received:
envelope sender and recipients, the decoded subject and body, and the raw
text. Ends when its stdin closes. Start it with /usr/bin/python3 (Debian's
aiosmtpd).
"""

import asyncio
import email
import email.header
import email.policy
import json
import sys

from aiosmtpd.smtp import SMTP


class Sink:
    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or b""
        msg = email.message_from_bytes(raw, policy=email.policy.compat32)
        subject = str(email.header.make_header(email.header.decode_header(msg.get("Subject", ""))))
        body = (msg.get_payload(decode=True) or b"").decode("utf-8", "replace")
        print(json.dumps({"from": envelope.mail_from, "rcpt": envelope.rcpt_tos,
                          "subject": subject, "body": body,
                          "raw": raw.decode("latin-1")}), flush=True)
        return "250 OK"


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(lambda: SMTP(Sink()), "127.0.0.1", 0)
    print("listening", server.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.read)
    server.close()


asyncio.run(main())
