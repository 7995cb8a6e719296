#!/usr/bin/env python3
"""check-pe-times.py EPOCH FILE...

Fails unless every time stamp in the Windows programs and DLLs FILE... is 0 or
EPOCH: the one in the COFF header and those of the export, resource and debug
directories. A stamp of any other time is the moment some machine linked the
file, and two machines then ship different bytes for the same release; the
release's own files get EPOCH, the prebuilt Qt's get 0 (scripts/lib/windows-qt.sh).
"""
import struct
import sys


def stamps(data):
    """Yields (where, stamp) for every time stamp the PE image holds."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    coff = pe + 4
    sections, = struct.unpack_from("<H", data, coff + 2)
    yield "header", struct.unpack_from("<I", data, coff + 4)[0]
    optional_size, = struct.unpack_from("<H", data, coff + 16)
    optional = coff + 20
    magic, = struct.unpack_from("<H", data, optional)
    directories = optional + (112 if magic == 0x20B else 96)
    count, = struct.unpack_from("<I", data, directories - 4)
    table = optional + optional_size

    def offset(rva):
        for i in range(sections):
            entry = table + 40 * i
            size, address, raw_size, raw = struct.unpack_from("<IIII", data, entry + 8)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def directory(index):
        if index >= count:
            return 0, 0
        return struct.unpack_from("<II", data, directories + 8 * index)

    for index, where in ((0, "export directory"), (2, "resource directory")):
        rva, _ = directory(index)
        if rva:
            yield where, struct.unpack_from("<I", data, offset(rva) + 4)[0]
    rva, size = directory(6)
    for entry in range(0, size, 28) if rva else ():
        yield "debug directory", struct.unpack_from("<I", data, offset(rva) + entry + 4)[0]


def main():
    epoch = int(sys.argv[1])
    bad = 0
    for name in sys.argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        for where, stamp in stamps(data):
            if stamp not in (0, epoch):
                print(f"{name}: the {where} holds the time {stamp}, neither 0 nor the release's {epoch}")
                bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
