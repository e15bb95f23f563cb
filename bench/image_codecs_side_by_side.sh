#!/usr/bin/env bash
# Times the GIF and TIFF codecs beside ImageMagick (convert) and libvips (vips) on the same
# 3840 x 2160 files and prints our time over theirs (below 1 is faster):
#   - GIF decode and encode of a 256-colour picture (our default run-length codes and LZW);
#   - TIFF decode and encode, LZW and uncompressed, of a 24-bit picture.
# Decoding: ours loads the file into an image; convert reads it into "null:"; vips computes the
# picture's average (which needs every pixel). Encoding reads the same source file on every side
# (an 8-bit BMP for GIF, a PPM for TIFF) and writes the format. Set BUILD to the build folder
# (default: build) and RUNS for the number of timed runs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
RUNS=${RUNS:-5}
tool="$BUILD/bench/image_codec_tool"
[[ -x "$tool" ]] || { echo "image_codecs_side_by_side: $tool is missing; build first" >&2; exit 1; }
for p in convert vips hyperfine python3; do
    command -v "$p" >/dev/null || { echo "image_codecs_side_by_side: $p is missing" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "image_codecs_side_by_side: making the 3840x2160 pictures in $work"
convert -size 3840x2160 plasma:fractal -blur 0x2 -depth 8 "$work/src.ppm"
convert "$work/src.ppm" -colors 256 -type palette BMP3:"$work/src8.bmp"
convert "$work/src8.bmp" "$work/peer.gif"
convert "$work/src.ppm" -compress lzw "$work/peer_lzw.tif"
convert "$work/src.ppm" -compress none "$work/peer_none.tif"

# Each line: label|our command|convert's command|vips's command
cases=(
"GIF decode|$tool decode $work/peer.gif 2|convert $work/peer.gif null:|vips avg $work/peer.gif"
"GIF encode (run-length)|$tool encode $work/src8.bmp $work/o1.gif 2 0|convert $work/src8.bmp $work/c1.gif|vips copy $work/src8.bmp $work/v1.gif"
"GIF encode (LZW)|$tool encode $work/src8.bmp $work/o2.gif 2 2|convert $work/src8.bmp $work/c2.gif|vips copy $work/src8.bmp $work/v2.gif"
"TIFF decode (LZW)|$tool decode $work/peer_lzw.tif 6|convert $work/peer_lzw.tif null:|vips avg $work/peer_lzw.tif"
"TIFF decode (none)|$tool decode $work/peer_none.tif 6|convert $work/peer_none.tif null:|vips avg $work/peer_none.tif"
"TIFF encode (LZW)|$tool encode $work/src.ppm $work/o3.tif 6 5|convert $work/src.ppm -compress lzw $work/c3.tif|vips copy $work/src.ppm $work/v3.tif[compression=lzw,predictor=horizontal]"
"TIFF encode (none)|$tool encode $work/src.ppm $work/o4.tif 6 1|convert $work/src.ppm -compress none $work/c4.tif|vips copy $work/src.ppm $work/v4.tif"
)

printf '%-26s %10s %10s %10s %12s %12s\n' "case" "ours ms" "convert" "vips" "ours/convert" "ours/vips"
for c in "${cases[@]}"; do
    IFS='|' read -r label ours im vp <<<"$c"
    # A side that cannot do the case (for example vips built without GIF writing) is left out.
    run_ok() { bash -c "$1" >/dev/null 2>&1; }
    run_ok "$ours" || { echo "image_codecs_side_by_side: our command failed: $ours" >&2; exit 1; }
    cmds=("$ours" "$im")
    run_ok "$vp" && cmds+=("$vp")
    hyperfine -N --style none --warmup 1 --runs "$RUNS" --export-json "$work/t.json" "${cmds[@]}" >/dev/null 2>&1
    python3 - "$label" "$work/t.json" <<'PY'
import json, sys
label, path = sys.argv[1], sys.argv[2]
r = json.load(open(path))["results"]
t = [x["median"] * 1000 for x in r]
ours, im = t[0], t[1]
vp = t[2] if len(t) > 2 else None
f = lambda v: "%10.1f" % v if v is not None else "%10s" % "-"
g = lambda v: "%12.2f" % (ours / v) if v else "%12s" % "-"
print("%-26s %s %s %s %s %s" % (label, f(ours), f(im), f(vp), g(im), g(vp)))
PY
done
