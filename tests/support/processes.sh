# shellcheck shell=bash
# shellcheck disable=SC2154 # state: the fixture's folder, which fixture.sh sets
# The processes a fixture started (tests/support/fixture.sh), tracked in
# $state/pids so that its stop ends those and no others; sourced, not run,
# after wait.sh.

# track PID NAME [children-first]: a process to end at stop; with
# children-first, what it started ends before it.
track() {
    echo "$*" >>"$state/pids"
}

# True while PID runs as NAME; a zombie counts as ended, and so does another
# program that took the number since.
running_as() {
    local comm
    comm=$(cat "/proc/$1/comm" 2>/dev/null) || return 1
    [[ $comm == "${2:0:15}" ]] || return 1
    pid_running "$1"
}

ended() {
    ! running_as "$1" "$2"
}

# end PID NAME: TERM, and KILL when that is not enough within 10 s.
end() {
    running_as "$1" "$2" || return 0
    kill -TERM "$1" 2>/dev/null || return 0
    if ! wait_until -q 10 "$2 to end" ended "$1" "$2"; then
        echo "$2 ($1) did not end on TERM; killing it" >&2
        kill -KILL "$1" 2>/dev/null || true
    fi
}

# Ends the tracked processes, the last started first.
end_tracked() {
    [[ -f $state/pids ]] || return 0
    local pid name order child
    while read -r pid name order; do
        if [[ $order == children-first ]]; then
            for child in $(pgrep -P "$pid" 2>/dev/null); do
                end "$child" "$(cat "/proc/$child/comm" 2>/dev/null)"
            done
        fi
        end "$pid" "$name"
    done < <(tac "$state/pids")
    rm -f "$state/pids"
}

# read_ready FIFO: the line a program writes into FIFO once it is ready
# (Xvfb's -displayfd, dbus-daemon's --print-address). Read blocks on it, so
# this is an event, not a poll: it returns when the line comes, or at once
# when the writer ends without one.
read_ready() {
    local line=
    read -r -t 30 line <"$1" || true
    rm -f "$1"
    echo "$line"
}
