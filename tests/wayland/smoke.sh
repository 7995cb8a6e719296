#!/usr/bin/env bash
# smoke.sh EDITOR: the real editor as a native Wayland client (ctest runs it in
# a headless compositor of its own). It passes when the main window is mapped: a toplevel with the
# editor's caption, its first configure acknowledged and a buffer committed to
# its surface after that. The protocol log of the client is the only thing a
# headless compositor lets us see.
set -euo pipefail

(($# == 1)) || { echo "usage: $0 EDITOR" >&2; exit 2; }
editor=$(realpath -e "$1" 2>/dev/null) || { echo "no editor binary at $1" >&2; exit 1; }
[[ -x $editor ]] || { echo "no editor binary at $editor" >&2; exit 1; }
[[ -n ${WAYLAND_DISPLAY:-} ]] || { echo "no WAYLAND_DISPLAY; run this through ctest, which starts a compositor" >&2; exit 2; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/wait.sh"

[[ -r ${VALLORN_WINDOW_FACTS:-} ]] ||
    { echo "no window facts at '${VALLORN_WINDOW_FACTS:-}'; run this through ctest" >&2; exit 2; }
# shellcheck source=/dev/null
source "$VALLORN_WINDOW_FACTS" # the captions the build wrote from the editor's window facts
readonly TITLE=$VALLORN_MAIN_CAPTION
tmp=$(mktemp -d "${TMPDIR:-/tmp}/vallorn-wayland.XXXXXXXXXX")
editor_pid=
cleanup() {
    local status=$?
    set +e
    if [[ -n $editor_pid ]]; then
        kill -TERM "$editor_pid" 2>/dev/null
        wait "$editor_pid" 2>/dev/null
    fi
    if ((status != 0)); then
        echo "--- editor output (protocol log, last lines):" >&2
        tail -n 40 "$tmp/editor.log" >&2
    fi
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT

export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config
mkdir -p "$XDG_CONFIG_HOME"
export QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client
(cd "$tmp" && exec "$editor") >"$tmp/editor.log" 2>&1 &
editor_pid=$!

# Prints "mapped" once the log shows the whole sequence for the toplevel titled $TITLE.
# libwayland writes an object as interface@id, and from 1.23 on as interface#id;
# each line is read in the first form.
mapped() {
    awk -v title="set_title(\"$TITLE\")" '
        { line = $0; gsub(/[#]/, "@", line) }
        match(line, /get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/) {
            split(substr(line, RSTART, RLENGTH), ids, /[@,)]/)
            surfaceOf[ids[2]] = ids[4]
        }
        match(line, /xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+\)/) {
            split(substr(line, RSTART, RLENGTH), ids, /[@.()]/)
            xdgOf[ids[5]] = ids[2]
        }
        index($0, title) && match(line, /xdg_toplevel@[0-9]+/) {
            xdg = xdgOf[substr(line, RSTART + 13, RLENGTH - 13)]
            surface = surfaceOf[xdg]
        }
        xdg != "" && index(line, "-> xdg_surface@" xdg ".ack_configure(") { acked = 1 }
        acked && index(line, "-> wl_surface@" surface ".attach(wl_buffer@") { attached = 1 }
        attached && index(line, "-> wl_surface@" surface ".commit()") { print "mapped"; exit }
    ' "$tmp/editor.log"
}

editor_ended() {
    ! pid_running "$editor_pid"
}

window_mapped() {
    editor_ended && { editor_pid=; echo "the editor ended before its window was mapped" >&2; exit 1; }
    [[ $(mapped) == mapped ]]
}

wait_until 60 "the main window to be mapped" window_mapped || exit 1
# Still running a second later: it did not map the window only to fall over.
if wait_until -q 1 "the editor to end" editor_ended; then
    editor_pid=
    echo "the editor ended after mapping its window" >&2
    exit 1
fi
echo "the editor's window is mapped on $WAYLAND_DISPLAY"
