#!/usr/bin/env bash
# Times the material picker listing one category of many rows, as a user gets it from Ruby
# (bench/material_picker_list.rb: the picker opened, the category selected, "List" clicked), with
# a material file of its own per row and with every row naming one file. One line per run: the
# seconds of the listing and of the whole run, the thumbnail files written and the peak
# resident memory; then the seconds per 1,000 rows, which stay level when the cost grows
# linearly with the rows.
# BUILD is the build folder (default: build), EXT the folder of the built extension (default:
# $BUILD/ruby), ROWS the row counts, KINDS "distinct one" or either, VIEW "List" or
# "Thumbnails", LIMIT the seconds a run may take before it is stopped (reported as such).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
EXT=${EXT:-$BUILD/ruby}
ROWS=${ROWS:-"2000 12500 50000 200000"}
KINDS=${KINDS:-"distinct one"}
VIEW=${VIEW:-List}
LIMIT=${LIMIT:-600}
[[ -f "$EXT/ZEV_VosTools_22_2015.so" ]] || { echo "material_picker_list: no extension in $EXT; build first" >&2; exit 1; }

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for kind in $KINDS; do
    for rows in $ROWS; do
        if timeout "$LIMIT" ruby -I"$EXT" -Itests/ruby bench/material_picker_list.rb "$rows" "$kind" "$VIEW" > "$out"; then
            cat "$out"
            awk -v r="$rows" '{ for (i = 1; i <= NF; ++i) if ($i == "list") printf("%24s %8.3f s per 1,000 rows\n", "", $(i + 1) * 1000 / r) }' "$out"
        else
            printf '%7d rows %-8s %-10s stopped after %d s (or failed)\n' "$rows" "$kind" "$VIEW" "$LIMIT"
        fi
    done
done
