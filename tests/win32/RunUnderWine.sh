#!/bin/sh
# Runs the window's driver under Wine in a Wine prefix of this test's own:
# the desktop process Wine starts for a prefix draws on the display of the
# program that first needed it, and the other tests, run alongside in the
# build's prefix without a display, would leave this window none. Runs on
# the virtual screen (scripts/virtual-screen).
#   RunUnderWine.sh WINE DRIVER PROGRAM PREFIX
set -u
wine=$1 driver=$2 program=$3
export WINEPREFIX="$4" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A server left from an earlier run would still draw on that run's display.
wineserver -k 2>/dev/null
"$wine" "$driver" "$program"
status=$?
wineserver -k 2>/dev/null
exit $status
