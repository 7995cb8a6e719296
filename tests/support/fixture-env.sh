#!/usr/bin/env bash
# fixture-env.sh COMMAND...: runs COMMAND with what the test's fixtures left
# for it: their env files, in the state folders that VALLORN_FIXTURES names
# (colon-separated). CTest's environments are fixed when the tests are
# defined, but a display number or a socket is known only once the fixture
# runs. Sourced (by e2e/lib.sh and scripts/wine-run.sh), it only defines
# vallorn_fixture_env.

# Exports what each fixture named in VALLORN_FIXTURES wrote; fails when one did
# not start (run the test through ctest, which starts its fixtures first).
vallorn_fixture_env() {
    local dirs dir
    IFS=: read -r -a dirs <<<"${VALLORN_FIXTURES:-}"
    for dir in "${dirs[@]}"; do
        [[ -n $dir ]] || continue
        if [[ ! -f $dir/env ]]; then
            echo "the fixture in $dir is not running: run this test through ctest, which starts it" >&2
            return 1
        fi
        # shellcheck disable=SC1091 # written by tests/support/fixture.sh
        source "$dir/env"
    done
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    (($# > 0)) || { echo "usage: $0 COMMAND..." >&2; exit 2; }
    vallorn_fixture_env
    exec "$@"
fi
