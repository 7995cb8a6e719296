#!/usr/bin/env bash
# Builds the release files of one commit twice, as scripts/release.sh makes
# them, in two clones at different paths, minutes apart, with another time
# zone, locale and umask the second time, and compares them byte for byte.
# On a difference it shows where: with diffoscope if it is installed, else the
# archive members that differ.
# Usage: check-reproducible.sh CHECKOUT WORK
# It builds CHECKOUT's HEAD; what is not committed is in neither build.
set -euo pipefail
checkout=$1 work=$2
commit="$(git -C "$checkout" rev-parse HEAD)"
if [ -n "$(git -C "$checkout" status --porcelain --untracked-files=no)" ]; then
    echo "note: $checkout has uncommitted changes; building its HEAD, $commit"
fi

rm -rf "$work"
first="$work/one/vallorn-scheme-editor"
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

# members A B: the archive members of two packages that differ, with their
# listings (owners, modes, times) when those differ.
members() {
    local x="$work/x" name
    rm -rf "$x" && mkdir -p "$x/a" "$x/b"
    case "$1" in
        *.deb)
            dpkg-deb -R "$1" "$x/a" && dpkg-deb -R "$2" "$x/b"
            diff <(dpkg-deb -c "$1") <(dpkg-deb -c "$2") || true
            ;;
        *.zip)
            unzip -q "$1" -d "$x/a" && unzip -q "$2" -d "$x/b"
            diff <(zipinfo -T "$1" | tail -n +2) <(zipinfo -T "$2" | tail -n +2) || true
            ;;
        *.tar.gz)
            tar -xzf "$1" -C "$x/a" && tar -xzf "$2" -C "$x/b"
            diff <(tar -tvzf "$1") <(tar -tvzf "$2") || true
            ;;
        *)
            echo "$(cmp -l "$1" "$2" | wc -l) bytes differ; the first: $(cmp "$1" "$2" | sed 's/.*: //')"
            return 0
            ;;
    esac
    # What the listings do not show (headers, modes of the archive's own members).
    echo "$(cmp -l "$1" "$2" | wc -l) bytes differ, at $(cmp -l "$1" "$2" | head -n 5 | awk '{ printf "%s ", $1 }')..."
    case "$1" in
        *.deb) diff <(ar tv "$1") <(ar tv "$2") || true ;;
    esac
    diff -rq "$x/a" "$x/b" | sed "s|$x/||g" || true
}

differ=0
for file in "$a"/*; do
    name="$(basename "$file")"
    if cmp -s "$file" "$b/$name"; then
        echo "same: $name $(sha256sum <"$file" | cut -c1-16)"
        continue
    fi
    differ=1
    echo "DIFFERS: $name"
    if command -v diffoscope >/dev/null 2>&1; then
        diffoscope --text - "$file" "$b/$name" | head -n 200 || true
    else
        members "$file" "$b/$name"
    fi
done
[ "$differ" -eq 0 ] || {
    echo "FAIL: two builds of ${commit:0:12} differ (diffoscope shows more, when installed)"
    exit 1
}
echo "PASS: two builds of ${commit:0:12} gave the same $(ls "$a" | wc -l) files"
