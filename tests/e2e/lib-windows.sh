# shellcheck shell=bash
# The end-to-end scripts' windows and input: finding, waiting for, sizing
# and clicking windows, and answering the file dialog. Sourced by lib.sh.

# Sets E2E_FOUND to the ids of the viewable windows named exactly $1, space separated.
e2e_find_visible() {
    local id name
    E2E_FOUND=
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        name=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        [[ $name == "$1" ]] && E2E_FOUND+="${E2E_FOUND:+ }$id"
    done
    return 0
}

# True when exactly one window named $1 is viewable; E2E_FOUND holds its id.
e2e_one_visible() {
    e2e_find_visible "$1"
    [[ -n $E2E_FOUND && $E2E_FOUND != *" "* ]]
}

e2e_none_visible() {
    e2e_find_visible "$1"
    [[ -z $E2E_FOUND ]]
}

# e2e_wait_window TITLE: waits until the window shows; E2E_FOUND holds its id.
e2e_wait_window() {
    e2e_until "$E2E_WAIT" "window \"$1\" to show" e2e_one_visible "$1"
    e2e_log "window \"$1\" is $E2E_FOUND"
}

e2e_wait_window_gone() {
    e2e_until "$E2E_WAIT" "window \"$1\" to go away" e2e_none_visible "$1"
}

e2e_is_viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# Under Wine, where the client area starts inside a window whose frame Wine
# draws itself: "ID DX DY" entries.
E2E_CLIENT_AT=()

# e2e_expect_size ID WIDTH HEIGHT WHAT: the client area, which is the whole X
# window because no window manager adds a frame. Wine, with no window manager,
# draws a tool window's frame inside its X window: equal borders left, right
# and below, and the title bar above; clicks then land past that frame.
e2e_expect_size() {
    local width height
    read -r width height < <(xwininfo -id "$1" | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w, h}')
    [[ $width == "$2" && $height == "$3" ]] && return 0
    if [[ -n $E2E_WINE_RUN ]]; then
        local border=$(((width - $2) / 2)) title
        title=$((height - $3 - 2 * border))
        if ((width - $2 == 2 * border && border > 0 && title > 0)); then
            E2E_CLIENT_AT+=("$1 $border $((border + title))")
            e2e_log "$4: client ${2}x$3 inside Wine's own frame (border $border, title bar $title)"
            return 0
        fi
    fi
    e2e_fail "$4 has client size ${width}x$height, expected $2x$3"
}

# e2e_click ID X Y: a left click at X,Y inside window ID's client area. No
# --sync: this xdotool then waits some 16 s when the pointer is already there.
# The server keeps the move before the click anyway.
e2e_click() {
    local x=$2 y=$3 entry id dx dy
    for entry in "${E2E_CLIENT_AT[@]}"; do
        read -r id dx dy <<<"$entry"
        [[ $id == "$1" ]] && x=$((x + dx)) y=$((y + dy))
    done
    xdotool mousemove --window "$1" "$x" "$y" click 1
}

# e2e_click_label ID LEFT TOP WIDTH HEIGHT: clicks the middle of a label.
e2e_click_label() {
    e2e_click "$1" $(($2 + $4 / 2)) $(($3 + $5 / 2))
}

# e2e_click_box ID BOX: clicks the middle of a label whose place the window
# facts give as "LEFT TOP WIDTH HEIGHT" (VALLORN_LOAD_SCHEME_BOX and the like).
e2e_click_box() {
    local -a edges
    read -r -a edges <<<"$2"
    ((${#edges[@]} == 4)) || e2e_fail "not a box: '$2'"
    e2e_click_label "$1" "${edges[@]}"
}

e2e_has_focus() {
    [[ $(xdotool getwindowfocus -f 2>/dev/null) == "$1" ]] && return 0
    # The editor asks for focus itself when a dialog maps; this only helps it along.
    xdotool windowfocus "$1" 2>/dev/null || true
    return 1
}

# e2e_answer_file_dialog TITLE TEXT SHOT: types TEXT into the file name field of
# the file dialog TITLE, takes screenshot SHOT, and accepts it with Return.
e2e_answer_file_dialog() {
    local title=$1 text=$2 shot=$3 dialog try
    e2e_wait_window "$title"
    dialog=$E2E_FOUND
    e2e_until "$E2E_WAIT" "keyboard focus on \"$title\"" e2e_has_focus "$dialog"
    xdotool type --delay 20 "$(e2e_native_path "$text")"
    e2e_shot "$shot"
    # GTK's chooser drops a Return that comes right after typing while it still
    # settles (seen: dropped at 30 ms, taken at 1 s), as a person who presses
    # Return again would find. So press again, but only while the dialog is
    # still up and holds the focus, and only after a wait far longer than a
    # taken Return needs to close it, so that no Return reaches the editor.
    for try in 1 2 3; do
        xdotool key Return
        if e2e_within 5 "window \"$title\" to go away" e2e_none_visible "$title"; then
            return 0
        fi
        e2e_has_focus "$dialog" || break
        e2e_log "\"$title\" is still up after Return (try $try)"
    done
    e2e_wait_window_gone "$title"
}

# True when window $1 names a window it is transient for (WM_TRANSIENT_FOR).
e2e_is_transient() {
    xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | grep -q 'window id #'
}
