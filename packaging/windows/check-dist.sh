#!/usr/bin/env bash
# check-dist.sh DIST_DIR WORK_DIR CROSS_BUILD
# Tries the Windows zip and installer in DIST_DIR under Wine, in a Wine prefix
# of its own under WORK_DIR that has no drive for the Linux file system, so
# that the programs can find nothing of the build machine: every DLL and
# plugin must come from beside them. Runs on the X display it is given
# (scripts/windows.sh dist-check starts one). From CROSS_BUILD, the cross build
# the packages came from, cpack makes an older installer to install over.
set -euo pipefail
shopt -s inherit_errexit

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
dist="$1" dir="$2" build="$3"
triple=x86_64-w64-mingw32
# The editor's caption, as a user sees it in the title bar: the window facts
# the cross build wrote out of the editor's own header.
[ -f "$build/windowfacts.env" ] || { echo "dist-check: no $build/windowfacts.env; build the editor first" >&2; exit 1; }
# shellcheck source=/dev/null
source "$build/windowfacts.env"
caption="$VALLORN_MAIN_CAPTION"

fail() {
    echo "dist-check FAILED: $*" >&2
    exit 1
}

# The facts the packages carry, from where they are kept.
version="$(sed -n 's/^project(VallornSchemeEditor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
identity() {
    sed -n "s/^set($1 \"\\(.*\\)\")\$/\\1/p" "$root/packaging/identity.cmake"
}
product="$(identity VALLORN_PRODUCT_NAME)"
publisher="$(identity VALLORN_PUBLISHER)"
name="vallorn-scheme-editor-$version"
zip="$dist/$name-windows-x86_64.zip" setup="$dist/$name-setup.exe"
[ -f "$zip" ] || fail "no $zip; run the dist stage first"
[ -f "$setup" ] || fail "no $setup; run the dist stage first"

# fixed_layout: Wine without address randomisation (scripts/lib/wine.sh says why).
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/wine.sh"

# wine with the check's own prefix, started from C:, as a user would. The
# locale is UTF-8 whatever the caller's, so that non-ASCII paths reach Windows whole.
dist_wine() {
    (cd "$WINEPREFIX/drive_c" && LC_ALL=C.UTF-8 fixed_layout wine "$@")
}

# A top-level window with exactly the caption TITLE is on the screen: mapped,
# not only made. Prints its id.
window_shown() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": (" | awk '{ print $1 }'); do
        if xwininfo -id "$id" 2>/dev/null | grep 'Map State: IsViewable' >/dev/null; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# Waits up to two minutes for the window. Not only while the process started
# runs: start.exe hands a shortcut's program over and ends.
wait_for_window() {
    local _
    for _ in $(seq 240); do
        window_shown "$1" >/dev/null && return 0
        sleep 0.5
    done
    return 1
}

# Starts the editor (wine ARGS...) and waits for its window, then keeps a
# screenshot as SHOT. The editor goes on running.
start_editor() {
    local shot="$1"
    shift
    # An editor of an earlier step must not count for this one.
    if window_shown "$caption" >/dev/null; then
        fail "a window \"$caption\" is open before the editor starts"
    fi
    dist_wine "$@" >/dev/null 2>&1 &
    wait_for_window "$caption" || return 1
    # A moment to paint, for the screenshot.
    sleep 3
    import -window root "$shot"
}

# Ends every program in the prefix.
stop_programs() {
    wineserver -k || true
    wineserver --wait
    wait 2>/dev/null || true
}

# One registry value (REG_SZ text or REG_DWORD as 0x...), or fails.
reg_value() {
    dist_wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^    $2    REG_[A-Z_]*    //p" | grep .
}

# Every file and folder of the install folder, with size and time: equal
# listings mean nothing was replaced or removed.
listing() {
    find "$installed" -printf '%P %s %T@\n' | sort
}

# Keeps FILE open as Windows programs do, without sharing its deletion,
# until stop_programs. cmd starts in the file's folder.
hold_file() {
    local file _
    file="$(realpath "$1")"
    (cd "$(dirname "$file")" && fixed_layout wine cmd /c "ping -n 120 127.0.0.1 >nul <$(basename "$file")") >/dev/null 2>&1 &
    for _ in $(seq 100); do
        # find fails for the processes that end while it looks.
        [ -n "$(find /proc/[0-9]*/fd -lname "$file" 2>/dev/null || true)" ] && return 0
        sleep 0.2
    done
    fail "could not hold $file open"
}

rm -rf "$dir"
mkdir -p "$dir"
unset WINEPATH
export WINEPREFIX="$dir/wine" WINEDEBUG=-all
# No Mono or Gecko, and no menu entries on the Linux desktop for the
# installer's shortcut.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
trap 'wineserver -k 2>/dev/null || true' EXIT
fixed_layout wineboot --init >/dev/null 2>&1
wineserver --wait
rm -f "$WINEPREFIX/dosdevices/z:"
[ ! -e "$WINEPREFIX/dosdevices/z:" ] || fail "the Wine prefix still has a Z: drive"

