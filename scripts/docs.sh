#!/bin/sh
# Draws every picture of docs/how-it-works.md, and its table of Image.tga's
# header, from a build and the site's build: the drawn pictures by the
# guide's tool, and the stills of the overlay by the guide's live room itself
# in Chromium (tools/guide/stills.mjs). Needs no display.
set -eu
build=${1:-build}
site=${2:-build-web/site}
guide=docs/how-it-works.md

"$build/tools/guide/guide" "$build/run" docs/how-it-works
node tools/guide/stills.mjs "$site" docs/how-it-works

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
