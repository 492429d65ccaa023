#!/bin/bash
# The manual pages, English and Polish.
# Usage: manpage.sh lint SOURCES-DIR PAGE...
#          each page names the project's version, renders for a terminal without a warning
#          from groff (its input read through preconv, as the Polish page is UTF-8) and from
#          mandoc, quotes every message and listing text of the calculator byte for byte, in
#          plain ASCII, and at 64 to 80 columns keeps each typed example on one line and,
#          in the Polish page, splits no word;
#        manpage.sh show ENGLISH POLISH
#          man finds both pages under their languages and shows the Polish letters right
#          in a UTF-8 locale.
set -u
mode=$1
shift
skip() { echo "SKIPPED: $1"; exit 77; }
fail() { echo "FAIL: $1"; exit 1; }

if [ "$mode" = lint ]; then
    sources=$1
    shift
    # The texts as the calculator writes them: its messages, its listings' headings and the
    # result report, up to the first escape or format.
    texts=$(grep -ohE '"(Blad: |Zawartosc |Wynik rownania: |blad )[^"\\%]*' "$sources"/notacja.cpp \
        "$sources"/funkcje.cpp | cut -c2- | sort -u)
    [ "$(wc -l <<<"$texts")" -ge 12 ] || fail "found only these texts in the sources: $texts"
    version=$(sed -n 's/^project(rpn VERSION \([0-9.]*\).*/\1/p' "$sources/CMakeLists.txt")
    ran=0
    for page in "$@"; do
        grep -q "^\.TH RPN 1 [0-9-]* \"rpn $version\" " "$page" || fail "$page is not dated for rpn $version"
        # The reader sees a space where an unbreakable one (\~, or \ and a space) keeps a quoted
        # text on one line, and nothing where \% keeps a word whole.
        source=$(sed 's/\\[~ ]/ /g; s/\\%//g' "$page")
        while IFS= read -r text; do
            grep -qF -- "$text" <<<"$source" || fail "$page does not quote \"$text\""
        done <<<"$texts"
        if command -v groff >/dev/null; then
            out=$(groff -k -Tutf8 -man -ww -z "$page" 2>&1)
            [ -z "$out" ] || fail "groff warns on $page: $out"
            for width in 64 72 80; do
                # As a reader sees it, with the minus sign as the - that is typed.
                shown=$(groff -k -Tutf8 -man -rLL=${width}n -P-cbou "$page" 2>/dev/null | sed 's/−/-/g')
                # The hyphen groff adds where it splits a word.
                split=$(grep -n '‐$' <<<"$shown") &&
                    [ "$(basename "$page")" = rpn.pl.1 ] && fail "$page splits a word at $width columns: $split"
                for example in '10 4 -' '-7 2 /' '3 -5' '2147483647 1 +' '-2147483648 -1 /' '3 12+' '5 3 -q' \
                    '1.5 2 +' 'Zawartosc stosu: 3 20' 'Zawartosc zapisanego stosu: 20 5'; do
                    grep -qF -- "$example" <<<"$shown" ||
                        fail "$page breaks the example \"$example\" across lines at $width columns"
                done
            done
            ran=1
        fi
        if command -v mandoc >/dev/null; then
            # mandoc's style check counts a Polish letter as the 9 bytes of its escape, so a
            # line of Polish prose passes "longer than 80 bytes" at 40 letters: the Polish page
            # is held to mandoc's warnings and errors, the English one to its style too.
            level=style
            LC_ALL=C grep -q '[^ -~]' "$page" && level=warning
            out=$(mandoc -T lint -W "$level" "$page" 2>&1)
            [ -z "$out" ] || fail "mandoc warns on $page: $out"
            ran=1
        fi
    done
    [ "$ran" = 1 ] || skip "neither groff nor mandoc is installed (apt-get install groff mandoc)"
    echo "the manual pages render cleanly and quote the calculator's texts as it writes them"
    exit 0
fi

command -v man >/dev/null || skip "man is not installed (apt-get install man-db)"
locale -a 2>/dev/null | grep -qiE '^c\.utf-?8$' || skip "no C.UTF-8 locale"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/man1" "$dir/pl/man1"
cp "$1" "$dir/man1/rpn.1"
cp "$2" "$dir/pl/man1/rpn.1"
show() { MANPATH=$dir LC_ALL=C.UTF-8 MANWIDTH=80 man "$@" rpn 2>&1; }
english=$(show -L en)
grep -q '^NAME$' <<<"$english" || fail "man -L en shows: $english"
polish=$(show -L pl)
for word in 'SKŁADNIA' 'Zastępuje' 'ŚRODOWISKO' 'pożegnalny' 'Blad: Za malo liczb na stosie!'; do
    grep -qF "$word" <<<"$polish" || fail "man -L pl does not show \"$word\": $polish"
done
echo "man shows both pages, the Polish one with its letters"
