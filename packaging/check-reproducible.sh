#!/usr/bin/env bash
# Builds the release files of one commit twice, as scripts/release.sh makes
# them, in two clones at different paths, minutes apart, with another time
# zone, locale and umask the second time, and compares them byte for byte.
# On a difference diffoscope shows where.
# Usage: check-reproducible.sh CHECKOUT WORK
# It builds CHECKOUT's HEAD; what is not committed is in neither build.
set -euo pipefail
checkout=$1 work=$2
commit="$(git -C "$checkout" rev-parse HEAD)"
if [ -n "$(git -C "$checkout" status --porcelain --untracked-files=no)" ]; then
    echo "note: $checkout has uncommitted changes; building its HEAD, $commit"
fi

rm -rf "$work"
first="$work/one/tree"
second="$work/second-build/a/longer/path/checkout"
# release FOLDER [ENV...]: clones the commit into FOLDER and makes its release.
release() {
    local dir="$1"
    shift
    mkdir -p "$(dirname "$dir")"
    git clone -q --no-checkout "$checkout" "$dir"
    git -C "$dir" checkout -q --detach "$commit"
    echo "== release of ${commit:0:12} in $dir ($(date -u +%T))"
    (cd "$dir" && env "$@" scripts/release.sh >"$dir.log" 2>&1) || {
        tail -n 40 "$dir.log"
        echo "FAIL: the release in $dir failed; see $dir.log"
        return 1
    }
}
release "$first" TZ=UTC LANG=C.UTF-8
release "$second" TZ=Pacific/Kiritimati LANG=fr_FR.UTF-8 LC_ALL= \
    bash -c 'umask 002 && exec "$0" "$@"'

a="$first/dist" b="$second/dist"
if ! diff <(cd "$a" && ls) <(cd "$b" && ls); then
    echo "FAIL: the two releases hold different files"
    exit 1
fi

differ=0
for file in "$a"/*; do
    name="$(basename "$file")"
    if cmp -s "$file" "$b/$name"; then
        echo "same: $name $(sha256sum <"$file" | cut -c1-16)"
        continue
    fi
    differ=1
    echo "DIFFERS: $name"
    # Where, down to the archive member and its bytes; bounded, as a whole
    # DLL's hex dump can differ.
    diffoscope --text - --max-text-report-size 65536 "$file" "$b/$name" || true
done
[ "$differ" -eq 0 ] || {
    echo "FAIL: two builds of ${commit:0:12} differ"
    exit 1
}

# Both releases here take Qt's DLLs from one cache, so the comparison above
# cannot see what differs between two machines' Qt builds: a time stamp. Every
# stamp in the zips' programs and DLLs must be 0 or the commit's. The compiler's
# runtime DLLs are Debian's, alike on every machine, and keep Debian's stamps.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
unpacked="$work/unpacked"
mkdir -p "$unpacked"
for zip in "$a"/*-windows-x86_64.zip; do
    unzip -q "$zip" -d "$unpacked/$(basename "$zip" .zip)"
done
runtime="$(grep -v '^#' "$here/windows/mingw-runtime-dlls.txt" | tr '[:upper:]' '[:lower:]')"
binaries=()
while IFS= read -r -d '' file; do
    name="$(basename "$file" | tr '[:upper:]' '[:lower:]')"
    grep -qxF "$name" <<<"$runtime" || binaries+=("$file")
done < <(find "$unpacked" \( -iname '*.dll' -o -iname '*.exe' \) -print0)
[ "${#binaries[@]}" -gt 0 ] || {
    echo "FAIL: no program or DLL in the Windows zips"
    exit 1
}
epoch="$(git -C "$checkout" log -1 --format=%ct "$commit")"
"$here/windows/check-pe-times.py" "$epoch" "${binaries[@]}" || {
    echo "FAIL: a Windows file holds the time it was linked, which differs from machine to machine"
    exit 1
}
echo "Windows files: ${#binaries[@]} programs and DLLs hold no time but 0 and the commit's"
echo "PASS: two builds of ${commit:0:12} gave the same $(ls "$a" | wc -l) files"