# The editor is a windows program (no console opens with it), with our icon
# and version.
objdump="$(unzip -p "$zip" "$name/vallorn-scheme-editor.exe" >"$dir/editor.exe" && "$triple-objdump" -p "$dir/editor.exe")"
grep -q '^Subsystem.*(Windows GUI)' <<<"$objdump" || fail "vallorn-scheme-editor.exe is not a Windows GUI program"
grep -q 'Entry: ID: 0x00000e,' <<<"$objdump" || fail "vallorn-scheme-editor.exe has no icon resource"
strings -el "$dir/editor.exe" | grep -A1 -x ProductVersion | grep -x "$version" >/dev/null ||
    fail "vallorn-scheme-editor.exe has no version resource for $version"

# The zip, unpacked into a folder whose name has a space and a non-ASCII letter.
unpacked="$WINEPREFIX/drive_c/Spiele für Vallorn"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
[ "$(ls "$unpacked")" = "$name" ] || fail "the zip does not hold one folder $name: $(ls "$unpacked")"
windir="C:\\Spiele für Vallorn\\$name"
out="$(dist_wine "$windir\\vallorn-scheme.exe" --version 2>&1 | tr -d '\r')" ||
    fail "vallorn-scheme.exe --version from the unpacked zip failed: $out"
[ "$out" = "vallorn-scheme $version" ] || fail "vallorn-scheme.exe --version printed '$out', not 'vallorn-scheme $version'"
echo "dist-check: the unpacked zip's vallorn-scheme.exe --version: $out"
start_editor "$dir/zip-editor.png" "$windir\\vallorn-scheme-editor.exe" ||
    fail "the editor from the unpacked zip showed no window \"$caption\""
stop_programs
echo "dist-check: the unpacked zip's editor showed \"$caption\" (screenshot $dir/zip-editor.png)"

localappdata="$(dist_wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')"
appdata="$(dist_wine cmd /c echo %APPDATA% | tr -d '\r')"
location="$localappdata\\Programs\\$product"
installed="$(dist_wine winepath -u "$location" | tr -d '\r')"
shortcut="$(dist_wine winepath -u "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$product.lnk" | tr -d '\r')"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\VallornSchemeEditor'

# An older version first, made by cpack from the same build: version 0.9.0,
# with a file and a plugin that the current one no longer ships.
extra="$dir/older-files"
mkdir -p "$extra/imageformats"
echo "only in 0.9.0" >"$extra/retired.txt"
cp "$unpacked/$name/imageformats/qjpeg.dll" "$extra/imageformats/qretired.dll"
cpack --config "$build/CPackConfig.cmake" -G NSIS -B "$dir/older" -D CPACK_PACKAGE_VERSION=0.9.0 \
    -D CPACK_PACKAGE_FILE_NAME=vallorn-scheme-editor-0.9.0 -D "CPACK_INSTALLED_DIRECTORIES=$extra;." \
    >"$dir/older.log" 2>&1 || fail "cpack could not make the older installer; see $dir/older.log"
cp "$dir/older/vallorn-scheme-editor-0.9.0-setup.exe" "$setup" "$WINEPREFIX/drive_c/"
dist_wine "C:\\vallorn-scheme-editor-0.9.0-setup.exe" /S || fail "the older installer with /S ended with an error"
wineserver --wait
[ "$(reg_value "$key" DisplayVersion)" = 0.9.0 ] && [ -f "$installed/imageformats/qretired.dll" ] ||
    fail "the older installer did not install 0.9.0 with its own files"

# The installer, silent, over it.
dist_wine "C:\\$(basename "$setup")" /S || fail "the installer with /S ended with an error"
wineserver --wait
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller in $installed"
diff -r -x uninstall.exe "$unpacked/$name" "$installed" >"$dir/installed.diff" ||
    fail "the installed files differ from the zip's: $(head -n 5 "$dir/installed.diff")"
echo "dist-check: the installer replaced 0.9.0 (and the files only it had) with the zip's $(find "$installed" -type f | wc -l) files and its uninstaller in $location"

# The link's target path is stored in ANSI; its icon location, among its
# UTF-16 strings, is the only one that names the program in full.
editor="$location\\vallorn-scheme-editor.exe"
[ -f "$shortcut" ] || fail "no Start menu shortcut $shortcut"
strings -a "$shortcut" | grep -xF "$editor" >/dev/null ||
    fail "the Start menu shortcut does not start $editor"
