"""Runs the built kestrin, native or under Wine, in fresh directories."""
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

import pytest

import lines


def pytest_addoption(parser):
    parser.addoption("--kestrin", required=True, help="the program under test")
    parser.addoption("--emulator", default="",
                     help="runs the program (wine for kestrin.exe)")
    parser.addoption("--wrapper", default="",
                     help="a command line the program runs under (valgrind)")
    parser.addoption("--console-helper", default="",
                     help="the Win32 helper for short names and console events")


class Kestrin:
    """How to start the program, and what its platform writes."""

    def __init__(self, program, emulator, wrapper=""):
        self.program = os.path.abspath(program)
        self.emulator = emulator
        self.wrapper = shlex.split(wrapper)
        self.is_wine = bool(emulator)
        # Text mode on Windows writes each line feed as CR LF.
        self.line_end = b"\r\n" if self.is_wine else b"\n"

    def command(self, args, program=None):
        prefix = self.wrapper + ([self.emulator] if self.emulator else [])
        return prefix + [program or self.program] + list(args)

    def run(self, args, cwd, env=None, preexec_fn=None):
        completed = subprocess.run(
            self.command(args), cwd=cwd, env=env, stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
            preexec_fn=preexec_fn)
        # A Win32 status of -1 arrives here as 255, as a POSIX -1 does.
        return completed.returncode, completed.stdout, completed.stderr

    @staticmethod
    def lines_of(err):
        """Standard error cut into its failure lines, sorted: the order of
        entries is the platform's, and a name may hold a line feed."""
        starts = b"(?=" + lines.NOT_RENAMED + b")"
        return sorted(part for part in re.split(starts, err)
                      if part)

    def failure_line(self, name):
        """The line for a file that could not be renamed; under Wine the
        name is in the ANSI code page, 1252 for LANG=C.UTF-8."""
        if self.is_wine:
            name = name.decode("utf-8").encode("cp1252")
        return lines.not_renamed(name) + self.line_end


@pytest.fixture(scope="session")
def kestrin(request):
    return Kestrin(request.config.getoption("--kestrin"),
                   request.config.getoption("--emulator"),
                   request.config.getoption("--wrapper"))


@pytest.fixture(scope="session")
def console_helper(request, kestrin):
    """The Win32 helper (tests/win32/console_helper.cc), under Wine only."""
    if not kestrin.is_wine:
        pytest.skip("a Win32 console and its short names are Wine's")
    helper = request.config.getoption("--console-helper")
    require(bool(helper), "needs --console-helper")
    return os.path.abspath(helper)


@pytest.fixture
def workdir():
    path = tempfile.mkdtemp(prefix="kestrin-e2e-")
    os.chmod(path, 0o755)
    yield path
    shutil.rmtree(path, ignore_errors=True)


def require(condition, why):
    """Skips a test that this machine cannot run; in CI that is a failure."""
    if condition:
        return
    if os.environ.get("CI") == "true":
        pytest.fail("cannot run in CI: " + why)
    pytest.skip(why)


@pytest.fixture
def fat_workdir():
    """A fresh FAT file system, which ignores case, mounted through FUSE.
    Each test gets its own image, checked with fsck once it is unmounted."""
    require(os.geteuid() == 0, "mounting FAT needs root")
    require(os.path.exists("/dev/fuse"), "no /dev/fuse")
    mkfs = shutil.which("mkfs.vfat") or "/usr/sbin/mkfs.vfat"
    fsck = shutil.which("fsck.vfat") or "/usr/sbin/fsck.vfat"
    require(os.path.exists(mkfs) and shutil.which("fusefat"),
            "needs mkfs.vfat (dosfstools) and fusefat")
    base = tempfile.mkdtemp(prefix="kestrin-fat-")
    image = os.path.join(base, "fat.img")
    mount = os.path.join(base, "mnt")
    os.mkdir(mount)
    with open(image, "wb") as f:
        f.truncate(8 * 1024 * 1024)
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
    subprocess.run([mkfs, image], check=True, **quiet)
    # In the foreground, so that its last writes can be waited for.
    driver = subprocess.Popen(["fusefat", "-f", "-o", "rw+", image, mount],
                              **quiet)
    unmount = shutil.which("fusermount") or shutil.which("fusermount3")
    try:
        deadline = time.monotonic() + 10
        while not os.path.ismount(mount):
            assert driver.poll() is None, "fusefat did not start"
            assert time.monotonic() < deadline, "fusefat did not mount"
            time.sleep(0.01)
        yield mount
    finally:
        subprocess.run([unmount, "-u", mount], check=False, **quiet)
        driver.wait(timeout=30)
    checked = subprocess.run([fsck, "-n", image], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    shutil.rmtree(base, ignore_errors=True)
    assert checked.returncode == 0, checked.stdout.decode(errors="replace")


@pytest.fixture
def ntfs_workdir():
    """A fresh NTFS file system mounted through ntfs-3g, where Linux refuses
    the no-replace flag and hard links work: each rename is a link and then
    the removal of the old name."""
    require(os.geteuid() == 0, "mounting NTFS needs root")
    require(os.path.exists("/dev/fuse"), "no /dev/fuse")
    mkfs = shutil.which("mkntfs") or "/usr/sbin/mkntfs"
    require(os.path.exists(mkfs) and shutil.which("ntfs-3g"),
            "needs mkntfs and ntfs-3g (ntfs-3g)")
    base = tempfile.mkdtemp(prefix="kestrin-ntfs-")
    image = os.path.join(base, "ntfs.img")
    mount = os.path.join(base, "mnt")
    os.mkdir(mount)
    with open(image, "wb") as f:
        f.truncate(64 * 1024 * 1024)
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
    subprocess.run([mkfs, "-F", "-f", "-q", image], check=True, **quiet)
    subprocess.run(["ntfs-3g", image, mount], check=True, **quiet)
    unmount = shutil.which("fusermount") or shutil.which("fusermount3")
    try:
        yield mount
    finally:
        subprocess.run([unmount, "-u", mount], check=False, **quiet)
        shutil.rmtree(base, ignore_errors=True)
