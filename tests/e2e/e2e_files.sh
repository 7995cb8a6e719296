#!/usr/bin/env bash
# The real editor under Xvfb: save and load through the real file dialogs, byte for byte.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin "$@"

readonly LOAD_TITLE=$VALLORN_LOAD_DIALOG_CAPTION
readonly SAVE_TITLE=$VALLORN_SAVE_DIALOG_CAPTION
readonly SAVED_TITLE=$VALLORN_SAVE_REPORT_CAPTION

wait_saved_report() {
    e2e_wait_window "$SAVED_TITLE"
    e2e_expect_size "$E2E_FOUND" "$VALLORN_SAVE_REPORT_WIDTH" "$VALLORN_SAVE_REPORT_HEIGHT" "the \"$SAVED_TITLE\" window"
    e2e_click_box "$E2E_FOUND" "$VALLORN_REPORT_OK_BOX"
    e2e_wait_window_gone "$SAVED_TITLE"
}

# Clicking a menu label while a failure report is up would go nowhere; say which report it was.
no_failure_report() {
    local caption
    for caption in "$VALLORN_LOAD_FAILED_CAPTION" "$VALLORN_SAVE_FAILED_CAPTION"; do
        e2e_none_visible "$caption" || e2e_fail "\"$caption\" is showing"
    done
}

dialog_or_failure() {
    no_failure_report
    e2e_one_visible "$1"
}

open_file_dialog() {
    local title=$1 box=$2
    e2e_click_box "$main" "$box"
    e2e_until "$E2E_WAIT" "dialog \"$title\"" dialog_or_failure "$title"
}

schemes=$E2E_TMP/schemes
saved=$E2E_TMP/saved
mkdir -p "$schemes" "$saved"

e2e_start_editor_window
main=$E2E_FOUND

e2e_log "save the start-up scheme to a new file"
startup_scheme
write_scheme "$E2E_TMP/startup.expected"
open_file_dialog "$SAVE_TITLE" "$VALLORN_SAVE_SCHEME_BOX"
e2e_answer_file_dialog "$SAVE_TITLE" "$saved/startup.wsc" save-dialog
wait_saved_report
expect_same_bytes "$saved/startup.wsc" "$E2E_TMP/startup.expected"
e2e_expect_location "$saved/startup.wsc"

e2e_log "load a scheme with other values"
# Every byte is one the writer writes back as it is: 13 and 222..224 zero,
# 31..34 zero and 36..39 copies of 35.
startup_scheme
SCHEME[6]=0A  # time between turns 10
SCHEME[9]=01  # round time display on
SCHEME[11]=01 # fall damage on
SCHEME[14]=01 # stockpiling On
SCHEME[16]=01 # round end event Nuke
SCHEME[17]=03 # water rise rate 3
SCHEME[18]=32 # weapon crate probability 50
SCHEME[21]=64 # health crate value 100
SCHEME[23]=05 # Mines / Barrels
SCHEME[24]=04 # mine delay Random
SCHEME[27]=96 # starting energy 150
SCHEME[28]=2D # turn time 45
SCHEME[29]=0F # round time 15
SCHEME[30]=03 # three rounds
SCHEME[35]=01 # ind. terrain on, and the four copies after it
SCHEME[36]=01 SCHEME[37]=01 SCHEME[38]=01 SCHEME[39]=01
SCHEME[40]=01 # player weapons on
SCHEME[41]=01 # super weapons on
# Slots 0 and 1 go through the panel's refresh on load; 44 is the last one.
# A record is ammo, power, delay, crate.
SCHEME[42]=05 SCHEME[43]=07 SCHEME[44]=02 SCHEME[45]=03
SCHEME[46]=63 SCHEME[47]=FF SCHEME[48]=00 SCHEME[49]=01
SCHEME[218]=0A SCHEME[219]=03 SCHEME[220]=09 SCHEME[221]=63
write_scheme "$schemes/prepared.wsc"
cp "$schemes/prepared.wsc" "$E2E_TMP/prepared.expected"

open_file_dialog "$LOAD_TITLE" "$VALLORN_LOAD_SCHEME_BOX"
e2e_answer_file_dialog "$LOAD_TITLE" "$schemes/prepared.wsc" load-dialog
e2e_expect_location "$schemes/prepared.wsc"

e2e_log "save it under a bare name: the dialog must open in the folder just loaded from"
open_file_dialog "$SAVE_TITLE" "$VALLORN_SAVE_SCHEME_BOX"
e2e_answer_file_dialog "$SAVE_TITLE" "copy.wsc" save-bare-name
wait_saved_report
expect_same_bytes "$schemes/copy.wsc" "$E2E_TMP/prepared.expected"
expect_same_bytes "$schemes/prepared.wsc" "$E2E_TMP/prepared.expected"
e2e_expect_location "$schemes/copy.wsc"

e2e_log "save over an existing file: no question, and the bytes outside the layout stay"
# The old file differs in laid-out bytes, which the save replaces, and has bytes
# of its own at 13, 222..224 and past the end, which it keeps.
SCHEME[13]=7F SCHEME[222]=AA SCHEME[223]=BB SCHEME[224]=CC
scheme_add 3 EE
write_scheme "$E2E_TMP/replaced.expected"
SCHEME[6]=00 SCHEME[28]=00 SCHEME[42]=00 SCHEME[221]=00
write_scheme "$saved/old.wsc"
open_file_dialog "$SAVE_TITLE" "$VALLORN_SAVE_SCHEME_BOX"
e2e_answer_file_dialog "$SAVE_TITLE" "$saved/old.wsc" save-over-existing
wait_saved_report
expect_same_bytes "$saved/old.wsc" "$E2E_TMP/replaced.expected"
e2e_expect_location "$saved/old.wsc"
e2e_expect_editor_running "after the saves"

e2e_log "the remembered folder is gone: the dialog still opens, and cancels"
rm -rf "$saved"
open_file_dialog "$SAVE_TITLE" "$VALLORN_SAVE_SCHEME_BOX"
e2e_until "$E2E_WAIT" "keyboard focus on \"$SAVE_TITLE\"" e2e_has_focus "$E2E_FOUND"
xdotool key Escape
e2e_wait_window_gone "$SAVE_TITLE"
e2e_expect_editor_running "after a dialog for a folder that is gone"

e2e_log "passed"
