#!/usr/bin/env bash
# The real editor under Xvfb, driven by the keyboard alone: save the start-up
# scheme, then leave through the exit question. On the way the mouse wheel
# passes over a list that does not have the focus, which must change nothing.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The fourth argument: the tool that tells where an option's control stands
# (option_place.cpp).
if (($# != 4)); then
    echo "usage: $0 EDITOR SEND_CLOSE ARTIFACT_DIR OPTION_PLACE" >&2
    exit 2
fi
readonly OPTION_PLACE=$4
e2e_begin "${@:1:3}"

readonly SAVE_TITLE=$VALLORN_SAVE_DIALOG_CAPTION
readonly SAVED_TITLE=$VALLORN_SAVE_REPORT_CAPTION
readonly QUESTION_TITLE=$VALLORN_EXIT_QUESTION_CAPTION

# Keys go to whichever window has the keyboard focus; make sure it is this one.
focus_on() {
    e2e_until "$E2E_WAIT" "keyboard focus on \"$2\"" e2e_has_focus "$1"
}

saved=$E2E_TMP/saved
mkdir -p "$saved"
startup_scheme
write_scheme "$E2E_TMP/startup.expected"

e2e_start_editor_window
main=$E2E_FOUND
focus_on "$main" "$MAIN_TITLE"
e2e_shot start

e2e_log "Return opens page 1; the wheel over \"Turn Time (secs)\" must not change it"
# The keyboard starts on "Modify Game Options".
xdotool key Return
read -r left top width height < <("$OPTION_PLACE" TurnTime)
xdotool mousemove --window "$main" $((left + width / 2)) $((top + height / 2)) click 5 click 5
e2e_shot wheel-over-turn-time

e2e_log "Tab to \"Save a Scheme File\", Return"
# The menu runs top to bottom, and Return left the focus where it was.
xdotool key Tab Tab Tab
e2e_shot save-focused
xdotool key Return
e2e_answer_file_dialog "$SAVE_TITLE" "$saved/startup.wsc" save-dialog

e2e_log "Return closes the report"
e2e_wait_window "$SAVED_TITLE"
report=$E2E_FOUND
focus_on "$report" "$SAVED_TITLE"
e2e_shot saved-report
xdotool key Return
e2e_wait_window_gone "$SAVED_TITLE"
expect_same_bytes "$saved/startup.wsc" "$E2E_TMP/startup.expected"

e2e_log "Ctrl+Q, then a stray Return: No has the focus, the editor stays"
focus_on "$main" "$MAIN_TITLE"
xdotool key ctrl+q
e2e_wait_window "$QUESTION_TITLE"
question=$E2E_FOUND
focus_on "$question" "$QUESTION_TITLE"
e2e_shot exit-question
xdotool key Return
e2e_wait_window_gone "$QUESTION_TITLE"
e2e_expect_editor_running "after Return in the exit question"

e2e_log "Ctrl+Q, Tab to Yes, Return"
focus_on "$main" "$MAIN_TITLE"
xdotool key ctrl+q
e2e_wait_window "$QUESTION_TITLE"
focus_on "$E2E_FOUND" "$QUESTION_TITLE"
xdotool key Tab
e2e_shot yes-focused
xdotool key Return
e2e_expect_editor_exit 0

e2e_log "passed"
