# shellcheck shell=bash
# Sourced by the scripts that need tools beyond the build's.
# need COMMAND PACKAGE [COMMAND PACKAGE ...]: each COMMAND (a name on PATH, or the absolute
# path of any file) must be there. Missing ones are installed from Debian's PACKAGE when run as root with apt-get;
# otherwise the script stops with one line that names what to install.
need() {
    local missing=()
    while [ $# -ge 2 ]; do
        if ! { [[ $1 == /* ]] && [ -e "$1" ]; } && ! command -v "$1" >/dev/null &&
            [[ " ${missing[*]} " != *" $2 "* ]]; then
            missing+=("$2")
        fi
        shift 2
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null &&
            return 0
    fi
    echo "$(basename "$0"): install ${missing[*]} first (Debian: apt-get install ${missing[*]})" >&2
    exit 1
}
