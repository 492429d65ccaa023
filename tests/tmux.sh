# shellcheck shell=bash disable=SC2154 # sock is the caller's
# Sourced by the tests that type at a program in a terminal under tmux, in a session named t on
# a tmux server of the test's own: the caller sets `sock` to its name, ending in ".0", before
# sourcing this.
tm() { tmux -L "$sock" "$@"; }
screen() { tm capture-pane -p -t t; }
fail() { echo "FAIL: $1"; echo "--- screen ---"; screen 2>/dev/null; exit 1; }
# Whether the screen has a line matching the pattern. The screen is taken whole before grep
# reads it: a grep -q on a pipe may quit before tmux has written all, and then the verdict
# would depend on how the two were scheduled.
shows() {
    local s
    s=$(screen) || fail "tmux could not show the screen"
    grep -q -- "$1" <<<"$s"
}

# Waits up to 10 s for the screen to show a line matching the pattern.
await() {
    local s
    for _ in $(seq 100); do
        s=$(screen 2>/dev/null) && grep -q -- "$1" <<<"$s" && return 0
        sleep 0.1
    done
    fail "waited in vain for: $1"
}

# Kills the server and moves on to a new socket for the next session: a client on a socket just
# killed can meet the old server still exiting ("server exited unexpectedly").
fresh_server() {
    tm kill-server 2>/dev/null
    sock=${sock%.*}.$((${sock##*.} + 1))
}
