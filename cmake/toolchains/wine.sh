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
        # A first boot on a busy machine now and then fails half-way: the
        # half-made prefix is dropped and made once more, and a second
        # failure shows Wine's own words.
        log="$WINEPREFIX.log"
        for attempt in 1 2; do
            [ ! -f "$WINEPREFIX/.made" ] || break
            if "$wine" wineboot --init >"$log" 2>&1 && wineserver --wait; then
                touch "$WINEPREFIX/.made"
            else
                status=$?
                wineserver -k 2>/dev/null || true
                if [ "$attempt" = 2 ]; then
                    cat "$log" >&2
                    echo "wine: could not make the prefix $WINEPREFIX (status $status)" >&2
                    exit "$status"
                fi
                rm -rf "$WINEPREFIX"
            fi
        done
    ) 9>"$WINEPREFIX.lock"
fi
[ $# -gt 0 ] || exit 0
exec "$wine" "$@"
