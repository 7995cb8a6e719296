#!/usr/bin/env bash
# The real editor under Xvfb: its main window, and every way of asking it to end.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin "$@"

readonly QUESTION_TITLE=$VALLORN_EXIT_QUESTION_CAPTION

e2e_start_editor_window
main=$E2E_FOUND
e2e_expect_size "$main" "$VALLORN_MAIN_WIDTH" "$VALLORN_MAIN_HEIGHT" "the main window"
# Not resizable: the size hints pin both limits to the client size.
hints=$(xprop -id "$main" WM_NORMAL_HINTS)
for limit in minimum maximum; do
    grep -q "program specified $limit size: $VALLORN_MAIN_WIDTH by $VALLORN_MAIN_HEIGHT" <<<"$hints" ||
        e2e_fail "the main window's $limit size is not ${VALLORN_MAIN_WIDTH}x$VALLORN_MAIN_HEIGHT: $hints"
done

e2e_log "Exit Scheme Editor, then No"
e2e_click_box "$main" "$VALLORN_EXIT_BOX"
e2e_wait_window "$QUESTION_TITLE"
question=$E2E_FOUND
e2e_expect_size "$question" "$VALLORN_EXIT_QUESTION_WIDTH" "$VALLORN_EXIT_QUESTION_HEIGHT" "the exit question"
e2e_shot exit-question
e2e_click_box "$question" "$VALLORN_EXIT_NO_BOX"
e2e_wait_window_gone "$QUESTION_TITLE"
e2e_expect_editor_running "after No"
e2e_is_viewable "$main" || e2e_fail "the main window went away after No"

# The close request is refused whatever the answer: after "No" the same main
# window must still take a second request.
e2e_log "close request on the main window, then No"
"$E2E_SEND_CLOSE" "$main" || e2e_fail "could not send WM_DELETE_WINDOW to $main"
e2e_wait_window "$QUESTION_TITLE"
question=$E2E_FOUND
e2e_is_viewable "$main" || e2e_fail "the main window went away on the close request"
e2e_shot close-request-question
e2e_click_box "$question" "$VALLORN_EXIT_NO_BOX"
e2e_wait_window_gone "$QUESTION_TITLE"
e2e_expect_editor_running "after No to the close request"
e2e_is_viewable "$main" || e2e_fail "the main window went away after No to the close request"

e2e_log "close request again, then Yes"
"$E2E_SEND_CLOSE" "$main" || e2e_fail "could not send a second WM_DELETE_WINDOW to $main"
e2e_wait_window "$QUESTION_TITLE"
e2e_click_box "$E2E_FOUND" "$VALLORN_EXIT_YES_BOX"
e2e_expect_editor_exit 0

e2e_log "a new editor: Exit Scheme Editor, then Yes"
e2e_start_editor_window
e2e_click_box "$E2E_FOUND" "$VALLORN_EXIT_BOX"
e2e_wait_window "$QUESTION_TITLE"
e2e_click_box "$E2E_FOUND" "$VALLORN_EXIT_YES_BOX"
e2e_expect_editor_exit 0

e2e_log "passed"
