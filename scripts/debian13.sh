#!/usr/bin/env bash
# Builds the linux suite (the debian13 preset: build/debian13) in a Debian 13
# chroot and runs every test there. The chroot is made with debootstrap from
# the Debian archive this machine uses, with the packages of scripts/lib/common.sh in it,
# once into a cache outside the checkout keyed by those lists; later runs
# reuse it. The checkout is bind-mounted at its own path. Needs root.
#   VALLORN_DEBIAN13_CACHE  the cache folder (default ~/.cache/vallorn-debian13)
#   VALLORN_DEBIAN13_JOBS   parallel build and test jobs (default nproc)
# Arguments go to ctest (debian13.sh -R tst_window runs that test alone).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

suite=trixie
cache="${VALLORN_DEBIAN13_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vallorn-debian13}"
jobs="${VALLORN_DEBIAN13_JOBS:-$(nproc)}"
if [ "$(id -u)" -ne 0 ]; then
    echo "debian13.sh makes and enters a chroot: run it as root" >&2
    exit 1
fi

chroot_packages=("${VALLORN_PACKAGES[@]}" "${VALLORN_TEST_PACKAGES[@]}")
VALLORN_PACKAGES=("${VALLORN_DEBIAN13_PACKAGES[@]}")
vallorn_install_packages

# The archives this machine's apt takes its release from, as apt reads its
# sources (one call: apt reads every index list each time); the chroot takes
# the same archive for its own release.
codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
# shellcheck disable=SC2016 # apt expands the $(FIELD)s
archives="$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 'Target-Of: deb')"
host_archive() {
    local uri
    uri="$(awk -v r="$1" '$1 == r { print $2; exit }' <<<"$archives")"
    echo "${uri%/}"
}
mirror="$(host_archive "$codename")"
security="$(host_archive "$codename-security")"
if [ -z "$mirror" ]; then
    echo "No Debian $codename entry in the apt sources to take the mirror from" >&2
    exit 1
fi

key="$({
    echo "$suite $mirror $security"
    printf '%s\n' "${chroot_packages[@]}"
} | sha256sum | cut -c1-12)"
root="$cache/$key"
log="$cache/$key.log"

# run_logged WHAT COMMAND...: into the log, a progress line a minute.
run_logged() {
    vallorn_run_logged "$log" "$@"
}

mounted=()
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" || true
    done
    mounted=()
}
trap unmount_all EXIT
# mount_in TARGET MOUNT-ARGS...: mounts onto TARGET inside the chroot.
mount_in() {
    local target="$root$1"
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
}
mount_all() {
    mount_in /proc -t proc proc
    mount_in /sys --bind /sys
    mount_in /dev --bind /dev
    mount_in /dev/pts --bind /dev/pts
    # Qt's shared-memory backing store and weston need a real /dev/shm, and
    # weston and the accessibility bus a runtime folder of their own.
    mount_in /dev/shm -t tmpfs -o mode=1777 tmpfs
    mount_in /tmp -t tmpfs -o mode=1777 tmpfs
    mount_in /run -t tmpfs -o mode=755 tmpfs
    mkdir -p "$root/run/user/0" && chmod 700 "$root/run/user/0"
    mount_in "$VALLORN_ROOT" --bind "$VALLORN_ROOT"
}

isolate=()
in_chroot() {
    "${isolate[@]}" chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        XDG_RUNTIME_DIR=/run/user/0 DEBIAN_FRONTEND=noninteractive "$@"
}

make_chroot() {
    local start=$SECONDS
    # A root left half made by a killed run is made anew; --one-file-system
    # keeps rm out of anything a killed run left mounted in it.
    if [ -e "$root" ]; then
        if grep -q " $root/" /proc/mounts; then
            echo "Debian 13: $root still has mounts in it; unmount them first" >&2
            return 1
        fi
        rm -rf --one-file-system "$root"
    fi
    echo "Debian 13: making the chroot $root from $mirror (log: $log)"
    run_logged "Debian 13 debootstrap" debootstrap --variant=minbase "$suite" "$root" "$mirror"
    {
        echo "Types: deb"
        echo "URIs: $mirror"
        echo "Suites: $suite $suite-updates"
        echo "Components: main"
        echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
        if [ -n "$security" ]; then
            echo
            echo "Types: deb"
            echo "URIs: $security"
            echo "Suites: $suite-security"
            echo "Components: main"
            echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
        fi
    } >"$root/etc/apt/sources.list.d/debian.sources"
    rm -f "$root/etc/apt/sources.list"
    # D-Bus refuses to start without a machine id.
    tr -d - </proc/sys/kernel/random/uuid >"$root/etc/machine-id"
    mount_all
    run_logged "Debian 13 packages" in_chroot sh -c "apt-get update -qq &&
        apt-get install -y -q --no-install-recommends ${chroot_packages[*]}"
    unmount_all
    {
        echo "suite: $suite from $mirror"
        echo "packages: ${chroot_packages[*]}"
        echo "made: $(date -u +%FT%TZ) in $(((SECONDS - start) / 60)) min"
    } >"$root/.vallorn-complete"
    echo "Debian 13: chroot made in $(((SECONDS - start) / 60)) min"
}

vallorn_hold_lock "$cache/$key.lock" "Debian 13"
if [ -f "$root/.vallorn-complete" ]; then
    echo "Debian 13: using $root"
else
    make_chroot
fi

# The tests run in namespaces of their own. Network: X servers and buses also
# listen on abstract sockets, which a chroot would share with this machine's,
# so a display the chroot thinks free could be one of the host's; loopback
# alone is up. Processes: the fixtures end what they started by number and
# name, and a number the host reused is not theirs to end.
mount_all
isolate=(unshare --net --ipc --pid --fork --mount --mount-proc="$root/proc"
    sh -c 'ip link set lo up && exec "$@"' sh)
# Run through sudo, the build folder goes back to the user who asked.
if [ -n "${SUDO_UID:-}" ]; then
    trap 'unmount_all; chown -R "$SUDO_UID:$SUDO_GID" "$VALLORN_ROOT/build/debian13" 2>/dev/null || true' EXIT
fi
in_chroot sh -c "cd '$VALLORN_ROOT' &&
    cmake --preset debian13 --log-level=WARNING &&
    cmake --build --preset debian13 --parallel $jobs &&
    ctest --preset debian13 --parallel $jobs ${*:+$(printf '%q ' "$@")}"
