#!/usr/bin/env bash
# The README's recipe in a scratch repository: with `show` as the textconv
# driver, git diff of a changed scheme names the option that changed.
# Usage: check-textconv.sh GIT PROGRAM WORK_DIR
set -uo pipefail
git_cmd=$1 program=$2 work=$3

rm -rf "$work"
mkdir -p "$work/bin" "$work/repo"
# The recipe calls the tool by its name, as installed.
ln -s "$program" "$work/bin/vallorn-scheme"
export PATH="$work/bin:$PATH" HOME="$work" GIT_CONFIG_NOSYSTEM=1
cd "$work/repo" || exit 1
g() { "$git_cmd" -c user.name=t -c user.email=t@example.org "$@"; }
g init -q . || exit 1

# The start-up scheme as the editor saves it.
cp "$(dirname "${BASH_SOURCE[0]}")/../golden/startup.wsc" castle.wsc || exit 1
echo '*.wsc diff=vallorn' >>.gitattributes
g config diff.vallorn.textconv "vallorn-scheme show"
g add . && g commit -q -m start || exit 1

vallorn-scheme set castle.wsc TurnTime=45 Bazooka.Ammo=Inf || { echo "FAIL: set" >&2; exit 1; }
out=$(g diff)
echo "$out"
failures=0
for line in '-Turn Time (secs): 0' '+Turn Time (secs): 45' '-Bazooka: Ammo 0, Power 1, Delay 0, Crate 0' \
            '+Bazooka: Ammo 10, Power 1, Delay 0, Crate 0'; do
    grep -qxF -- "$line" <<<"$out" || { echo "FAIL: git diff lacks '$line'" >&2; failures=$((failures + 1)); }
done
grep -q '^Binary files' <<<"$out" && { echo "FAIL: git diff still compares bytes" >&2; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
