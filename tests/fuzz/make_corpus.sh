#!/usr/bin/env bash
# Writes the seed corpus of the fuzz targets. Run by hand when the seeds should
# change; the files are kept in the repository and CI only ever reads them.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
reader="$here/corpus/fuzz_reader"
writer="$here/corpus/fuzz_writer"
link="$here/corpus/fuzz_link"
rm -rf "$reader" "$writer" "$link"
mkdir -p "$reader" "$writer" "$link"

# bytes V... : the values as raw bytes
bytes() {
    local v
    for v in "$@"; do
        printf "\\x$(printf %02x "$v")"
    done
}
repeat() { # COUNT VALUE
    local i
    for ((i = 0; i < $1; i++)); do bytes "$2"; done
}
# Deterministic noise, so regenerating gives the same files.
junk() { # COUNT SEED
    local i s=$2
    for ((i = 0; i < $1; i++)); do
        s=$(((s * 1103515245 + 12345) & 0x7fffffff))
        bytes $(((s >> 16) & 255))
    done
}

# The start-up scheme as a new file; the reader's seed is that file itself.
startup_file="$here/../golden/startup.wsc"
startup() { cat "$startup_file"; }

# A file of exactly 221 bytes with unusual values: unknown codes, switches
# that are neither 0 nor 1, Mine Delay beyond 3, junk where zeros belong, Ammo 100.
odd221() {
    bytes 0x53 0x43 0x48 0x4D 0x01
    bytes 99 0 255 1 2 0 1 7 1 9 7 100 1 100 255 0 5 5 200 1 1 255 99 90 9
    bytes 9 0 0 9
    bytes 1 1 1 1 1 0 1
    for ((slot = 0; slot < 45; slot++)); do bytes $(((slot * 37) % 256)) $(((slot * 91) % 256)) $((slot % 10)) $((slot == 3 ? 100 : slot)); done
}

ln -s ../../../golden/startup.wsc "$reader/startup-229"
odd221 > "$reader/odd-221"
head -c 30 "$reader/startup-229" > "$reader/short-30"
head -c 118 "$reader/startup-229" > "$reader/mid-record-118"
{ startup; junk 120 7; } > "$reader/junk-tail-349"

# Writer input: 27 option picks, 180 weapon bytes, then the old file.
picks_zero() { repeat 207 0; }
picks_varied() {
    bytes 254 99 42 7 255 3 8 100 0 255 17 1 0 1 1 0 1 0 1 1 0 1 7 2 3 3 3
    for ((slot = 0; slot < 45; slot++)); do bytes $((slot == 0 ? 100 : (slot * 53) % 256)) $(((slot * 11) % 256)) 9 $((99 - slot)); done
}

picks_zero > "$writer/new-file"
{ picks_zero; cat "$reader/startup-229"; } > "$writer/over-startup"
{ picks_varied; cat "$reader/odd-221"; } > "$writer/varied-over-221"
{ picks_varied; junk 20 3; } > "$writer/varied-over-short"
{ picks_varied; junk 1000 11; } > "$writer/varied-over-junk-1000"

# fragment NAME < FILE: a link's fragment for the file's bytes under that name,
# with the CRC-32 taken from gzip's trailer (least significant byte first).
fragment() {
    local body crc
    body="$(mktemp)"
    { bytes "$(printf %s "$1" | wc -c)"; printf %s "$1"; cat; } >"$body"
    read -r -a crc < <(gzip -c <"$body" | tail -c 8 | head -c 4 | od -An -tu1)
    bytes "${crc[3]}" "${crc[2]}" "${crc[1]}" "${crc[0]}" >>"$body"
    printf 'wsc1.%s' "$(base64 -w0 <"$body" | tr '+/' '-_' | tr -d '=')"
    rm -f "$body"
}

page="https://vallorn.example.org/editor/"
{ printf %s "$page#"; startup | fragment scheme.wsc; } > "$link/startup-link"
{ startup; junk 120 7; } | fragment 'Schémas ÄÖ 名前.wsc' > "$link/tail-fragment"
fragment empty.wsc </dev/null > "$link/empty-file"
{ printf %s "$page#"; startup | fragment scheme.wsc | sed 's/^wsc1/wsc2/'; } > "$link/later-form"
head -c 100 "$link/startup-link" > "$link/cut-100"
