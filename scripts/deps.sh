#!/bin/sh
# Installs the Debian packages that the named parts of the project need, or,
# when not root, prints the one command that would.
#   native  build, run and test the desktop programs, fuzz and benchmark
#   web     build the browser pages (emscripten, ImageMagick, and node with npm)
#   browser test the browser pages (Chromium, Firefox ESR, WebKitGTK)
#   cross   build and test for Linux arm64, Windows and s390x (make cross)
#   dist    make the downloads (make dist; with cross and web)
#   dist-test  install, run and check them (make dist-test)
set -eu

packages=""
foreign=""
for part in "$@"; do
    case "$part" in
        native) packages="$packages cmake make ninja-build g++ pkg-config
            freeglut3-dev libglu1-mesa-dev libgl-dev libgl1-mesa-dri libglx-mesa0
            xvfb libx11-dev libxtst-dev libpng-dev libgtest-dev libbenchmark-dev
            clang libclang-rt-14-dev" ;;
        web) packages="$packages cmake make ninja-build emscripten python3 imagemagick" ;;
        browser) packages="$packages chromium firefox-esr webkit2gtk-driver xvfb" ;;
        cross) packages="$packages qemu-user wine wine64 dpkg-dev googletest
            g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-mingw-w64-x86-64-posix
            freeglut3-dev:arm64 libglu1-mesa-dev:arm64 libgl-dev:arm64
            libgl1-mesa-dri:arm64 libglx-mesa0:arm64 libgtest-dev:arm64
            libbenchmark-dev:arm64"
            foreign=arm64 ;;
        dist) packages="$packages dpkg-dev imagemagick gzip zip" ;;
        dist-test) packages="$packages lintian desktop-file-utils man-db unzip git xvfb
            qemu-user wine wine64" ;;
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
    *" web "*)
        command -v node >/dev/null || missing="$missing nodejs"
        command -v npm >/dev/null || missing="$missing npm" ;;
esac
# The cross build's freeglut for Windows is built from Debian's source package.
needs_sources=""
if [ -n "$foreign" ] && ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    needs_sources=yes
fi
[ -z "$missing" ] && [ -z "$needs_sources" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    [ -n "$missing" ] && echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    # Other machines' libraries install beside ours through multiarch.
    if [ -n "$foreign" ] && ! dpkg --print-foreign-architectures | grep -qx "$foreign"; then
        dpkg --add-architecture "$foreign"
    fi
    if [ -n "$needs_sources" ]; then
        codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
        cat >/etc/apt/sources.list.d/debian-sources.sources <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    fi
    apt-get update -qq
    # shellcheck disable=SC2086 # one word per package
    apt-get install -y -qq --no-install-recommends $missing >/dev/null
else
    echo "Missing packages. Install them with:"
    [ -n "$foreign" ] && echo "  sudo dpkg --add-architecture $foreign && sudo apt-get update"
    [ -n "$needs_sources" ] && echo "  (and a deb-src line for Debian's main archive in /etc/apt/sources.list)"
    echo "  sudo apt-get install -y$missing"
    exit 1
fi
