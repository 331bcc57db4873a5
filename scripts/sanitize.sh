#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs the whole test suite, end-to-end tests included.
set -eu
here=$(pwd)

cmake --preset sanitize ${EXTRA_CMAKE_FLAGS:-} >/dev/null
cmake --build --preset sanitize --parallel

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$here/tests/sanitizer/leaks.supp:print_suppressions=0"
# GL's vendor library unloads Mesa's driver at exit, before the leak check, and
# a leak in an unloaded library cannot be told apart from one of ours. The
# programs under test therefore start with the driver preloaded (after the
# ASan runtime, which must come first), which keeps it loaded to the end.
asan_runtime=$(readlink -f "$(g++ -print-file-name=libasan.so)")
# This machine's own driver, not another architecture's installed beside it.
gl_driver=/usr/lib/$(g++ -print-multiarch)/dri/swrast_dri.so
export PROGRAM_PRELOAD="$asan_runtime:$gl_driver"
# The browser pages are not ours to sanitize; their tests run in make test.
ctest --preset sanitize
