#!/bin/sh
# Runs a command in a network namespace of its own with only the loopback up,
# so that nothing it starts can reach past this machine. A user who is not
# root gets the namespace inside a user namespace of its own.
set -eu
if [ "$(id -u)" -eq 0 ]; then
    share=-n
else
    share=-rn
fi
exec unshare "$share" sh -c 'ip link set lo up && exec "$@"' offline "$@"
