#!/bin/bash
# rpn.exe for Windows: cross-built with MinGW-w64 and run under wine.
# - rpn.exe needs no DLL but those every Windows has;
# - the zip comes out the same to the byte from two builds, and holds what it should;
# - every version it states, rpn.exe's version resource among them, is that of its changelog,
#   and the resource flags a version that is not a release, and only such a one, as a pre-release;
# - every end-to-end row of the Unix build's table, byte for byte, with the rows for Ctrl-Z
#   as Windows has it (the table's own program runs rpn.exe through RPN_BINARY), every example
#   of the Windows README, and its commands for cmd.exe and the pages', run by Wine's cmd.exe;
# - the documents in the zip: written for Windows, in encodings that Notepad and the console show,
#   the list of changes without the Debian changelog's own lines;
# - the exit status and message when standard output or input fails, and a file left past the q;
# - sessions at wine's console in a terminal, under tmux: line editing, history and Ctrl-Z.
# The wine prefix is a folder of this script's own, and its wineserver is stopped at the end.
# Usage: tests/windows.sh UNIX-BUILD-DIR   (a build with the GoogleTest programs)
#
# What Wine cannot show, and is only reasoned about:
# - A real console: F7's list of earlier lines; Ctrl+C, which Windows' default handler answers by
#   ending the process with STATUS_CONTROL_C_EXIT, shown by cmd.exe as -1073741510 (in Wine's
#   console in a terminal, tried by hand with Wine 8.0, it ends rpn.exe and its cmd.exe at once,
#   with status 0); the form feed that cmd.exe's cls writes into a file or a pipe (Wine's writes
#   nothing).
# - PowerShell, which Wine lacks: its pipe, its single quotes and the encodings of the files it
#   writes are as Microsoft documents them.
# - A pipe in Windows' cmd.exe runs an internal command on its left, such as echo, in a cmd.exe of
#   its own, which parses it again, so a ^& reaches the second parse as a bare &; Wine's cmd.exe
#   parses it once. The README offers only double quotes, which protect a character in both
#   parses. The batch file for a file of calculations echoes each line into a file within its own
#   cmd.exe, where a for variable's & and ^ are written as they are, and pipes only rpn.exe and
#   find, which hold nothing to parse again.
# - A file both input and output, typed in cmd.exe: Wine's cmd.exe refuses it with "Sharing
#   violation." and never runs rpn.exe; the README says only that cmd.exe may refuse it itself.
#   This script starts rpn.exe on one file from bash, where its own refusal is seen.
# - MSVC: the sources are standard C++, and the layer uses only the runtime's _read, _write,
#   _lseeki64, _setmode and _get_osfhandle and three calls of the Windows API, but the build's
#   warning and hardening flags are GCC's and Clang's.
# Wine's console in a terminal: its susp character (Ctrl-Z) stops Wine itself, so the pane runs
# `stty susp undef` first; and it takes Home and End only as ESC [ H and ESC [ F.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
unix_build=$(cd "$1" && pwd)
. "$root/tests/need.sh"
. "$root/tests/agree.sh"
need x86_64-w64-mingw32-windres binutils-mingw-w64-x86-64 x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix /usr/lib/wine/wine64 wine64 groff groff tmux tmux
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
sock=rpn-wine-$$.0
trap '"$wineserver" -k 2>/dev/null; tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

build() { # FOLDER
    cmake -S "$root" -B "$1" --toolchain "$root/mingw-w64.cmake" -DRPN_WERROR=ON >/dev/null
    cmake --build "$1" -j2 >/dev/null
    (cd "$1" && cpack -G ZIP >/dev/null)
}
build "$work/first"
sleep 1
build "$work/second/in/another/folder"
exe=$work/first/rpn.exe
zip=$(cd "$work/first" && echo rpn-*-win64.zip)
cmp "$work/first/$zip" "$work/second/in/another/folder/$zip" || fail "$zip differs between two builds"
files=$(unzip -Z1 "$work/first/$zip" | sed 's|^[^/]*/||' | sort | tr '\n' ' ')
[ "$files" = "LICENSE.txt README.txt changelog.txt rpn.exe rpn.pl.txt rpn.txt " ] || fail "$zip holds: $files"
echo "$zip: the same bytes from two builds, with rpn.exe, the manuals as text and the documents"

