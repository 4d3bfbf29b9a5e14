#!/usr/bin/env python3
"""Makes the archive corpus of the extraction test in the folder given: archives written by
python's zipfile, Info-ZIP zip, bsdtar and 7-Zip, and the forms those tools do not write (XZ
and zstd entries, ZIP64 with sizes only in the central directory, GBK names) put together by
hand from the format's own records. Each archive holds a few files whose bytes say where they came from."""
import binascii
import io
import lzma
import os
import struct
import subprocess
import sys
import zipfile
import zlib

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

TEXT = b"<frame width='800' height='500'>lobby</frame>\n" * 300
PICTURE = bytes((i * 7919) % 251 for i in range(40000))
FILES = [("Air/mod/lp/frame.xml", TEXT), ("Air/mod/lp/picture.png", PICTURE), ("Game/DATA/readme.txt", b"readme\n")]


def path(name):
    return os.path.join(out, name)


def with_zipfile(name, method, **options):
    with zipfile.ZipFile(path(name), "w", method, **options) as archive:
        for entry, data in FILES:
            archive.writestr(entry, data)


class Unseekable(io.RawIOBase):
    """A file python's zipfile cannot seek in: it writes data descriptors after each entry."""

    def __init__(self, target):
        self.target = target

    def writable(self):
        return True

    def write(self, data):
        return self.target.write(data)


def by_hand(name, entries, zip64_in_directory=False):
    """entries: (stored name bytes, method, compressed bytes, data, flags, made-by system)."""
    body, directory = b"", b""
    for stored, method, packed, data, flags, system in entries:
        crc = zlib.crc32(data)
        offset = len(body)
        if zip64_in_directory:
            # Sizes only in the central directory's ZIP64 field; the local header and the
            # descriptor say nothing the reader may trust over it.
            flags |= 0x08
            local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 45, flags, method, 0, 0x21, 0, 0, 0, len(stored), 0)
            body += local + stored + packed + struct.pack("<IIQQ", 0x08074B50, crc, len(packed), len(data))
            extra = struct.pack("<HHQQQ", 1, 24, len(data), len(packed), offset)
            directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (system << 8) | 45, 45, flags, method, 0,
                                     0x21, crc, 0xFFFFFFFF, 0xFFFFFFFF, len(stored), len(extra), 0, 0, 0, 0,
                                     0xFFFFFFFF) + stored + extra
        else:
            local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 63, flags, method, 0, 0x21, crc, len(packed), len(data),
                                len(stored), 0)
            body += local + stored + packed
            directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (system << 8) | 63, 63, flags, method, 0,
                                     0x21, crc, len(packed), len(data), len(stored), 0, 0, 0, 0, 0, offset) + stored
    start = len(body)
    tail = b""
    if zip64_in_directory:
        record = len(body) + len(directory)
        tail += struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, len(entries), len(entries), len(directory),
                            start)
        tail += struct.pack("<IIQI", 0x07064B50, 0, record, 1)
        tail += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    else:
        tail += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory), start, 0)
    with open(path(name), "wb") as f:
        f.write(body + directory + tail)


