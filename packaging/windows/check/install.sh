#!/usr/bin/env bash
# install.sh ARTIFACT_DIR: the installer, silent, over an older version that
# has files the current one no longer ships. Afterwards the install folder
# holds the zip's files and the uninstaller, no more; the Start menu shortcut
# starts the editor with its icon; the uninstall key says what Apps shows.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
dist_begin "$@"
dist_install_paths

dist_run_setup "$DIST_OLDER_SETUP" /S || dist_fail "the older installer with /S ended with an error"
wineserver --wait
[[ $(dist_reg_value "$KEY" DisplayVersion) == "$DIST_OLDER_VERSION" && -f $INSTALLED/imageformats/qretired.dll ]] ||
    dist_fail "the older installer did not install $DIST_OLDER_VERSION with its own files"

dist_run_setup "$DIST_SETUP" /S || dist_fail "the installer with /S ended with an error"
wineserver --wait
[[ -f $INSTALLED/uninstall.exe ]] || dist_fail "no uninstaller in $INSTALLED"
unzip -q "$DIST_ZIP" -d "$DIST_ARTIFACTS/zip"
diff -r -x uninstall.exe "$DIST_ARTIFACTS/zip/$PACKAGE_FILE_NAME" "$INSTALLED" >"$DIST_ARTIFACTS/installed.diff" ||
    dist_fail "the installed files differ from the zip's: $(head -n 5 "$DIST_ARTIFACTS/installed.diff")"
e2e_log "the installer replaced $DIST_OLDER_VERSION (and the files only it had) with the zip's $(find "$INSTALLED" -type f | wc -l) files and its uninstaller in $LOCATION"

# The link's target path is stored in ANSI; its icon location, among its
# UTF-16 strings, is the only one that names the program in full.
editor="$LOCATION\\$EDITOR_EXE"
[[ -f $SHORTCUT ]] || dist_fail "no Start menu shortcut $SHORTCUT"
strings -a "$SHORTCUT" | grep -xF "$editor" >/dev/null || dist_fail "the Start menu shortcut does not start $editor"
strings -el "$SHORTCUT" | grep -F "$editor" >/dev/null ||
    dist_fail "the Start menu shortcut does not take its icon from $editor"
e2e_log "Start menu shortcut $(basename "$SHORTCUT") starts the installed editor, with its icon"

size_kb=$(find "$INSTALLED" -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')
want=(
    "DisplayName=$PRODUCT"
    "DisplayVersion=$VERSION"
    "Publisher=$PUBLISHER"
    "DisplayIcon=$editor,0"
    "InstallLocation=$LOCATION"
    "UninstallString=\"$LOCATION\\uninstall.exe\""
    "QuietUninstallString=\"$LOCATION\\uninstall.exe\" /S"
    "NoModify=0x1"
    "NoRepair=0x1"
    "EstimatedSize=$(printf '0x%x' "$size_kb")"
)
for pair in "${want[@]}"; do
    got=$(dist_reg_value "$KEY" "${pair%%=*}") || dist_fail "$KEY has no value ${pair%%=*}"
    [[ $got == "${pair#*=}" ]] || dist_fail "$KEY ${pair%%=*} is '$got', not '${pair#*=}'"
done
e2e_log "$KEY holds ${#want[@]} values as expected"
