#!/bin/sh
# Runs a Windows program under Wine, without Wine's own diagnostics, in the
# prefix that WINEPREFIX names (Wine's own by default); with no program, it
# only makes sure that the prefix exists. This is the one place where a prefix
# is made: the first run in a new prefix makes it and lets Wine settle before
# its program starts, and runs that come meanwhile wait for it (a program
# started while a prefix is being made can fail to load its DLLs).
set -eu
: "${WINEPREFIX:=$HOME/.wine}"
WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX WINEDEBUG
wine=/usr/lib/wine/wine64

if [ ! -f "$WINEPREFIX/.made" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.made" ]; then
            "$wine" wineboot --init >/dev/null 2>&1
            wineserver --wait
            touch "$WINEPREFIX/.made"
        fi
    ) 9>"$WINEPREFIX.lock"
fi
[ $# -gt 0 ] || exit 0
exec "$wine" "$@"
