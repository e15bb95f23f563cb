#!/usr/bin/env bash
# Times the raster image library beside the peers (libvips' `vips`, ImageMagick's `convert`) on
# the same synthetic pictures of 1920x1080, 3840x2160 and 8000x6000, and prints the ratios of
# the times (ours / theirs; below 1 is faster):
#   - PNG and JPEG decode; PNG encode (zlib level 6, adaptive filters on every side) and JPEG
#     encode (quality 75), from a binary PPM;
#   - resample: box average to half size, bilinear to 1.5 times, bicubic to 0.75 times;
#   - rotate by a quarter turn.
# Resample and rotate read and write binary PPM on every side, so that codecs do not weigh in.
# Besides the times it prints each side's peak memory (largest resident set of one run).
# Our side is bench/image_tool. Set BUILD to the build folder (default: build; relative to the
# checkout or absolute), SIZES to a list of WxH, RUNS for the number of timed runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
SIZES=${SIZES:-"1920x1080 3840x2160 8000x6000"}
RUNS=${RUNS:-3}
case $BUILD in
/*) tool="$BUILD/bench/image_tool" ;;
*) tool="$(pwd)/$BUILD/bench/image_tool" ;;
esac
[[ -x "$tool" ]] || { echo "image_side_by_side: $tool is missing; build first" >&2; exit 1; }
for p in vips convert hyperfine python3 /usr/bin/time; do
    command -v "$p" >/dev/null || { echo "image_side_by_side: $p is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One case: name, then "label=command" triples for ours, vips and convert. A peer command that
# fails on its own (for example over ImageMagick's resource policy) is left out of the timing.
case_n=0
run_case() {
    local name=$1
    shift
    local args=()
    case_n=$((case_n + 1))
    : > "case$case_n.mem"
    for entry in "$@"; do
        local label=${entry%%=*} cmd=${entry#*=}
        # The trial run also gives the peak memory (in KiB).
        if /usr/bin/time -f "$label %M" -a -o "case$case_n.mem" bash -c "exec $cmd" >/dev/null 2>&1; then
            args+=(-n "$label" "$cmd")
        else
            echo "  ($label failed on its own: left out)"
        fi
    done
    echo "$name" > "case$case_n.name"
    hyperfine -N --warmup 1 --runs "$RUNS" --style none --export-json "case$case_n.json" "${args[@]}" >/dev/null 2>&1
}

for size in $SIZES; do
    w=${size%x*}
    h=${size#*x}
    echo "== $size"
    "$tool" make "$w" "$h" in.ppm
    "$tool" convert in.ppm in.png
    "$tool" convert in.ppm in.jpg 90
    run_case "$size PNG decode" "ours=$tool decode in.png" "vips=vips avg in.png" "convert=convert in.png null:"
    run_case "$size PNG encode" "ours=$tool convert in.ppm out.png" \
        "vips=vips copy in.ppm out.png[compression=6,filter=all]" "convert=convert in.ppm -quality 65 out.png"
    run_case "$size JPEG decode" "ours=$tool decode in.jpg" "vips=vips avg in.jpg" "convert=convert in.jpg null:"
    run_case "$size JPEG encode" "ours=$tool convert in.ppm out.jpg 75" "vips=vips copy in.ppm out.jpg[Q=75]" \
        "convert=convert in.ppm -quality 75 out.jpg"
    run_case "$size box 1/2" "ours=$tool resample in.ppm out.ppm $((w / 2)) $((h / 2)) 0" \
        "vips=vips shrink in.ppm out.ppm 2 2" "convert=convert in.ppm -filter Box -resize 50% out.ppm"
    run_case "$size bilinear x1.5" "ours=$tool resample in.ppm out.ppm $((w * 3 / 2)) $((h * 3 / 2)) 0" \
        "vips=vips resize in.ppm out.ppm 1.5 --kernel linear" "convert=convert in.ppm -filter Triangle -resize 150% out.ppm"
    run_case "$size bicubic x0.75" "ours=$tool resample in.ppm out.ppm $((w * 3 / 4)) $((h * 3 / 4)) 2" \
        "vips=vips resize in.ppm out.ppm 0.75 --kernel cubic" "convert=convert in.ppm -filter Spline -resize 75% out.ppm"
    run_case "$size rotate 90" "ours=$tool rotate in.ppm out.ppm" "vips=vips rot in.ppm out.ppm d90" \
        "convert=convert in.ppm -rotate 90 out.ppm"
done

python3 - "$case_n" <<'PY'
import json, sys
# Wall time (median) is what a user waits; processor time (user + system, mean) counts the
# peers' threads too; peak memory is the largest resident set of one run.
n = int(sys.argv[1])
print()
print('%-26s %-5s %8s %8s %8s %10s %13s' % ('case', 'time', 'ours', 'vips', 'convert', 'ours/vips', 'ours/convert'))
for i in range(1, n + 1):
    name = open('case%d.name' % i).read().strip()
    results = {r['command']: r for r in json.load(open('case%d.json' % i))['results']}
    mem = {}
    for line in open('case%d.mem' % i):
        parts = line.split()
        if len(parts) == 2 and parts[1].isdigit():
            mem[parts[0]] = int(parts[1]) / 1024.0
    for measure, value, fmt in (('wall', lambda r: r['median'], '%8.3f'), ('cpu', lambda r: r['user'] + r['system'], '%8.3f'),
                                ('MB', lambda r: mem.get(r['command']), '%8.0f')):
        t = {k: value(results[k]) if k in results else None for k in ('ours', 'vips', 'convert')}
        show = lambda v: fmt % v if v is not None else '%8s' % 'n/a'
        ratio = lambda o, p: '%.2f' % (o / p) if o is not None and p else 'n/a'
        print('%-26s %-5s %s %s %s %10s %13s' % (name, measure, show(t['ours']), show(t['vips']), show(t['convert']),
                                                 ratio(t['ours'], t['vips']), ratio(t['ours'], t['convert'])))
PY
