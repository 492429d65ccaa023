#!/bin/bash
# The manual pages, English and Polish, each one source for two renderings: as man shows it,
# the page of rpn on Unix; with groff's -rWIN=1, the page of rpn.exe that the Windows zip ships.
# Usage: manpage.sh lint SOURCES-DIR PAGE...
#          each page is dated and named as the top entry of SOURCES-DIR/changelog, renders for a terminal without a warning
#          from groff (its input read through preconv, as the Polish page is UTF-8), in both
#          renderings, and from mandoc, quotes every message and listing text of the calculator
#          byte for byte, in plain ASCII, and at 64 to 80 columns keeps each typed example on
#          one line and, in the Polish page, splits no word. In both renderings, at every width
#          from 50 to 100 columns: no key name and no quotation is split across lines, no "see"
#          or "zob." is parted from what it points to, no line ends on a hyphen after an opening
#          parenthesis or quote, no sentence starts with the program's name in lower case, and no line of the Polish page ends on a one-letter word or
#          parts "1 i 7" after its first number; at 64 columns no line passes the margin. Each
#          rendering spells keys as its system's users do (Ctrl-C on Unix, Ctrl+C on Windows);
#          the Windows one calls the program rpn.exe and names nothing that only Unix has.
#        manpage.sh show ENGLISH POLISH
#          man finds both pages under their languages and shows the Polish letters right
#          in a UTF-8 locale.
set -u
mode=$1
shift
skip() { echo "SKIPPED: $1"; exit 77; }
fail() { echo "FAIL: $1"; exit 1; }

# The page at every width from 50 to 100 columns, as lines of width, line number and text,
# tab-separated, with the minus sign as the - that is typed. groff renders all the widths in
# one run, a third of the time of a run each: every copy of the page sets its own line length,
# and its header line starts it. Further arguments go to groff.
widths() {
    local page=$1 width
    shift
    for width in $(seq 50 100); do
        echo ".nr LL ${width}n"
        cat "$page"
    done | groff -Kutf8 -man -Tutf8 -P-cbou "$@" 2>/dev/null | sed 's/−/-/g' |
        awk -v OFS='\t' '/^RPN\(1\) / { width = width ? width + 1 : 50; n = 0 } { print width, ++n, $0 }'
}

# The same from mandoc, which some systems' man uses: it takes no registers, so only the Unix page.
mandoc_widths() {
    local width
    for width in $(seq 50 100); do
        echo "@width $width"
        mandoc -T utf8 -O width="$width" "$1"
    done | LC_ALL=C.UTF-8 col -bx | sed 's/−/-/g' |
        awk -v OFS='\t' '/^@width / { width = $2; n = 0; next } { print width, ++n, $0 }'
}

