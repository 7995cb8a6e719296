#!/usr/bin/env bash
# Makes, in dist/, what a release of the checked-out commit publishes: the
# Debian packages (the editor's and the scheme library's three), the Windows
# zip and installer and the scheme library's developer zip, the library's
# npm package, the source archive, and SHA256SUMS over them. Installs
# what is missing, as run.sh does; the Windows half builds its Qt once into a
# cache (see windows.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

# A release is of a commit: what is not committed is in none of its files.
if [ -n "$(git -C "$VALLORN_ROOT" status --porcelain --untracked-files=no)" ]; then
    echo "release: the checkout has uncommitted changes; commit or stash them first" >&2
    exit 1
fi
# The archives write what the machine does not fix: the .deb's ar members
# carry the umask's modes, the zip's DOS times are local times.
umask 022
export TZ=UTC
# Every time stamp the packages carry is the commit's.
SOURCE_DATE_EPOCH="$(git -C "$VALLORN_ROOT" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH
dist="$VALLORN_ROOT/dist"
rm -rf "$dist"
mkdir -p "$dist"

# The Debian packages, of the optimised build.
vallorn_install_packages
(cd "$VALLORN_ROOT" && cmake --preset release --log-level=WARNING && cmake --build --preset release)
# The version, as the build has it.
# shellcheck source=/dev/null
source "$VALLORN_ROOT/build/release/identity.env"
version="$VALLORN_VERSION"
rm -rf "$VALLORN_ROOT/build/release/deb"
cpack --config "$VALLORN_ROOT/build/release/CPackConfig.cmake" -G DEB -B "$VALLORN_ROOT/build/release/deb"
# The scheme library's, each from a config file of its own (library/debian/packages.cmake).
for config in "$VALLORN_ROOT"/build/release/library/CPackConfig-*.cmake; do
    cpack --config "$config" -B "$VALLORN_ROOT/build/release/deb"
done
cp "$VALLORN_ROOT"/build/release/deb/*.deb "$dist/"

# The Windows zip and installer, and the scheme library's developer zip.
"$VALLORN_ROOT/scripts/windows.sh" packages qt release
cp "$VALLORN_ROOT"/build/windows/dist/* "$dist/"

# The scheme library's npm package, packed by the web build from its
# WebAssembly (scripts/web.sh).
"$VALLORN_ROOT/scripts/web.sh" packages wasm
cp "$VALLORN_ROOT/build/web/library/npm/vallorn-scheme-$version.tgz" "$dist/"

# The source, as git holds it (git archive compresses with gzip -n: no name
# or time in the header).
git -C "$VALLORN_ROOT" archive --format=tar.gz --prefix="$VALLORN_PROGRAM-$version/" \
    -o "$dist/$VALLORN_PROGRAM-$version-source.tar.gz" HEAD

(cd "$dist" && sha256sum -- *.deb *.zip *.exe *.tgz *.tar.gz >SHA256SUMS)
echo "release: $dist"
cat "$dist/SHA256SUMS"
