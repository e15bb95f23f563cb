#!/usr/bin/env bash
# Times the model-document work beside the peers on the same input and prints the ratios of the
# times (ours / theirs; below 1 is faster):
#   - the comment rewrite of a 24-megapixel JPEG (6000 x 4000) beside `wrjpgcom -replace`: ours
#     is the time of one rewrite inside the running module (eleven rewrites less one, so that
#     the start of the tool, which loads the whole module, does not count), the peer's the time
#     of one run of the program;
#   - storing a 5 MB sign (compressed at level 9, hex-coded, cut into chunks), and storing and
#     reading it back, beside Python's zlib.compress(data, 9) and hex coding (and, for the
#     round trip, bytes.fromhex and zlib.decompress).
# Our side is bench/documents_tool, which runs the module's own code. Set BUILD to the build
# folder (default: build) and RUNS for the number of timed runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
case "$BUILD" in /*) ;; *) BUILD="$(pwd)/$BUILD" ;; esac
RUNS=${RUNS:-5}
tool="$BUILD/bench/documents_tool"
maker="$BUILD/bench/image_tool"
for t in "$tool" "$maker"; do
    [[ -x "$t" ]] || { echo "documents_side_by_side: $t is missing; build first" >&2; exit 1; }
done
for p in wrjpgcom vips hyperfine python3; do
    command -v "$p" >/dev/null || { echo "documents_side_by_side: $p is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$maker" make 6000 4000 big.ppm
vips copy big.ppm "big.jpg[Q=90]"
cp big.jpg ours.jpg
comment='*@Zyn;View:
*@Zyn;Persp: 1
*@Zyn;Eye: (120, -340.5, 60)
*@Zyn;'
python3 - <<'PY'
# A 5 MB RTF document: text lines with changing formatting, as a long sign holds.
import random
random.seed(5)
words = ['sign', 'room', 'north', 'door', 'level', 'exit', 'stair', 'hall', 'office', 'meeting']
out = ['{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs24 ']
size = len(out[0])
i = 0
while size < 5 * 1024 * 1024:
    line = '\\cf%d %s %d %s\\b %s\\b0\\par\n' % (i % 2, random.choice(words), i, ' '.join(random.choice(words) for _ in range(8)), random.choice(words))
    out.append(line)
    size += len(line)
    i += 1
out.append('}')
open('sign.rtf', 'w').write(''.join(out))
PY
cat > peer_store.py <<'PY'
import sys, zlib
data = open(sys.argv[1], 'rb').read()
packed = zlib.compress(data, 9)
text = '[Compressed RTF][%8d][%s]' % (len(packed) * 2, packed.hex().upper())
if len(sys.argv) > 2:
    back = zlib.decompress(bytes.fromhex(text[text.index('][', 17) + 2:-1]))
    assert back == data
PY

hyperfine --warmup 1 --runs "$RUNS" --style none --export-json comment.json \
    -n ours1 "$tool comment ours.jpg '$comment' 1" -n ours11 "$tool comment ours.jpg '$comment' 11" \
    -n wrjpgcom "wrjpgcom -replace -comment '$comment' big.jpg > peer.jpg" >/dev/null 2>&1
hyperfine -N --warmup 1 --runs "$RUNS" --style none --export-json store.json \
    -n ours "$tool store sign.rtf" -n python "python3 peer_store.py sign.rtf" >/dev/null 2>&1
hyperfine -N --warmup 1 --runs "$RUNS" --style none --export-json round.json \
    -n ours "$tool round sign.rtf" -n python "python3 peer_store.py sign.rtf round" >/dev/null 2>&1

python3 - <<'PY'
import json
print('%-34s %10s %10s %8s' % ('case', 'ours (s)', 'peer (s)', 'ratio'))
for name, file, peer in (('JPEG comment, 24 megapixels', 'comment.json', 'wrjpgcom'),
                         ('5 MB sign stored', 'store.json', 'python'),
                         ('5 MB sign stored and read back', 'round.json', 'python')):
    r = {x['command']: x['median'] for x in json.load(open(file))['results']}
    if 'ours11' in r:
        r['ours'] = (r['ours11'] - r['ours1']) / 10
    print('%-34s %10.3f %10.3f %8.2f' % (name, r['ours'], r[peer], r['ours'] / r[peer]))
PY
