#!/bin/sh
# minibrowser.sh MINIBROWSER PROFILE DOWNLOADS SCALE [ARGS...]
#
# WebKitWebDriver starts this, with the session's arguments, in place of the
# MiniBrowser: WebKitGTK takes the download folder (the XDG one, else the
# home folder) and the device scale (GDK_SCALE) from the environment alone,
# and each test wants its own, and a profile of its own.
set -eu
browser=$1 profile=$2 downloads=$3 scale=$4
shift 4
mkdir -p "$profile/config" "$downloads"
printf 'XDG_DOWNLOAD_DIR="%s"\n' "$downloads" >"$profile/config/user-dirs.dirs"
export HOME="$profile" XDG_CONFIG_HOME="$profile/config" XDG_CACHE_HOME="$profile/cache" \
    XDG_DATA_HOME="$profile/data" GDK_SCALE="$scale"
exec "$browser" "$@"
