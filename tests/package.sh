#!/bin/bash
# The packages: the .deb, the RPM and the source tarball.
# - Each is made twice, in two fresh folders at different times, and must come out the same
#   to the byte.
# - lintian must report no error, warning or pedantic tag on the .deb.
# - rpmlint must report no error on the RPM but the missing signature, and no warning but
#   those the README explains.
# - Both packages must hold the same files, byte for byte, and the same summary and description.
# - Each states, in its name and its metadata, and the packages in their manual pages, the
#   version of the changelog it ships.
# - Without dpkg-shlibdeps or file, no .deb is made and the message names the package to install.
# Usage: tests/package.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/need.sh"
need git git lintian lintian dpkg-shlibdeps dpkg-dev file file rpmbuild rpm rpmlint rpmlint rpm2cpio rpm cpio cpio
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

make_all() { # FOLDER
    cmake -S "$root" -B "$1" -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$1" -j2 >/dev/null
    (cd "$1" && cpack -G DEB && cpack -G RPM && cmake --build . --target dist) >"$1/cpack.log" 2>&1 ||
        { cat "$1/cpack.log"; fail "the packages were not made in $1"; }
}
make_all "$work/first"
sleep 1
make_all "$work/second/in/another/folder"
cd "$work/first"
deb=$(echo rpn_*.deb) rpm=$(echo rpn-*.rpm) tarball=$(echo rpn-*.tar.gz)
for f in "$deb" "$rpm" "$tarball"; do
    cmp "$f" "$work/second/in/another/folder/$f" || fail "$f differs between two builds"
done
echo "$deb, $rpm and $tarball: the same bytes from two builds"

found=$(lintian --pedantic --fail-on error,warning,pedantic "$deb" 2>&1) || fail "lintian says: $found"
found=$(grep -v 'running with root privileges' <<<"$found" || true)
[ -z "$found" ] || fail "lintian says: $found"
echo "$deb: lintian finds nothing"

# rpmlint's own defaults give these, whatever the package: its list of valid licences is
# empty, it expects man pages compressed with bzip2, and version 2.4 matches a binary against
# the section of a man page instead of its name.
explained='E: no-signature$|W: invalid-license MIT$|W: manpage-not-compressed bz2 |W: no-manual-page-for-binary rpn$'
found=$(rpmlint "$rpm" 2>&1 | grep -E '^rpn[^ ]*: [EW]: ' | grep -vE "$explained" || true)
[ -z "$found" ] || fail "rpmlint says: $found"
echo "$rpm: rpmlint finds only the missing signature and the warnings of its defaults"

mkdir deb rpm
dpkg-deb -x "$deb" deb
(cd rpm && rpm2cpio "../$rpm" | cpio -idm --quiet)
diff -r deb rpm || fail "the .deb and the RPM hold different files"
. "$root/tests/installed.sh"
expect_installed deb/usr "the .deb"
[ "$(dpkg-deb -f "$deb" Description)" = "$(rpm -qp --qf '%{SUMMARY}\n%{DESCRIPTION}' "$rpm" | sed '2,$s/^/ /')" ] ||
    fail "the .deb and the RPM describe the calculator differently"
echo "the .deb and the RPM hold the same files and descriptions"

# Each states its version where a user or a package manager looks: the changelog shipped inside
# must be of that version.
. "$root/tests/agree.sh"
agree "$deb" deb/usr/share/doc/rpn/changelog.gz "its name" "$(sed -n 's/^rpn_\(.*\)_[^_]*\.deb$/\1/p' <<<"$deb")" \
    "its Version field" "$(dpkg-deb -f "$deb" Version)" \
    "rpn(1)" "$(gzip -dc deb/usr/share/man/man1/rpn.1.gz | page_version)" \
    "the Polish rpn(1)" "$(gzip -dc deb/usr/share/man/pl/man1/rpn.1.gz | page_version)"
agree "$rpm" rpm/usr/share/doc/rpn/changelog.gz "its name" "$(sed -n 's/^rpn-\(.*\)-1\.[^.]*\.rpm$/\1/p' <<<"$rpm")" \
    "its VERSION" "$(rpm -qp --qf '%{VERSION}' "$rpm")" \
    "rpn(1)" "$(gzip -dc rpm/usr/share/man/man1/rpn.1.gz | page_version)"
mkdir source
tar xzf "$tarball" -C source
top=$(ls source)
agree "$tarball" "source/$top/changelog" "its name" "$(sed -n 's/^rpn-\(.*\)\.tar\.gz$/\1/p' <<<"$tarball")" \
    "its folder" "${top#rpn-}"

# Each of the two tools missing in turn, the other there as a stand-in.
for tool in dpkg-shlibdeps:dpkg-dev file:file; do
    program=${tool%:*} package=${tool#*:}
    mkdir -p "$work/without-$program"
    for other in dpkg-shlibdeps file; do
        [ "$other" = "$program" ] || printf '#!/bin/sh\n' >"$work/without-$program/$other"
    done
    chmod +x "$work/without-$program"/*
    out=$(PATH="$work/without-$program" "$(command -v cpack)" -G DEB -B "$work/refused" 2>&1) &&
        fail "a .deb was made without $program"
    # CMake wraps the message over lines.
    grep -q "install the Debian package '$package'" <<<"$(tr -s ' \n' ' ' <<<"$out")" ||
        fail "without $program cpack says: $out"
    [ ! -e "$work/refused" ] || [ -z "$(find "$work/refused" -name '*.deb')" ] || fail "a .deb was left without $program"
done
echo "without dpkg-shlibdeps or file, no .deb, and the package to install is named"
