#!/usr/bin/env bash
# The npm package as its users take it: a new Node project outside the tree
# installs the packed tarball, with no network, type-checks a TypeScript use
# of it (usage.mts), and runs consumer.mjs, which must print what the native
# dump program and tool say, for the given files and the dump program's vectors.
# Usage: check-npm.sh NODE NPM TSC TARBALL VERSION DUMP TOOL FILE...
set -euo pipefail
node=$1 npm=$2 tsc=$3 tarball=$4 version=$5 dump=$6 tool=$7
shift 7
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# npm's cache in the scratch folder: no home folder needed, none touched.
export npm_config_cache="$scratch/npm-cache" npm_config_update_notifier=false
# As a user's shell has it: no module path but the project's.
unset NODE_PATH

mkdir "$scratch/project"
cd "$scratch/project"
"$npm" init -y >/dev/null
"$npm" install --offline --no-audit --no-fund --loglevel=error "$tarball"
cp "$here/consumer.mjs" "$here/usage.mts" .
cat >tsconfig.json <<'JSON'
{
  "compilerOptions": {
    "module": "nodenext",
    "target": "es2022",
    "lib": ["es2022"],
    "types": [],
    "strict": true,
    "noEmit": true
  },
  "files": ["usage.mts"]
}
JSON
"$node" "$tsc" -p .

# The installed package again, with a module that hands itself to the
# script, so that it can see the module's memory.
cp -r node_modules/vallorn-scheme probe
mv probe/scheme-module.js probe/scheme-module.real.js
cat >probe/scheme-module.js <<'JS'
import create from './scheme-module.real.js';
export default async function (settings) {
    const module = await create(settings);
    globalThis.vallornSchemeModule = module;
    return module;
}
JS

mkdir "$scratch/vectors"
"$dump" --vectors "$scratch/vectors"
"$node" consumer.mjs --dump "$dump" --tool "$tool" --version "$version" --threads 4 --probe probe/index.js \
    "$@" "$scratch/vectors"/*
