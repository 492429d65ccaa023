#!/bin/bash
# The calculator in a real terminal, typed at as a person would, under tmux.
# Usage: terminal.sh PATH-TO-RPN
set -u
rpn=$1
if ! command -v tmux >/dev/null; then
    echo "SKIPPED: tmux is not installed (apt-get install tmux)"
    exit 77
fi
sock=rpn-term-$$.0
# shellcheck source=tests/tmux.sh
. "$(dirname "$0")/tmux.sh"
trap 'tm kill-server 2>/dev/null' EXIT

tm -f /dev/null new-session -d -s t -x 80 -y 24 \
    "echo 'leftover before start'; '$rpn'; echo \"[status=\$?]\"; sleep 60"
await 'Podaj notacje oddzielajac dane spacja'
shows 'leftover before start' && fail "the screen was not cleared at start"
shows '^      Program obliczajacy zapis RPN$' || fail "no title on the start screen"

# Keys that the terminal sends as escape sequences, digits inside, put nothing on the stack.
tm send-keys -t t '2 3' DC Home End PPage F5 C-Left ' +' Enter
await '^Wynik rownania: 5$'
tm send-keys -t t '7' DC ' ?' Enter
await '^Zawartosc stosu: 7 5 *$'
tm send-keys -t t '42' Enter
await '^42$'
sleep 0.5
[ "$(screen | grep . | tail -1)" = 42 ] || fail "a number alone wrote something"
tm send-keys -t t 'q' Enter
await 'status=[0-9]*\]'
shows 'Program obliczajacy' && fail "the screen was not cleared at the end"
shows '^  Dziekuje za skorzystanie z moich uslug$' || fail "no farewell"
shows '- -\[status=0\]$' || fail "exit status not 0, or a newline after the farewell"
fresh_server

# Ctrl-D amid a line sends what was typed without a newline, and it is acted on at once: the
# answer comes on the same line. A "-" at the end waits for the next character, which tells
# whether it subtracts; the second Ctrl-D ends the input, and the "-" subtracts there, rather
# than the run ask the terminal again and wait for a third. The stand-in clear keeps the
# answers on the screen.
tests=$(cd "$(dirname "$0")" && pwd)
tm -f /dev/null new-session -d -s t -x 80 -y 24 "PATH='$tests':\$PATH '$rpn'; echo \"[status=\$?]\"; sleep 60"
await 'Podaj notacje oddzielajac dane spacja'
tm send-keys -t t '2 3 +' C-d
await '^2 3 +Wynik rownania: 5$'
tm send-keys -t t '# 5 3 -' C-d
sleep 0.5
shows 'Wynik rownania: 2' && fail "a - at the end of what Ctrl-D sent did not wait for the next character"
tm send-keys -t t C-d
await 'status=[0-9]*\]'
shows '^# 5 3 -Wynik rownania: 2$' || fail "no result after # 5 3 - and Ctrl-D twice"
shows '- -\[status=0\]$' || fail "no farewell, or not status 0, after Ctrl-D twice"
fresh_server

# Signals at a terminal take their default actions. Ctrl-C and SIGTERM end the run at once.
# The wait for the pane's process to die is bounded: after each, no calculator is left.
gone() { # PID WHAT
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$1" 2>/dev/null
    fail "the calculator was still running after $2"
}
started() { # runs the calculator alone in the pane; prints its process id
    tm -f /dev/null new-session -d -s t -x 80 -y 24 "PATH='$tests':\$PATH exec '$rpn'"
    await 'Podaj notacje oddzielajac dane spacja'
    tm display-message -p -t t '#{pane_pid}'
}
pid=$(started)
tm kill-server
gone "$pid" "its terminal hung up"
fresh_server
# With SIGHUP ignored, a hang-up leaves a terminal that can be neither read nor written: the
# run ends, and says so on standard error, once for each.
err=$(mktemp)
tm -f /dev/null new-session -d -s t -x 80 -y 24 "(trap '' HUP; PATH='$tests':\$PATH exec '$rpn') 2>'$err'"
await 'Podaj notacje oddzielajac dane spacja'
tm kill-server
for _ in $(seq 50); do
    [ "$(wc -l <"$err")" -ge 2 ] && break
    sleep 0.1
done
hup=$(cat "$err")
rm -f "$err"
[ "$hup" = $'rpn: blad odczytu: Input/output error\nrpn: blad zapisu: Input/output error' ] ||
    fail "after a hang-up with SIGHUP ignored, standard error held: $hup"
fresh_server
pid=$(started)
tm send-keys -t t C-c
gone "$pid" "Ctrl-C"
fresh_server
pid=$(started)
kill -TERM "$pid"
gone "$pid" "SIGTERM"
fresh_server

# Ctrl-Z stops the run and fg goes on with both stacks as they were.
tm -f /dev/null new-session -d -s t -x 80 -y 24 "PATH='$tests':\$PATH bash --norc --noprofile -i"
tm send-keys -t t "PS1='$ '; '$rpn'" Enter
await 'Podaj notacje oddzielajac dane spacja'
tm send-keys -t t '7 s # 2 3' Enter
sleep 0.3
tm send-keys -t t C-z
await 'Stopped'
tm send-keys -t t 'fg; echo "[status=$?]"' Enter
tm send-keys -t t '+ ? w' Enter
await '^Zawartosc zapisanego stosu: 7 *$'
shows '^Wynik rownania: 5$' || fail "no result from the numbers typed before Ctrl-Z"
shows '^Zawartosc stosu: 5 *$' || fail "the working stack changed across Ctrl-Z and fg"
tm send-keys -t t 'q' Enter
await 'status=[0-9]*\]'
shows '- -\[status=0\]$' || fail "no farewell, or not status 0, after Ctrl-Z and fg"
echo "terminal sessions as expected"
