#!/bin/bash
# The static Linux tarballs, made by the command PACKAGING.md gives, for this machine's CPU and,
# cross-built with cross-linux.cmake, for others. For each:
# - two builds in different folders, a second apart, give the same bytes;
# - it holds one folder named as the tarball, with rpn, both manual pages, LICENSE and README;
# - rpn needs no shared library: no NEEDED entry in `readelf -d`, no interpreter in `readelf -l`;
# - rpn runs with an empty environment (env -i): system() runs /bin/sh -c clear, which finds
#   no TERM and says so, twice, and the screens come out whole;
# - the end-to-end table of the native build UNIX-BUILD-DIR, run against it, under qemu for
#   another CPU.
# Usage: tests/static.sh UNIX-BUILD-DIR [CPU...]   (CPU: native or one of cross-linux.cmake's;
#                                                   native and aarch64 by default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
unix_build=$(cd "$1" && pwd)
shift
cpus=("$@")
[ ${#cpus[@]} -gt 0 ] || cpus=(native aarch64)
. "$root/tests/need.sh"
need readelf binutils qemu-aarch64 qemu-user qemu-arm qemu-user qemu-i386 qemu-user qemu-s390x qemu-user
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

build() { # CPU FOLDER: the tarball's path
    local options=()
    [ "$1" = native ] || options=(--toolchain "$root/cross-linux.cmake" -DRPN_CPU="$1")
    cmake -S "$root" -B "$2" -DRPN_STATIC=ON -DRPN_WERROR=ON -DBUILD_TESTING=OFF "${options[@]}" >/dev/null
    cmake --build "$2" -j2 --target static-tarball >/dev/null
    echo "$2"/rpn-*-linux.tar.gz
}

for cpu in "${cpus[@]}"; do
    began=$SECONDS
    tarball=$(build "$cpu" "$work/$cpu/first")
    sleep 1
    again=$(build "$cpu" "$work/$cpu/second/in/another/folder")
    name=$(basename "$tarball" .tar.gz)
    cmp "$tarball" "$again" || fail "$name.tar.gz differs between two builds"
    built=$SECONDS
    files=$(tar tzf "$tarball" | sort | tr '\n' ' ')
    [ "$files" = "$name/ $name/LICENSE $name/README $name/rpn $name/rpn.1 $name/rpn.pl.1 " ] ||
        fail "$name.tar.gz holds: $files"
    mkdir "$work/$cpu/unpacked"
    tar xzf "$tarball" -C "$work/$cpu/unpacked"
    rpn=$work/$cpu/unpacked/$name/rpn
    for page in rpn.1 rpn.pl.1 LICENSE; do
        cmp "$root/$page" "$work/$cpu/unpacked/$name/$page" || fail "$name.tar.gz: $page is not the source's"
    done
    echo "$name.tar.gz: the same bytes from two builds, with rpn, both manual pages, LICENSE and README"

    readelf -d "$rpn" | grep NEEDED && fail "$name: rpn needs the shared libraries above"
    readelf -l "$rpn" | grep -i interpreter && fail "$name: rpn names a dynamic loader"

    # Another CPU's rpn runs under qemu-user, which needs no -L for it: it loads nothing.
    wrapper=$rpn
    if [ "$cpu" != native ]; then
        case $cpu in
        armhf) qemu='qemu-arm' ;;
        i686) qemu='qemu-i386' ;;
        *) qemu="qemu-$cpu" ;;
        esac
        wrapper=$work/$cpu/rpn
        printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$qemu" "$rpn" >"$wrapper"
        chmod +x "$wrapper"
    fi

    # With no environment at all: no PATH, so the shell takes its own, and no TERM for clear.
    out=$(cd "$work" && printf '2 3 + q' | env -i "$wrapper" 2>"$work/err") || fail "$name: rpn under env -i ended with $?"
    expected=$(printf '\n- - - - - - - - - - - - - - - - - - - - - -\n      Program obliczajacy zapis RPN\n   Podaj notacje oddzielajac dane spacja\n- - - - - - - - - - - - - - - - - - - - - -\n\nWynik rownania: 5\n\n\n\n- - - - - - - - - - - - - - - - - - - - - -\n  Dziekuje za skorzystanie z moich uslug\n- - - - - - - - - - - - - - - - - - - - - -')
    [ "$out" = "$expected" ] || fail "$name: rpn under env -i wrote: $out"
    [ "$(grep -c TERM "$work/err")" = 2 ] && [ "$(wc -l <"$work/err")" = 2 ] ||
        fail "$name: under env -i, clear was not run twice by the shell: $(cat "$work/err")"
    echo "$name: no shared library, and under env -i its system() runs the shell's clear"

    RPN_BINARY=$wrapper ctest --test-dir "$unix_build" -R '^(E2e|CtrlZ|Frame)\.' --no-tests=error -j2 \
        --output-on-failure | grep 'tests passed'
    echo "$name: built twice in $((built - began)) s, tested in $((SECONDS - built)) s"
done
