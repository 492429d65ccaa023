#!/bin/bash
# The version as version.cmake reads it from the changelog's top entry, for configuring and for
# .ci/release: each row a top line and a signature, and what comes of them, the version, the
# numbers, the date and the time in seconds, or the words of the error configuring stops with.
# A build of unreleased work must never pass for the release.
# Usage: version.sh SOURCES-DIR
set -u
version_cmake=$1/version.cmake
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
sig=' -- rpn developers <rpn@example.org>'

while IFS='|' read -r top date expected; do
    printf '%s\n\n  * A change.\n\n%s  %s\n\nrpn (1.0.0) unstable; urgency=medium\n\n  * Older.\n\n%s  %s\n' \
        "$top" "$sig" "$date" "$sig" 'Fri, 11 Dec 2026 12:00:00 +0000' >"$dir/changelog"
    got=$(cmake -DCHANGELOG="$dir/changelog" -P "$version_cmake" 2>&1 | tr -s ' \n' ' ' | sed 's/ $//')
    # A version exactly; an error by its words, after cmake's own start.
    [[ $got == "$expected" || $expected != RPN_* && $got == "CMake Error at "*"$expected"* ]] || { echo "FAIL: $top / $date: expected \"$expected\", got \"$got\""; failed=1; }
done <<'ROWS'
rpn (1.1.0) unstable; urgency=medium|Sat, 12 Dec 2026 16:00:00 +0000|RPN_VERSION=1.1.0 RPN_VERSION_NUMBER=1.1.0 RPN_DATE=2026-12-12 RPN_EPOCH=1797091200
rpn (1.1.0~dev) UNRELEASED; urgency=medium|Sat, 12 Dec 2026 16:00:00 +0000|RPN_VERSION=1.1.0~dev RPN_VERSION_NUMBER=1.1.0 RPN_DATE=2026-12-12 RPN_EPOCH=1797091200
rpn (12.0.31~rc2) UNRELEASED; urgency=low|Tue, 1 Feb 2028 09:05:07 +0000|RPN_VERSION=12.0.31~rc2 RPN_VERSION_NUMBER=12.0.31 RPN_DATE=2028-02-01 RPN_EPOCH=1833008707
rpn (2.0.0) bookworm; urgency=medium|Thu, 29 Feb 2024 23:30:00 -0130|RPN_VERSION=2.0.0 RPN_VERSION_NUMBER=2.0.0 RPN_DATE=2024-02-29 RPN_EPOCH=1709254800
rpn (2.0.0) unstable; urgency=medium|Mon, 1 Jan 2024 01:00:00 +0200|RPN_VERSION=2.0.0 RPN_VERSION_NUMBER=2.0.0 RPN_DATE=2024-01-01 RPN_EPOCH=1704063600
rpn (1.1.0) UNRELEASED; urgency=medium|Sat, 12 Dec 2026 16:00:00 +0000|would pass for the release
rpn (1.1.0~dev) unstable; urgency=medium|Sat, 12 Dec 2026 16:00:00 +0000|so its version takes no ~dev
rpn (1.1) unstable; urgency=medium|Sat, 12 Dec 2026 16:00:00 +0000|the top line must read
rpn (1.1.0-1) unstable; urgency=medium|Sat, 12 Dec 2026 16:00:00 +0000|the top line must read
rpn (1.1.0~) UNRELEASED; urgency=medium|Sat, 12 Dec 2026 16:00:00 +0000|the top line must read
rpn (NEXT-VERSION) UNRELEASED; urgency=medium|Sat, 12 Dec 2026 16:00:00 +0000|the top line must read
calc (1.1.0) unstable; urgency=medium|Sat, 12 Dec 2026 16:00:00 +0000|the top line must read
rpn (1.1.0) unstable; urgency=medium|12 Dec 2026|no date in the top
rpn (1.1.0) unstable; urgency=medium|Sat, 12 Dek 2026 16:00:00 +0000|no month
ROWS
[ "$failed" = 0 ] && echo "the version, date and time come from the changelog's top entry, and unreleased work is marked"
exit "$failed"