strings -el "$shortcut" | grep -F "$editor" >/dev/null ||
    fail "the Start menu shortcut does not take its icon from $editor"
echo "dist-check: Start menu shortcut $(basename "$shortcut") starts the installed editor, with its icon"

size_kb="$(find "$installed" -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')"
want=(
    "DisplayName=$product"
    "DisplayVersion=$version"
    "Publisher=$publisher"
    "DisplayIcon=$location\\vallorn-scheme-editor.exe,0"
    "InstallLocation=$location"
    "UninstallString=\"$location\\uninstall.exe\""
    "QuietUninstallString=\"$location\\uninstall.exe\" /S"
    "NoModify=0x1"
    "NoRepair=0x1"
    "EstimatedSize=$(printf '0x%x' "$size_kb")"
)
for pair in "${want[@]}"; do
    got="$(reg_value "$key" "${pair%%=*}")" || fail "$key has no value ${pair%%=*}"
    [ "$got" = "${pair#*=}" ] || fail "$key ${pair%%=*} is '$got', not '${pair#*=}'"
done
echo "dist-check: $key holds ${#want[@]} values as expected"

# The installed editor, started the way the Start menu starts it.
start_editor "$dir/installed-editor.png" start "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\$product.lnk" ||
    fail "the installed editor, started by its shortcut, showed no window \"$caption\""
echo "dist-check: the installed editor showed \"$caption\" (screenshot $dir/installed-editor.png)"

# While it runs, neither the installer nor the uninstaller touches its files:
# silent, they end with an error; asked, the installer says so and offers to
# try again. _?= runs the uninstaller in place, so that its exit code is its
# own; it counts only unquoted, and wine quotes an argument with a space: the
# folder's short name has none.
short="$(dist_wine winepath -s "$location" | tr -d '\r')"
before="$(listing)"
rc=0
dist_wine "C:\\$(basename "$setup")" /S || rc=$?
[ "$rc" -ne 0 ] || fail "the installer with /S ended with 0 while the editor runs"
rc=0
dist_wine "$location\\uninstall.exe" /S "_?=$short" || rc=$?
[ "$rc" -ne 0 ] || fail "the uninstaller with /S ended with 0 while the editor runs"
[ "$(listing)" = "$before" ] || fail "the installer or the uninstaller changed the files of the running editor"
reg_value "$key" DisplayName >/dev/null || fail "the uninstaller removed $key while the editor runs"
window_shown "$caption" >/dev/null || fail "the editor is gone after the installer and the uninstaller ran"
echo "dist-check: while the editor runs, the silent installer and uninstaller end with $rc and change nothing"
dist_wine "C:\\$(basename "$setup")" >/dev/null 2>&1 &
wait_for_window "$product Setup" || fail "the installer showed nothing while the editor runs"
sleep 2
import -window root "$dir/installer-editor-runs.png"
# The question, not the installer's first page, which has the same title.
height="$(xwininfo -id "$(window_shown "$product Setup")" | sed -n 's/^  Height: //p')"
[ "$height" -lt 200 ] || fail "the installer showed its pages, $height pixels high, while the editor runs"
echo "dist-check: the installer, asked while the editor runs, showed a box $height pixels high (screenshot $dir/installer-editor-runs.png)"
stop_programs

# A file the uninstaller cannot remove keeps the uninstaller and the Apps
# entry, so that the user can try again.
hold_file "$installed/licences/GPL-3.txt"
rc=0
dist_wine "$location\\uninstall.exe" /S "_?=$short" || rc=$?
stop_programs
[ "$rc" -ne 0 ] || fail "the uninstaller ended with 0 though it could not remove a file"
reg_value "$key" DisplayName >/dev/null || fail "the uninstaller removed $key though it left a file"
[ -f "$installed/uninstall.exe" ] || fail "the uninstaller removed itself though it left a file"
echo "dist-check: with a file it cannot remove, the uninstaller ends with $rc and keeps itself and $key"

# The uninstaller, as Apps runs it. It copies itself to the temporary
# folder and returns at once; the copy is done when Wine has no program left.
quiet="$(reg_value "$key" QuietUninstallString)"
uninstaller="${quiet#\"}"
uninstaller="${uninstaller%%\"*}"
dist_wine "$uninstaller" /S || fail "the uninstaller with /S ended with an error"
timeout 120 wineserver --wait || fail "the uninstaller was still running after two minutes"
[ ! -e "$installed" ] || fail "the uninstaller left $installed: $(find "$installed" | head -n 5)"
[ ! -e "$shortcut" ] || fail "the uninstaller left the Start menu shortcut"
if dist_wine reg query "$key" >/dev/null 2>&1; then
    fail "the uninstaller left $key"
fi
echo "dist-check: the silent uninstaller removed the programs, the shortcut and $key"
echo "dist-check: passed"
