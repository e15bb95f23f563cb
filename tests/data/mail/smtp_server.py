#!/usr/bin/env python3
"""The SMTP server of the mail tests: aiosmtpd on 127.0.0.1 (a free port, printed as
"READY <port>"), an AUTH LOGIN authenticator for one user, and a handler that keeps each message
as msgN.eml (its bytes as the client sent them, dots unstuffed) and msgN.json (envelope, login,
TLS). With a certificate the server offers STARTTLS and takes AUTH only over TLS. It ends when
its standard input closes or on SIGTERM."""
import argparse
import asyncio
import json
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument('--folder', required=True)
parser.add_argument('--user', required=True)
parser.add_argument('--password', required=True)
parser.add_argument('--certificate')
parser.add_argument('--key')
args = parser.parse_args()


class Keeper:
    count = 0

    async def handle_DATA(self, server, session, envelope):
        Keeper.count += 1
        base = os.path.join(args.folder, 'msg%d' % Keeper.count)
        login = session.auth_data.login.decode('utf-8', 'replace') if session.auth_data else None
        info = {'mail_from': envelope.mail_from, 'rcpt_tos': envelope.rcpt_tos, 'login': login,
                'tls': session.ssl is not None}
        with open(base + '.eml.part', 'wb') as f:
            f.write(envelope.original_content)
        with open(base + '.json.part', 'w') as f:
            json.dump(info, f)
        os.rename(base + '.json.part', base + '.json')
        os.rename(base + '.eml.part', base + '.eml')
        return '250 Message accepted'


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == args.user
          and auth_data.password.decode() == args.password)
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


async def main():
    loop = asyncio.get_running_loop()
    context = None
    if args.certificate:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.certificate, args.key)

    def factory():
        return SMTP(Keeper(), hostname='zev.test', authenticator=authenticator, auth_require_tls=context is not None,
                    tls_context=context, require_starttls=context is not None)

    server = await loop.create_server(factory, host='127.0.0.1', port=0)
    print('READY %d' % server.sockets[0].getsockname()[1], flush=True)
    done = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, done.set)
    loop.add_reader(sys.stdin.fileno(), lambda: done.set() if not os.read(sys.stdin.fileno(), 4096) else None)
    await done.wait()
    server.close()


asyncio.run(main())
