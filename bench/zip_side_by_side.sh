#!/usr/bin/env bash
# Times the zip reader beside the peer extractors (unzip, bsdtar) on the same archives and prints
# the ratios of the times (ours / theirs; below 1 is faster):
#   - an archive of 50,000 small members (made by zip), every member read;
#   - one member of 200 MB (made by zip), read.
# Our side is bench/zip_read_tool, which finds each member by name and extracts it into memory
# as the module does, then writes it out; the peers write to standard output. All output goes
# to /dev/null. Set BUILD to the build folder (default: build), MEMBERS and LARGE_MB to change
# the sizes, RUNS for the number of timed runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
MEMBERS=${MEMBERS:-50000}
LARGE_MB=${LARGE_MB:-200}
RUNS=${RUNS:-5}
tool="$BUILD/bench/zip_read_tool"
[[ -x "$tool" ]] || { echo "zip_side_by_side: $tool is missing; build first" >&2; exit 1; }
for p in zip unzip bsdtar hyperfine python3; do
    command -v "$p" >/dev/null || { echo "zip_side_by_side: $p is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "zip_side_by_side: making the archives in $work"
python3 - "$work" "$MEMBERS" "$LARGE_MB" <<'PY'
import os, random, sys
work, members, large_mb = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
random.seed(1)
for i in range(members):
    d = os.path.join(work, 'many', 'dir%d' % (i % 100))
    if i < 100:
        os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, 'file%d.txt' % i), 'w') as f:
        f.write(''.join('member %d line %d value %d\n' % (i, k, random.randint(0, 999)) for k in range(5 + i % 40)))
os.makedirs(os.path.join(work, 'large'), exist_ok=True)
with open(os.path.join(work, 'large', 'large.dat'), 'w') as f:
    target, written, row = large_mb << 20, 0, 0
    while written < target:
        block = ''.join('row %d value %d\n' % (row + k, random.randint(0, 100000)) for k in range(10000))
        row += 10000
        block = block[:target - written]
        f.write(block)
        written += len(block)
PY
(cd "$work/many" && zip -q -r ../many.zip .)
(cd "$work/large" && zip -q ../large.zip large.dat)
rm -rf "$work/many" "$work/large"

# Same bytes from every side before any timing.
check() {
    local a b
    a=$("$@" | cksum)
    echo "$a"
}
ours_many=$(check "$tool" all "$work/many.zip")
[[ "$ours_many" == "$(check unzip -p "$work/many.zip")" ]] || { echo "zip_side_by_side: output differs from unzip" >&2; exit 1; }
ours_large=$(check "$tool" one "$work/large.zip" large.dat)
[[ "$ours_large" == "$(check unzip -p "$work/large.zip" large.dat)" ]] || { echo "zip_side_by_side: output differs from unzip" >&2; exit 1; }

run() {  # name, json, commands...
    local name=$1 json=$2
    shift 2
    echo
    echo "== $name"
    hyperfine -N --warmup 1 --runs "$RUNS" --style basic --export-json "$json" "$@" | grep -E "Benchmark|Time \(" || true
}
run "$MEMBERS small members, every one read" "$work/many.json" \
    -n ours "$tool all $work/many.zip" \
    -n unzip "unzip -p $work/many.zip" \
    -n bsdtar "bsdtar -xOf $work/many.zip"
run "one member of $LARGE_MB MB" "$work/large.json" \
    -n ours "$tool one $work/large.zip large.dat" \
    -n unzip "unzip -p $work/large.zip large.dat" \
    -n bsdtar "bsdtar -xOf $work/large.zip large.dat"

python3 - "$work/many.json" "$work/large.json" <<'PY'
import json, sys
# Wall time (median) is what a user waits; processor time (user + system, mean) is steadier on a
# busy machine.
print()
print('%-20s %-8s %8s %8s %8s %10s %11s %11s' % ('case', 'measure', 'ours', 'unzip', 'bsdtar',
                                                 'ours/unzip', 'ours/bsdtar', 'ours/faster'))
for path, label in zip(sys.argv[1:], ['many small members', 'one large member']):
    results = {r['command']: r for r in json.load(open(path))['results']}
    for measure, value in (('wall', lambda r: r['median']), ('cpu', lambda r: r['user'] + r['system'])):
        ours, unzip, bsdtar = (value(results[n]) for n in ('ours', 'unzip', 'bsdtar'))
        print('%-20s %-8s %8.3f %8.3f %8.3f %10.2f %11.2f %11.2f' % (label, measure, ours, unzip, bsdtar, ours / unzip,
                                                                     ours / bsdtar, ours / min(unzip, bsdtar)))
PY
