#!/usr/bin/env bash
# The real editor under Xvfb with the GTK platform theme, as on a GNOME desktop:
# the file commands go through GTK's own file dialog, typed names included.
# Also checks which windows are owned: the reports sit over the editor, the
# picture windows stand alone.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin "$@"
export QT_QPA_PLATFORMTHEME=gtk3
# GTK looks for these; without them it talks to no session bus and no portal.
export GTK_USE_PORTAL=0 NO_AT_BRIDGE=1

readonly LOAD_TITLE=$VALLORN_LOAD_DIALOG_CAPTION
readonly SAVE_TITLE=$VALLORN_SAVE_DIALOG_CAPTION
readonly SAVED_TITLE=$VALLORN_SAVE_REPORT_CAPTION
readonly FORM6_TITLE=$VALLORN_SECRET_AREA_CAPTION
readonly FORM7_TITLE=$VALLORN_WOBBLY_GNAT_CAPTION

# Qt's own dialog would pass the typing steps below just as well: make sure the
# dialog that shows is GTK's.
expect_gtk_dialog() {
    xprop -id "$1" WM_WINDOW_ROLE | grep -q '"GtkFileChooserDialog"' ||
        e2e_fail "the dialog \"$2\" is not GTK's file chooser: $(xprop -id "$1" WM_WINDOW_ROLE)"
}

open_dialog() {
    local title=$1 box=$2
    # No window manager here: a picture window at 0,0 may cover the menu.
    xdotool windowraise "$main"
    e2e_click_box "$main" "$box"
    e2e_wait_window "$title"
    expect_gtk_dialog "$E2E_FOUND" "$title"
}

schemes=$E2E_TMP/schemes
saved=$E2E_TMP/saved
mkdir -p "$schemes" "$saved"

e2e_start_editor_window
main=$E2E_FOUND

e2e_log "load a prepared scheme through GTK's open dialog"
startup_scheme
SCHEME[6]=0A SCHEME[11]=01 SCHEME[14]=01 SCHEME[27]=96 SCHEME[28]=2D SCHEME[30]=03
SCHEME[42]=05 SCHEME[43]=07 SCHEME[44]=02 SCHEME[45]=03
SCHEME[218]=0A SCHEME[219]=03 SCHEME[220]=09 SCHEME[221]=63
write_scheme "$schemes/prepared.wsc"
cp "$schemes/prepared.wsc" "$E2E_TMP/prepared.expected"
open_dialog "$LOAD_TITLE" "$VALLORN_LOAD_SCHEME_BOX"
e2e_answer_file_dialog "$LOAD_TITLE" "$schemes/prepared.wsc" gtk-open
e2e_expect_location "$schemes/prepared.wsc"

e2e_log "save it elsewhere through GTK's save dialog"
open_dialog "$SAVE_TITLE" "$VALLORN_SAVE_SCHEME_BOX"
e2e_answer_file_dialog "$SAVE_TITLE" "$saved/copy.wsc" gtk-save
e2e_wait_window "$SAVED_TITLE"
e2e_is_transient "$E2E_FOUND" || e2e_fail "the save report is not owned by the editor"
e2e_click_box "$E2E_FOUND" "$VALLORN_REPORT_OK_BOX"
e2e_wait_window_gone "$SAVED_TITLE"
expect_same_bytes "$saved/copy.wsc" "$E2E_TMP/prepared.expected"
e2e_expect_location "$saved/copy.wsc"

# A hidden phrase is typed as a name that does not exist; GTK's open dialog
# must still hand it over.
for pair in "$VALLORN_SECRET_AREA_PHRASE|$FORM6_TITLE" "$VALLORN_WOBBLY_GNAT_PHRASE|$FORM7_TITLE"; do
    phrase=${pair%%|*} title=${pair#*|}
    e2e_log "the hidden phrase \"$phrase\""
    open_dialog "$LOAD_TITLE" "$VALLORN_LOAD_SCHEME_BOX"
    e2e_answer_file_dialog "$LOAD_TITLE" "$schemes/$phrase.wsc" "gtk-$phrase"
    e2e_wait_window "$title"
    e2e_is_transient "$E2E_FOUND" && e2e_fail "\"$title\" is transient for another window: $(xprop -id "$E2E_FOUND" WM_TRANSIENT_FOR)"
done
e2e_shot picture-windows

e2e_log "a closed picture window comes back as a new window, not at its old place"
e2e_wait_window "$FORM6_TITLE"
xdotool windowmove "$E2E_FOUND" 500 250
"$E2E_SEND_CLOSE" "$E2E_FOUND" || e2e_fail "could not send WM_DELETE_WINDOW to $E2E_FOUND"
e2e_wait_window_gone "$FORM6_TITLE"
open_dialog "$LOAD_TITLE" "$VALLORN_LOAD_SCHEME_BOX"
e2e_answer_file_dialog "$LOAD_TITLE" "$schemes/$VALLORN_SECRET_AREA_PHRASE.wsc" gtk-again
e2e_wait_window "$FORM6_TITLE"
place=$(xwininfo -id "$E2E_FOUND" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x","y}')
[[ $place != 500,250 ]] || e2e_fail "\"$FORM6_TITLE\" came back at its old place $place"
e2e_is_viewable "$main" || e2e_fail "the main window went away"
e2e_expect_location "$saved/copy.wsc"
e2e_expect_editor_running "after the GTK dialogs"

e2e_log "passed"
