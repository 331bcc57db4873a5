#!/bin/sh
# Draws every picture of docs/how-it-works.md, and its table of Image.tga's
# header, from the programs and images of a build. Needs no display: the
# guide's tool starts its own X server.
set -eu
build=${1:-build}
guide=docs/how-it-works.md

"$build/tools/guide/guide" "$build/run/masking" "$build/run" docs/how-it-works

# The header table between the two marker lines is replaced by a fresh one.
table=$(mktemp)
"$build/tools/tgaheader/tgaheader" "$build/run/Image.tga" >"$table"
awk -v table="$table" '
    /<!-- header table: begin/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /<!-- header table: end/ { skip = 0 }
    !skip { print }' "$guide" >"$guide.new"
mv "$guide.new" "$guide"
rm -f "$table"
echo "$guide"
