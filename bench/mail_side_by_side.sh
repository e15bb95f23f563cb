#!/usr/bin/env bash
# Times the SMTP client and the web-script calls beside their peers on the same local servers and
# prints the ratios of the times (ours / theirs; below 1 is faster):
#   - 100 messages (40 body lines each) to the tests' SMTP server (aiosmtpd on 127.0.0.1), one
#     conversation with AUTH LOGIN each, by bench/mail_tool and by Python's smtplib;
#   - 1,000 calls of a web script on PHP's web server (php -S on 127.0.0.1), by bench/mail_tool
#     (cl_php, HTTP/1.0 over libcurl) and by one curl run over the same 1,000 addresses.
# Set BUILD to the build folder (default: build), MESSAGES, CALLS and RUNS to change the sizes.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
MESSAGES=${MESSAGES:-100}
CALLS=${CALLS:-1000}
RUNS=${RUNS:-5}
tool="$BUILD/bench/mail_tool"
python=/usr/bin/python3
[[ -x "$python" ]] || python=python3
[[ -x "$tool" ]] || { echo "mail_side_by_side: $tool is missing; build first" >&2; exit 1; }
for p in php curl hyperfine; do
    command -v "$p" >/dev/null || { echo "mail_side_by_side: $p is missing" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    exec 4>&- 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The SMTP server: its port comes on its first line; it ends when its input closes.
mkfifo "$work/smtp.in" "$work/smtp.out"
mkdir -p "$work/mail"
"$python" tests/data/mail/smtp_server.py --folder "$work/mail" --user bench@zev.test --password 'bench pass' \
    < "$work/smtp.in" > "$work/smtp.out" 2> "$work/smtp.log" &
pids+=($!)
exec 4> "$work/smtp.in"
read -r -t 20 ready port < "$work/smtp.out" || { echo "mail_side_by_side: the SMTP server did not start" >&2; exit 1; }

# PHP's web server over the test scripts.
cp -r tests/data/mail/web "$work/web"
web_port=$("$python" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
php -S "127.0.0.1:$web_port" -t "$work/web" > /dev/null 2> "$work/php.log" &
pids+=($!)
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$web_port/" && break; sleep 0.1; done

cat > "$work/smtplib_send.py" <<PY
import smtplib, sys
count, port = int(sys.argv[1]), int(sys.argv[2])
body = "\r\n".join("Line %d of the message body, with some words in it." % n for n in range(40))
for i in range(count):
    message = "From: Ann Example <ann@zev.test>\r\nTo: Bob<bob@zev.test>\r\nSubject: Message %d\r\n\r\n%s\r\n" % (i, body)
    with smtplib.SMTP("127.0.0.1", port) as s:
        s.ehlo()
        s.login("bench@zev.test", "bench pass")
        s.sendmail("ann@zev.test", ["bob@zev.test"], message)
PY

# Both sides work before any timing.
"$tool" smtp 1 "$port" bench@zev.test 'bench pass'
"$python" "$work/smtplib_send.py" 1 "$port"
"$tool" php 1 "127.0.0.1:$web_port" echo.php VosTools
url="http://127.0.0.1:$web_port/php/echo.php?product=VosTools&n=[1-$CALLS]"
curl -s -0 -A 'DERARE(0.9/;p)' -o /dev/null "http://127.0.0.1:$web_port/php/echo.php?product=VosTools&n=1"

run() {  # name, json, commands...
    local name=$1 json=$2
    shift 2
    echo
    echo "== $name"
    hyperfine -N --warmup 1 --runs "$RUNS" --style basic --export-json "$json" "$@" | grep -E "Benchmark|Time \(" || true
}
run "$MESSAGES messages over SMTP" "$work/smtp.json" \
    -n ours "$tool smtp $MESSAGES $port bench@zev.test 'bench pass'" \
    -n smtplib "$python $work/smtplib_send.py $MESSAGES $port"
run "$CALLS web-script calls" "$work/web.json" \
    -n ours "$tool php $CALLS 127.0.0.1:$web_port echo.php VosTools" \
    -n curl "curl -s -0 -A DERARE(0.9/;p) -o /dev/null $url"

"$python" - "$work/smtp.json" "$work/web.json" <<'PY'
import json, sys
print()
print('%-24s %-6s %9s %9s %8s' % ('case', 'measure', 'ours', 'peer', 'ratio'))
for path, label in zip(sys.argv[1:], ['SMTP (vs smtplib)', 'web scripts (vs curl)']):
    results = json.load(open(path))['results']
    ours, peer = results[0], results[1]
    for measure, value in (('wall', lambda r: r['median']), ('cpu', lambda r: r['user'] + r['system'])):
        print('%-24s %-6s %9.3f %9.3f %8.2f' % (label, measure, value(ours), value(peer), value(ours) / value(peer)))
PY
