#!/usr/bin/env bash
# Fails when the command-line tool needs a Qt GUI or widgets library.
# Usage: check-links.sh PROGRAM
set -uo pipefail
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "$needed"
grep -q '^libQt6Core\.so' <<<"$needed" || { echo "FAIL: no QtCore among the libraries; is this the right file?" >&2; exit 1; }
if grep -Eq '^libQt6(Gui|Widgets)\.so' <<<"$needed"; then
    echo "FAIL: the tool links a GUI library" >&2
    exit 1
fi
# ldd shows what the loader really pulls in, indirect libraries included.
if ldd "$1" | grep -Eq 'libQt6(Gui|Widgets)\.so'; then
    echo "FAIL: the tool loads a GUI library indirectly" >&2
    exit 1
fi
