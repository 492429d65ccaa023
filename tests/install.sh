#!/bin/bash
# Installs the build into a fresh folder whose name holds a space, runs the installed
# calculator there, and uninstalls it.
# Usage: install.sh BUILD-DIR
set -eu
build=$1
here=$(cd "$(dirname "$0")" && pwd)
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
dir="$top/my apps"
# What the uninstall must leave: a file named as the prefix's first word.
touch "$top/my"

cmake --install "$build" --prefix "$dir" >/dev/null
# The manual pages, as the build filled them in, and the changelog are gzipped; the licence
# is in Debian's copyright format.
same() { # INSTALLED ORIGINAL
    [ -f "$dir/$1" ] || { echo "FAIL: $1 was not installed"; exit 1; }
    gzip -dc "$dir/$1" | cmp -s - "$2" || { echo "FAIL: the installed $1 is not $2 gzipped"; exit 1; }
}
same share/man/man1/rpn.1.gz "$build/rpn.1"
same share/man/pl/man1/rpn.1.gz "$build/rpn.pl.1"
same share/doc/rpn/changelog.gz "$here/../changelog"
copyright=$dir/share/doc/rpn/copyright
[ -x "$dir/bin/rpn" ] || { echo "FAIL: bin/rpn was not installed"; exit 1; }
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$copyright" &&
    grep -q '^License: Expat$' "$copyright" &&
    grep -q '^ Permission is hereby granted, free of charge' "$copyright" &&
    grep -q '^ SOFTWARE\.$' "$copyright" || { echo "FAIL: no licence in share/doc/rpn/copyright"; exit 1; }
. "$here/installed.sh"
expect_installed "$dir" "the install"
touch "$dir/bin/other" # and another program's file in the shared bin

out=$(cd / && printf '2 3 + s w' | PATH="$here:/usr/bin:/bin" "$dir/bin/rpn")
want=$(printf '%s' "<clear>
- - - - - - - - - - - - - - - - - - - - - -
      Program obliczajacy zapis RPN
   Podaj notacje oddzielajac dane spacja
- - - - - - - - - - - - - - - - - - - - - -

Wynik rownania: 5

Zawartosc zapisanego stosu: 5 

<clear>

- - - - - - - - - - - - - - - - - - - - - -
  Dziekuje za skorzystanie z moich uslug
- - - - - - - - - - - - - - - - - - - - - -")
[ "$out" = "$want" ] || { echo "FAIL: the installed rpn wrote:"; echo "$out"; exit 1; }

cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$top" && find . ! -type d | sort | tr '\n' ' ')
[ "$left" = "./my ./my apps/bin/other " ] || { echo "FAIL: the uninstall left the files: $left"; exit 1; }
[ ! -e "$dir/share/doc/rpn" ] || { echo "FAIL: the uninstall left share/doc/rpn"; exit 1; }
echo "installed under a prefix with a space, ran, and uninstalled only what it installed"
