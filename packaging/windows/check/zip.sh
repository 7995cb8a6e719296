#!/usr/bin/env bash
# zip.sh ARTIFACT_DIR: the programs from the zip. The editor is a Windows GUI
# program (no console opens with it) with the icon and the version; unpacked
# into a folder whose name has a space and a non-ASCII letter, the tool prints
# its version and the editor shows its window.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
dist_begin "$@"

editor=$DIST_ARTIFACTS/$EDITOR_EXE
unzip -p "$DIST_ZIP" "$PACKAGE_FILE_NAME/$EDITOR_EXE" >"$editor"
headers=$("$OBJDUMP" -p "$editor")
grep -q '^Subsystem.*(Windows GUI)' <<<"$headers" || dist_fail "$EDITOR_EXE is not a Windows GUI program"
# An icon group (resource type 14).
grep -q 'Entry: ID: 0x00000e,' <<<"$headers" || dist_fail "$EDITOR_EXE has no icon resource"
strings -el "$editor" | grep -A1 -x ProductVersion | grep -x "$VERSION" >/dev/null ||
    dist_fail "$EDITOR_EXE has no version resource for $VERSION"

unpacked="$WINEPREFIX/drive_c/Spiele für Vallorn"
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "$DIST_ZIP" -d "$unpacked"
[[ $(ls "$unpacked") == "$PACKAGE_FILE_NAME" ]] ||
    dist_fail "the zip does not hold one folder $PACKAGE_FILE_NAME: $(ls "$unpacked")"
windir="C:\\Spiele für Vallorn\\$PACKAGE_FILE_NAME"

out=$(dist_wine "$windir\\$TOOL_EXE" --version 2>&1 | tr -d '\r') ||
    dist_fail "$TOOL_EXE --version from the unpacked zip failed: $out"
[[ $out == "vallorn-scheme $VERSION" ]] || dist_fail "$TOOL_EXE --version printed '$out', not 'vallorn-scheme $VERSION'"
e2e_log "the unpacked zip's $TOOL_EXE --version: $out"

dist_start_editor zip-editor "$windir\\$EDITOR_EXE" ||
    dist_fail "the editor from the unpacked zip showed no window \"$CAPTION\""
