# Shared by run.sh and test.sh: install what is missing, then configure and build.
# Sourced, not run.

VALLORN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
VALLORN_PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libgl-dev libfontconfig-dev
    googletest libgtest-dev
    fonts-liberation
    xvfb xdotool x11-utils xauth libx11-dev
    qt6-wayland weston
    qt6-gtk-platformtheme
    clang libclang-rt-14-dev
    libbenchmark-dev
    desktop-file-utils appstream dpkg-dev
    acl attr e2fsprogs
)

vallorn_missing_packages() {
    local pkg missing=()
    for pkg in "${VALLORN_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    echo "${missing[@]}"
}

vallorn_install_packages() {
    local missing
    missing="$(vallorn_missing_packages)"
    [ -z "$missing" ] && return 0
    echo "Installing: $missing"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "These packages are missing and sudo is not available: $missing" >&2
            return 1
        fi
        sudo=(sudo)
    fi
    # shellcheck disable=SC2086
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

# vallorn_build DIR [cmake options...]
vallorn_build() {
    local dir="$1"
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$VALLORN_ROOT" -B "$dir" -G Ninja "$@" || return 1
    fi
    cmake --build "$dir" --parallel "$(nproc)"
}
