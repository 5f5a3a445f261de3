#!/usr/bin/env bash
# The Wine side of the tests of the Windows engine: "start PREFIX" makes the prefix when it is
# missing (the first start of Wine takes several seconds) and starts the Wine server the tests
# share; "stop PREFIX" ends it. Works headless and as root: console programs need no display.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: wine_prefix.sh start|stop PREFIX" >&2; exit 2; }
export WINEPREFIX=$2 WINEDEBUG=-all
case $1 in
start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        # Its words about a missing 32-bit Wine and a missing display concern no console program.
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    # In a session of its own, outside every test's process group: a test that kills its
    # engine's group must not take the server, and every other engine, with it. It ends by
    # itself a minute after the last program ends, should "stop" never come.
    setsid wineserver -p60 </dev/null >/dev/null 2>&1
    wine cmd /c exit 0 </dev/null >/dev/null 2>&1
    ;;
stop)
    wineserver -k 2>/dev/null || true
    ;;
*)
    echo "usage: wine_prefix.sh start|stop PREFIX" >&2
    exit 2
    ;;
esac
