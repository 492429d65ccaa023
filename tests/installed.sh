# shellcheck shell=bash
# Sourced by the scripts that install the calculator or unpack its packages.
# expect_installed DIR WHAT: DIR holds exactly the files of tests/installed.txt, with paths
# relative to it, or the script stops with a line naming WHAT.
expect_installed() {
    local found
    found=$(cd "$1" && find . -type f | sed 's|^\./||' | sort)
    [ "$found" = "$(cat "$(dirname "${BASH_SOURCE[0]}")/installed.txt")" ] ||
        { echo "FAIL: $2 holds:"; echo "$found"; exit 1; }
}
