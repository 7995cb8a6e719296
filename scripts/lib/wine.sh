# shellcheck shell=bash
# How a Windows program starts under Wine here; sourced, not run.
#
# Without address randomisation: Debian's Wine has no preloader to keep the
# addresses Windows programs expect free, and a heap placed over Wine's shared
# user data (0x7ffe0000) ends about one start in 300 before the program runs.
# Where the personality call is refused, Wine runs as it would anyway.

# wine_layout: sets WINE_LAYOUT to the command that starts a program so, or
# to nothing where this machine refuses it.
wine_layout() {
    WINE_LAYOUT=(setarch "$(uname -m)" --addr-no-randomize)
    "${WINE_LAYOUT[@]}" true 2>/dev/null || WINE_LAYOUT=()
}

# fixed_layout COMMAND...: runs COMMAND so.
fixed_layout() {
    wine_layout
    "${WINE_LAYOUT[@]}" "$@"
}
