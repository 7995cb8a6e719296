#!/usr/bin/env bash
# with_weston.sh COMMAND...: runs COMMAND as a Wayland client of a headless
# compositor of its own, started here and stopped afterwards, and exits with
# COMMAND's status. Nothing of the developer's session leaks in.
set -euo pipefail

(($# > 0)) || { echo "usage: $0 COMMAND..." >&2; exit 2; }
command -v weston >/dev/null || { echo "weston is missing; scripts/setup.sh installs it" >&2; exit 1; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vallorn-weston.XXXXXXXXXX")
weston_pid=
cleanup() {
    local status=$?
    set +e
    if [[ -n $weston_pid ]]; then
        kill -TERM "$weston_pid" 2>/dev/null
        wait "$weston_pid" 2>/dev/null
    fi
    if ((status != 0)) && [[ -s $tmp/weston.log ]]; then
        echo "--- weston output:" >&2
        tail -n 40 "$tmp/weston.log" >&2
    fi
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
socket=vallorn-wayland
unset DISPLAY WAYLAND_SOCKET
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --no-config \
    --log="$tmp/weston.log" >/dev/null 2>&1 &
weston_pid=$!

# The socket appears once the compositor listens; on a busy 2-core machine
# that can take a few seconds.
deadline=$((SECONDS + 30))
until [[ -S $XDG_RUNTIME_DIR/$socket ]]; do
    kill -0 "$weston_pid" 2>/dev/null || { weston_pid=; echo "weston ended before it listened" >&2; exit 1; }
    ((SECONDS < deadline)) || { echo "weston did not listen within 30 s" >&2; exit 1; }
    sleep 0.05
done

export WAYLAND_DISPLAY=$socket
export QT_QPA_PLATFORM=wayland
status=0
"$@" || status=$?
exit "$status"