# layout NAME POLISH EXAMPLES < WIDTHS: names the lines of a rendering (from widths) that split a
# key name or a quotation across lines, that end on a "see" or "zob." whose target is on the
# next, that start a sentence with the program's name (which reads as a missing capital), that
# end on a hyphen after an opening parenthesis or quote, that pass the margin at 64 columns, or, when POLISH is 1, that end on a one-letter word (the lines
# of the examples, in the file EXAMPLES, may) or on a number that the next line joins to another.
layout() {
    awk -F'\t' -v name="$1" -v polish="$2" -v examples="$3" '
        BEGIN {
            nkeys = split("Ctrl-C|Ctrl-D|Ctrl-U|Ctrl-W|Ctrl-Z|Ctrl-\\|Ctrl+C|Ctrl+Z|Ctrl+Break|" \
                          "Page Up|Page Down|Backspace|Delete|Enter|Home|End|F5|F7", keys, "|")
            while ((getline line <examples) > 0) {
                sub(/^ +/, "", line)
                sub(/ +$/, "", line)
                example[line] = 1
            }
        }
        function chars(s) { return length(s) - gsub(/[\200-\277]/, "", s) }
        function bad(what) {
            if (++failed <= 20)
                printf "%s at %d columns, line %d: %s\n", name, $1, $2, what
        }
        $1 != width { width = $1; prev = "" }
        {
            text = $3
            sub(/ +$/, "", text)
            if (gsub(/“|„/, "&", text) > gsub(/”/, "&", text))
                bad("a quotation goes on to the next line: " text)
            if (width == 64 && chars(text) > 64)
                bad("past the margin: " text)
            bare = text
            sub(/^ +/, "", bare)
            if (polish && text ~ /[^ ] +[aiouwzAIOUWZ]$/ && !(bare in example))
                bad("ends on a one-letter word: " text)
            # "1 i 7" is read as one: a lone digit must not end a line whose next starts with "i 7".
            if (polish && prev ~ /(^| )-?[0-9]$/ && bare ~ /^[aiouwz] -?[0-9]/ && !(bare in example))
                bad("parts a number from the word that joins it to the next: " prev " / " bare)
            if (text ~ /(^|[ (])(see|zob\.)$/)
                bad("parts a cross-reference from its target: " text)
            # groff may break a word after a \% that stands inside it, as after an opening
            # parenthesis or quote, and adds a hyphen there that no word has.
            if (text ~ /(\(|“|„)‐$/)
                bad("a hyphen after an opening parenthesis or quote: " text)
            # A sentence starts after . ! or ?, and where a paragraph of the body starts: after an
            # empty line or a heading, which is not indented. The lines of NAME and SYNOPSIS,
            # which start with the name, and the footer, which is not indented, are no sentences.
            prog = "rpn(\\.exe)?([^-_.a-zA-Z0-9]|$)"
            if (text ~ ("[.!?] +" prog) ||
                (prev ~ /[.!?]$/ || prev !~ /^ /) && text ~ ("^ +" prog) && text !~ /^ +rpn(\.exe)?( - .*)?$/ &&
                !(bare in example))
                bad("starts a sentence with the name in lower case: " text)
            # Joined as the reader reads it: across a space, or a hyphen or plus that is typed
            # (Ctrl-, Ctrl+), or the hyphen groff adds where it splits a word (U+2010, three bytes).
            tail = prev
            sep = " "
            if (tail ~ /‐$/) {
                tail = substr(tail, 1, length(tail) - 3)
                sep = ""
            } else if (tail ~ /[-+]$/)
                sep = ""
            joined = tail sep bare
            for (k = 1; prev != "" && k <= nkeys; k++)
                for (from = 1; (i = index(substr(joined, from), keys[k])) > 0; from += i)
                    if (from + i - 1 <= length(tail) && from + i - 1 + length(keys[k]) > length(tail) + 1)
                        bad("splits \"" keys[k] "\": " prev " / " bare)
            prev = text
        }
        END {
            if (failed > 20)
                printf "%s: %d more like these\n", name, failed - 20
            exit failed > 0
        }'
}

# What is true on Unix alone, which the Windows rendering must not say: the clear run through
# sh and found on PATH, its recipes, signals and job control, the terminal and its keys.
unix_only='\bclear\b|sh\(1\)|\bbash\b|/bin/|\bPATH\b|\bTERM\b|~/|mkdir|\bman\b|rlwrap|SIG[A-Z]|\bfg\b|cron|env -i'
unix_only+='|\bnohup\b|terminal|Page Up|ESC \[|\bF7\b|4095|scrollback|przewijania'

if [ "$mode" = lint ]; then
    sources=$1
    shift
    # The texts as the calculator writes them: its messages, its listings' headings and the
    # result report, up to the first escape or format.
    texts=$(grep -ohE '"(Blad: |Zawartosc |Wynik rownania: |blad )[^"\\%]*' "$sources"/notacja.cpp \
        "$sources"/funkcje.cpp | cut -c2- | sort -u)
    [ "$(wc -l <<<"$texts")" -ge 12 ] || fail "found only these texts in the sources: $texts"
    # The version and date of the changelog's top entry: its first line and its signature,
    # " -- Name <address>  Sat, 12 Dec 2026 16:00:00 +0000", as YYYY-MM-DD.
    version=$(sed -n '1s/^rpn (\([^)]*\)).*/\1/p' "$sources/changelog")
    date=$(grep -m1 '^ -- ' "$sources/changelog" | awk '{
        m = index("JanFebMarAprMayJunJulAugSepOctNovDec", $(NF - 3))
        if (m) printf "%s-%02d-%02d", $(NF - 2), (m + 2) / 3, $(NF - 4) }')
    [ -n "$version" ] && [ -n "$date" ] || fail "no version or date at the top of $sources/changelog"
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
    ran=0
    for page in "$@"; do
        grep -qF ".TH RPN 1 $date \"rpn $version\" " "$page" || fail "$page is not dated $date for rpn $version"
        # The reader sees a space where an unbreakable one (\~, or \ and a space) keeps a quoted
        # text on one line, and nothing where \% keeps a word whole.
        source=$(sed 's/\\[~ ]/ /g; s/\\%//g' "$page")
        while IFS= read -r text; do
            grep -qF -- "$text" <<<"$source" || fail "$page does not quote \"$text\""
        done <<<"$texts"
        polish=0
        [ "$(basename "$page")" = rpn.pl.1 ] && polish=1
        # The lines of the examples as shown, which may end on anything.
        sed -n '/^\.EX/,/^\.EE/{/^\./d;s/\\-/-/g;s/\\e/\\/g;s/\\(aq/'"'"'/g;s/\\f[BIRP]//g;p}' "$page" >"$dir/examples"
        # Every width of both renderings, and of mandoc's, side by side on the two cores.
        if command -v groff >/dev/null; then
            widths "$page" >"$dir/unix" &
            widths "$page" -rWIN=1 >"$dir/windows" &
        fi
        if command -v mandoc >/dev/null && command -v col >/dev/null; then
            mandoc_widths "$page" >"$dir/mandoc" &
        fi
        wait
        if command -v groff >/dev/null; then
            out=$(groff -k -Tutf8 -man -ww -z "$page" 2>&1; groff -k -Tutf8 -man -ww -z -rWIN=1 "$page" 2>&1)
            [ -z "$out" ] || fail "groff warns on $page: $out"
            for width in 64 72 80; do
                # As a reader sees it, with the minus sign as the - that is typed.
                shown=$(groff -k -Tutf8 -man -rLL=${width}n -P-cbou "$page" 2>/dev/null | sed 's/−/-/g')
                # The hyphen groff adds where it splits a word.
                split=$(grep -n '‐$' <<<"$shown") &&
                    [ "$(basename "$page")" = rpn.pl.1 ] && fail "$page splits a word at $width columns: $split"
                # Those of the examples that the page gives, whole on a line.
                joined=$(tr -s ' \n' ' ' <<<"$shown")
                for example in '10 4 -' '-7 2 /' '3 -5' '5 -3 -' '2147483647 1 +' '12 4 - 3 5 + *' '2 3 + # 4 5 *' \
                    '3 12+' '5 3 -q' '1.5 2 +' '1,5 2 +' 'Zawartosc stosu: 3 20' 'Zawartosc zapisanego stosu: 20 5'; do
                    [[ $joined == *"$example"* ]] || continue
                    [[ $shown == *"$example"* ]] ||
                        fail "$page breaks the example \"$example\" across lines at $width columns"
                done
            done
            # One run for all widths must break the lines as a run for each width does.
            diff <(awk -F'\t' '$1 == 80 { print $3 }' "$dir/unix" | grep -v '^RPN(1)\|^ *$\|^rpn ' | tr -s ' ') \
                <(groff -k -man -Tutf8 -P-cbou -rLL=80n "$page" 2>/dev/null | sed 's/−/-/g' |
                    grep -v '^RPN(1)\|^ *$\|^rpn ' | tr -s ' ') >/dev/null ||
                fail "$page: groff breaks the lines otherwise when it renders all widths in one run"
            layout "$page" "$polish" "$dir/examples" <"$dir/unix" || exit 1
            layout "$page for Windows" "$polish" "$dir/examples" <"$dir/windows" || exit 1
            # Each rendering is of its own system; the Windows one at the width of the zip's.
            found=$(awk -F'\t' '$1 == 80 { print $2 ": " $3 }' "$dir/unix" | grep -E 'rpn\.exe|cmd\.exe|\bcls\b|0x1A') &&
                fail "$page names Windows in the Unix rendering: $found"
            shown=$(groff -k -man -Tutf8 -P-cbou -rLL=78n -rWIN=1 "$page" 2>/dev/null | sed 's/−/-/g')
            for word in 'rpn\.exe' '\bcls\b'; do
                grep -q "$word" <<<"$shown" || fail "$page with -rWIN=1 does not describe rpn.exe: $shown"
            done
            # Read as a reader reads it, across the ends of lines, without the header and footer.
            prose=$(grep -vE '^(RPN\(1\) |rpn [0-9.]+(~[A-Za-z0-9]+)? )' <<<"$shown" | tr '\n' ' ' | tr -s ' ')
            found=$(grep -oE ".{0,30}($unix_only).{0,30}" <<<"$prose") &&
                fail "$page for Windows says what only Unix has: $found"
            found=$(grep -oE '.{0,30}Ctrl-.{0,30}' <<<"$prose") &&
                fail "$page for Windows spells a key as on Unix, not Ctrl+C: $found"
            # The program's name there is rpn.exe; "rpn:" starts its lines on standard error, and
            # "the rpn developers" hold the copyright.
            found=$(sed 's/the rpn developers//g' <<<"$prose" | grep -oE '.{0,30}\brpn\b([^.:]|$).{0,30}') &&
                fail "$page for Windows calls the program rpn, not rpn.exe: $found"
            found=$(awk -F'\t' '$1 == 80 { print $2 ": " $3 }' "$dir/unix" | grep -E 'Ctrl\+') &&
                fail "$page spells a key as on Windows in the Unix rendering: $found"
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
            if command -v col >/dev/null; then
                layout "$page under mandoc" "$polish" "$dir/examples" <"$dir/mandoc" || exit 1
            fi
            ran=1
        fi
    done
    [ "$ran" = 1 ] || skip "neither groff nor mandoc is installed (apt-get install groff mandoc)"
    echo "the manual pages render cleanly and quote the calculator's texts as it writes them"
    exit 0
fi

command -v man >/dev/null || skip "man is not installed (apt-get install man-db)"
grep -qiE '^c\.utf-?8$' <<<"$(locale -a 2>/dev/null)" || skip "no C.UTF-8 locale"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/man1" "$dir/pl/man1"
cp "$1" "$dir/man1/rpn.1"
cp "$2" "$dir/pl/man1/rpn.1"
show() { MANPATH=$dir LC_ALL=C.UTF-8 MANWIDTH=80 man "$@" rpn 2>&1; }
english=$(show -L en)
grep -q '^NAME$' <<<"$english" || fail "man -L en shows: $english"
polish=$(show -L pl)
for word in 'SKŁADNIA' 'ŚRODOWISKO' 'OSTRZEŻENIA' 'odrzucając część ułamkową' 'Stos nie może być pusty.' \
    'Blad: Za malo liczb na stosie!'; do
    grep -qF "$word" <<<"$polish" || fail "man -L pl does not show \"$word\": $polish"
done
echo "man shows both pages, the Polish one with its letters"
