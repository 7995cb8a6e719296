# shellcheck shell=bash
# The end-to-end scripts' files, settings and schemes: paths as the
# editor writes them, the remembered location, and scheme bytes. Sourced by lib.sh.

# A path as the editor's system writes it: under Wine, / is drive Z:.
e2e_native_path() {
    if [[ -n $E2E_WINE_RUN && $1 == /* ]]; then
        echo "Z:${1//\//\\}"
    else
        echo "$1"
    fi
}

# Prints the remembered scheme path from the editor's settings.
e2e_remembered_location() {
    if [[ -n $E2E_WINE_RUN ]]; then
        "$E2E_WINE_RUN" "$E2E_WINE_BUILD" reg query \
            "HKCU\\Software\\$VALLORN_SETTINGS_APPLICATION\\$VALLORN_SETTINGS_SECTION" /v "$VALLORN_SETTINGS_KEY" 2>/dev/null |
            tr -d '\r' | sed -n "s/^ *$VALLORN_SETTINGS_KEY *REG_SZ *//p"
        return 0
    fi
    awk -v group="[$VALLORN_SETTINGS_SECTION]" -v key="$VALLORN_SETTINGS_KEY=" \
        '/^\[/ { in_group = $0 == group } in_group && index($0, key) == 1 { print substr($0, length(key) + 1) }' \
        "$XDG_CONFIG_HOME/$VALLORN_SETTINGS_APPLICATION.conf" 2>/dev/null
}

e2e_location_is() {
    [[ $(e2e_remembered_location) == "$(e2e_native_path "$1")" ]]
}

# The editor writes the path just after the dialog closes, so this waits for it.
e2e_expect_location() {
    e2e_until "$E2E_WAIT" "$VALLORN_SETTINGS_KEY=$(e2e_native_path "$1") in the settings" e2e_location_is "$1"
}

# SCHEME holds a scheme as hex bytes; index N is file position N (index 0 is unused).
SCHEME=()
scheme_add() {
    local count=$1 i
    shift
    for ((i = 0; i < count; i++)); do
        SCHEME+=("$@")
    done
}

# startup_scheme: SCHEME becomes the start-up scheme's bytes in hex, from the
# one file of them, so that SCHEME[N] is the byte at position N.
startup_scheme() {
    local file
    file=$(dirname "${BASH_SOURCE[0]}")/../golden/startup.wsc
    [[ -s $file ]] || e2e_fail "no start-up scheme at $file"
    mapfile -t SCHEME < <(echo unused; od -An -v -tx1 -w1 "$file" | tr -d ' ')
}

write_scheme() {
    local format="" byte
    for byte in "${SCHEME[@]:1}"; do
        format+="\\x$byte"
    done
    # shellcheck disable=SC2059 # the format is nothing but byte escapes
    printf "$format" >"$1"
}

expect_same_bytes() {
    local got=$1 expected=$2
    [[ -f $got ]] || e2e_fail "$got was not written"
    if ! cmp -s "$got" "$expected"; then
        echo "--- differing bytes (position, octal got, octal expected):" >&2
        cmp -l "$got" "$expected" 2>&1 | head -n 40 >&2 || true
        e2e_fail "$got differs from $expected"
    fi
}
