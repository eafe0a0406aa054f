#!/bin/sh
# On Windows the marks of --locale are the user's regional settings. Sets
# the decimal and group marks of the user's settings in Wine's registry,
# runs compute --locale, and checks that its figures carry those marks:
# the figures of a run under "." and "," with every "." written "," and
# every "," written "'". The user's values are put back afterwards.
#   WindowsRegionalMarks.sh CLI.exe WINEPREFIX
set -eu
cli=$1
WINEPREFIX=$2
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
key='HKCU\Control Panel\International'
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
work=$(mktemp -d)

# A value as it stands, or nothing printed when it is not set.
query() {
    wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_SZ    //p"
}
# Puts a value back as it was: $2 is "set" or "" and $3 the value.
restore() {
    if [ "$2" = set ]; then
        wine reg add "$key" /v "$1" /d "$3" /f >/dev/null
    else
        wine reg delete "$key" /v "$1" /f >/dev/null 2>&1 || true
    fi
}
decimalState=; groupState=
if wine reg query "$key" /v sDecimal >/dev/null 2>&1; then decimalState=set; fi
if wine reg query "$key" /v sThousand >/dev/null 2>&1; then groupState=set; fi
oldDecimal=$(query sDecimal); oldGroup=$(query sThousand)
trap 'restore sDecimal "$decimalState" "$oldDecimal"; restore sThousand "$groupState" "$oldGroup"; rm -rf "$work"' EXIT

# The figures of compute, each as its caption and quoted text: the
# window's outputs and the density.
figures() {
    wine reg add "$key" /v sDecimal /d "$1" /f >/dev/null
    wine reg add "$key" /v sThousand /d "$2" /f >/dev/null
    wine "$cli" compute --locale --thunder-days 30 --length 10 --width 10 --height 5 >"$work/out"
    sed -n -E 's,^  (Lightning Density|Ae|Ac|N|Risk|1 /) +("[^"]*").*,\1 \2,p' "$work/out"
}

figures . , >"$work/plain"
tr ".," ",'" <"$work/plain" >"$work/expected"
if cmp -s "$work/plain" "$work/expected"; then
    echo "the figures have no mark to change: $(cat "$work/plain")" >&2
    exit 1
fi
figures , "'" >"$work/marked"
if ! diff -u "$work/expected" "$work/marked"; then
    echo "compute --locale did not write the marks of the user's settings" >&2
    exit 1
fi
echo "compute --locale writes the user's marks: 1 passed, 0 failed"
