#!/bin/sh
# Runs the programs from the folder that holds their images. With no display,
# tours them on a private X server and saves screenshots instead.
set -eu
build=${1:-build}

if [ -n "${DISPLAY:-}" ]; then
    cd "$build/run"
    for program in texture masking; do
        if [ -x "./$program" ]; then
            echo "Running $program: press Escape to close it."
            "./$program"
        fi
    done
else
    echo "No display: touring the programs on a virtual X server."
    "$build/tools/tour/tour" "$build/run" "$build/screenshots"
fi
