#!/usr/bin/env bash
# check-parity.sh LINUX_TOOL WINDOWS_TOOL WINE_RUN WINE_BUILD WORK
# The Windows build of the tool, run under Wine, must print the same bytes,
# end with the same status and leave the same files as the build machine's
# on the same scheme files: good ones, odd ones and ones it refuses.
set -euo pipefail

# shellcheck source=two-tools.sh
source "$(dirname "${BASH_SOURCE[0]}")/two-tools.sh" "$@"

startup_scheme
write_scheme start.wsc
# Every option away from its start-up value, and weapon records from both ends.
SCHEME[6]=0A SCHEME[9]=01 SCHEME[11]=01 SCHEME[14]=01 SCHEME[16]=01 SCHEME[17]=03
SCHEME[18]=32 SCHEME[21]=64 SCHEME[23]=05 SCHEME[24]=04 SCHEME[27]=96 SCHEME[28]=2D
SCHEME[29]=0F SCHEME[30]=03 SCHEME[35]=01 SCHEME[40]=01 SCHEME[41]=01
SCHEME[42]=05 SCHEME[43]=07 SCHEME[44]=02 SCHEME[45]=03
SCHEME[218]=0A SCHEME[219]=03 SCHEME[220]=09 SCHEME[221]=63
write_scheme busy.wsc
write_scheme 'Schémas ÄÖ 名前.wsc'
# Bytes of its own outside the layout and past the end, which a save keeps.
SCHEME[13]=7F SCHEME[222]=AA SCHEME[223]=BB SCHEME[224]=CC
scheme_add 71 EE
write_scheme tail.wsc
startup_scheme
SCHEME[14]=03 # a stockpiling code that names no item
write_scheme quirks.wsc
SCHEME[14]=00 SCHEME[28]=78 # a turn time of 120, which no list offers
write_scheme turn120.wsc
head -c 220 busy.wsc >short.wsc
: >empty.wsc
mkdir folder.wsc

files=(start.wsc busy.wsc 'Schémas ÄÖ 名前.wsc' tail.wsc quirks.wsc turn120.wsc short.wsc empty.wsc folder.wsc missing.wsc)
runs=(
    "--help" "--version" "" "frobnicate start.wsc"
    "check ${files[*]@Q}"
    "diff start.wsc busy.wsc" "diff busy.wsc tail.wsc" "diff start.wsc start.wsc" "diff start.wsc missing.wsc"
    "set start.wsc Nope=3" "set start.wsc 'Turn Time (secs)=120'"
    "link tail.wsc" "link 'Schémas ÄÖ 名前.wsc'" "link --base http://127.0.0.1/ busy.wsc" "link turn120.wsc"
)
for f in "${files[@]}"; do
    runs+=("show ${f@Q}" "show --json ${f@Q}" "check ${f@Q}")
done
# Saves, each on its own copy of the files.
runs+=(
    "set start.wsc TurnTime=45 'Round End Event=Nuke' Bazooka.Ammo=Inf"
    "set tail.wsc TurnTime=60 Bazooka.Power=2"
    "set quirks.wsc RoundEndEvent=Nuke"
    "set 'Schémas ÄÖ 名前.wsc' TurnTime=15"
    "set short.wsc TurnTime=45"
    "set missing.wsc TurnTime=45"
)

failed=0
n=0
for run in "${runs[@]}"; do
    n=$((n + 1))
    eval "args=($run)"
    for side in linux windows; do
        rm -rf "$work/$side"
        cp -a "$work/files" "$work/$side"
        status=0
        if [[ $side == linux ]]; then
            (cd "$work/$side" && "$linux_tool" "${args[@]}") >"$work/$side.out" 2>"$work/$side.err" || status=$?
        else
            (cd "$work/$side" && "$wine_run" "$wine_build" "$windows_tool" "${args[@]}") >"$work/$side.out" 2>"$work/$side.err" || status=$?
        fi
        echo "$status" >"$work/$side.status"
    done
    what="vallorn-scheme $run"
    for part in status out err; do
        if ! cmp -s "$work/linux.$part" "$work/windows.$part"; then
            echo "DIFFERENT $part: $what" >&2
            diff <(od -c "$work/linux.$part") <(od -c "$work/windows.$part") | head -n 20 >&2
            failed=1
        fi
    done
    if ! diff -r "$work/linux" "$work/windows" >/dev/null; then
        echo "DIFFERENT files left: $what" >&2
        diff -r "$work/linux" "$work/windows" >&2 || true
        failed=1
    fi
done
((failed == 0)) || { echo "the Windows tool differs from the Linux one" >&2; exit 1; }
echo "the same output, status and files in $n runs on ${#files[@]} files"