def raw_deflate(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def zstd(data):
    return subprocess.run(["zstd", "-q", "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout


def packed_files(method, pack):
    return [(entry.encode(), method, pack(data), data, 0, 3) for entry, data in FILES]


def run(*command, cwd=None):
    subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def tree(folder, files):
    for entry, data in files:
        target = os.path.join(folder, *entry.split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)


with_zipfile("stored.zip", zipfile.ZIP_STORED)
with_zipfile("deflate.zip", zipfile.ZIP_DEFLATED)
with_zipfile("bzip2.zip", zipfile.ZIP_BZIP2)
with_zipfile("lzma.zip", zipfile.ZIP_LZMA)
with open(path("descriptors.zip"), "wb") as f:
    with zipfile.ZipFile(Unseekable(f), "w", zipfile.ZIP_DEFLATED) as archive:
        for entry, data in FILES:
            archive.writestr(entry, data)
by_hand("xz.zip", packed_files(95, lambda d: lzma.compress(d, format=lzma.FORMAT_XZ)))
by_hand("zstd.zip", packed_files(93, zstd))
by_hand("zip64-directory.zip", packed_files(8, raw_deflate), zip64_in_directory=True)

# Names: flagged UTF-8 (python), unflagged GBK as older Chinese tools store them, and a
# Windows tool's backslashes.
by_hand("names.zip", [
    ("大厅/界面.txt".encode(), 0, b"utf8 flagged", b"utf8 flagged", 0x800, 3),
    ("背景/载入.txt".encode("gbk"), 8, raw_deflate(b"gbk unflagged"), b"gbk unflagged", 0, 0),
    (b"Air\\mod\\windows.txt", 0, b"backslashes", b"backslashes", 0, 0),
])

source = path("tree")
tree(source, FILES)
run("zip", "-q", "-r", "-X", path("info-zip.zip"), "Air", "Game", cwd=source)
run("zip", "-q", "-r", "-X", "-P", "secret", path("zipcrypto.zip"), "Air", "Game", cwd=source)
run("bsdtar", "--format", "zip", "--options", "zip:encryption=aes256", "--passphrase", "secret", "-cf",
    path("aes.zip"), "-C", source, "Air", "Game")
run("bsdtar", "--format", "zip", "-cf", path("bsdtar.zip"), "-C", source, "Air", "Game")
run("7zz", "a", "-tzip", "-mm=PPMd", path("ppmd.zip"), "Air", "Game", cwd=source)
run("7zz", "a", "-tzip", "-mm=Deflate64", path("deflate64.zip"), "Air", "Game", cwd=source)

with open(path("info-zip.zip"), "rb") as f:
    plain = f.read()
stub = b"#!/bin/sh\necho self-extracting stub\nexit 0\n" + b"\0" * 4000
with open(path("prefix.zip"), "wb") as f:
    f.write(stub + plain)
with open(path("prefix-adjusted.zip"), "wb") as f:
    f.write(stub + plain)
run("zip", "-q", "-A", path("prefix-adjusted.zip"))
with open(path("trailing-junk.zip"), "wb") as f:
    f.write(plain + b"junk after the directory" * 10)

with open(path("deflate.zip"), "rb") as f:
    deflated = bytearray(f.read())
flipped = bytearray(deflated)
at = flipped.find(b"Air/mod/lp/picture.png") + len("Air/mod/lp/picture.png") + 200
flipped[at] ^= 0x55
with open(path("flipped-byte.zip"), "wb") as f:
    f.write(flipped)
wrong_crc = bytearray(deflated)
for signature, field in ((b"PK\x03\x04", 14), (b"PK\x01\x02", 16)):
    at = wrong_crc.find(signature)
    while at != -1:
        wrong_crc[at + field] ^= 0xFF
        at = wrong_crc.find(signature, at + 4)
with open(path("wrong-crc.zip"), "wb") as f:
    f.write(wrong_crc)
with open(path("truncated.zip"), "wb") as f:
    f.write(deflated[: len(deflated) * 2 // 3])
with zipfile.ZipFile(path("empty.zip"), "w"):
    pass

# Empty entries packed with LZMA, as python's zipfile and 7-Zip write them: their packed data is
# not empty, the central directory says size 0 and CRC-32 0.
with zipfile.ZipFile(path("lzma-empty.zip"), "w", zipfile.ZIP_LZMA) as archive:
    archive.writestr("Air/mod/lp/empty.txt", b"")
    for entry, data in FILES:
        archive.writestr(entry, data)
empty_tree = path("empty-tree")
tree(empty_tree, FILES + [("Air/mod/lp/empty.txt", b"")])
run("7zz", "a", "-tzip", "-mm=LZMA", path("7z-lzma-empty.zip"), "Air", "Game", cwd=empty_tree)

# Links, as each tool stores a symbolic link: Info-ZIP (-y), bsdtar, 7-Zip (-snl), python with
# a Unix mode, and libarchive's own test archive.
link_tree = path("link-tree")
tree(link_tree, FILES)
os.symlink("frame.xml", os.path.join(link_tree, "Air", "mod", "lp", "alias.xml"))
run("zip", "-q", "-r", "-y", "-X", path("link-info-zip.zip"), "Air", "Game", cwd=link_tree)
run("bsdtar", "--format", "zip", "-cf", path("link-bsdtar.zip"), "-C", link_tree, "Air", "Game")
run("7zz", "a", "-tzip", "-snl", path("link-7z.zip"), "Air", "Game", cwd=link_tree)
with zipfile.ZipFile(path("link-python.zip"), "w") as archive:
    archive.writestr(*FILES[0])
    link = zipfile.ZipInfo("Air/mod/lp/alias.xml")
    link.create_system = 3
    link.external_attr = 0o120777 << 16
    archive.writestr(link, "frame.xml")


def from_libarchive(name):
    """A test archive of libarchive's, kept uuencoded as libarchive keeps it."""
    here = os.path.dirname(os.path.abspath(__file__))
    data = bytearray()
    with open(os.path.join(here, "libarchive", name + ".uu")) as f:
        for line in f.read().splitlines()[1:]:
            if line == "end":
                break
            if line:
                data += binascii.a2b_uu(line)
    with open(path(name), "wb") as f:
        f.write(data)


from_libarchive("test_read_format_zip_symlink.zip")
from_libarchive("test_read_format_zip_uncompressed_size_off_by_4gib.zip")

# One name both a file and a folder (Go's dupdir case), written by python's zipfile.
with zipfile.ZipFile(path("file-and-folder.zip"), "w") as archive:
    for entry, data in FILES:
        archive.writestr(entry, data)
    archive.writestr("Air/mod", b"a file")
    archive.writestr("Air/mod/", b"")

# Written as a stream that never got its central directory: local entries with descriptors.
with open(path("descriptors.zip"), "rb") as f:
    streamed = f.read()
with open(path("stream-only.zip"), "wb") as f:
    f.write(streamed[: streamed.find(b"PK\x01\x02")])
