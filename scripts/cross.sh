#!/bin/sh
# Builds and tests the project for the other machines that this one can run:
# Linux arm64 under qemu-aarch64, Windows x86-64 under Wine, and big-endian
# s390x under qemu-s390x (the loader alone). The end-to-end tests use the
# native build's drivers (build/tests), so make builds that first. Ends with
# one line per platform.
set -eu
here=$(pwd)
summary=""

seconds_since() {
    echo $(($(date +%s) - $1))
}

# Configures, builds and tests one preset; the log is build-PRESET/cross.log.
build_and_test() {
    preset=$1
    what=$2
    log=build-$preset/cross.log
    mkdir -p "build-$preset"
    start=$(date +%s)
    cmake --preset "$preset" ${EXTRA_CMAKE_FLAGS:-} >"$log" 2>&1 &&
        cmake --build --preset "$preset" --parallel >>"$log" 2>&1 || {
        tail -40 "$log"
        echo "$preset: the build failed (log: $log)"
        exit 1
    }
    built=$(seconds_since "$start")
    start=$(date +%s)
    if ! ctest --preset "$preset" >>"$log" 2>&1; then
        grep -A20 -F '***Failed' "$log" | head -80
        grep -E "tests passed" "$log" | tail -1
        echo "$preset: tests failed (log: $log)"
        exit 1
    fi
    count=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
    line=$(printf '%-8s built in %3ss, %3s tests passed in %3ss: %s' \
        "$preset" "$built" "$count" "$(seconds_since "$start")" "$what")
    echo "$line"
    summary="$summary$line
"
}

build_and_test arm64 "loader, benchmark build, end to end on Xvfb under qemu-aarch64"

# Wine keeps its configuration in a prefix; the build gets one of its own,
# made before the build lists the loader's tests in it: a Wine program that
# starts while a prefix is being made can fail before it runs a line.
export WINEPREFIX="$here/build-windows/wine"
mkdir -p build-windows
scripts/windows-freeglut.sh
cmake/toolchains/wine.sh wineboot --init >/dev/null 2>&1
wineserver --wait
build_and_test windows "loader and end to end on Xvfb under Wine"

build_and_test s390x "loader, big-endian, under qemu-s390x"

echo
printf '%s' "$summary"
