#!/bin/sh
# The Windows command line's bytes, end to end under Wine: an argument
# outside the system's ANSI code page reaches the program whole (it echoes
# the text of an input in its output), and what it writes to a pipe is
# the bytes themselves, without a carriage return before each line end.
#   WindowsCommandLine.sh CLI.exe WINEPREFIX
set -eu
cli=$1
WINEPREFIX=$2
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
# Wine makes the Windows command line from the arguments in this encoding.
LC_ALL=C.UTF-8
export LC_ALL
[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0

text='3 Ωé😀'
wine "$cli" compute --thunder-days "$text" --length 10 --width 10 --height 5 >"$work/out" 2>"$work/err" || true
if grep -qF "\"$text\"" "$work/out"; then
    passed=$((passed + 1))
else
    echo "the argument \"$text\" did not come back whole:" >&2
    grep -a 'Thunder Days' "$work/out" | od -c >&2 || true
    failed=$((failed + 1))
fi

if [ -s "$work/out" ] && ! grep -q "$(printf '\r')" "$work/out"; then
    passed=$((passed + 1))
else
    echo "standard output to a pipe is empty or has carriage returns:" >&2
    od -c "$work/out" | head -5 >&2
    failed=$((failed + 1))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
