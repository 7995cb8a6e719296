#!/usr/bin/env bash
# The real editor under a real window manager (openbox) on Xvfb: what each
# window asks of the desktop for its frame, read back with xprop and xwininfo
# on every show; where the frames land; and the start-up look, which a mouse
# click must not change and Tab must.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The fourth argument: the tool that compares a screenshot with the reference
# by the start-up look's rules (look_compare.cpp).
if (($# != 4)); then
    echo "usage: $0 EDITOR SEND_CLOSE ARTIFACT_DIR LOOK_COMPARE" >&2
    exit 2
fi
readonly LOOK_COMPARE=$4
e2e_begin "${@:1:3}"

DOCS=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../docs" && pwd)
readonly DOCS
command -v import >/dev/null || { echo "import is missing; scripts/test.sh installs it" >&2; exit 1; }
[[ -x $LOOK_COMPARE ]] || { echo "no look comparer at $LOOK_COMPARE" >&2; exit 1; }

readonly LOAD_TITLE=$VALLORN_LOAD_DIALOG_CAPTION
readonly SAVE_TITLE=$VALLORN_SAVE_DIALOG_CAPTION
readonly QUESTION_TITLE=$VALLORN_EXIT_QUESTION_CAPTION
readonly SAVED_TITLE=$VALLORN_SAVE_REPORT_CAPTION
readonly NOT_LOADED_TITLE=$VALLORN_LOAD_FAILED_CAPTION
readonly FORM6_TITLE=$VALLORN_SECRET_AREA_CAPTION
readonly FORM7_TITLE=$VALLORN_WOBBLY_GNAT_CAPTION

# The Motif hints' bits: which fields count, the functions, the decorations.
readonly MWM_FUNCTIONS=1 MWM_DECORATIONS=2
readonly FUNC_MOVE=4 FUNC_MINIMIZE=8 FUNC_MAXIMIZE=16 FUNC_CLOSE=32
readonly DECOR_BORDER=2 DECOR_TITLE=8 DECOR_MENU=16 DECOR_MINIMIZE=32 DECOR_MAXIMIZE=64

# Every property of a window that the checks below look at, for the log.
describe() {
    xprop -id "$1" _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_TRANSIENT_FOR _MOTIF_WM_HINTS \
        _NET_FRAME_EXTENTS 2>&1 | sed 's/^/    /' >&2
}

# Prints the atoms of property $2 of window $1, one a line.
atoms() {
    xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= //p' | tr -d ' ' | tr ',' '\n'
}

# Prints the 32-bit numbers of property $2 of window $1, space separated, in decimal.
numbers() {
    local value n out=()
    value=$(xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= //p' | tr -d ',')
    for n in $value; do
        out+=($((n)))
    done
    echo "${out[*]}"
}

expect_type() {
    local got
    got=$(atoms "$1" _NET_WM_WINDOW_TYPE | head -n 1)
    [[ $got == "_NET_WM_WINDOW_TYPE_$2" ]] || e2e_fail "$3: window type $got, expected $2"
}

# expect_state ID WHAT STATE... : each STATE with a leading ! must be missing.
expect_state() {
    local id=$1 what=$2 state have
    shift 2
    have=$(atoms "$id" _NET_WM_STATE)
    for state in "$@"; do
        if [[ $state == !* ]]; then
            ! grep -qx "_NET_WM_STATE_${state#!}" <<<"$have" || e2e_fail "$what: has state ${state#!}"
        else
            grep -qx "_NET_WM_STATE_$state" <<<"$have" || e2e_fail "$what: state $state is missing"
        fi
    done
}

# expect_owner ID OWNER WHAT: OWNER is the window it is transient for, or
# "none". A window transient for OWNER's group leader is over all of the
# group's windows, OWNER among them.
expect_owner() {
    local got leader
    got=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # //p')
    if [[ $2 == none ]]; then
        [[ -z $got ]] || e2e_fail "$3: transient for $got, expected no owner"
        return 0
    fi
    [[ -n $got ]] || e2e_fail "$3: transient for no window, expected $2"
    leader=$(xprop -id "$2" WM_HINTS 2>/dev/null | sed -n 's/.*group leader: //p')
    (($(printf '%d' "$got") == $2)) && return 0
    [[ -n $leader ]] && (($(printf '%d' "$got") == $(printf '%d' "$leader"))) && return 0
    e2e_fail "$3: transient for $got, expected $2 or its group leader ${leader:-(none)}"
}

# expect_motif ID FUNCTIONS DECORATIONS WHAT: the exact hints, both fields in force.
expect_motif() {
    local -a hints
    read -r -a hints <<<"$(numbers "$1" _MOTIF_WM_HINTS)"
    ((${#hints[@]} == 5 && hints[0] == (MWM_FUNCTIONS | MWM_DECORATIONS) && hints[1] == $2 && hints[2] == $3)) ||
        e2e_fail "$4: Motif hints ${hints[*]}, expected $((MWM_FUNCTIONS | MWM_DECORATIONS)) $2 $3"
}

expect_fixed_size() {
    local hints limit
    hints=$(xprop -id "$1" WM_NORMAL_HINTS)
    for limit in minimum maximum; do
        grep -q "program specified $limit size: $2 by $3" <<<"$hints" ||
            e2e_fail "$4: $limit size is not $2x$3: $hints"
    done
}

# Sets FRAME to "left top width height" of window $1's frame, from its client
# area and the extents the window manager gave it; false until it gave them.
FRAME=
frame_of() {
    local -a e
    read -r -a e <<<"$(numbers "$1" _NET_FRAME_EXTENTS)"
    ((${#e[@]} == 4)) || return 1
    FRAME=$(xwininfo -id "$1" | awk -v l="${e[0]}" -v r="${e[1]}" -v t="${e[2]}" -v b="${e[3]}" '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
        END { print x - l, y - t, w + l + r, h + t + b }')
}

# True when window $1's frame is centred in the work area within 2 pixels.
frame_centred() {
    local -a f area
    frame_of "$1" || return 1
    read -r -a f <<<"$FRAME"
    read -r -a area <<<"$(xprop -root _NET_WORKAREA | sed -n 's/^[^=]*= //p' | tr -d ',')"
    ((${#area[@]} >= 4)) || return 1
    local dx=$((2 * f[0] + f[2] - 2 * area[0] - area[2])) dy=$((2 * f[1] + f[3] - 2 * area[1] - area[3]))
    ((dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4))
}

expect_centred() {
    if ! e2e_within 5 "the frame of $2 to be centred" frame_centred "$1"; then
        frame_of "$1"
        e2e_fail "$2: frame at $FRAME, work area $(xprop -root _NET_WORKAREA), not centred"
    fi
}

# The frame every picture window asks for, on every show.
expect_picture_frame() {
    local id=$1 what=$2
    describe "$id"
    expect_type "$id" UTILITY "$what"
    expect_state "$id" "$what" SKIP_TASKBAR SKIP_PAGER '!MODAL'
    expect_owner "$id" none "$what"
    expect_motif "$id" $((FUNC_MOVE | FUNC_CLOSE)) $((DECOR_BORDER | DECOR_TITLE)) "$what"
    expect_fixed_size "$id" "$3" "$4" "$what"
    e2e_until 5 "frame extents of $what" frame_of "$id"
}

# The frame of the exit question and the reports: caption only, modal over the
# editor, out of the taskbar, centred.
expect_caption_frame() {
    local id=$1 what=$2
    describe "$id"
    expect_state "$id" "$what" MODAL SKIP_TASKBAR SKIP_PAGER
    expect_owner "$id" "$main" "$what"
    expect_motif "$id" "$FUNC_MOVE" $((DECOR_BORDER | DECOR_TITLE)) "$what"
    expect_centred "$id" "$what"
}

# SHOT: the editor's client area as the X server shows it.
capture_main() {
    SHOT=$E2E_TMP/main.png
    import -window "$main" "$SHOT" 2>/dev/null
}

# looks_as_docs [MARKED]: the shot matches docs/startup.png by the start-up
# look's rules; with MARKED, the command of that name shows the focus mark.
# LOOK: the comparer's figures for the last shot.
LOOK=
looks_as_docs() {
    capture_main || return 1
    LOOK=$("$LOOK_COMPARE" "$SHOT" "$DOCS/startup.png" "$@" 2>&1)
}

expect_startup_look() {
    if ! e2e_within 5 "the editor to look as docs/startup.png" looks_as_docs; then
        cp "$SHOT" "$E2E_ARTIFACTS/main-$1.png"
        e2e_fail "the editor $1 differs from docs/startup.png (saved as main-$1.png):"$'\n'"$LOOK"
    fi
    e2e_log "the look $1:"$'\n'"$LOOK"
}

focus_on() {
    e2e_until "$E2E_WAIT" "keyboard focus on \"$2\"" e2e_has_focus "$1"
}

# Loads PATH through the open dialog; the window manager raises the editor
# when it is clicked, so no picture window can hide the menu.
load() {
    e2e_click_box "$main" "$VALLORN_LOAD_SCHEME_BOX"
    e2e_answer_file_dialog "$LOAD_TITLE" "$1" "$2"
}

e2e_start_window_manager openbox --sm-disable

e2e_start_editor_window
main=$E2E_FOUND
describe "$main"
expect_type "$main" NORMAL "the editor"
expect_state "$main" "the editor" '!SKIP_TASKBAR' '!SKIP_PAGER'
expect_owner "$main" none "the editor"
read -r -a motif <<<"$(numbers "$main" _MOTIF_WM_HINTS)"
((motif[1] & FUNC_MINIMIZE && motif[1] & FUNC_CLOSE && !(motif[1] & FUNC_MAXIMIZE))) ||
    e2e_fail "the editor: Motif functions ${motif[1]}, expected minimise and close, no maximise"
((motif[2] & DECOR_MENU && motif[2] & DECOR_MINIMIZE && !(motif[2] & DECOR_MAXIMIZE))) ||
    e2e_fail "the editor: Motif decorations ${motif[2]}, expected the window menu and minimise, no maximise"
expect_fixed_size "$main" "$VALLORN_MAIN_WIDTH" "$VALLORN_MAIN_HEIGHT" "the editor"
expect_centred "$main" "the editor"
focus_on "$main" "$MAIN_TITLE"
e2e_log "the active editor looks as docs/startup.png, no focus mark"
expect_startup_look "at start"
e2e_shot start

# Twice: the window manager drops a hidden window's state, and the same
# question is shown again.
for ask in first second; do
    e2e_log "Exit Scheme Editor by mouse ($ask time), then No"
    e2e_click_box "$main" "$VALLORN_EXIT_BOX"
    e2e_wait_window "$QUESTION_TITLE"
    question=$E2E_FOUND
    expect_type "$question" UTILITY "the exit question"
    expect_caption_frame "$question" "the exit question ($ask show)"
    e2e_shot "question-$ask"
    e2e_click_box "$question" "$VALLORN_EXIT_NO_BOX"
    e2e_wait_window_gone "$QUESTION_TITLE"
done
e2e_log "a mouse click on a command shows no focus mark"
expect_startup_look "after a click on Exit Scheme Editor"

e2e_log "Shift+Tab shows the focus mark, on \"Save a Scheme File\" alone"
focus_on "$main" "$MAIN_TITLE"
xdotool key shift+Tab
e2e_within 5 "the focus mark round \"Save a Scheme File\"" looks_as_docs lblSaveScheme ||
    e2e_fail "after Shift+Tab, not docs/startup.png with the mark round \"Save a Scheme File\":"$'\n'"$LOOK"
e2e_log "the look with the focus mark:"$'\n'"$LOOK"
e2e_shot tab-mark

schemes=$E2E_TMP/schemes
mkdir -p "$schemes"
for show in first second; do
    for pair in "$VALLORN_SECRET_AREA_PHRASE|$FORM6_TITLE|$VALLORN_SECRET_AREA_WIDTH|$VALLORN_SECRET_AREA_HEIGHT" \
        "$VALLORN_WOBBLY_GNAT_PHRASE|$FORM7_TITLE|$VALLORN_WOBBLY_GNAT_WIDTH|$VALLORN_WOBBLY_GNAT_HEIGHT"; do
        IFS='|' read -r phrase title width height <<<"$pair"
        e2e_log "the picture window \"$title\", $show show"
        load "$schemes/$phrase.wsc" "load-$phrase-$show"
        e2e_wait_window "$title"
        expect_picture_frame "$E2E_FOUND" "\"$title\" ($show show)" "$width" "$height"
        e2e_shot "picture-$phrase-$show"
        "$E2E_SEND_CLOSE" "$E2E_FOUND" || e2e_fail "could not send WM_DELETE_WINDOW to \"$title\""
        e2e_wait_window_gone "$title"
    done
done

e2e_log "the save report"
e2e_click_box "$main" "$VALLORN_SAVE_SCHEME_BOX"
e2e_answer_file_dialog "$SAVE_TITLE" "$schemes/saved.wsc" save
e2e_wait_window "$SAVED_TITLE"
report=$E2E_FOUND
expect_caption_frame "$report" "the save report"
e2e_shot save-report
e2e_click_box "$report" "$VALLORN_REPORT_OK_BOX"
e2e_wait_window_gone "$SAVED_TITLE"

e2e_log "the failure report, in the save report's style"
load "$schemes/no such folder/missing.wsc" load-missing
e2e_wait_window "$NOT_LOADED_TITLE"
report=$E2E_FOUND
expect_caption_frame "$report" "the failure report"
e2e_shot failure-report
focus_on "$report" "$NOT_LOADED_TITLE"
xdotool key Return
e2e_wait_window_gone "$NOT_LOADED_TITLE"
e2e_expect_editor_running "after the reports"

e2e_log "passed"
