# shellcheck shell=bash
# Waiting without fixed sleeps, shared by the test scripts and the fixtures;
# sourced, not run.
#
# wait_until [-q] SECONDS WHAT COMMAND...: runs COMMAND until it succeeds and
# returns 0; returns 1 once SECONDS (a decimal, 2.5 say) have passed first,
# saying on stderr what it waited for unless -q is given (for a wait that may
# well run out). COMMAND runs in the calling shell, so it may set globals, and
# may end the script itself when what it waits for can no longer come.
# Between tries it yields for 50 ms: the things waited for (a window mapped, a
# socket bound, a file written by another process) send no event a shell can
# block on.

# Milliseconds since the epoch.
wait_now_ms() {
    local us=${EPOCHREALTIME/[.,]/}
    echo $((us / 1000))
}

# wait_ms SECONDS: SECONDS (whole, or with up to three decimals) in milliseconds.
wait_ms() {
    local whole=${1%%.*} frac=
    [[ $1 == *.* ]] && frac=${1#*.}
    frac=${frac}000
    frac=${frac:0:3}
    echo $((10#${whole:-0} * 1000 + 10#$frac))
}

wait_until() {
    # Prefixed: COMMAND sees the caller's variables, not these.
    local _wait_quiet=
    if [[ $1 == -q ]]; then
        _wait_quiet=1
        shift
    fi
    local _wait_seconds=$1 _wait_what=$2 _wait_deadline
    shift 2
    _wait_deadline=$(($(wait_now_ms) + $(wait_ms "$_wait_seconds")))
    until "$@"; do
        if (($(wait_now_ms) >= _wait_deadline)); then
            [[ -n $_wait_quiet ]] || echo "waited ${_wait_seconds}s for $_wait_what" >&2
            return 1
        fi
        sleep 0.05
    done
}

# pid_running PID: true while PID runs; a zombie, which its parent has not
# reaped yet, has ended.
pid_running() {
    local stat rest
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    rest=${stat##*) }
    [[ ${rest%% *} != Z ]]
}
