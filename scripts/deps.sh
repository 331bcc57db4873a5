#!/bin/sh
# Installs the Debian packages that the named parts of the project need, or,
# when not root, prints the one command that would.
#   native  build, run and test the desktop programs, fuzz and benchmark
#   web     build the browser pages (emscripten)
#   browser test the browser pages (Chromium, and node with npm)
set -eu

packages=""
for part in "$@"; do
    case "$part" in
        native) packages="$packages cmake make g++ pkg-config
            freeglut3-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri libglx-mesa0
            xvfb libx11-dev libxtst-dev libpng-dev libgtest-dev libbenchmark-dev
            clang libclang-rt-14-dev" ;;
        web) packages="$packages cmake make emscripten python3" ;;
        browser) packages="$packages chromium" ;;
        *) echo "deps.sh: unknown part $part" >&2; exit 2 ;;
    esac
done

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
# node and npm may come from outside Debian; only a missing command is installed.
case " $* " in
    *" browser "*)
        command -v node >/dev/null || missing="$missing nodejs"
        command -v npm >/dev/null || missing="$missing npm" ;;
esac
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086 # one word per package
    apt-get install -y -qq --no-install-recommends $missing >/dev/null
else
    echo "Missing packages. Install them with:"
    echo "  sudo apt-get install -y$missing"
    exit 1
fi
