#!/usr/bin/env bash
# running.sh ARTIFACT_DIR: the installed editor, started the way the Start menu
# starts it; while it runs, neither the installer nor the uninstaller touches
# its files. Silent, they end with an error; asked, the installer says so in a
# box and offers to try again.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
dist_begin "$@"
dist_install_paths

# Every file and folder of the install folder, with size and time: equal
# listings mean nothing was replaced or removed.
listing() {
    find "$INSTALLED" -printf '%P %s %T@\n' | sort
}

dist_start_editor installed-editor start "$LINK" ||
    dist_fail "the installed editor, started by its shortcut, showed no window \"$CAPTION\""

# _?= runs the uninstaller in place, so that its exit code is its own; it
# counts only unquoted, and wine quotes an argument with a space: the folder's
# short name has none.
short=$(dist_wine winepath -s "$LOCATION" | tr -d '\r')
before=$(listing)
rc=0
dist_run_setup "$DIST_SETUP" /S || rc=$?
((rc != 0)) || dist_fail "the installer with /S ended with 0 while the editor runs"
rc=0
dist_wine "$LOCATION\\uninstall.exe" /S "_?=$short" || rc=$?
((rc != 0)) || dist_fail "the uninstaller with /S ended with 0 while the editor runs"
[[ $(listing) == "$before" ]] || dist_fail "the installer or the uninstaller changed the files of the running editor"
dist_reg_value "$KEY" DisplayName >/dev/null || dist_fail "the uninstaller removed $KEY while the editor runs"
dist_some_visible "$CAPTION" || dist_fail "the editor is gone after the installer and the uninstaller ran"
e2e_log "while the editor runs, the silent installer and uninstaller end with $rc and change nothing"

dist_run_setup "$DIST_SETUP" >/dev/null 2>&1 &
dist_wait_window "$PRODUCT Setup" || dist_fail "the installer showed nothing while the editor runs"
box=${E2E_FOUND%% *}
dist_shot "$box" installer-editor-runs
# The question, not the installer's first page, which has the same title.
height=$(xwininfo -id "$box" | sed -n 's/^  Height: //p')
((height < 200)) || dist_fail "the installer showed its pages, $height pixels high, while the editor runs"
e2e_log "the installer, asked while the editor runs, showed a box $height pixels high (screenshot $DIST_ARTIFACTS/installer-editor-runs.png)"
