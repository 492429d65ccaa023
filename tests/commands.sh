#!/bin/bash
# The commands are listed once in the code, as the cases of the switch in oblicz
# (notacja.cpp); the tests take their set from there. What users read lists them again: the
# README, the Windows README and both manual pages. Each must list exactly that set, and where
# it says per command or per message what happens, it must say what the calculator does:
# which messages a command writes when it cannot run, which commands report a result, which
# store a number. Those facts are asked of the built calculator itself. A stale place fails
# here, named with what it lacks or has too many.
# Usage: commands.sh SOURCES-DIR RPN
set -uf # the commands * and ? are no patterns
cd "$1" || exit 1
rpn=$2
failed=0
quiet=$(mktemp -d)
trap 'rm -rf "$quiet"' EXIT
ln -s /bin/true "$quiet/clear"

# The characters of standard input, one a line, sorted and without repeats.
chars() { LC_ALL=C fold -w1 | LC_ALL=C sort -u | grep -v '^ *$'; }

commands=$(grep -oE "^ +case '.':" notacja.cpp | cut -d"'" -f2 | chars)
[ "$(wc -l <<<"$commands")" -ge 12 ] || { echo "FAIL: found only these cases in notacja.cpp: $commands"; exit 1; }

# What the calculator writes for the input $1, in $answered[$1]: each input is run once.
declare -A answered
answer() {
    [ -n "${answered[$1]+set}" ] || answered[$1]=$(printf '%s' "$1" | PATH="$quiet:$PATH" "$rpn" 2>&1)
}
# Whether what it writes for $1 has a line that starts with $2. Without a process of its own:
# the script asks it about two hundred times.
writes() {
    answer "$1"
    [[ $'\n'${answered[$1]} == *$'\n'"$2"* ]]
}
# The messages of the command $1 when it cannot run: on an empty stack, over one number, over a
# zero, over two numbers, over a number and a zero. One a line, sorted.
declare -A refusals reports stores
for c in $commands; do
    for input in "$c" "1 $c" "0 $c" "1 2 $c" "1 0 $c"; do answer "$input"; done
    refusals[$c]=$(for input in "$c" "1 $c" "0 $c" "1 2 $c" "1 0 $c"; do echo "${answered[$input]}"; done |
        grep -o '^Blad: .*' | LC_ALL=C sort -u)
    { writes "1 $c" 'Wynik rownania' || writes "1 2 $c" 'Wynik rownania'; } && reports[$c]=1
    # A command stores a number when, after it, the two stacks hold more than the one number.
    # The refused number marks where the listings of the stacks begin.
    answer "1 $c 99999999999 ? w"
    listed=$(echo "${answered["1 $c 99999999999 ? w"]}" | sed -n '/^Blad: Liczba poza zakresem!$/,$p' |
        grep -oE '^Zawartosc (zapisanego )?stosu: .*' | cut -d: -f2 | wc -w)
    [ "$listed" -gt 1 ] && stores[$c]=1
done
# What each command needs to run, as the calculator shows it: nothing, one number, two, exactly
# one, or one saved; and whether it refuses a 0 on top where it takes two.
refuses() { writes "$1" 'Blad: '; }
declare -A needs
for c in $commands; do
    if ! refuses "$c"; then
        needs[$c]=nothing
    elif refuses "1 $c" && ! refuses "1 s $c"; then
        needs[$c]=saved
    elif refuses "1 $c"; then
        needs[$c]=two
    elif refuses "1 2 $c"; then
        needs[$c]=exactly
    else
        needs[$c]=one
    fi
    refuses "1 0 $c" && ! refuses "1 2 $c" && needs[$c]+=", a top not 0"
done
[ -n "${refusals[+]:-}" ] && [ -n "${reports[+]:-}" ] ||
    { echo "FAIL: the calculator at $rpn does not answer as a calculator"; exit 1; }
# The commands for which $1 holds, with the message $2 where it is given: one a line.
which() {
    local c
    for c in $commands; do
        case $1 in
        refuses) [[ $'\n'${refusals[$c]}$'\n' == *$'\n'"$2"$'\n'* ]] && echo "$c" ;;
        reports) [ -n "${reports[$c]:-}" ] && echo "$c" ;;
        stores) [ -n "${stores[$c]:-}" ] && echo "$c" ;;
        esac
    done
}

