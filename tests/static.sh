#!/bin/bash
# The static Linux tarballs, made by the command PACKAGING.md gives, for this machine's CPU and,
# cross-built with cross-linux.cmake, for others. For each:
# - two builds in different folders, a second apart, give the same bytes;
# - it holds one folder named as the tarball, with rpn, both manual pages as the build filled
#   them in, LICENSE and README;
# - its name, its folder, its README and both manual pages state the version of the changelog
#   it was built from;
# - rpn needs no shared library: no NEEDED entry in `readelf -d`, no interpreter in `readelf -l`;
# - rpn runs with an empty environment (env -i): system() runs /bin/sh -c clear, which finds
#   no TERM and says so, twice, and the screens come out whole;
# - for this machine's CPU, the README's commands unpack, run and install it in an empty root,
#   and the configure check's fallback, a plain -static where no static PIE can be linked, gives
#   an rpn as self-contained;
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
. "$root/tests/agree.sh"
needs=(readelf binutils busybox busybox-static)
for cpu in "${cpus[@]}"; do
    case $cpu in
    native) ;;
    armhf) needs+=(qemu-arm qemu-user arm-linux-gnueabihf-g++ g++-arm-linux-gnueabihf) ;;
    i686) needs+=(qemu-i386 qemu-user i686-linux-gnu-g++ g++-i686-linux-gnu) ;;
    *) needs+=("qemu-$cpu" qemu-user "$cpu-linux-gnu-g++" "g++-$cpu-linux-gnu") ;;
    esac
done
need "${needs[@]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

