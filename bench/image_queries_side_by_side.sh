#!/usr/bin/env bash
# Times the picture queries of the Ruby methods beside the peers on the same files (3840x2160
# and 8000x6000, PNG and JPEG, a synthetic picture inside a white margin) and prints the ratios
# of the times (ours / theirs; below 1 is faster):
#   - dll_call_get_image_data (width and height): beside `vipsheader` and `identify`;
#   - dll_call_get_image_size (size and the box of the non-white pixels): beside
#     `vips find_trim` and `convert -trim info:`.
# Our side is bench/image_query_tool, which runs the methods' own code (a whole decode through
# the raster library, as the methods do). Set BUILD to the build folder (default: build), SIZES
# to a list of WxH, RUNS for the number of timed runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
case "$BUILD" in /*) ;; *) BUILD="$(pwd)/$BUILD" ;; esac
SIZES=${SIZES:-"3840x2160 8000x6000"}
RUNS=${RUNS:-3}
tool="$BUILD/bench/image_query_tool"
maker="$BUILD/bench/image_tool"
for t in "$tool" "$maker"; do
    [[ -x "$t" ]] || { echo "image_queries_side_by_side: $t is missing; build first" >&2; exit 1; }
done
for p in vips vipsheader identify convert hyperfine python3; do
    command -v "$p" >/dev/null || { echo "image_queries_side_by_side: $p is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

case_n=0
run_case() {
    local name=$1
    shift
    local args=()
    for entry in "$@"; do
        local label=${entry%%=*} cmd=${entry#*=}
        if bash -c "$cmd" >/dev/null 2>&1; then
            args+=(-n "$label" "$cmd")
        else
            echo "  ($label failed on its own: left out)"
        fi
    done
    case_n=$((case_n + 1))
    echo "$name" > "case$case_n.name"
    hyperfine -N --warmup 1 --runs "$RUNS" --style none --export-json "case$case_n.json" "${args[@]}" >/dev/null 2>&1
}

for size in $SIZES; do
    w=${size%x*}
    h=${size#*x}
    echo "== $size"
    # The picture drawn in the middle, a white margin of a tenth around it.
    "$maker" make $((w * 8 / 10)) $((h * 8 / 10)) inner.ppm
    vips embed inner.ppm in.ppm $((w / 10)) $((h / 10)) "$w" "$h" --extend white
    vips copy in.ppm in.png
    vips copy in.ppm "in.jpg[Q=90]"
    for fmt in png jpg; do
        run_case "$size ${fmt^^} data" "ours=$tool data in.$fmt" "vips=vipsheader in.$fmt" "magick=identify in.$fmt"
        run_case "$size ${fmt^^} size" "ours=$tool size in.$fmt" "vips=vips find_trim in.$fmt --background 255 --threshold 0" \
            "magick=convert in.$fmt -trim info:"
    done
done

python3 - "$case_n" <<'PY'
import json, sys
n = int(sys.argv[1])
print()
print('%-24s %-5s %8s %8s %8s %10s %12s' % ('case', 'time', 'ours', 'vips', 'magick', 'ours/vips', 'ours/magick'))
for i in range(1, n + 1):
    name = open('case%d.name' % i).read().strip()
    results = {r['command']: r for r in json.load(open('case%d.json' % i))['results']}
    for measure, value in (('wall', lambda r: r['median']), ('cpu', lambda r: r['user'] + r['system'])):
        t = {k: value(results[k]) if k in results else None for k in ('ours', 'vips', 'magick')}
        fmt = lambda v: '%8.3f' % v if v is not None else '%8s' % 'n/a'
        ratio = lambda o, p: '%.2f' % (o / p) if o is not None and p else 'n/a'
        print('%-24s %-5s %s %s %s %10s %12s' % (name, measure, fmt(t['ours']), fmt(t['vips']), fmt(t['magick']),
                                                 ratio(t['ours'], t['vips']), ratio(t['ours'], t['magick'])))
PY
