#!/usr/bin/env bash
# The built manual: mandoc's lint finds nothing, the sections come in the usual order,
# and no placeholder of the generated lists is left unfilled.
#   manual_test.sh PAGE
set -u
page=$1
fail() { echo "manual_test: $*" >&2; exit 1; }

[ -s "$page" ] || fail "no manual at $page"
lint=$(mandoc -Tlint -W warning "$page" 2>&1)
[ -z "$lint" ] || fail "mandoc -Tlint -W warning reports:"$'\n'"$lint"

sections=$(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$page" | paste -sd,)
expected="NAME,SYNOPSIS,DESCRIPTION,COMMANDS,OPTIONS,STATION FILES,KEYS,ENVIRONMENT,FILES,EXIT STATUS,EXAMPLES,SEE ALSO"
[ "$sections" = "$expected" ] || fail "sections are $sections, expected $expected"

left=$(grep -n '@[A-Z_]*@' "$page")
[ -z "$left" ] || fail "unfilled placeholders:"$'\n'"$left"
echo "manual_test: $page is lint-clean with its $(echo "$expected" | tr , '\n' | wc -l) sections in order"