# check PLACE GOT [WANT]: GOT must hold the commands of WANT (by default all of them), and
# nothing else.
check() {
    local want got missing extra
    want=$(chars <<<"${3-$commands}")
    got=$(chars <<<"$2")
    missing=$(LC_ALL=C comm -23 <(echo "$want") <(echo "$got") | tr '\n' ' ')
    extra=$(LC_ALL=C comm -13 <(echo "$want") <(echo "$got") | tr '\n' ' ')
    if [ -n "$missing$extra" ]; then
        echo "FAIL: $1:${missing:+ lacks $missing}${extra:+ names wrongly $extra}"
        failed=1
    fi
}
# check_lines PLACE GOT WANT: the same for lines of text, such as messages.
check_lines() {
    local missing extra
    missing=$(LC_ALL=C comm -23 <(LC_ALL=C sort -u <<<"$3") <(LC_ALL=C sort -u <<<"$2") | tr '\n' '|')
    extra=$(LC_ALL=C comm -13 <(LC_ALL=C sort -u <<<"$3") <(LC_ALL=C sort -u <<<"$2") | tr '\n' '|')
    if [ -n "$missing$extra" ]; then
        echo "FAIL: $1:${missing:+ lacks |$missing}${extra:+ names wrongly |$extra}"
        failed=1
    fi
}

# The section of a manual page from its heading to the next, with \- as - and without \&.
section() { sed -n "/^\\.SH $2\$/,/^\\.SH /p" "$1" | sed 's/\\-/-/g; s/\\&//g'; }
# The commands a piece of a manual page names in bold: the .B or .BR lines of one character,
# and \fBx\fP within a line.
bold() {
    awk '$1 == ".B" || $1 == ".BR" { if (length($2) == 1) printf "%s", $2; next }
         { while (match($0, /\\fB.\\f[PR]/)) { printf "%s", substr($0, RSTART + 3, 1); $0 = substr($0, RSTART + RLENGTH) } }'
}
# The commands a manual page's command list heads its items with.
items() { awk 'tp && $1 == ".B" { printf "%s", $2 } { tp = $1 == ".TP" }'; }
# Each item of a page's diagnostics, checked on its own: the commands it names must be those
# that write its message, or for running out of memory, those that store a number.
diagnostics() { # PAGE SECTION
    local text message body want
    text=$(section "$1" "$2")
    while IFS= read -r message; do
        body=$(awk -v m=".B \"$message\"" '$0 == m { on = 1; next } on && /^\.(TP|SH)/ { exit } on' <<<"$text")
        case $message in
        'Blad: Brak pamieci!') want=$(which stores) ;;
        *) want=$(which refuses "$message") ;;
        esac
        check "$1, $2, the item \"$message\"" "$(bold <<<"$body")" "$want"
    done < <(grep -oE '^\.B "Blad: [^"]*"' <<<"$text" | cut -d'"' -f2)
    # Every message a command writes has its item.
    check_lines "$1, $2, the messages" "$(grep -oE '^\.B "Blad: [^"]*"' <<<"$text" | cut -d'"' -f2)" \
        "$(printf '%s\n' "${refusals[@]}" "Blad: Liczba poza zakresem!" "Blad: Brak pamieci!" | grep .)"
}