# Every version the zip states, in its name, its README, its list of changes, the manuals' footers
# and rpn.exe's version resource (windres reads it back from the exe as it was compiled), is the
# version of the changelog it is built from; the resource's four numbers are its numbers and a 0,
# and its flags mark a version that is not a release, and only such a version, as a pre-release.
mkdir "$work/zip"
unzip -q "$work/first/$zip" -d "$work/zip"
in=$(echo "$work"/zip/*)
# resource EXE: reads its version resource back into $work/resource.rc.
resource() { x86_64-w64-mingw32-windres -i "$1" -O rc -o "$work/resource.rc" || fail "$1 has no resources"; }
value() { sed -n 's/^ *VALUE "'"$1"'", "\(.*\)"$/\1/p' "$work/resource.rc"; }
# The flags that go with a version: VS_FF_PRERELEASE (0x2) for one with a ~, none for a release,
# which windres leaves out.
flags() { [[ $1 == *~* ]] && echo 0x2 || echo 0; }
read_flags() { sed -n 's/^ *FILEFLAGS //p' "$work/resource.rc" | grep . || echo 0; }
resource "$in/rpn.exe"
numbers=$(sed -n 's/^ *FILEVERSION \([0-9]*\), \([0-9]*\), \([0-9]*\), 0$/\1.\2.\3/p' "$work/resource.rc")
product_numbers=$(sed -n 's/^ *PRODUCTVERSION \([0-9]*\), \([0-9]*\), \([0-9]*\), 0$/\1.\2.\3/p' "$work/resource.rc")
shipped=$(shipped_version "$root/changelog")
agree "$zip" "$root/changelog" "its name" "$(sed -n 's/^rpn-\(.*\)-win64\.zip$/\1/p' <<<"$zip")" \
    "its folder" "$(basename "$in" | sed -n 's/^rpn-\(.*\)-win64$/\1/p')" \
    "README.txt" "$(tr -d '\r' <"$in/README.txt" | sed -n 's/^This is version \(.*\)\.$/\1/p')" \
    "changelog.txt's first heading" "$(tr -d '\r' <"$in/changelog.txt" | sed -n '1s/^rpn \([^ ]*\) (.*)$/\1/p')" \
    "rpn.txt's footer" "$(footer_version <"$in/rpn.txt")" "rpn.pl.txt's footer" "$(footer_version <"$in/rpn.pl.txt")" \
    "rpn.exe's FileVersion" "$(value FileVersion)" "rpn.exe's ProductVersion" "$(value ProductVersion)" \
    "rpn.exe's FILEVERSION" "$numbers${shipped#"${shipped%%~*}"}" \
    "rpn.exe's PRODUCTVERSION" "$product_numbers${shipped#"${shipped%%~*}"}"
[ "$(read_flags)" = "$(flags "$shipped")" ] || fail "rpn.exe of $shipped has FILEFLAGS $(read_flags), not $(flags "$shipped")"
# The maker, CompanyName, is the holder that LICENSE's copyright line names, without its "the".
maker=$(sed -n 's/^Copyright (c) [0-9]* \(the \)\{0,1\}//p' "$root/LICENSE")
[ -n "$maker" ] || fail "LICENSE has no line 'Copyright (c) YEAR holder'"
for pair in OriginalFilename=rpn.exe InternalName=rpn ProductName=rpn "CompanyName=$maker"; do
    [ "$(value "${pair%%=*}")" = "${pair#*=}" ] || fail "rpn.exe's ${pair%%=*} is '$(value "${pair%%=*}")', not '${pair#*=}'"
done
[ -n "$(value LegalCopyright)" ] && grep -qxF "$(value LegalCopyright)" "$root/LICENSE" || fail "rpn.exe's copyright is not LICENSE's"
[ -n "$(value FileDescription)" ] || fail "rpn.exe has no FileDescription"
# The other kind of version, from a copy of the sources whose changelog's top entry is turned into
# a release, or into the work towards one: only rpn.exe is built, in seconds.
other=$work/other
mkdir -p "$other/sources"
find "$root" -maxdepth 1 -type f -exec cp -t "$other/sources" {} +
if [[ $shipped == *~* ]]; then
    sed -i '1s/^rpn (\([^~)]*\)~[^)]*) UNRELEASED;/rpn (\1) unstable;/' "$other/sources/changelog"
else
    sed -i '1s/^rpn (\([^)]*\)) [A-Za-z-]*;/rpn (\1~dev) UNRELEASED;/' "$other/sources/changelog"
fi
other_version=$(shipped_version "$other/sources/changelog")
cmake -S "$other/sources" -B "$other/build" --toolchain "$root/mingw-w64.cmake" -DRPN_WERROR=ON >/dev/null
cmake --build "$other/build" -j2 --target rpn >/dev/null
resource "$other/build/rpn.exe"
[ "$(value FileVersion)" = "$other_version" ] && [ "$(read_flags)" = "$(flags "$other_version")" ] ||
    fail "rpn.exe of $other_version has the FileVersion $(value FileVersion) and FILEFLAGS $(read_flags)"
echo "rpn.exe: its version resource names rpn.exe of rpn $shipped, with the licence's copyright; a pre-release"
echo "   by its flags in $(printf '%s\n' "$shipped" "$other_version" | grep '~'), and not in $(printf '%s\n' "$shipped" "$other_version" | grep -v '~')"

# The documents as Notepad and the console show them: CRLF line ends; the English manual in
# ASCII, the Polish one in UTF-8 behind a byte-order mark.
for f in README.txt LICENSE.txt changelog.txt rpn.txt rpn.pl.txt; do
    ! grep -qv $'\r$' "$work/first/$f" || fail "$f has a line not ended by CRLF"
done
# The list of changes as its reader reads it: nothing of Debian's format (an entry's top line with
# its distribution and urgency, an item's star, the maintainer's signature), and no item of Unix's.
debian=$(tr -d '\r' <"$work/first/changelog.txt" | grep -nE '^rpn \(|urgency=|^  \* |^ -- |Unix only:') &&
    fail "changelog.txt has lines of the Debian changelog: $debian"
! LC_ALL=C grep -q $'[^\t\r -~]' "$work/first/rpn.txt" || fail "rpn.txt is not ASCII"
[ "$(head -c 3 "$work/first/rpn.pl.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "rpn.pl.txt has no byte-order mark"
grep -q 'SKŁADNIA' "$work/first/rpn.pl.txt" || fail "rpn.pl.txt is not in UTF-8"
# The README lists exactly the zip's files, and names no other file but cmd.exe and those its
# examples make. awk reads on to the end after the list: an early exit would end tr by SIGPIPE
# when the README is longer than one write of it, and pipefail would end this script unexplained.
listed=$(tr -d '\r' <"$work/first/README.txt" |
    awk '/^This folder holds:/ { on = 1; next } on && NF { print $1; seen = 1 } on && seen && !NF { on = 0 }' | sort |
    tr '\n' ' ')
[ "$listed" = "$files" ] || fail "README.txt lists $listed, but the zip holds $files"
named=$(tr -d '\r' <"$work/first/README.txt" | grep -oE '[A-Za-z0-9_.-]+\.(txt|exe|md|zip)' | sort -u)
for name in $named; do
    [[ " $files cmd.exe data.txt results.txt line.txt answers.txt " == *" $name "* ]] || fail "README.txt names $name, which is not in the zip"
done
# Nothing of Unix in what a Windows user reads.
# (That Windows has no SIGPIPE may be said; the pages' test holds them to its words.)
for text in README.txt rpn.txt rpn.pl.txt; do
    unix=$(tr -s ' \r\n' ' ' <"$work/first/$text" | sed -E 's/(Windows has no|Windows nie ma sygnału) SIGPIPE//g' |
        grep -oE '\bclear\b|\bsh\(1\)|SIG[A-Z]+|\bfg\b|~/|mkdir|rlwrap|apt-get|\bman\b|cmake|\.md\b|\bUnix') &&
        fail "$text speaks of Unix: $unix"
done
echo "the documents: CRLF, ASCII or UTF-8 with a mark, naming only the zip's files, and nothing of Unix;"
echo "   the list of changes without a line of Debian's format"

dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\tDLL Name: //p' | sort | tr '\n' ' ')
[ "$dlls" = "ADVAPI32.dll KERNEL32.dll msvcrt.dll " ] || fail "rpn.exe needs these DLLs: $dlls"
echo "rpn.exe needs only $dlls"

# A wineserver kept running makes every run after the first, which makes the prefix, quicker.
mkdir "$WINEPREFIX"
"$wineserver" -p
printf q | "$wine" "$exe" >/dev/null 2>&1 || fail "rpn.exe does not run under wine"
printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$wine" "$exe" >"$work/rpn"
chmod +x "$work/rpn"

# Run through a pipe, cls writes nothing. The examples of the Windows README run against rpn.exe
# too, and its commands for cmd.exe and those of the pages as Windows renders them in Wine's
# cmd.exe, from a batch file beside a copy of rpn.exe, through RPN_CMD. (The pages' examples of
# results are those of Unix, which the Unix suite runs.)
printf '#!/bin/sh\ncd "$1" && cp "%s" rpn.exe && exec "%s" cmd /c "$2"\n' "$exe" "$wine" >"$work/cmd"
chmod +x "$work/cmd"
RPN_BINARY=$work/rpn RPN_CLEARS='' RPN_TARGET=windows RPN_CMD=$work/cmd ctest --test-dir "$unix_build" \
    -R '^(E2e|CtrlZ|Frame)\.|^Examples\.(Results|Sessions|Recipes)/README_windows_txt$|^Examples\.Recipes/.*_Windows_$' \
    --no-tests=error -j2 --output-on-failure | tail -3

# status EXPECTED-STATUS EXPECTED-ERROR SHELL-COMMAND: runs the command with rpn as $RPN.
status() {
    local got code
    got=$(cd "$work" && RPN=$work/rpn bash -c "$3" 2>&1 >/dev/null) && code=0 || code=$?
    [ "$code" = "$1" ] || fail "$3: status $code, not $1"
    # shellcheck disable=SC2053 # the expected text is a pattern: the reason for a failed read varies
    [[ $got == $2 ]] || fail "$3: wrote to standard error: $got"
}
status 0 '' 'printf "2 3 +\r\nq\r\n" | $RPN'
status 1 'rpn: blad zapisu: No space left on device' 'printf "2 3 +" | $RPN >/dev/full'
status 1 'rpn: blad zapisu: Bad file descriptor' 'printf "2 3 +" | $RPN >&-'
# No signals on Windows: a reader that has gone is a failed write, named as on Unix.
status 1 'rpn: blad zapisu: Broken pipe' 'yes "1 2 + #" | $RPN | head -c 10 >/dev/null; exit ${PIPESTATUS[1]}'
status 1 'rpn: blad odczytu: Is a directory' '$RPN <. >/dev/null'
status 1 'rpn: blad odczytu: *' '$RPN <&- >/dev/null'
# A file both its input and its output is refused, and left as it was.
printf '2 3 +\r\n' >"$work/self.txt"
# The file limit stops an rpn.exe that does not refuse it from filling the disk.
status 1 'rpn: plik wejsciowy jest plikiem wyjsciowym' "trap '' XFSZ; ulimit -f 1024; \$RPN <self.txt >>self.txt"
[ "$(cat "$work/self.txt")" = $'2 3 +\r' ] || fail "rpn.exe wrote into the file that was its input"
status 0 '' '$RPN <self.txt >other.txt'
status 1 'rpn: plik wejsciowy jest plikiem wyjsciowym' "trap '' XFSZ; ulimit -f 1024; \$RPN <other.txt >other.txt"
echo "rpn.exe ends with status 0, or 1 and a message that names the reason when its output or input fails,"
echo "   or when they are one file"

# At q, a file is left just past it, for the next program.
printf '2 3 + q and the rest\r\n' >"$work/rest.txt"
after=$({ "$work/rpn" >/dev/null; cat; } <"$work/rest.txt")
[ "$after" = $' and the rest\r' ] || fail "after q, the next program read: $after"
echo "rpn.exe leaves a file just past the q"

# wine's console: it hands rpn.exe whole lines, edited with Backspace, the arrows and history.
# shellcheck source=tests/tmux.sh
. "$root/tests/tmux.sh"
tm -f /dev/null new-session -d -s t -x 80 -y 24 \
    "echo 'leftover before start'; '$wine' '$exe'; echo \"[status=\$?]\"; sleep 60"
await 'Podaj notacje oddzielajac dane spacja'
shows 'leftover before start' && fail "cls did not clear wine's console"
tm send-keys -t t '2 3 +' Enter
await '^Wynik rownania: 5$'
tm send-keys -t t '9' BSpace '4 *' Enter
await '^Wynik rownania: 20$'
tm send-keys -t t '?' Left '3 ' Enter
await '^Zawartosc stosu: 3 20 *$'
tm send-keys -t t Up Enter
await '^Zawartosc stosu: 3 3 20 *$'
# Home and End as xterm and Windows Terminal send them; wine's console ignores ESC [ 1 ~ and
# ESC [ 4 ~, which tmux would send for its own terminal type.
tm send-keys -t t '*'
tm send-keys -t t -l $'\e[H'
tm send-keys -t t '# '
tm send-keys -t t -l $'\e[F'
tm send-keys -t t ' ?' Enter
await '^Zawartosc stosu: 60 *$'
tm send-keys -t t Up Up Down Enter
await '^Blad: Stos jest pusty!$'
tm send-keys -t t 'q' Enter
await 'status='
shows '- -\[status=0\]$' || fail "no farewell, or not status 0, after q at wine's console"
fresh_server
echo "wine's console: Backspace, Left, Home, End and the history edit lines, and q ends the run"

# Ctrl-Z, then Enter, ends the input at the console. The terminal's own suspend character
# would stop wine itself, so the pane has none.
tm -f /dev/null new-session -d -s t -x 80 -y 24 "stty susp undef; '$wine' '$exe'; echo \"[status=\$?]\"; sleep 60"
await 'Podaj notacje oddzielajac dane spacja'
tm send-keys -t t '2 3 +' Enter
await '^Wynik rownania: 5$'
tm send-keys -t t C-z Enter
await 'status='
shows '- -\[status=0\]$' || fail "no farewell, or not status 0, after Ctrl-Z and Enter at wine's console"
echo "wine's console: Ctrl-Z then Enter ends the run"
