#!/usr/bin/env bash
# Checks the scheme library's three Debian packages in DEBS (make-debs.sh):
# their control fields and control files, every file they hold with its mode,
# the symbols file against what the library exports (dpkg-gensymbols), and
# Debian's own checker over the three; then makes them again, in another
# time zone and locale, and wants the same bytes.
# Usage: check-debs.sh DEBS VERSION TRIPLET SOURCE_DIR DPKG_DEB LINTIAN CPACK CONFIG...
set -uo pipefail
debs=$1 version=$2 triplet=$3 source=$4 dpkg_deb=$5 lintian=$6 cpack_cmd=$7
shift 7
configs=("$@")
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
here=$(dirname "${BASH_SOURCE[0]}")
work=$debs.check
rm -rf "$work"
mkdir -p "$work"

runtime=libvallorn-scheme1 dev=libvallorn-scheme-dev python=python3-vallorn-scheme
arch=$(dpkg --print-architecture)
exact="$runtime (= $version)"
libdir=./usr/lib/$triplet
doc() { printf '%s\n' "-rw-r--r-- root/root ./usr/share/doc/$1/changelog.gz" \
    "-rw-r--r-- root/root ./usr/share/doc/$1/copyright"; }

# package architecture section depends control-files, then the package's
# files other than folders, as dpkg-deb lists them (a pattern may stand for
# a name the build type chooses).
packages=(
    "$runtime|$arch|libs||control md5sums shlibs symbols triggers|$(doc "$runtime")
-rw-r--r-- root/root $libdir/libvallorn-scheme.so.$version
lrwxrwxrwx root/root $libdir/libvallorn-scheme.so.1 -> libvallorn-scheme.so.$version"
    "$dev|$arch|libdevel|$exact|control md5sums|$(doc "$dev")
-rw-r--r-- root/root ./usr/include/vallorn/scheme.h
lrwxrwxrwx root/root $libdir/libvallorn-scheme.so -> libvallorn-scheme.so.1
-rw-r--r-- root/root $libdir/pkgconfig/vallorn-scheme.pc
-rw-r--r-- root/root $libdir/cmake/VallornScheme/VallornSchemeConfig.cmake
-rw-r--r-- root/root $libdir/cmake/VallornScheme/VallornSchemeConfigVersion.cmake
-rw-r--r-- root/root $libdir/cmake/VallornScheme/VallornSchemeTargets.cmake
-rw-r--r-- root/root $libdir/cmake/VallornScheme/VallornSchemeTargets-*.cmake"
    "$python|all|python|python3, $exact|control md5sums|$(doc "$python")
-rw-r--r-- root/root ./usr/lib/python3/dist-packages/vallorn_scheme/__init__.py"
)

field() { "$dpkg_deb" --field "$deb" "$@"; }

shopt -s nullglob
made=("$debs"/*.deb)
[ "${#made[@]}" -eq 3 ] || fail "expected three packages in $debs, found ${#made[@]}: ${made[*]##*/}"

