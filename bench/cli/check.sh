#!/usr/bin/env bash
# Times `vallorn-scheme check` over 10,000 scheme files in one call: nine in
# ten load, one in ten fails (too short, or a value no list offers), so both
# ends of the check are paid for. Prints the median of several runs.
# Usage: check.sh PROGRAM SEED [RUNS] (SEED: the start-up scheme's file)
set -euo pipefail
program=$(realpath "$1") seed=$2 runs=${3:-7}
count=10000

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# One start-up scheme, then copies with a different Turn Time each; every tenth
# file is cut short or holds a Turn Time of 120.
"$program" --version >/dev/null
cp "$seed" "$scratch/seed.wsc"
python3 - "$scratch" "$count" <<'PY'
import os, sys
folder, count = sys.argv[1], int(sys.argv[2])
seed = bytearray(open(os.path.join(folder, "seed.wsc"), "rb").read())
os.mkdir(os.path.join(folder, "schemes"))
for i in range(count):
    data = bytearray(seed)
    data[27] = i % 100              # Turn Time, position 28
    if i % 20 == 9:
        data = data[:200]           # too short
    elif i % 20 == 19:
        data[27] = 120              # a value the list does not offer
    with open(os.path.join(folder, "schemes", "s%05d.wsc" % i), "wb") as f:
        f.write(data)
PY

cd "$scratch/schemes"
files=(./*.wsc)
# Wall time, and the processor time the check itself used: on a shared
# machine the first also holds the time spent waiting for a core.
TIMEFORMAT='%R %U %S'
walls=() cpus=()
for ((run = 0; run < runs; ++run)); do
    status=0
    { time "$program" check "${files[@]}" >"$scratch/out"; } 2>"$scratch/time" || status=$?
    [ "$status" -eq 1 ] || { echo "check exited $status, expected 1" >&2; exit 1; }
    read -r wall user sys < <(tail -n 1 "$scratch/time")
    walls+=("$wall")
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')")
done
ok=$(grep -c ': ok$' "$scratch/out")
failed=$(grep -vc ': ok$' "$scratch/out")
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
echo "check over $count files ($ok load, $failed fail), $runs runs, warm page cache, load average $(cut -d' ' -f1 /proc/loadavg):"
echo "  wall:      median $(median "${walls[@]}") s (runs: ${walls[*]})"
echo "  processor: median $(median "${cpus[@]}") s (user + system)"
