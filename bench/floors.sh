#!/usr/bin/env bash
# Prints one table of the image rows against their floors: our bench/image_tool beside libvips'
# `vips` and the codec's own tools (`djpeg`/`cjpeg` of libjpeg-turbo), on two cores and on all
# cores (taskset), at 3840x2160 and 8000x6000. Median wall time in ms, then the ratios
# ours/vips and ours/tool (below 1 is faster). Rows: JPEG decode, JPEG encode at quality 75,
# PNG decode, rotate by a quarter turn, box average to half size. Rotate and box read and write
# binary PPM on every side, so that codecs do not weigh in.
# BUILD is the build folder (default: build), SIZES a list of WxH, RUNS the timed runs per
# command, TWO the two cores to pin to (default: the last two the process may run on).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
SIZES=${SIZES:-"3840x2160 8000x6000"}
RUNS=${RUNS:-7}
case $BUILD in
/*) tool="$BUILD/bench/image_tool" ;;
*) tool="$(pwd)/$BUILD/bench/image_tool" ;;
esac
[[ -x "$tool" ]] || { echo "floors: $tool is missing; build first" >&2; exit 1; }
for p in vips djpeg cjpeg hyperfine python3 taskset; do
    command -v "$p" >/dev/null || { echo "floors: $p is missing" >&2; exit 1; }
done
all=$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0)))))')
TWO=${TWO:-$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[-2:])))')}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# One row: size, cores label, cpu list, work name, then ours, vips and tool commands (a tool
# left empty where the codec has none).
n=0
row() {
    local size=$1 label=$2 list=$3 name=$4 ours=$5 vips=$6 tool_cmd=$7
    n=$((n + 1))
    local args=(-n ours "taskset -c $list $ours" -n vips "taskset -c $list $vips")
    [[ -n $tool_cmd ]] && args+=(-n tool "taskset -c $list $tool_cmd")
    printf '%s\t%s\t%s\n' "$size" "$label" "$name" > "row$n.name"
    hyperfine -N --warmup 1 --runs "$RUNS" --style none --export-json "row$n.json" "${args[@]}" >/dev/null 2>&1
}

for size in $SIZES; do
    w=${size%x*}
    h=${size#*x}
    "$tool" make "$w" "$h" "in$size.ppm"
    "$tool" convert "in$size.ppm" "in$size.png"
    "$tool" convert "in$size.ppm" "in$size.jpg" 90
    for cores in two all; do
        list=$TWO
        [[ $cores == all ]] && list=$all
        row "$size" "$cores" "$list" "JPEG decode" "$tool decode in$size.jpg" "vips avg in$size.jpg" \
            "djpeg -outfile /dev/null in$size.jpg"
        row "$size" "$cores" "$list" "JPEG encode q75" "$tool convert in$size.ppm out.jpg 75" \
            "vips copy in$size.ppm out.jpg[Q=75]" "cjpeg -quality 75 -outfile out.jpg in$size.ppm"
        row "$size" "$cores" "$list" "PNG decode" "$tool decode in$size.png" "vips avg in$size.png" ""
        row "$size" "$cores" "$list" "rotate 90" "$tool rotate in$size.ppm out.ppm" \
            "vips rot in$size.ppm out.ppm d90" ""
        row "$size" "$cores" "$list" "box to half" "$tool resample in$size.ppm out.ppm $((w / 2)) $((h / 2)) 0" \
            "vips shrink in$size.ppm out.ppm 2 2" ""
    done
done

python3 - "$n" "$TWO" "$all" <<'PY'
import json, sys
n = int(sys.argv[1])
print('two cores: %s; all cores: %s; median wall time in ms' % (sys.argv[2], sys.argv[3]))
print('%-10s %-5s %-16s %8s %8s %8s %10s %10s' % ('size', 'cores', 'work', 'ours', 'vips', 'tool', 'ours/vips', 'ours/tool'))
for i in range(1, n + 1):
    size, cores, name = open('row%d.name' % i).read().rstrip('\n').split('\t')
    t = {r['command']: r['median'] * 1000 for r in json.load(open('row%d.json' % i))['results']}
    show = lambda k: '%8.0f' % t[k] if k in t else '%8s' % '-'
    ratio = lambda k: '%10.2f' % (t['ours'] / t[k]) if k in t and t[k] else '%10s' % '-'
    print('%-10s %-5s %-16s %s %s %s %s %s' % (size, cores, name, show('ours'), show('vips'), show('tool'),
                                               ratio('vips'), ratio('tool')))
PY
