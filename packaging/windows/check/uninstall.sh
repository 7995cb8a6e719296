#!/usr/bin/env bash
# uninstall.sh ARTIFACT_DIR: the uninstaller. A file it cannot remove keeps it
# and the Apps entry, so that the user can try again; run as Apps runs it, it
# removes the programs, the shortcut and the entry.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
dist_begin "$@"
dist_install_paths

# True once a process has FILE open.
held() {
    # find fails for the processes that end while it looks.
    [[ -n $(find /proc/[0-9]*/fd -lname "$1" 2>/dev/null || true) ]]
}

# Keeps FILE open as Windows programs do, without sharing its deletion, until
# the programs end. cmd starts in the file's folder.
hold_file() {
    local file
    file=$(realpath "$1")
    (cd "$(dirname "$file")" && fixed_layout wine cmd /c "ping -n 120 127.0.0.1 >nul <$(basename "$file")") >/dev/null 2>&1 &
    wait_until 20 "$file to be held open" held "$file" || dist_fail "could not hold $file open"
}

short=$(dist_wine winepath -s "$LOCATION" | tr -d '\r')
hold_file "$INSTALLED/licences/GPL-3.txt"
rc=0
dist_wine "$LOCATION\\uninstall.exe" /S "_?=$short" || rc=$?
dist_stop_programs
((rc != 0)) || dist_fail "the uninstaller ended with 0 though it could not remove a file"
dist_reg_value "$KEY" DisplayName >/dev/null || dist_fail "the uninstaller removed $KEY though it left a file"
[[ -f $INSTALLED/uninstall.exe ]] || dist_fail "the uninstaller removed itself though it left a file"
e2e_log "with a file it cannot remove, the uninstaller ends with $rc and keeps itself and $KEY"

# It copies itself to the temporary folder and returns at once; the copy is
# done when Wine has no program left.
quiet=$(dist_reg_value "$KEY" QuietUninstallString)
uninstaller=${quiet#\"}
uninstaller=${uninstaller%%\"*}
dist_wine "$uninstaller" /S || dist_fail "the uninstaller with /S ended with an error"
timeout "$DIST_WAIT" wineserver --wait || dist_fail "the uninstaller was still running after $DIST_WAIT s"
[[ ! -e $INSTALLED ]] || dist_fail "the uninstaller left $INSTALLED: $(find "$INSTALLED" | head -n 5)"
[[ ! -e $SHORTCUT ]] || dist_fail "the uninstaller left the Start menu shortcut"
if dist_wine reg query "$KEY" >/dev/null 2>&1; then
    dist_fail "the uninstaller left $KEY"
fi
e2e_log "the silent uninstaller removed the programs, the shortcut and $KEY"
