"""What kestrin does to a directory: both builds on the ordinary file
system, and on FAT and exFAT, which ignore case."""
import pytest

import tree
from cases import (CASES, HOSTILE, case_id, environment,
                   set_windows_attributes, shown)


def expected_outcome(kestrin, case):
    """The names renamed and reported, and the status, on this platform."""
    renamed, failed, status = case.renamed, case.failed, case.status
    if kestrin.is_wine:
        renamed = (renamed | case.wine_renamed) - case.wine_unlisted \
            - case.wine_failed
        failed = (failed | case.wine_failed) - case.wine_unlisted
        if case.wine_failed:
            status = 1
    return renamed, failed, status


def check_renames(kestrin, directory, case):
    """Returns the entries that the file system keeps hidden or system."""
    if kestrin.is_wine and not case.wine:
        pytest.skip("Wine shows a Win32 program other characters for this name")
    renamed, failed, status_expected = expected_outcome(kestrin, case)
    tree.make(directory, case.entries)
    kept = set_windows_attributes(directory, case)
    if not kestrin.is_wine:  # Wine 8 reads no attribute of ntfs-3g's
        renamed = renamed - kept
    before = tree.snapshot(directory)

    status, out, err = kestrin.run([case.arg], cwd=directory,
                                   env=environment(case))

    assert kestrin.lines_of(err) == sorted(
        kestrin.failure_line(shown(case, path)) for path in failed)
    assert out == b""
    assert tree.snapshot(directory) == tree.after_renames(before, renamed)
    assert status == status_expected
    return kept


@pytest.mark.parametrize("case", CASES + HOSTILE, ids=case_id)
def test_renames(kestrin, workdir, case):
    check_renames(kestrin, workdir, case)


@pytest.mark.parametrize("file_system", ["fat", "exfat"])
@pytest.mark.parametrize("case", [c for c in CASES + HOSTILE
                                  if c.fat or c.exfat], ids=case_id)
def test_renames_ignoring_case(kestrin, request, file_system, case):
    """Through fusefat and exfat-fuse. Under Wine a case-only rename is
    refused as taken there, a search of an exact name answers with the name
    as asked, and a lookup that Wine makes of a new name before it renames
    is kept by FUSE for a second: the first file of a run is renamed all
    the same."""
    if kestrin.is_wine and case.twin_found:
        pytest.skip("Wine answers a search of an exact name there with the "
                    "name as asked: see docs/win32.md")
    if not case.fat and file_system == "fat":
        pytest.skip("fusefat refuses names outside ASCII")
    if kestrin.is_wine and not case.fat:
        pytest.skip("Wine 8 compares names by its own table of capitals, "
                    "not the volume's: to it ſ is a case of S")
    check_renames(kestrin, request.getfixturevalue(file_system + "_workdir"),
                  case)


@pytest.mark.parametrize("case", [c for c in CASES + HOSTILE
                                  if c.windows_attributes], ids=case_id)
def test_renames_on_ntfs(kestrin, ntfs_workdir, case):
    """ntfs-3g keeps each file's Windows attributes and shows them as the
    extended attribute system.ntfs_attrib_be: natively, hidden and system
    files there are passed over, as on Windows. Wine 8 reads no such
    attribute (only its own user.DOSATTRIB), and renames them: a difference
    of the builds' (docs/win32.md)."""
    assert check_renames(kestrin, ntfs_workdir, case), \
        "ntfs-3g kept no attribute: the case shows nothing"
