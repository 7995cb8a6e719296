#!/usr/bin/env bash
# The real editor under Xvfb, read through the accessibility bus by
# atspi_reader.py as a screen reader would, and worked through its
# accessibility actions alone.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_begin "$@"

# The system interpreter: the Debian package puts pyatspi there, and only there.
readonly PYTHON=/usr/bin/python3
"$PYTHON" -c 'import pyatspi' 2>/dev/null ||
    { echo "pyatspi is missing from $PYTHON; scripts/test.sh installs python3-pyatspi" >&2; exit 1; }

e2e_start_accessibility_bus
e2e_start_editor_window

# The reader gives up on any one wait after 20 s; this bounds the whole of it.
reader_status=0
timeout --kill-after=5 60 "$PYTHON" "$(dirname "${BASH_SOURCE[0]}")/atspi_reader.py" || reader_status=$?
((reader_status == 0)) || e2e_fail "the screen reader's checks failed (status $reader_status)"
# Its last act was "Yes" in the exit question.
e2e_expect_editor_exit 0

e2e_log "passed"
