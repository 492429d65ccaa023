#!/bin/bash
# The commands are listed once in the code, as the cases of the switch in oblicz
# (notacja.cpp). Every other place that lists them must list exactly that set; a stale one
# fails here, named with the commands it lacks or has too many.
# Usage: commands.sh SOURCES-DIR
set -u
cd "$1" || exit 1
failed=0

# The characters of standard input, one a line, sorted and without repeats.
chars() { LC_ALL=C fold -w1 | LC_ALL=C sort -u | grep -v '^ *$'; }

commands=$(grep -oE "^ +case '.':" notacja.cpp | cut -d"'" -f2 | chars)
[ "$(wc -l <<<"$commands")" -ge 12 ] || { echo "FAIL: found only these cases in notacja.cpp: $commands"; exit 1; }

# check PLACE GOT [EXCEPT]: GOT must hold every command but those in EXCEPT, and nothing else.
check() {
    local want got missing extra
    want=$(tr -d "${3:-}" <<<"$commands" | chars)
    got=$(chars <<<"$2")
    missing=$(LC_ALL=C comm -23 <(echo "$want") <(echo "$got") | tr '\n' ' ')
    extra=$(LC_ALL=C comm -13 <(echo "$want") <(echo "$got") | tr '\n' ' ')
    if [ -n "$missing$extra" ]; then
        echo "FAIL: $1:${missing:+ lacks $missing}${extra:+ lists what is no command: $extra}"
        failed=1
    fi
}

# The section of a manual page from its heading to the next, with \- as -.
section() { sed -n "/^\\.SH $2\$/,/^\\.SH /p" "$1" | sed 's/\\-/-/g; s/\\&//g'; }
# The commands a manual page's section names in bold: the .B or .BR lines of one character.
bold() { awk '$1 == ".B" || $1 == ".BR" { if (length($2) == 1) printf "%s", $2 }'; }
# The commands a manual page's command list heads its items with.
items() { awk 'tp && $1 == ".B" { printf "%s", $2 } { tp = $1 == ".TP" }'; }

check "README.md, the table of commands" \
    "$(sed -n '/^## Commands/,/^## /p' README.md | grep -oE '^\| `[^`]`' | cut -c4 | tr -d '\n')"
check "rpn.1, COMMANDS" "$(section rpn.1 COMMANDS | items)"
check "rpn.1, DIAGNOSTICS" "$(section rpn.1 DIAGNOSTICS | bold)" q
check "rpn.pl.1, POLECENIA" "$(section rpn.pl.1 POLECENIA | items)"
check "rpn.pl.1, DIAGNOSTYKA" "$(section rpn.pl.1 DIAGNOSTYKA | bold)" q
check "CMakeLists.txt, the package description" "$(grep -o 'Its commands: [^"]*' CMakeLists.txt | cut -d: -f2)"
check "tests/fuzz.dict" "$(grep -oE '^[a-z_]+="[^"\\0-9]"$' tests/fuzz.dict | cut -d'"' -f2 | tr -d ' \n')"
check "tests/huge.cpp, the commands kept out of the noise" \
    "$(grep -oE 'const std::string commands = "[^"]*"' tests/huge.cpp | cut -d'"' -f2)"
# A q would end these before their end, so they hold every command but q.
check "tests/faults.cpp, the session that uses every command" \
    "$(sed -n '/^const char \*const session/,/;$/p' tests/faults.cpp | grep -oE '"[^"]*"' | tr -d '"0-9')" q
check "bench/run.sh, the mixed workload" \
    "$(grep 'mixed\.rpn"$' bench/run.sh | grep -oE '(print|\)) "[^"]*"' | cut -d'"' -f2 | tr -d '0-9')" q

[ "$failed" = 0 ] || exit 1
echo "every place lists the commands of notacja.cpp: $(tr -d '\n' <<<"$commands")"
