#!/bin/bash
# rpn on other CPUs: cross-built with Debian's cross compilers (cross-linux.cmake) and run under
# qemu-user, with no help from binfmt_misc. For each CPU:
# - the configure checks find what they find in the native build UNIX-BUILD-DIR;
# - the stack's own tests, cross-built with GoogleTest built from its sources for that CPU, and
#   run under qemu by ctest;
# - the end-to-end table and the malloc failures, and on armhf (32 bits) and s390x (big-endian)
#   the pipe test and the fault matrix too, which try the system's calls more than the CPU: the
#   GoogleTest programs of the native build, run against the cross-built calculator through
#   RPN_BINARY (a script that runs it under qemu), with RPN_FAILMALLOC naming the malloc built
#   for that CPU to preload;
# - the terminal sessions under tmux.
# The huge-input tests stay native: under emulation they would take minutes.
# Usage: tests/cross.sh UNIX-BUILD-DIR [CPU...]   (CPU: aarch64 armhf i686 s390x, all by default)
#
# A row that fails on one CPU only is reproduced by hand, beside a native build `build` made by
# the README's second command:
#     cmake -B build-s390x --toolchain cross-linux.cmake -DRPN_CPU=s390x -DRPN_WERROR=ON
#     cmake --build build-s390x -j2 --target rpn stos failmalloc failwrite
#     RPN_BINARY=$PWD/build-s390x/tests/rpn-emulated build/tests/e2e --gtest_filter='E2e.Row/LargestFits'
#     printf '2147483647 ?' | PATH=$PWD/tests:$PATH build-s390x/tests/rpn-emulated
# build-s390x/tests/rpn-emulated runs that build's rpn under qemu-s390x -L /usr/s390x-linux-gnu,
# so every native test program and script takes it through RPN_BINARY; Faults.* also need
# RPN_FAILMALLOC=$PWD/build-s390x/tests/libfailmalloc.so, and Fault.Row
# RPN_FAILWRITE=$PWD/build-s390x/tests/libfailwrite.so. `ctest --test-dir build-s390x -R '^Stos\.'`
# runs the stack's own tests under qemu. To step through it, build with -DCMAKE_BUILD_TYPE=Debug,
# start it under qemu's debugger stub and attach Debian's gdb-multiarch:
#     printf '6 7 *' | PATH=$PWD/tests:$PATH qemu-s390x -L /usr/s390x-linux-gnu -g 1234 build-s390x/rpn &
#     gdb-multiarch -ex 'set sysroot /usr/s390x-linux-gnu' -ex 'target remote :1234' build-s390x/rpn
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
unix_build=$(cd "$1" && pwd)
shift
cpus=("$@")
[ ${#cpus[@]} -gt 0 ] || cpus=(aarch64 armhf i686 s390x)
. "$root/tests/need.sh"
need qemu-aarch64 qemu-user qemu-arm qemu-user qemu-i386 qemu-user qemu-s390x qemu-user tmux tmux \
    aarch64-linux-gnu-g++ g++-aarch64-linux-gnu arm-linux-gnueabihf-g++ g++-arm-linux-gnueabihf \
    i686-linux-gnu-g++ g++-i686-linux-gnu s390x-linux-gnu-g++ g++-s390x-linux-gnu \
    /usr/src/googletest/googletest/CMakeLists.txt libgtest-dev
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $1"; exit 1; }

# Configuring and GoogleTest's chain of builds are serial, so two CPUs build at a time, with a
# job each.
build() { # CPU
    cmake -S "$root" -B "$work/$1" --toolchain "$root/cross-linux.cmake" -DRPN_CPU="$1" -DRPN_WERROR=ON &&
        cmake --build "$work/$1" -j1 --target rpn stos failmalloc failwrite && touch "$work/$1.built"
}
began=$SECONDS
for ((i = 0; i < ${#cpus[@]}; i += 2)); do
    for cpu in "${cpus[@]:i:2}"; do
        build "$cpu" >"$work/$cpu.build" 2>&1 &
    done
    wait
done
for cpu in "${cpus[@]}"; do
    [ -e "$work/$cpu.built" ] || { cat "$work/$cpu.build"; fail "$cpu: the cross-build failed"; }
done
echo "${cpus[*]}: cross-built in $((SECONDS - began)) s"
# The configure checks find for each CPU what they find here: none falls back for a reason of
# the cross-build's own.
checks() { grep '^HAVE_' "$1/CMakeCache.txt" | sort; }
for cpu in "${cpus[@]}"; do
    diff <(checks "$unix_build") <(checks "$work/$cpu") || fail "$cpu: the configure checks found otherwise"
done

for cpu in "${cpus[@]}"; do
    began=$SECONDS
    build=$work/$cpu
    ctest --test-dir "$build" -R '^Stos\.' --no-tests=error -j2 --output-on-failure | grep 'tests passed'

    # The terminal sessions mostly wait, so they run beside the rest.
    bash "$root/tests/terminal.sh" "$build/tests/rpn-emulated" >"$work/$cpu.terminal" 2>&1 &
    terminal=$!

    # The host's loader, in the script and in qemu, cannot load the preloaded malloc built for
    # another CPU and says so on standard error, which the malloc failure tests do not read; the
    # loader under qemu loads it. A skip of those tests means it did not.
    log=$work/$cpu.log
    tests='^(E2e|CtrlZ|Frame|Faults)\.'
    case $cpu in armhf | s390x) tests='^(E2e|CtrlZ|Frame|Pipe|Fault|Faults)\.' ;; esac
    RPN_BINARY=$build/tests/rpn-emulated RPN_FAILMALLOC=$build/tests/libfailmalloc.so \
        RPN_FAILWRITE=$build/tests/libfailwrite.so \
        ctest --test-dir "$unix_build" -R "$tests" --no-tests=error -j2 \
        --output-on-failure >"$log" || { cat "$log"; fail "$cpu: the tests above failed"; }
    grep 'tests passed' "$log"
    grep -q 'Faults\..*Skipped' "$log" && fail "$cpu: the preloaded malloc was not loaded under qemu"
    grep -qE 'Fault\.Row/(.*Once|ShortWrites.*) .*Skipped' "$log" && fail "$cpu: the preloaded write was not loaded under qemu"
    grep -E 'Skipped|Not Run' "$log" || true

    wait $terminal || { cat "$work/$cpu.terminal"; fail "$cpu: the terminal sessions failed"; }
    cat "$work/$cpu.terminal"
    echo "$cpu: tested in $((SECONDS - began)) s"
done
