#!/bin/bash
# The list of changes in the Windows zip, changelog.txt, as windows-text.cmake makes it from the
# Debian changelog: a heading per version with the date its signature writes, or "not released
# yet", then its items; none of Debian's own lines, no item that begins "Unix only:", CRLF. A
# line of a form it does not know stops it, naming the line, rather than reach the zip. And the
# project's own changelog goes through, a heading for each of its entries.
# Usage: changes.sh SOURCES-DIR
set -u
sources=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
sig=' -- rpn developers <rpn@example.org>'

# convert CHANGELOG-TEXT: makes $dir/changelog.txt of it, and prints what cmake says.
convert() {
    printf '%s' "$1" >"$dir/changelog"
    rm -f "$dir/changelog.txt"
    cmake -DIN="$dir/changelog" -DOUT="$dir/changelog.txt" -DCHANGES=ON -P "$sources/windows-text.cmake" 2>&1
}

# A semicolon and an unbalanced bracket, which CMake's lists would take apart; an entry whose only
# item is Unix's; a signature whose date is another day in UTC; an empty line between items.
output=$(convert "rpn (2.0.0~rc1) UNRELEASED; urgency=medium

  * A change; with a semicolon, and [a bracket
    that goes on.
  * Unix only: a change that rpn.exe never
    shows.
  * The last change.

$sig  Mon, 1 Feb 2027 10:00:00 +0000

rpn (1.1.0) unstable; urgency=low

  * Unix only: nothing else.

$sig  Wed, 9 Dec 2026 23:30:00 -0130

rpn (1.0.0) bookworm; urgency=medium

  * First.

  * After an empty line.

 -- Someone Else <x@example.org>  Fri, 11 Dec 2026 12:00:00 +0000
")
printf '%s\r\n' 'rpn 2.0.0~rc1 (not released yet)' '--------------------------------' '' \
    '- A change; with a semicolon, and [a bracket' '  that goes on.' '- The last change.' '' '' \
    'rpn 1.1.0 (released 2026-12-09)' '-------------------------------' '' '- Nothing that changes rpn.exe.' '' '' \
    'rpn 1.0.0 (released 2026-12-11)' '-------------------------------' '' '- First.' '- After an empty line.' \
    >"$dir/expected"
cmp -s "$dir/expected" "$dir/changelog.txt" || {
    echo "FAIL: the list of changes is not the one expected (<), its lines ended by \$ as cat -A shows them $output"
    diff <(cat -A "$dir/expected") <(cat -A "$dir/changelog.txt")
    failed=1
}

# Each changelog that stops it, and the words it stops with; \n is a line end and \t a tab.
while IFS='|' read -r text words; do
    text=${text//\\n/$'\n'} text=${text//\\t/$'\t'}
    got=$(convert "$text" | tr -s ' \n' ' ')
    [[ $got == *"$words"* && ! -f $dir/changelog.txt ]] ||
        { echo "FAIL: ${text%%$'\n'*}...: expected an error with \"$words\" and no list, got: $got"; failed=1; }
done <<ROWS
  * An item before any entry.\n\n$sig  Fri, 11 Dec 2026 12:00:00 +0000\n|changelog:1: not a line
rpn (1.0.0) unstable; urgency=medium\n\n  [ Someone ]\n  * An item.\n\n$sig  Fri, 11 Dec 2026 12:00:00 +0000\n|changelog:3: not a line
rpn (1.0.0) unstable; urgency=medium\n\n  * An item\n\tgoing on after a tab.\n\n$sig  Fri, 11 Dec 2026 12:00:00 +0000\n|changelog:4: not a line
rpn (1.0.0) unstable; urgency=medium\n    Going on from no item.\n\n$sig  Fri, 11 Dec 2026 12:00:00 +0000\n|changelog:2: not a line
rpn (1.0.0) unstable; urgency=medium\n\n  * An item.\n\n$sig\n|changelog:5: not a line
rpn (1.0.0) unstable; urgency=medium\n\n  * An item.\n\n$sig  Fri, 11 Dek 2026 12:00:00 +0000\n|changelog:5: no month 'Dek'
rpn (1.0.0) unstable; urgency=medium\n\n  * An item.\n|the last one without a signature
rpn (1.0.0) unstable; urgency=medium\n\n  * An item.\n\n$sig  Fri, 11 Dec 2026 12:00:00 +0000\n\nrpn (0.9.0) unstable; urgency=medium\n|the last one without a signature
rpn (1.0.0) unstable; urgency=medium\nrpn (0.9.0) unstable; urgency=medium\n\n  * An item.\n\n$sig  Fri, 11 Dec 2026 12:00:00 +0000\n|changelog:2: not a line
\n|no entry
ROWS

# The project's changelog: every entry, newest first, and not one line of Debian's format.
convert "$(cat "$sources/changelog")" >/dev/null
[ -f "$dir/changelog.txt" ] || { echo "FAIL: the project's changelog: $(convert "$(cat "$sources/changelog")")"; exit 1; }
headings=$(tr -d '\r' <"$dir/changelog.txt" | sed -n 's/^rpn \([^ ]*\) (\(released [0-9-]*\|not released yet\))$/\1/p')
versions=$(sed -n 's/^rpn (\([^)]*\)) .*/\1/p' "$sources/changelog")
[ "$headings" = "$versions" ] || { echo "FAIL: the project's changelog has the versions" $versions "but its list the headings" $headings; failed=1; }

[ "$failed" = 0 ] && echo "changelog.txt: a heading per version, its items, no Debian line and no Unix item; unknown lines stop it"
exit "$failed"
