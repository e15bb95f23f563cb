#!/usr/bin/env bash
# Times the image operations of the Ruby methods on a 3840x2160 view (PNG files, synthetic
# passes) beside the equivalent ImageMagick `convert` pipeline and, where one exists, a `vips`
# pipeline on the same files, and prints our time over theirs (below 1 is faster; the goal is
# at most 0.5 of convert and at most 1 of vips). Both sides read and write PNG, so the codecs
# are part of every figure. Peers marked "rough" do a similar, not the same, job:
#   merge_images   4 passes averaged           -evaluate-sequence mean    | sum, linear
#   combine        AVERAGE of two passes       -evaluate-sequence mean    | add, linear
#   merge_edges    edges mixed at 0.5          -compose blend (rough)     | relational, ifthenelse
#   merge_shadows  shadows painted, 60 %       -compose multiply (rough)  | multiply, linear (rough)
#   merge_alpha    RGBA over a view            -composite                 | composite2 over
#   make_alpha     key colour to alpha, trim   -transparent -trim         | relational, bandjoin (no trim)
#   add_alpha      the same with a tolerance   -fuzz -transparent -trim   | as make_alpha
#   trim_image     white margin cut            -trim                      | find_trim, extract_area
#   trim_alpha     transparent margin cut      -trim                      | none
#   trim_image2    cut by a reference          -format %@, -crop          | find_trim, extract_area
#   make_tileable  linear mask (5 files)       -roll, masked -composite   | none
#   illumination   levelling in HSL            -colorspace HSL (rough)    | colourspace lch (rough)
#   test_image     copy to 32 bits             convert                    | copy
# Our side is bench/image_ops_tool, which runs the operations' own code. Set BUILD to the build
# folder (default: build), RUNS for the number of timed runs, ONLY to a list of case names.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
case "$BUILD" in /*) ;; *) BUILD="$(pwd)/$BUILD" ;; esac
RUNS=${RUNS:-3}
ONLY=${ONLY:-}
tool="$BUILD/bench/image_ops_tool"
maker="$BUILD/bench/image_tool"
for t in "$tool" "$maker"; do
    [[ -x "$t" ]] || { echo "image_operations_side_by_side: $t is missing; build first" >&2; exit 1; }
done
for p in vips convert hyperfine python3; do
    command -v "$p" >/dev/null || { echo "image_operations_side_by_side: $p is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
W=3840
H=2160

# The passes: a colour view, a shadow pass (white, dark where in shadow), an edge pass (dark
# lines on white), four soft-shadow passes, a view with a key-coloured background, an RGBA
# picture and a view inside a white margin.
"$maker" make $W $H view.ppm
vips copy view.ppm view.png
convert -size ${W}x${H} xc:white -fill 'rgb(60,60,60)' -draw "polygon 900,700 3000,900 3300,2000 1200,1900" PNG24:shadow.png
convert -size ${W}x${H} xc:white -stroke 'rgb(20,20,20)' -strokewidth 3 -fill none \
    -draw "rectangle 600,300 3200,1800" -draw "line 600,300 3200,1800" -draw "line 3200,300 600,1800" PNG24:edge.png
mkdir -p series
for i in 0 1 2 3; do
    convert shadow.png -roll +$((i * 40))+$((i * 20)) "PNG24:series/Shadow00$i.png"
done
convert view.png -fill 'rgb(1,2,3)' -draw "rectangle 0,0 $((W - 1)),300" -draw "rectangle 0,1900 $((W - 1)),$((H - 1))" PNG24:keyed.png
convert view.png -alpha set -fill 'rgba(0,0,0,0)' -draw "color 0,0 reset" -fill 'rgba(200,80,30,0.6)' \
    -draw "rectangle 400,300 3400,1800" PNG32:alpha.png
"$maker" make $((W * 8 / 10)) $((H * 8 / 10)) inner.ppm
vips embed inner.ppm framed.png $((W / 10)) $((H / 10)) $W $H --extend white

case_n=0
run_case() {
    local name=$1
    shift
    if [[ -n "$ONLY" && " $ONLY " != *" $name "* ]]; then return; fi
    local args=()
    for entry in "$@"; do
        local label=${entry%%=*} cmd=${entry#*=}
        # Each command runs once as hyperfine will run it (no shell) before it is timed.
        if hyperfine -N --runs 1 --style none "$cmd" >/dev/null 2>&1; then
            args+=(-n "$label" "$cmd")
        else
            echo "  ($name: $label failed on its own: left out)"
        fi
    done
    case_n=$((case_n + 1))
    echo "$name" > "case$case_n.name"
    echo "== $name"
    hyperfine -N --warmup 0 --runs "$RUNS" --style none --export-json "case$case_n.json" "${args[@]}" >/dev/null 2>&1
}

crop='set -- $(vips find_trim REF --background 255 --threshold 0); vips extract_area SRC vout.png $1 $2 $3 $4'
run_case merge_images "ours=$tool merge_images series 4 out.png" \
    "magick=convert series/Shadow000.png series/Shadow001.png series/Shadow002.png series/Shadow003.png -evaluate-sequence mean out_m.png" \
    "vips=bash -c 'vips sum \"series/Shadow000.png series/Shadow001.png series/Shadow002.png series/Shadow003.png\" s.v && vips linear s.v vout.png 0.25 0 --uchar'"
run_case combine "ours=$tool combine AVERAGE view.png shadow.png out.png" \
    "magick=convert view.png shadow.png -evaluate-sequence mean out_m.png" \
    "vips=bash -c 'vips add view.png shadow.png s.v && vips linear s.v vout.png 0.5 0 --uchar'"
run_case merge_edges "ours=$tool merge_edges view.png edge.png out.png 0.5 0" \
    "magick=convert view.png edge.png -compose blend -define compose:args=50 -composite out_m.png" \
    "vips=bash -c 'vips relational_const edge.png m.v lesseq 192 && vips bandbool m.v m1.v or && vips add view.png edge.png s.v && vips linear s.v b.v 0.5 0 --uchar && vips ifthenelse m1.v b.v view.png vout.png'"
run_case merge_shadows "ours=$tool merge_shadows ./ view.png shadow.png edge.png out.png 60" \
    "magick=convert view.png shadow.png -compose multiply -composite out_m.png" \
    "vips=bash -c 'vips multiply view.png shadow.png s.v && vips linear s.v vout.png 0.00392157 0 --uchar'"
run_case merge_alpha "ours=$tool merge_alpha view.png alpha.png out.png" \
    "magick=convert view.png alpha.png -composite out_m.png" \
    "vips=vips composite2 view.png alpha.png vout.png over"
alpha_vips="vips=bash -c 'vips relational_const keyed.png m.v noteq \"1 2 3\" && vips bandbool m.v a.v or && vips bandjoin \"keyed.png a.v\" vout.png'"
run_case make_alpha "ours=$tool make_alpha keyed.png out.png 1 0x030201" \
    "magick=convert keyed.png -transparent rgb(1,2,3) -trim +repage out_m.png" "$alpha_vips"
run_case add_alpha "ours=$tool add_alpha keyed.png out.png 0x030201 1" \
    "magick=convert keyed.png -fuzz 1% -transparent rgb(1,2,3) -trim +repage out_m.png" "$alpha_vips"
run_case trim_image "ours=$tool trim_image framed.png out.png" \
    "magick=convert framed.png -trim +repage out_m.png" \
    "vips=bash -c '$(echo "$crop" | sed 's/REF/framed.png/; s/SRC/framed.png/')'"
run_case trim_alpha "ours=$tool trim_alpha alpha.png out.png" \
    "magick=convert alpha.png -trim +repage out_m.png"
run_case trim_image2 "ours=$tool trim_image2 view.png edge.png out.png" \
    "magick=bash -c 'convert view.png -crop \$(convert edge.png -format %@ info:) +repage out_m.png'" \
    "vips=bash -c '$(echo "$crop" | sed 's/REF/edge.png/; s/SRC/view.png/')'"
run_case make_tileable "ours=$tool make_tileable view.png out.png l" \
    "magick=convert view.png ( +clone -roll +$((W / 2))+$((H / 2)) ) ( -size ${W}x${H} radial-gradient: ) -composite out_m.png"
run_case illumination "ours=$tool adjust_illumination view.png out.png" \
    "magick=convert view.png -colorspace HSL -channel B -evaluate add 2% +channel -colorspace sRGB out_m.png" \
    "vips=bash -c 'vips colourspace view.png l.v lch && vips colourspace l.v vout.png srgb'"
run_case test_image "ours=$tool test_image view.png out.png 1" \
    "magick=convert view.png PNG32:out_m.png" \
    "vips=vips copy view.png vout.png"

python3 - "$case_n" <<'PY'
import json, sys
n = int(sys.argv[1])
print()
print('%-14s %-5s %8s %8s %8s %10s %12s' % ('operation', 'time', 'ours', 'vips', 'magick', 'ours/vips', 'ours/magick'))
for i in range(1, n + 1):
    name = open('case%d.name' % i).read().strip()
    results = {r['command']: r for r in json.load(open('case%d.json' % i))['results']}
    for measure, value in (('wall', lambda r: r['median']), ('cpu', lambda r: r['user'] + r['system'])):
        t = {k: value(results[k]) if k in results else None for k in ('ours', 'vips', 'magick')}
        fmt = lambda v: '%8.3f' % v if v is not None else '%8s' % 'n/a'
        ratio = lambda o, p: '%.2f' % (o / p) if o is not None and p else 'n/a'
        print('%-14s %-5s %s %s %s %10s %12s' % (name, measure, fmt(t['ours']), fmt(t['vips']), fmt(t['magick']),
                                                 ratio(t['ours'], t['vips']), ratio(t['ours'], t['magick'])))
PY
