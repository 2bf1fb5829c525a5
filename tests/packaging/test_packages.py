"""The .deb and the .tar.gz as a Linux user gets them: unpacked, run on a
real directory, the manual page read; and the package as lintian sees it."""
import os
import re
import shutil
import subprocess
import tarfile

import pytest

SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
SOURCE_PAGES = sorted(name for name in os.listdir(os.path.join(SOURCE, "docs"))
                      if name.endswith((".md", ".png", ".1")))
LINK = re.compile(r"\]\(([^)#\s]*)(?:#([^)\s]*))?\)")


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
                     "./usr/share/doc/kestrin/copyright"} | {
                         "./usr/share/doc/kestrin/docs/" + page
                         for page in SOURCE_PAGES}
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
            "share/doc/kestrin/README.md",
            "share/doc/kestrin/copyright"} | {
                "share/doc/kestrin/docs/" + page for page in SOURCE_PAGES
            } <= names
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
                    "ENVIRONMENT", "EXAMPLES", "DIAGNOSTICS", "CAVEATS",
                    "SEE ALSO"):
        assert re.search(rf"^{heading}$", rendered.stdout, re.M), heading


def test_manual_page_source_is_clean_to_mandoc():
    if not shutil.which("mandoc"):
        pytest.fail("needs mandoc")
    checked = subprocess.run(["mandoc", "-Tlint", "-W", "style",
                              os.path.join(SOURCE, "docs", "kestrin.1")],
                             capture_output=True, text=True)
    assert (checked.returncode, checked.stdout, checked.stderr) == (0, "", "")


def test_lintian_pedantic_finds_nothing(packages):
    if not shutil.which("lintian"):
        pytest.fail("needs lintian")
    report = subprocess.run(["lintian", "--pedantic", "--display-info",
                             packages["deb"]], capture_output=True, text=True)
    tags = [line for line in report.stdout.splitlines()
            if re.match(r"[EWIPX]: ", line)]
    assert tags == []


def anchors(markdown):
    """The anchors of a page's headings, as GitHub makes them."""
    headings = re.findall(r"^#+ (.+)$", markdown, re.M)
    return {re.sub(r"[^\w\- ]", "", h.lower()).replace(" ", "-")
            for h in headings}


def broken_links(top):
    """Each link of each page under top that leads to no file there, or to
    no heading of the page it names."""
    broken = []
    for directory, _, names in os.walk(top):
        for name in names:
            if not name.endswith(".md"):
                continue
            page = os.path.join(directory, name)
            with open(page) as f:
                text = f.read()
            for target, anchor in LINK.findall(text):
                if re.match(r"[a-z]+:", target):
                    continue
                goal = os.path.normpath(os.path.join(directory, target)) \
                    if target else page
                if not os.path.exists(goal):
                    broken.append((page, target))
                elif anchor and goal.endswith(".md"):
                    with open(goal) as f:
                        if anchor not in anchors(f.read()):
                            broken.append((page, f"{target}#{anchor}"))
    return broken


def test_pages_links_lead_somewhere_in_the_source_tree():
    assert broken_links(os.path.join(SOURCE, "docs")) == []
    with open(os.path.join(SOURCE, "README.md")) as f:
        readme = f.read()
    for target, anchor in LINK.findall(readme):
        goal = os.path.join(SOURCE, target)
        assert os.path.exists(goal), target
        if anchor:
            with open(goal) as f:
                assert anchor in anchors(f.read()), f"{target}#{anchor}"


@pytest.mark.parametrize("archive", ["deb", "tgz"])
def test_installed_pages_links_lead_somewhere(packages, scratch, archive):
    if archive == "deb":
        subprocess.run(["dpkg-deb", "-x", packages["deb"], scratch],
                       check=True)
        doc = os.path.join(scratch, "usr", "share", "doc", "kestrin")
    else:
        with tarfile.open(packages["tgz"]) as tarball:
            tarball.extractall(scratch)
        top = os.path.join(scratch, os.listdir(scratch)[0])
        doc = os.path.join(top, "share", "doc", "kestrin")
    assert broken_links(doc) == []


def readme_exit_statuses():
    with open(os.path.join(SOURCE, "README.md")) as f:
        rows = re.findall(r"^\| (\d+)(?: \(-1\))? \| (.+) \|$", f.read(), re.M)
    return {int(status): meaning for status, meaning in rows}


def manual_exit_statuses():
    with open(os.path.join(SOURCE, "docs", "kestrin.1")) as f:
        section = f.read().split(".SH EXIT STATUS\n", 1)[1].split(".SH ", 1)[0]
    # Each status is a tagged paragraph: ".TP", ".B <status>", its text.
    items = re.findall(r"^\.TP\n\.B (\d+)\n(.*?)(?=^\.TP\n|^\.PP\n|\Z)",
                       section, re.M | re.S)
    return {int(status): " ".join(meaning.split()) for status, meaning in items}


def test_exit_statuses_agree_between_readme_and_manual_page():
    readme = readme_exit_statuses()
    manual = manual_exit_statuses()
    assert sorted(readme) == [0, 1, 2, 255]
    # The manual page says "standard error" where the README says "stderr".
    assert manual == {status: meaning.replace("stderr", "standard error")
                      for status, meaning in readme.items()}


def roff_text(source):
    """The words of a piece of the manual page, its font macros read."""
    words = []
    for line in source.splitlines():
        macro, _, rest = line.partition(" ") if line.startswith(".") else (
            "", "", line)
        if macro in (".BR", ".IR", ".RB", ".RI"):
            # The arguments alternate fonts and join; an escaped blank is
            # part of its argument.
            rest = "".join(rest.replace("\\ ", "\0").split()).replace(
                "\0", " ")
        words.append(rest)
    text = " ".join(words)
    for escape, plain in (("\\&", ""), ("\\%", ""), ("\\ ", " "),
                          ("\\(lq", ""), ("\\(rq", "")):
        text = text.replace(escape, plain)
    return " ".join(text.split())


def markdown_text(source):
    """The words of a piece of the README, as the manual page has them: its
    code and quotations are in the page's own fonts and marks."""
    return " ".join(source.replace("`", "").replace('"', "").split())


@pytest.mark.parametrize("passage", [
    r"^Status 255 does not mean.*?directory\.",
    r"^Whatever their names:.*?leads to\.",
    r"^A file that cannot be renamed keeps its name.*?the run goes on"])
def test_readme_and_manual_page_say_the_same(passage):
    with open(os.path.join(SOURCE, "README.md")) as f:
        readme = re.search(passage, f.read(), re.M | re.S).group(0)
    with open(os.path.join(SOURCE, "docs", "kestrin.1")) as f:
        manual = re.search(passage, f.read(), re.M | re.S).group(0)
    assert roff_text(manual) == markdown_text(readme)


def test_sizes_of_the_program_come_from_the_build_alone():
    """A page states no size of the program by hand: the sizes are those that
    bench/run reads from the builds it measured, on the page it writes."""
    size = re.compile(r"\b\d{1,3}(?:,\d{3})+ bytes\b")
    pages = ["README.md"] + [os.path.join("docs", name) for name in SOURCE_PAGES
                             if name.endswith(".md") and name != "benchmarks.md"]
    stated = {}
    for page in pages:
        with open(os.path.join(SOURCE, page)) as f:
            found = size.findall(f.read())
        if found:
            stated[page] = found
    assert stated == {}