for entry in "${packages[@]}"; do
    IFS='|' read -r package architecture section depends control files <<<"$entry"
    files=${entry##*|}
    deb=$debs/${package}_${version}_$architecture.deb
    if [ ! -f "$deb" ]; then
        fail "no $deb"
        continue
    fi
    echo "== $(basename "$deb"), $(stat -c %s "$deb") bytes"
    field

    for pair in "Package=$package" "Version=$version" "Architecture=$architecture" "Section=$section" \
                "Priority=optional" "Source=vallorn-scheme-editor"; do
        [ "$(field "${pair%%=*}")" = "${pair#*=}" ] || fail "$package: ${pair%%=*} is '$(field "${pair%%=*}")', not '${pair#*=}'"
    done
    [[ $(field Maintainer) == *\ \<*@*\> ]] || fail "$package: Maintainer is '$(field Maintainer)'"
    [[ $(field Homepage) == https://* ]] || fail "$package: Homepage is '$(field Homepage)'"
    if [ -n "$depends" ]; then
        [ "$(field Depends)" = "$depends" ] || fail "$package: Depends is '$(field Depends)', not '$depends'"
    else
        # What the library loads, found by dpkg-shlibdeps, each at a version.
        for pkg in libc6 libstdc++6 libgcc-s1; do
            [[ ", $(field Depends)" == *", $pkg (>= "* ]] || fail "$package: Depends lacks $pkg (>= ...): '$(field Depends)'"
        done
    fi

    # The control files, 644 each, and no maintainer scripts: the ldconfig
    # trigger does their one job.
    listing=$("$dpkg_deb" --ctrl-tarfile "$deb" | tar -tvf - | awk '$6 != "./" { sub("^\\./", "", $6); print $1, $6 }' | sort)
    expected=$(for name in $control; do echo "-rw-r--r-- $name"; done | sort)
    [ "$listing" = "$expected" ] || fail "$package: control files differ:
$(diff <(echo "$expected") <(echo "$listing"))"

    # Every file, with its mode and owner; every folder drwxr-xr-x root/root.
    contents=$("$dpkg_deb" --contents "$deb")
    while read -r mode owner _ _ _ path; do
        [ "$mode $owner" = "drwxr-xr-x root/root" ] || fail "$package: folder $path is $mode $owner"
    done < <(grep '^d' <<<"$contents")
    mapfile -t patterns <<<"$files"
    while read -r line; do
        found=0
        for pattern in "${patterns[@]}"; do
            # shellcheck disable=SC2053 # the right side is a pattern
            [[ $line == $pattern ]] && found=1
        done
        [ "$found" -eq 1 ] || fail "$package: holds what it should not: $line"
    done < <(grep -v '^d' <<<"$contents" | awk '{ $3 = $4 = $5 = ""; print }' | tr -s ' ')
    for pattern in "${patterns[@]}"; do
        found=0
        while read -r line; do
            # shellcheck disable=SC2053
            [[ $line == $pattern ]] && found=1
        done < <(grep -v '^d' <<<"$contents" | awk '{ $3 = $4 = $5 = ""; print }' | tr -s ' ')
        [ "$found" -eq 1 ] || fail "$package: lacks $pattern"
    done

    # The documents are the project's.
    "$dpkg_deb" -R "$deb" "$work/$package"
    cmp -s "$work/$package/usr/share/doc/$package/copyright" "$source/packaging/copyright" \
        || fail "$package: copyright is not packaging/copyright"
    zcat "$work/$package/usr/share/doc/$package/changelog.gz" | cmp -s - "$source/packaging/changelog" \
        || fail "$package: changelog.gz is not packaging/changelog"
done

# The runtime's own control files: the symbols file is the tree's and names
# every symbol the library exports, no more (dpkg-gensymbols -c4 fails on
# any difference); shlibs and the trigger say what Debian's helpers write.
control=$work/$runtime/DEBIAN
if [ -d "$control" ]; then
    cmp -s "$control/symbols" "$source/library/debian/$runtime.symbols" \
        || fail "$runtime: DEBIAN/symbols is not library/debian/$runtime.symbols"
    # Newer dpkg-gensymbols reads the source's debian/control: the least one.
    mkdir -p "$work/debian"
    printf 'Source: vallorn-scheme-editor\n\nPackage: %s\nArchitecture: any\n' "$runtime" >"$work/debian/control"
    if (cd "$work" && dpkg-gensymbols -p"$runtime" -v"$version" -P"$runtime" -I"$control/symbols" \
        -O"$work/symbols.generated" -c4); then
        echo "$runtime: DEBIAN/symbols names the $(grep -c '^ ' "$control/symbols") symbols the library exports"
    else
        fail "$runtime: the symbols file and the library's exports differ"
    fi
    [ "$(cat "$control/shlibs")" = "libvallorn-scheme 1 $runtime (>= $version)" ] \
        || fail "$runtime: shlibs is '$(cat "$control/shlibs")'"
    [ "$(cat "$control/triggers")" = "activate-noawait ldconfig" ] \
        || fail "$runtime: triggers is '$(cat "$control/triggers")'"
fi

"$source/packaging/lintian-clean.sh" "$lintian" "${made[@]}" || fail "lintian finds tags"

# The same bytes again, made later, elsewhere, in another zone and locale.
TZ=Pacific/Kiritimati LANG=fr_FR.UTF-8 LC_ALL='' \
    "$here/make-debs.sh" "$cpack_cmd" "$source/packaging/changelog" "$work/again" "${configs[@]}" >"$work/again.log" 2>&1 \
    || { cat "$work/again.log"; fail "making the packages again failed"; }
for deb in "${made[@]}"; do
    if cmp -s "$deb" "$work/again/$(basename "$deb")"; then
        echo "same bytes again: $(basename "$deb") $(sha256sum <"$deb" | cut -c1-16)"
    else
        fail "$(basename "$deb") differs when made again"
    fi
done

[ "$failures" -eq 0 ] || exit 1
echo "library package check passed: ${made[*]##*/}"
