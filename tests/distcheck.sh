#!/bin/bash
# The source release as a distribution takes it: makes rpn-VERSION.tar.gz, checks that it
# holds exactly the files git tracks, unpacks it in a fresh folder and configures out of tree
# with the given options. Builds only the calculator, as the README's first command does,
# installs into a staging DESTDIR and compares what was installed with tests/installed.txt.
# Then builds everything and runs the whole suite.
# Usage: tests/distcheck.sh [CMAKE-OPTION...]   (CXXFLAGS and the like apply as usual)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

cmake -S "$root" -B "$work/maker" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$work/maker" --target dist >/dev/null
tarball=$(echo "$work"/maker/rpn-*.tar.gz)
name=$(basename "$tarball" .tar.gz)
diff <(tar tzf "$tarball" | grep -v '/$' | sort) <(git -C "$root" ls-files | sed "s|^|$name/|" | sort) ||
    fail "$name.tar.gz does not hold exactly the tracked files"
echo "$name.tar.gz holds the $(git -C "$root" ls-files | wc -l) tracked files"

mkdir "$work/unpacked"
tar xzf "$tarball" -C "$work/unpacked"
cmake -S "$work/unpacked/$name" -B "$work/build" "$@" >/dev/null
cmake --build "$work/build" -j2 --target rpn

DESTDIR="$work/stage" cmake --install "$work/build" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$work/build/CMakeCache.txt")
. "$root/tests/installed.sh"
expect_installed "$work/stage$prefix" "the install into DESTDIR"
[ "$(cd "$work/stage" && find . -type f | wc -l)" = "$(wc -l <"$root/tests/installed.txt")" ] ||
    fail "installed outside $prefix"
echo "$name: the calculator alone built, and installed as expected"

cmake --build "$work/build" -j2
# The documents' tests check the same bytes as in the clone, where they ran.
ctest --test-dir "$work/build" -j2 -LE docs --output-on-failure
echo "distcheck: $name builds, installs and passes its suite from the tarball alone"
