#!/bin/sh
# Runs a Windows program under Wine without Wine's own diagnostics, in the
# prefix that WINEPREFIX names (scripts/cross.sh gives the build its own).
WINEDEBUG=${WINEDEBUG:--all}
export WINEDEBUG
exec /usr/lib/wine/wine64 "$@"
