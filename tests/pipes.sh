#!/bin/bash
# No script's verdict may hang on a pipe race. A reader that quits early, as grep -q or grep -m
# at its first match and head at its last line, can leave the writer to die of SIGPIPE; under
# pipefail the pipeline then fails, or a check that fails the script when grep finds a text
# passes, depending only on how the two were scheduled. Take the output first and grep that, or let the
# reader read to the end. A line that takes one process's own status from PIPESTATUS is exempt.
# Usage: pipes.sh SOURCE-DIR
set -u
cd "$1" || exit 1
early='(^|[^|])\|[[:space:]]*(grep[[:space:]]+(-[[:alnum:]]*[qm][[:alnum:]]*|--quiet|--silent|--max-count)|h[e]ad)\b'
found=$(grep -nE "$early" .ci/* tests/*.sh bench/*.sh | grep -v PIPESTATUS
        grep -nE '(^|[^|])\|[[:space:]]*grep[[:space:]]+(-[[:alnum:]]*q[[:alnum:]]*|--quiet|--silent)\b' tests/*.cpp tests/*.h)
if [ -n "$found" ]; then
    echo "FAIL: a reader that may quit before its writer ends, at the end of a pipe:"
    echo "$found"
    exit 1
fi
echo "no script ends a pipe in a reader that may quit before its writer"