# The README's two commands on a Linux with nothing installed: a root of their own that holds
# the tarball and a static busybox for the shell, tar, cp and clear, and nothing else.
# They unpack and run rpn, then install it and its page under ~/.local, where it runs as rpn.
fresh() { # TARBALL
    local dir=$work/fresh name commands out chroot
    name=$(basename "$1" .tar.gz)
    # The README names the tarball of any version as rpn-VERSION-...
    commands=$(sed -n 's/^    \(tar xzf rpn-.*\|mkdir -p ~\/\.local\/bin .*\)$/\1/p' "$root/README.md")
    commands=${commands//VERSION/$(shipped_version "$root/changelog")}
    [ "$(wc -l <<<"$commands")" = 2 ] || fail "README.md: not one tar xzf and one mkdir -p line: $commands"
    [[ $commands == *"$name.tar.gz"* ]] || fail "README.md does not name $name.tar.gz"
    mkdir -p "$dir/bin" "$dir/root"
    cp "$(command -v busybox)" "$dir/bin/"
    cp "$1" "$dir/root/"
    chroot=$(command -v chroot)
    if ! "$chroot" "$dir" /bin/busybox --install -s /bin 2>/dev/null; then
        echo "SKIPPED: the README's commands in a root of their own: chroot needs root"
        return
    fi
    run_fresh() { printf '%s' "$1" | env -i HOME=/root PATH=/bin "$chroot" "$dir" /bin/sh -euc "cd; $2"; }
    out=$(run_fresh '2 3 + q' "$(head -1 <<<"$commands")") || fail "the README's first command failed: $out"
    [[ $out == *"Wynik rownania: 5"*"Dziekuje za skorzystanie z moich uslug"* ]] ||
        fail "the README's first command wrote: $out"
    out=$(run_fresh '4 ^ q' "cd $name; $(tail -1 <<<"$commands"); PATH=~/.local/bin:\$PATH rpn") ||
        fail "the README's second command failed: $out"
    [[ $out == *"Wynik rownania: 16"*"Dziekuje za skorzystanie z moich uslug"* ]] ||
        fail "rpn installed by the README's second command wrote: $out"
    cmp "$(dirname "$1")/rpn.1" "$dir/root/.local/share/man/man1/rpn.1" || fail "the README's second command installed no page"
    echo "$name: the README's commands work in a root that holds only busybox"
}

build() { # CPU FOLDER [CMAKE-OPTION...]: the tarball's path
    local options=()
    [ "$1" = native ] || options=(--toolchain "$root/cross-linux.cmake" -DRPN_CPU="$1")
    cmake -S "$root" -B "$2" -DRPN_STATIC=ON -DRPN_WERROR=ON -DBUILD_TESTING=OFF "${options[@]}" "${@:3}" >/dev/null
    cmake --build "$2" -j2 --target static-tarball >/dev/null
    echo "$2"/rpn-*-linux.tar.gz
}

# The calculator RPN, run as RUN (itself, or a script that runs it under qemu), needs nothing
# of the system but the kernel, and /bin/sh with a clear for system().
standalone() { # WHAT RPN RUN
    local out expected
    readelf -d "$2" | grep NEEDED && fail "$1: rpn needs the shared libraries above"
    readelf -l "$2" | grep -i interpreter && fail "$1: rpn names a dynamic loader"
    # With no environment at all: no PATH, so the shell takes its own, and no TERM for clear.
    out=$(cd "$work" && printf '2 3 + q' | env -i "$3" 2>"$work/err") || fail "$1: rpn under env -i ended with $?"
    expected=$'\n'$dashes$'\n      Program obliczajacy zapis RPN\n   Podaj notacje oddzielajac dane spacja\n'$dashes
    expected+=$'\n\nWynik rownania: 5\n\n\n\n'$dashes$'\n  Dziekuje za skorzystanie z moich uslug\n'$dashes
    [ "$out" = "$expected" ] || fail "$1: rpn under env -i wrote: $out"
    [ "$(grep -c TERM "$work/err")" = 2 ] && [ "$(wc -l <"$work/err")" = 2 ] ||
        fail "$1: under env -i, clear was not run twice by the shell: $(cat "$work/err")"
    echo "$1: no shared library, and under env -i its system() runs the shell's clear"
}
dashes='- - - - - - - - - - - - - - - - - - - - - -'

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
    for page in "$(dirname "$tarball")/rpn.1" "$(dirname "$tarball")/rpn.pl.1" "$root/LICENSE"; do
        cmp "$page" "$work/$cpu/unpacked/$name/$(basename "$page")" || fail "$name.tar.gz: $page is not the build's"
    done
    echo "$name.tar.gz: the same bytes from two builds, with rpn, both manual pages, LICENSE and README"
    agree "$name.tar.gz" "$root/changelog" "its name" "$(sed -n 's/^rpn-\(.*\)-[^-]*-linux$/\1/p' <<<"$name")" \
        "its README" "$(sed -n '1s/^rpn \(.*\) for Linux on .*/\1/p' "$work/$cpu/unpacked/$name/README")" \
        "rpn.1" "$(page_version <"$work/$cpu/unpacked/$name/rpn.1")" \
        "rpn.pl.1" "$(page_version <"$work/$cpu/unpacked/$name/rpn.pl.1")"

    # Another CPU's rpn runs under qemu-user, which needs no -L for it: it loads nothing.
    run=$rpn
    if [ "$cpu" != native ]; then
        case $cpu in
        armhf) qemu='qemu-arm' ;;
        i686) qemu='qemu-i386' ;;
        *) qemu="qemu-$cpu" ;;
        esac
        run=$work/$cpu/rpn
        printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$qemu" "$rpn" >"$run"
        chmod +x "$run"
    fi
    standalone "$name" "$rpn" "$run"

    if [ "$cpu" = native ]; then
        fresh "$tarball"
        # The fallback where the toolchain links no static PIE: a plain static executable.
        fallback=$(build native "$work/fallback" -DRPN_FORCE_FALLBACKS=ON)
        header=$(readelf -h "$work/fallback/rpn")
        grep -q 'Type: *EXEC' <<<"$header" || fail "the fallback build is not plain -static"
        standalone "$(basename "$fallback" .tar.gz) with -static" "$work/fallback/rpn" "$work/fallback/rpn"
    fi

    RPN_BINARY=$run ctest --test-dir "$unix_build" -R '^(E2e|CtrlZ|Frame)\.' --no-tests=error -j2 \
        --output-on-failure | grep 'tests passed'
    echo "$name: built twice in $((built - began)) s, tested in $((SECONDS - built)) s"
done
