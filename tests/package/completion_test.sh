#!/usr/bin/env bash
# The bash completion of lightning-risk-cli as bash runs it: sourced into a
# shell, asked as Tab asks it (COMP_WORDS, COMP_CWORD), answers compared.
#   completion_test.sh COMPLETION_FILE
set -u
source "$1"
failures=0

# complete WORD... : the candidates for the last word, one a line.
complete_words() {
    COMP_WORDS=("lightning-risk-cli" "$@")
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    COMPREPLY=()
    _lightning_risk_cli
    printf '%s\n' "${COMPREPLY[@]}"
}

expect() {
    local want=$1; shift
    local got
    got=$(complete_words "$@")
    if [[ $got != "$want" ]]; then
        printf 'FAIL: lightning-risk-cli %s<Tab>\n  want: %q\n  got:  %q\n' "$*" "$want" "$got"
        failures=$((failures + 1))
    fi
}

expect compute com
expect $'--help\n--version' --
expect --topography compute --topo
expect --format report --for
expect $'--from\n--format' report --f
expect $'--json' compute --js
expect '' batch --js                                         # compute's alone
expect $'html\nmd\nsvg' report --format ''
expect choices report --picture c
expect Hills compute --topography H
# An item's text comes quoted for the shell: it is one word, "<" and ">" no redirections.
expect 'Mountains\ \>\ 900m' compute --topography M
expect 'Isolated\ structure\ \>\ neighbors' compute --location 2 --location I
# Every index and every text, each read back by the shell as the item's text.
construction=$(complete_words compute --construction '')
words=()
while read -r candidate; do eval "words+=($candidate)"; done <<< "$construction"
want=(0 1 2 3 4 5 6 'Still, non metal roof' 'Concrete, metal roof' 'Steel covered concrete, metal roof'
      'Masonry, roof not metal' 'Wood, roof not metal' 'Wood or concrete, with metal roof' 'Any structure with straw roof')
if [[ "${words[*]}" != "${want[*]}" || ${#words[@]} != ${#want[@]} ]]; then
    printf 'FAIL: --construction <Tab> gives %q\n' "$construction"
    failures=$((failures + 1))
fi
expect '' compute --height ''                                # a number: nothing to offer

# Files, for --from and for batch's input.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/site one.lrisk" "$folder/rows.csv"
expect "$folder/site one.lrisk" compute --from "$folder/site"
expect "$folder/rows.csv" batch "$folder/ro"

if (( failures > 0 )); then
    echo "$failures failures"
    exit 1
fi
echo "completion: every answer as expected"
