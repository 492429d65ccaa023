# shellcheck shell=bash
# Sourced by the scripts that check what is shipped: every version an artifact states, in its
# name, its metadata, its README or its manual pages, must be the version at the top of the
# changelog it ships, so that no build passes for another version or for a release.

# shipped_version CHANGELOG: the version of its top entry; gzipped or with CRLF ends as well.
# sed reads to the end, as head would not: under pipefail, gzip must never meet a closed pipe.
shipped_version() { gzip -dcf "$1" | tr -d '\r' | sed -n '1s/^rpn (\([^)]*\)) .*/\1/p'; }

# page_version < PAGE: the version a manual page's source names in its .TH line.
page_version() { sed -n 's/^\.TH RPN 1 [^ ]* "rpn \([^"]*\)".*/\1/p'; }

# footer_version < TEXT: the version in the footer of a rendered manual page.
footer_version() { tr -d '\r' | sed -n 's/^rpn \([^ ]*\)  .*RPN(1)$/\1/p' | tail -1; }

# agree WHAT CHANGELOG PLACE VERSION [PLACE VERSION...]: each PLACE of the artifact WHAT states the
# VERSION of the CHANGELOG it ships, or the script fails and names the first that does not.
agree() {
    local what=$1 shipped
    shipped=$(shipped_version "$2")
    shift 2
    [ -n "$shipped" ] || { echo "FAIL: $what: the changelog it ships names no version"; exit 1; }
    while [ $# -ge 2 ]; do
        [ "$2" = "$shipped" ] || { echo "FAIL: $what: $1 says '$2', but its changelog is of $shipped"; exit 1; }
        shift 2
    done
    echo "$what: every version it states is $shipped, its changelog's"
}
