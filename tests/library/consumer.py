"""A Python script as a tool author would write it against the installed
module: every file through decode(), encode() and the links, printed in the
lines of the native dump program (those a dict can say: the load, the
weapons, the saves as loaded and with a bad option or weapon, the links),
and the options compared with what the native tool shows. Then the same work
in several threads at once must give the same lines.

    python3 consumer.py --dump DUMP --tool TOOL [--threads N] FILE...
"""

import argparse
import concurrent.futures
import copy
import json
import os
import subprocess
import sys

import vallorn_scheme

LINK_BASE = "https://page.example/editor/"


def bytes_lines(data):
    return [f"bytes {at:06x} " + " ".join(f"{b:02x}" for b in data[at:at + 32]) for at in range(0, len(data), 32)]


def encode_lines(edit, scheme, old):
    try:
        data = vallorn_scheme.encode(scheme, old)
    except vallorn_scheme.SchemeError as e:
        assert e.problem == "Unencodable", e.problem
        slot = -1 if e.slot is None else e.slot
        return [f"encode {edit} refused Unencodable option={e.option or 'none'} slot={slot}: {e}"]
    return [f"encode {edit} ok {len(data)}"] + bytes_lines(data)


STARTUP = vallorn_scheme.decode(vallorn_scheme.encode({}))


def file_lines(path, data):
    lines = [f"file {path} {len(data)}"]
    try:
        base = vallorn_scheme.decode(data)
    except vallorn_scheme.SchemeError as e:
        lines.append(f"load {e.problem} position={e.position} option={e.option or 'none'}: {e}")
        base = copy.deepcopy(STARTUP)
    else:
        lines.append("load ok")
        for slot, fields in enumerate(base["weapons"].values()):
            lines.append(f"weapon {slot} {fields['Ammo']} {fields['Power']} {fields['Delay']} {fields['Crate']}")
    lines += encode_lines("as-loaded", base, data)
    lists = [name for name, value in base["options"].items() if isinstance(value, str)]
    bad_option = copy.deepcopy(base)
    bad_option["options"][lists[len(data) % len(lists)]] = "ten"
    lines += encode_lines("refused-option", bad_option, data)
    bad_weapon = copy.deepcopy(base)
    names = list(bad_weapon["weapons"])
    bad_weapon["weapons"][names[len(data) % len(names)]]["Power"] = 256
    lines += encode_lines("refused-weapon", bad_weapon, data)
    return lines


def read_line(what, text, data):
    try:
        name, read = vallorn_scheme.read_link(text)
    except vallorn_scheme.SchemeError as e:
        return f"{what} {e.problem}: {e}"
    return f"{what} ok {name} {len(read)} {'same' if read == data else 'differs'}"


def link_lines(path, data):
    name = os.path.basename(path)
    lines = []

    def made(what, base, n):
        try:
            link = vallorn_scheme.make_link(base, n, data)
        except vallorn_scheme.SchemeError as e:
            lines.append(f"{what} refused {e.problem}: {e}")
            return None
        lines.append(f"{what} {link}")
        return link

    link = made("link", LINK_BASE, name)
    if link:
        fragment = link[link.index("#") + 1:]
        lines.append(read_line("read", link, data))
        lines.append(read_line("read-fragment", fragment, data))
        lines.append(read_line("read-cut", link[:-1], data))
        lines.append(read_line("read-later", "wsc2" + fragment[fragment.index("."):], data))
    made("link-long-base", LINK_BASE + "x" * 1800, name)
    made("link-bad-name", LINK_BASE, "a/" + name)
    return lines


def all_lines(files):
    lines = []
    for path in files:
        with open(path, "rb") as f:
            data = f.read()
        lines += file_lines(path, data) + link_lines(path, data)
    return lines


def native_lines(dump, files):
    """The dump program's lines, less the ones a dict does not say (the
    options' positions and bytes, and the save with every list changed)."""
    out = subprocess.run([dump, "--link-base", LINK_BASE, *files], check=True, capture_output=True, text=True)
    kept, skipping = [], False
    for line in out.stdout.splitlines():
        if line.startswith("encode "):
            skipping = line.startswith("encode picked ")
        elif not line.startswith("bytes "):
            skipping = False
        if skipping or line.startswith("option "):
            continue
        kept.append(line)
    return kept


def tool_differences(tool, files):
    """Where decode() says otherwise than `show --json` of the native tool."""
    differences = []
    for path in files:
        shown = subprocess.run([tool, "show", "--json", "--", path], capture_output=True, text=True)
        with open(path, "rb") as f:
            data = f.read()
        try:
            ours = vallorn_scheme.decode(data)
        except vallorn_scheme.SchemeError:
            if shown.returncode == 0:
                differences.append(f"{path}: the tool shows it, decode() refuses it")
            continue
        if shown.returncode != 0:
            differences.append(f"{path}: decode() takes it, the tool refuses it")
            continue
        theirs = json.loads(shown.stdout)
        weapons = {w["name"]: {k: w[k] for k in ("Ammo", "Power", "Delay", "Crate")} for w in theirs["weapons"]}
        weapons["Slot 44"] = theirs["slot44"]
        for key, value in (("options", theirs["options"]), ("codesWithoutItem", theirs["codesWithoutItem"]),
                           ("weapons", weapons)):
            if ours[key] != value:
                differences.append(f"{path}: {key} differ")
    return differences


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dump", required=True)
    parser.add_argument("--tool", required=True)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    ours = all_lines(args.files)
    theirs = native_lines(args.dump, args.files)
    failures = 0
    if ours != theirs:
        failures += 1
        for n, (a, b) in enumerate(zip(ours, theirs)):
            if a != b:
                print(f"line {n + 1} differs:\n  python: {a}\n  native: {b}")
                break
        else:
            print(f"python printed {len(ours)} lines, native {len(theirs)}")
    for difference in tool_differences(args.tool, args.files):
        failures += 1
        print(difference)
    # ctypes lets go of the interpreter's lock in each call, so the library
    # really runs in several threads at once here.
    with concurrent.futures.ThreadPoolExecutor(args.threads) as pool:
        runs = list(pool.map(lambda _: all_lines(args.files), range(args.threads)))
    for n, run in enumerate(runs):
        if run != ours:
            failures += 1
            print(f"thread run {n} printed otherwise than the first run")
    print(f"vallorn_scheme {vallorn_scheme.version()}: {len(args.files)} files, {len(ours)} lines, "
          f"{args.threads} threads, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