# check_needs PLACE COMMAND TEXT: the words of a document on what the command needs, in English
# or Polish, such as "Needs at least two numbers, and the top must not be 0", say what it needs.
check_needs() {
    local said
    case $3 in
    *'exactly one'* | *'dokładnie jednej'*) said=exactly ;;
    *saved* | *zapisanej* | *zapisanych*) said=saved ;;
    *two* | *dwóch*) said=two ;;
    *one* | *jednej* | *'nie może być pusty'*) said=one ;;
    *) said=nothing ;;
    esac
    case $3 in *' not 0'* | *'not be 0'* | *zerem*) said+=", a top not 0" ;; esac
    if [ "$said" != "${needs[$2]}" ]; then
        echo "FAIL: $1: $2 needs ${needs[$2]}, but the text says: ${3:-nothing}"
        failed=1
    fi
}
# The words on what each command of a manual page's list needs: its item's sentence that
# starts with Needs or Wymaga, or says which stack "nie może być pusty", one a line as "c text".
page_needs() {
    awk 'tp && $1 == ".B" { c = $2; text[c] = ""; order[++n] = c; tp = 0; next }
         { tp = $1 == ".TP" }
         /^\.(TP|PP|SH|IP)/ { c = ""; next }
         c != "" { sub(/^\.[A-Z]+ /, ""); text[c] = text[c] " " $0 }
         END { for (i = 1; i <= n; i++) print order[i], text[order[i]] }' |
        sed 's/\\f[BIPR]//g; s/\\~/ /g; s/\\-/-/g' |
        sed -E 's/^(.) .*((Needs|Wymaga|Stos [^.]*nie może być pusty)[^.]*)\..*$/\1 \2/; t; s/^(.) .*$/\1 /'
}

# README.md: the table of commands, the messages of each row, and the commands that report.
table=$(sed -n '/^## Commands/,/^## /p' README.md | grep -E '^\| `[^`]` ')
check "README.md, the table of commands" "$(cut -c4 <<<"$table" | tr -d '\n')"
while IFS= read -r row; do
    c=${row:3:1}
    check_lines "README.md, the messages in the row of $c" "$(grep -oE '`Blad: [^`]*`' <<<"$row" | tr -d '`')" \
        "${refusals[$c]:-}"
done <<<"$table"
while IFS= read -r row; do
    check_needs "README.md, the row of ${row:3:1}" "${row:3:1}" "$(cut -d'|' -f4 <<<"$row")"
done <<<"$table"
check "README.md, the arithmetic commands that report a result" \
    "$(grep -oE 'When an arithmetic command \(`[^`]*`\)' README.md | cut -d'`' -f2 | tr -d ' ')" "$(which reports)"

check "README.windows.txt, the commands" \
    "$(sed -n '/^The commands$/,/^The traps$/p' README.windows.txt | grep -oE '^  [^ ]   ' | tr -d ' \n')"

# The Windows README's list: an entry starts with the command, its text runs on indented.
while read -r c text; do
    check_needs "README.windows.txt, the commands, $c" "$c" "$(grep -oE 'Needs [^.]*' <<<"$text")"
done < <(sed -n '/^The commands$/,/^The traps$/p' README.windows.txt | tr -d '\r' |
    awk '/^  [^ ]   / { if (c != "") print c, text; c = substr($0, 3, 1); text = substr($0, 4); next }
         /^      / && c != "" { text = text " " $0; next }
         c != "" { print c, text; c = "" }')
for page in rpn.1:COMMANDS rpn.pl.1:POLECENIA; do
    while read -r c text; do
        check_needs "${page%:*}, ${page#*:}, $c" "$c" "$text"
    done < <(section "${page%:*}" "${page#*:}" | page_needs)
done
check "rpn.1, COMMANDS" "$(section rpn.1 COMMANDS | items)"
diagnostics rpn.1 DIAGNOSTICS
check "rpn.pl.1, POLECENIA" "$(section rpn.pl.1 POLECENIA | items)"
diagnostics rpn.pl.1 DIAGNOSTYKA
# The commands a page's description names in bold in the paragraph that leads to the result
# report's line: those that report a result.
reporting() { # PAGE SECTION
    section "$1" "$2" | awk '$1 == ".PP" { led = this; this = ""; next }
                             /^Wynik rownania: / { printf "%s", led; exit }
                             { this = this $0 "\n" }' | bold
}
check "rpn.1, DESCRIPTION, the commands that report a result" "$(reporting rpn.1 DESCRIPTION)" "$(which reports)"
check "rpn.pl.1, OPIS, the commands that report a result" "$(reporting rpn.pl.1 OPIS)" "$(which reports)"

[ "$failed" = 0 ] || exit 1
echo "README.md, README.windows.txt, rpn.1 and rpn.pl.1 list the commands of notacja.cpp, and say what they do" \
    "as the calculator does: $(tr -d '\n' <<<"$commands")"
