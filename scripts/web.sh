#!/bin/sh
# Builds the browser pages into build-web/site/ with Debian's emscripten and,
# with "serve", serves that folder on 127.0.0.1 until Ctrl-C, compressed as
# common static hosts serve it.
set -eu
build=build-web
port=${WEB_PORT:-8000}

cmake --preset web ${EXTRA_CMAKE_FLAGS:-} >/dev/null
cmake --build --preset web --parallel
echo "The site is in $build/site/"

if [ "${1:-}" = serve ]; then
    exec node tools/webhost/host.mjs "$build/site" "$port"
fi
