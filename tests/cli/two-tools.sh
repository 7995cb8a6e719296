# Sourced by the scripts that hold the Windows tool, run under Wine, against
# this machine's build of it, with their arguments: LINUX_TOOL WINDOWS_TOOL
# WINE_RUN WINE_BUILD WORK. Brings the scheme builders of the end-to-end tests
# (sourcing runs nothing), and leaves the script in WORK/files, made anew.

if (($# != 5)); then
    echo "usage: $0 LINUX_TOOL WINDOWS_TOOL WINE_RUN WINE_BUILD WORK" >&2
    exit 2
fi
linux_tool=$1 windows_tool=$2 wine_run=$3 wine_build=$4 work=$5

# shellcheck source=../e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"
set +e +o pipefail
set -u

rm -rf "$work"
mkdir -p "$work/files"
cd "$work/files"
