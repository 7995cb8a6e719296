#!/usr/bin/env bash
# check-wildcards.sh LINUX_TOOL WINDOWS_TOOL WINE_RUN WINE_BUILD WORK
# Windows shells hand wildcards to a program as typed. The Windows tool, typed
# into cmd under Wine, must expand them itself and then print the same bytes
# and end with the same status as the build machine's tool given the matching
# files by name, in the order a Windows user expects (by name, regardless of
# case). Quoted wildcards, a pattern that matches nothing and the command
# itself stay as typed.
set -euo pipefail

# shellcheck source=two-tools.sh
source "$(dirname "${BASH_SOURCE[0]}")/two-tools.sh" "$@"
mkdir -p sub "my schemes"

startup_scheme
write_scheme start.wsc
write_scheme A.wsc
SCHEME[28]=2D
write_scheme Busy.wsc
write_scheme ab.wsc
# Only a case-sensitive folder can hold both; Wine lists both.
write_scheme a.wsc
write_scheme 'Schémas ÄÖ 名前.wsc'
write_scheme sub/one.wsc
write_scheme 'my schemes/one.wsc'
write_scheme 'my schemes/two.wsc'
SCHEME[28]=78 # a turn time no list offers: loads all the same
write_scheme sub/t3.wsc
write_scheme 'my schemes/t3.wsc'
head -c 220 start.wsc >a_b.wsc
echo "not a scheme" >notes.txt
# What "ch?ck" would match, were the command expanded.
: >chick

# The Windows path of a file here: Wine's drive Z: is the root.
windows_path() { local path; path=$(realpath "$1"); echo "Z:${path//\//\\}"; }
tool_path=$(windows_path "$windows_tool")

# run_windows LINE: types "vallorn-scheme LINE" into cmd in the folder of
# schemes; sets $work/windows.{out,err,status}.
run_windows() {
    printf '@echo off\r\n"%s" %s\r\nexit /b %%errorlevel%%\r\n' "$tool_path" "$1" >"$work/typed.cmd"
    local status=0
    (cd "$work/files" && "$wine_run" "$wine_build" cmd /c "$(windows_path "$work/typed.cmd")") \
        >"$work/windows.out" 2>"$work/windows.err" </dev/null || status=$?
    echo "$status" >"$work/windows.status"
}

run_linux() {
    local status=0
    (cd "$work/files" && "$linux_tool" "$@") >"$work/linux.out" 2>"$work/linux.err" || status=$?
    echo "$status" >"$work/linux.status"
}

failed=0
n=0
differ() {
    echo "DIFFERENT $1: vallorn-scheme $2" >&2
    diff <(od -c "$3") <(od -c "$4") | head -n 20 >&2
    failed=1
}

# expect_same LINE FILTER ARGS...: LINE typed into cmd does what the Linux tool
# does with ARGS; FILTER (a sed script) turns the Linux output into what the
# Windows tool prints for names with a back-slash.
expect_same() {
    local line=$1 filter=$2
    shift 2
    n=$((n + 1))
    run_windows "$line"
    run_linux "$@"
    local part
    for part in out err; do
        sed "$filter" "$work/linux.$part" >"$work/linux.$part.expected"
    done
    for part in status out err; do
        local expected=$work/linux.$part
        [[ $part == status ]] || expected=$work/linux.$part.expected
        cmp -s "$expected" "$work/windows.$part" || differ "$part" "$line" "$expected" "$work/windows.$part"
    done
}

# By name regardless of case: '.' < 'B' < '_'; of two names that differ only
# in case, the capital first.
expect_same 'check *.wsc' '' \
    check A.wsc a.wsc ab.wsc a_b.wsc Busy.wsc 'Schémas ÄÖ 名前.wsc' start.wsc
expect_same 'check ?.wsc start.*' '' check A.wsc a.wsc start.wsc
expect_same 'check sub\*.wsc' 's|sub/|sub\\|' check sub/one.wsc sub/t3.wsc
expect_same 'check "my schemes"/t*' '' check 'my schemes/t3.wsc' 'my schemes/two.wsc'
# Every name but "." and "..", folders too.
expect_same 'check *' '' \
    check A.wsc a.wsc ab.wsc a_b.wsc Busy.wsc chick 'my schemes' notes.txt 'Schémas ÄÖ 名前.wsc' start.wsc sub
expect_same 'diff ?.wsc' '' diff A.wsc a.wsc
expect_same 'ch?ck start.wsc' '' 'ch?ck' start.wsc

# expect_literal LINE NAME: the Windows tool checks NAME as typed, as it does
# when the same name comes in quotes, which is never expanded: the line says
# why NAME does not load, and the status is 1.
expect_literal() {
    local line=$1 name=$2
    n=$((n + 1))
    run_windows "$line"
    cp "$work/windows.out" "$work/literal.out"
    local status
    status=$(cat "$work/windows.status")
    run_windows "${line//"$name"/\"$name\"}"
    cmp -s "$work/literal.out" "$work/windows.out" || differ out "$line" "$work/windows.out" "$work/literal.out"
    if ((status != 1)) || [[ -s $work/windows.err ]] ||
        [[ $(sed -n '$p' "$work/literal.out") != "$name: "?* ]]; then
        echo "NOT AS TYPED: vallorn-scheme $line: status $status, output:" >&2
        cat "$work/literal.out" "$work/windows.err" >&2
        failed=1
    fi
}

expect_literal 'check start.wsc *.none' '*.none'
expect_literal 'check start.wsc sub?\one.wsc' 'sub?\one.wsc'

# Quoted, a wildcard is part of the name: "*.wsc" names no file, whatever matches.
n=$((n + 1))
run_windows 'check "*.wsc" start.wsc'
if [[ $(cat "$work/windows.status") != 1 ]] || [[ $(sed -n 1p "$work/windows.out") != '*.wsc: '?* ]] ||
    [[ $(sed -n 2p "$work/windows.out") != "start.wsc: ok" ]] || (($(wc -l <"$work/windows.out") != 2)); then
    echo "EXPANDED: vallorn-scheme check \"*.wsc\" start.wsc printed:" >&2
    cat "$work/windows.out" "$work/windows.err" >&2
    failed=1
fi

((failed == 0)) || { echo "the Windows tool expands wildcards unlike a shell" >&2; exit 1; }
echo "the same output and status in $n command lines typed into cmd"
