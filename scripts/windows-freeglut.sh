#!/bin/sh
# Builds freeglut for Windows (MinGW-w64, static) from Debian's source package
# into build-windows/freeglut, once; make cross and make dist link it in.
# Compiled without the build's folder in it, so that the programs it goes
# into are the same bytes whichever folder they were built in.
set -eu
here=$(pwd)
root=build-windows/freeglut
[ -f "$root/lib/libglut.a" ] && exit 0
mkdir -p build-windows
sources=build-windows/freeglut-source
rm -rf "$sources" && mkdir -p "$sources"
(cd "$sources" && apt-get source -qq freeglut >/dev/null 2>&1)
# Without REPLACE_GLUT, freeglut for Windows installs no GL/glut.h.
log=build-windows/freeglut.log
{ cmake -S "$sources"/freeglut-*/ -B build-windows/freeglut-build \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchains/windows.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$here/$root" \
    "-DCMAKE_C_FLAGS=-ffile-prefix-map=$here=." \
    -DFREEGLUT_BUILD_SHARED_LIBS=OFF -DFREEGLUT_BUILD_STATIC_LIBS=ON \
    -DFREEGLUT_REPLACE_GLUT=ON -DFREEGLUT_BUILD_DEMOS=OFF &&
    cmake --build build-windows/freeglut-build --parallel &&
    cmake --install build-windows/freeglut-build; } >"$log" 2>&1 || {
    tail -20 "$log"
    echo "windows: freeglut did not build (log: $log)"
    exit 1
}
