#!/bin/sh
# Builds the loader's fuzzer with clang (ASan + UBSan) and runs it for a bounded
# time from a freshly written seed corpus. Any crash, leak, undefined behaviour
# or broken contract stops it with a non-zero status and leaves the input in
# build-fuzz/findings/.
set -eu
seconds=${1:-120}
build=build-fuzz

cmake --preset fuzz ${EXTRA_CMAKE_FLAGS:-} >/dev/null
cmake --build --preset fuzz --parallel --target tga_fuzzer tga_seed_corpus

rm -rf "$build/seeds" "$build/corpus"
mkdir -p "$build/seeds" "$build/corpus" "$build/findings"
"$build/fuzz/tga_seed_corpus" "$build/seeds"
"$build/fuzz/tga_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/" "$build/corpus" "$build/seeds"
