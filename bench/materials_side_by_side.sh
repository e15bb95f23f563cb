#!/usr/bin/env bash
# Times the material library index beside its peers on synthetic libraries of material files
# (100 files a folder, two folder levels under ten category folders) and prints the ratios of
# the times (ours / theirs; below 1 is faster):
#   - scan and index write: bench/material_index_tool scan, beside
#     `find lib -iname '*.skm' | LC_ALL=C sort` and the Python writer (os.walk and csv) of the tests;
#   - index read and tree fill: bench/material_index_tool read, beside Python's csv reading the
#     same index file.
# At 1x, 4x and 16x the file count (16x: 100,000 files in 1,000 folders), to show that the
# times grow linearly. Set BUILD to the build folder (default: build), FILES for the 16x count,
# RUNS for the number of timed runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
FILES=${FILES:-100000}
RUNS=${RUNS:-5}
tool="$BUILD/bench/material_index_tool"
peer="tests/data/materials/index_peer.py"
[[ -x "$tool" ]] || { echo "materials_side_by_side: $tool is missing; build first" >&2; exit 1; }
for p in hyperfine python3 find sort; do
    command -v "$p" >/dev/null || { echo "materials_side_by_side: $p is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_library() {  # folder, file count
    python3 - "$1" "$2" <<'PY'
import os, sys
root, files = sys.argv[1], int(sys.argv[2])
folders = (files + 99) // 100
for f in range(folders):
    d = os.path.join(root, 'Category %d' % (f % 10), 'Group %d' % (f // 10 % 10), 'Set %d' % f)
    os.makedirs(d, exist_ok=True)
    for i in range(f, files, folders):
        with open(os.path.join(d, 'material_%06d.skm' % i), 'wb') as out:
            out.write(b'PK')
PY
}

for scale in 1 4 16; do
    n=$(( FILES * scale / 16 ))
    lib="$work/lib$scale"
    make_library "$lib" "$n"
    mkdir -p "$work/appdata$scale"
    "$tool" scan "$lib" "$work/appdata$scale" > /dev/null
    python3 "$peer" write 'C:\lib' "$lib" "$work/peer$scale.csv" materials
    echo
    echo "== $n material files: the index file"
    "$tool" read "$work/appdata$scale/Bench/VosR_materials.csv"
    python3 "$peer" read "$work/appdata$scale/Bench/VosR_materials.csv"
    json="$work/scan$scale.json"
    hyperfine -N --warmup 1 --runs "$RUNS" --style basic --export-json "$json" \
        -n ours "$tool scan $lib $work/appdata$scale" \
        -n find "sh -c \"find $lib -iname '*.skm' | LC_ALL=C sort > /dev/null\"" \
        -n python "python3 $peer write C:\\lib $lib $work/peer$scale.csv materials" | grep -E "Time \(" || true
    json2="$work/read$scale.json"
    hyperfine -N --warmup 1 --runs "$RUNS" --style basic --export-json "$json2" \
        -n ours "$tool read $work/appdata$scale/Bench/VosR_materials.csv" \
        -n python "python3 $peer read $work/appdata$scale/Bench/VosR_materials.csv" | grep -E "Time \(" || true
done

python3 - "$work" "$FILES" <<'PY'
import json, sys
work, files = sys.argv[1], int(sys.argv[2])
# Wall time (median) is what a user waits; processor time (user + system, mean) is steadier on
# a busy machine.
def load(name):
    with open('%s/%s.json' % (work, name)) as f:
        return {r['command']: (r['median'], r['user'] + r['system']) for r in json.load(f)['results']}
for kind, col in (('wall time (median)', 0), ('processor time (user + system)', 1)):
    print()
    print(kind)
    print('%-6s %9s  %10s %10s %10s  %9s %8s   %10s %10s  %8s' % ('scale', 'files', 'scan ours', 'find|sort', 'python',
                                                               'ours/find', 'ours/py', 'read ours', 'python', 'ours/py'))
    base = None
    for scale in (1, 4, 16):
        s, r = load('scan%d' % scale), load('read%d' % scale)
        n = files * scale // 16
        so, sf, sp, ro, rp = s['ours'][col], s['find'][col], s['python'][col], r['ours'][col], r['python'][col]
        line = '%-6s %9d  %9.3fs %9.3fs %9.3fs  %9.2f %8.2f   %9.3fs %9.3fs  %8.2f' % (
            '%dx' % scale, n, so, sf, sp, so / sf, so / sp, ro, rp, ro / rp)
        if base is None:
            base = (so / n, ro / n)
        else:
            line += '   per file vs 1x: scan %.2f, read %.2f' % (so / n / base[0], ro / n / base[1])
        print(line)
PY
