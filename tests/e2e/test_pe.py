"""kestrin.exe as a file: a 32-bit console program that imports only the
system and C runtime DLLs and carries exactly its version record and icon."""
import os
import struct

import pytest

pefile = pytest.importorskip("pefile")

RES = os.path.join(os.path.dirname(__file__), "..", "..", "res")
US_ENGLISH = 0x0409
RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16

STRINGS = [
    ("Comments", "Kestrin"),
    ("CompanyName", "Kestrin Software"),
    ("FileDescription", "Renames Files to Lowercase"),
    ("FileVersion", "3, 1, 0, 0"),
    ("InternalName", "Kestrin"),
    ("LegalCopyright", "Copyright (C) 2026 Kestrin Software"),
    ("OriginalFilename", "Kestrin.exe"),
    ("ProductName", "Kestrin"),
    ("ProductVersion", "3, 1, 0, 0"),
]


@pytest.fixture(scope="module")
def pe(kestrin):
    if not kestrin.is_wine:
        pytest.skip("the native build is no PE file")
    return pefile.PE(kestrin.program)


def resources(pe):
    """{(type, id, language): bytes} for every resource."""
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                found[(kind.id, name.id, language.id)] = pe.get_data(
                    data.OffsetToData, data.Size)
    return found


def test_is_a_32_bit_console_program(pe):
    assert pe.FILE_HEADER.Machine == 0x14C  # Intel 386
    assert pe.OPTIONAL_HEADER.Magic == 0x10B  # PE32
    assert pe.OPTIONAL_HEADER.Subsystem == 3  # console
    imports = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    assert imports == {"kernel32.dll", "msvcrt.dll"}


def test_claims_the_windows_version_its_imports_need(pe):
    """Vista (6.0) has GetFinalPathNameByHandleW; an older system must
    refuse the program plainly, not fail at a missing import."""
    header = pe.OPTIONAL_HEADER
    assert (header.MajorOperatingSystemVersion,
            header.MinorOperatingSystemVersion) == (6, 0)
    assert (header.MajorSubsystemVersion, header.MinorSubsystemVersion) == (6, 0)
    kernel32 = [entry for entry in pe.DIRECTORY_ENTRY_IMPORT
                if entry.dll.decode().lower() == "kernel32.dll"][0]
    assert b"GetFinalPathNameByHandleW" in {i.name for i in kernel32.imports}


def test_carries_exactly_its_resources(pe):
    assert sorted(resources(pe)) == [
        (RT_ICON, 1, US_ENGLISH), (RT_ICON, 2, US_ENGLISH),
        (RT_GROUP_ICON, 101, US_ENGLISH), (RT_VERSION, 1, US_ENGLISH)]


def test_fixed_version_fields(pe):
    fixed = pe.VS_FIXEDFILEINFO[0]
    assert (fixed.FileVersionMS, fixed.FileVersionLS) == (0x30001, 0)
    assert (fixed.ProductVersionMS, fixed.ProductVersionLS) == (0x30001, 0)
    assert fixed.FileFlagsMask == 0x3F
    assert fixed.FileFlags == 0
    assert fixed.FileOS == 0x10004
    assert fixed.FileType == 1
    assert fixed.FileSubtype == 0
    assert (fixed.FileDateMS, fixed.FileDateLS) == (0, 0)


def test_string_table_and_translation(pe):
    string_infos = [info for group in pe.FileInfo for info in group
                    if info.Key == b"StringFileInfo"]
    assert len(string_infos) == 1
    tables = string_infos[0].StringTable
    assert [table.LangID for table in tables] == [b"040904b0"]
    entries = [(key.decode(), value.decode().rstrip("\0"))
               for key, value in tables[0].entries.items()]
    assert entries == STRINGS  # in this order

    var_infos = [info for group in pe.FileInfo for info in group
                 if info.Key == b"VarFileInfo"]
    assert len(var_infos) == 1
    translations = [var.entry for var in var_infos[0].Var]
    assert translations == [{b"Translation": "0x0409 0x04b0"}]


def icon_file_images():
    """The images of res/kestrin.ico, each with its directory entry."""
    with open(os.path.join(RES, "kestrin.ico"), "rb") as f:
        data = f.read()
    _, kind, count = struct.unpack_from("<HHH", data)
    assert (kind, count) == (1, 2)
    images = []
    for i in range(count):
        entry = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        size, offset = entry[6], entry[7]
        images.append((entry[:6], data[offset:offset + size]))
    return images


def test_icon_group_lists_32_then_16_pixels(pe):
    found = resources(pe)
    group = found[(RT_GROUP_ICON, 101, US_ENGLISH)]
    reserved, kind, count = struct.unpack_from("<HHH", group)
    assert (reserved, kind, count) == (0, 1, 2)
    entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
               for i in range(count)]
    # width, height, colours, reserved, planes, bits per pixel, size, id
    assert [e[:6] + (e[7],) for e in entries] == [
        (32, 32, 16, 0, 1, 4, 1), (16, 16, 16, 0, 1, 4, 2)]
    for (header, image), entry in zip(icon_file_images(), entries):
        assert header == entry[:6]
        assert found[(RT_ICON, entry[7], US_ENGLISH)] == image
        assert entry[6] == len(image)


def test_icon_images_have_16_colours_and_a_mask(pe):
    for header, image in icon_file_images():
        size = header[0]
        bits = struct.unpack_from("<IiiHHI", image)
        assert bits == (40, size, 2 * size, 1, 4, 0)
        palette = image[40:40 + 64]
        colours = size * size // 2
        mask = size * max(4, size // 8)
        assert len(image) == 40 + 64 + colours + mask
        assert palette[7 * 4:8 * 4] == b"\xc0\xc0\xc0\x00"  # light grey


# What the static link brings in is the program and the few pieces of the
# C++ runtime that it uses; iostreams and locales would add a megabyte.
SIZE_BOUND = 96 * 1024


def test_stays_small(kestrin, pe):
    assert os.path.getsize(kestrin.program) < SIZE_BOUND
