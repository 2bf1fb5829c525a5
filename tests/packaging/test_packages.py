"""The .deb and the .tar.gz as a Linux user gets them: unpacked, run on a
real directory, the manual page read; and the package as lintian sees it."""
import os
import re
import shutil
import subprocess
import tarfile

import pytest

SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")


def run_lowercasing(program, directory):
    for name in ("README.TXT", "notes.txt", ".Hidden.TXT"):
        with open(os.path.join(directory, name), "w") as f:
            f.write(name)
    completed = subprocess.run([program, "*.TXT"], cwd=directory,
                               capture_output=True, timeout=60)
    assert (completed.returncode, completed.stdout, completed.stderr) == (
        0, b"", b"")
    assert sorted(os.listdir(directory)) == [".Hidden.TXT", "notes.txt",
                                             "readme.txt"]
    with open(os.path.join(directory, "readme.txt")) as f:
        assert f.read() == "README.TXT"


def test_deb_unpacked_runs_on_a_real_directory(packages, scratch):
    root = os.path.join(scratch, "root")
    subprocess.run(["dpkg-deb", "-x", packages["deb"], root], check=True)
    work = os.path.join(scratch, "work")
    os.mkdir(work)
    run_lowercasing(os.path.join(root, "usr", "bin", "kestrin"), work)


def test_deb_holds_the_debian_layout(packages):
    listing = subprocess.run(["dpkg-deb", "-c", packages["deb"]], check=True,
                             capture_output=True, text=True).stdout
    files = {line.split()[-1] for line in listing.splitlines()
             if not line.startswith("d")}
    assert files == {"./usr/bin/kestrin",
                     "./usr/share/man/man1/kestrin.1.gz",
                     "./usr/share/doc/kestrin/README.md",
                     "./usr/share/doc/kestrin/changelog.gz",
                     "./usr/share/doc/kestrin/copyright"}
    fields = subprocess.run(["dpkg-deb", "-f", packages["deb"], "Version",
                             "Depends"], check=True, capture_output=True,
                            text=True).stdout
    assert "Version: 3.1.0" in fields
    assert re.search(r"Depends: libc6 \(>= [\d.]+\)", fields), fields


def test_tarball_holds_the_install_layout(packages, scratch):
    with tarfile.open(packages["tgz"]) as archive:
        names = {n.split("/", 1)[1] for n in archive.getnames() if "/" in n}
        archive.extractall(scratch)
    assert {"bin/kestrin", "share/man/man1/kestrin.1",
            "share/doc/kestrin/README.md"} <= names
    top = os.path.join(scratch, os.listdir(scratch)[0])
    work = os.path.join(scratch, "work")
    os.mkdir(work)
    run_lowercasing(os.path.join(top, "bin", "kestrin"), work)


@pytest.mark.parametrize("width", ["60", "80", "132"])
def test_installed_manual_page_renders_without_warnings(packages, scratch,
                                                        width):
    subprocess.run(["dpkg-deb", "-x", packages["deb"], scratch], check=True)
    page = os.path.join(scratch, "usr", "share", "man", "man1", "kestrin.1.gz")
    rendered = subprocess.run(["man", "--warnings", "-l", page],
                              capture_output=True, text=True,
                              env=dict(os.environ, MANWIDTH=width,
                                       LC_ALL="C.UTF-8"))
    assert rendered.returncode == 0
    assert rendered.stderr == ""
    for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS",
                    "ENVIRONMENT", "EXAMPLES", "CAVEATS", "SEE ALSO"):
        assert re.search(rf"^{heading}$", rendered.stdout, re.M), heading


def test_manual_page_source_is_clean_to_mandoc():
    if not shutil.which("mandoc"):
        pytest.fail("needs mandoc")
    checked = subprocess.run(["mandoc", "-Tlint", "-W", "style",
                              os.path.join(SOURCE, "docs", "kestrin.1")],
                             capture_output=True, text=True)
    assert (checked.returncode, checked.stdout, checked.stderr) == (0, "", "")


def test_lintian_finds_no_error_or_warning(packages):
    if not shutil.which("lintian"):
        pytest.fail("needs lintian")
    report = subprocess.run(["lintian", packages["deb"]], capture_output=True,
                            text=True)
    problems = [line for line in report.stdout.splitlines()
                if line.startswith(("E:", "W:"))]
    assert problems == []


def readme_exit_statuses():
    with open(os.path.join(SOURCE, "README.md")) as f:
        rows = re.findall(r"^\| (\d+)(?: \(-1\))? \| (.+) \|$", f.read(), re.M)
    return {int(status): meaning for status, meaning in rows}


def manual_exit_statuses():
    with open(os.path.join(SOURCE, "docs", "kestrin.1")) as f:
        section = f.read().split(".SH EXIT STATUS\n", 1)[1].split(".SH ", 1)[0]
    # Each status is a tagged paragraph: ".TP", ".B <status>", its text.
    items = re.findall(r"^\.TP\n\.B (\d+)\n(.*?)(?=^\.TP\n|\Z)", section,
                       re.M | re.S)
    return {int(status): " ".join(meaning.split()) for status, meaning in items}


def test_exit_statuses_agree_between_readme_and_manual_page():
    readme = readme_exit_statuses()
    manual = manual_exit_statuses()
    assert sorted(readme) == [0, 1, 2, 255]
    # The manual page says "standard error" where the README says "stderr".
    assert manual == {status: meaning.replace("stderr", "standard error")
                      for status, meaning in readme.items()}
