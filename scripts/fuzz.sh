#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan; the fuzz preset) in build/fuzz, runs the past
# findings and the seed corpus once as tests, then fuzzes every target for a
# bounded time on a copy of its seeds. A finding is kept as a regression file
# under tests/fuzz/regressions/<target>/ and fails the run.
#   VALLORN_FUZZ_SECONDS  seconds per target (default 60; 0 skips the timed runs)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

seconds="${VALLORN_FUZZ_SECONDS:-60}"
case "$seconds" in
'' | *[!0-9]*) echo "VALLORN_FUZZ_SECONDS must be a whole number of seconds, not '$seconds'" >&2; exit 2 ;;
esac
build="$VALLORN_ROOT/build/fuzz" # the fuzz preset's
targets=(fuzz_reader fuzz_writer fuzz_link)
summary="$build/fuzz-summary.txt"

VALLORN_PACKAGES+=("${VALLORN_FUZZ_PACKAGES[@]}")
vallorn_install_packages
vallorn_build fuzz

# The tests set their own; this is for the timed runs below.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
vallorn_ctest fuzz

: >"$summary"
[ "$seconds" -gt 0 ] || exit 0

# final_stat NAME LOG: the value of libFuzzer's final "stat::NAME:" line, or "?"
final_stat() {
    local v
    v="$(sed -n "s/^stat::$1: *//p" "$2" | tail -n 1)"
    echo "${v:-?}"
}

# Each target fuzzes a fresh copy of its seeds, so CI never grows the committed corpus.
# The targets are single-threaded and run side by side.
pids=()
for target in "${targets[@]}"; do
    work="$build/run/$target"
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp "$VALLORN_ROOT/tests/fuzz/corpus/$target/"* "$work/corpus/"
    "$build/tests/fuzz/$target" "$work/corpus" \
        -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" >"$work/log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    work="$build/run/$target"
    rc=0
    wait "${pids[$i]}" || rc=$?

    findings=()
    for artifact in "$work/artifacts/"*; do
        [ -f "$artifact" ] || continue
        case "$(basename "$artifact")" in
        crash-* | timeout-* | leak-* | oom-*) findings+=("$artifact") ;;
        esac
    done

    seeds=$(find "$VALLORN_ROOT/tests/fuzz/corpus/$target" -type f | wc -l)
    corpus=$(find "$work/corpus" -type f | wc -l)
    line="$target: $(final_stat number_of_executed_units "$work/log") executions,"
    line+=" $(final_stat average_exec_per_sec "$work/log") exec/s,"
    line+=" $(final_stat new_units_added "$work/log") new units (corpus $seeds -> $corpus),"
    line+=" peak RSS $(final_stat peak_rss_mb "$work/log") MB, ${#findings[@]} findings, exit $rc"
    echo "$line" | tee -a "$summary"

    if [ "$rc" -ne 0 ] || [ "${#findings[@]}" -gt 0 ]; then
        failed=1
        echo "--- $target log (last 60 lines): $work/log" >&2
        tail -n 60 "$work/log" >&2
        keep="$VALLORN_ROOT/tests/fuzz/regressions/$target"
        mkdir -p "$keep"
        for artifact in "${findings[@]}"; do
            cp "$artifact" "$keep/"
            kept="$keep/$(basename "$artifact")"
            echo "Kept as a regression test: $kept" | tee -a "$summary" >&2
            # The CI log may be all that survives of the clone: the input, recoverable.
            echo "base64 of $(basename "$artifact"):" >&2
            base64 "$artifact" >&2
        done
    fi
done
echo "Summary written to $summary"
exit "$failed"
