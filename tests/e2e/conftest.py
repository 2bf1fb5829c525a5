"""Runs the built kestrin, native or under Wine, in fresh directories."""
import os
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

    def lines_of(self, err):
        """Standard error cut into its lines, sorted: the order of entries
        is the platform's. No line may hold a line feed of a name's, so each
        line feed ends a line, and the last one ends standard error."""
        parts = err.split(self.line_end)
        assert parts[-1] == b"", err
        return sorted(part + self.line_end for part in parts[:-1])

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


QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
             stderr=subprocess.DEVNULL)


def blank_image(kind, megabytes, mkfs, driver):
    """A fresh image made by `mkfs` (its path first), and an empty mount
    point beside it: (the folder of both, the image, the mount point)."""
    require(os.geteuid() == 0, f"mounting {kind} needs root")
    require(os.path.exists("/dev/fuse"), "no /dev/fuse")
    require(os.path.exists(mkfs[0]) and shutil.which(driver),
            f"needs {os.path.basename(mkfs[0])} and {driver}")
    base = tempfile.mkdtemp(prefix=f"kestrin-{kind.lower()}-")
    image = os.path.join(base, kind.lower() + ".img")
    mount = os.path.join(base, "mnt")
    os.mkdir(mount)
    with open(image, "wb") as f:
        f.truncate(megabytes * 1024 * 1024)
    subprocess.run(mkfs + [image], check=True, **QUIET)
    return base, image, mount


def unmount_command():
    return shutil.which("fusermount") or shutil.which("fusermount3")


@pytest.fixture
def fat_workdir():
    """A fresh FAT file system, which ignores case, mounted through FUSE.
    Each test gets its own image, checked with fsck once it is unmounted."""
    mkfs = shutil.which("mkfs.vfat") or "/usr/sbin/mkfs.vfat"
    fsck = shutil.which("fsck.vfat") or "/usr/sbin/fsck.vfat"
    base, image, mount = blank_image("FAT", 8, [mkfs], "fusefat")
    # In the foreground, so that its last writes can be waited for.
    driver = subprocess.Popen(["fusefat", "-f", "-o", "rw+", image, mount],
                              **QUIET)
    try:
        deadline = time.monotonic() + 10
        while not os.path.ismount(mount):
            assert driver.poll() is None, "fusefat did not start"
            assert time.monotonic() < deadline, "fusefat did not mount"
            time.sleep(0.01)
        yield mount
    finally:
        subprocess.run([unmount_command(), "-u", mount], check=False, **QUIET)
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
    mkfs = shutil.which("mkntfs") or "/usr/sbin/mkntfs"
    base, image, mount = blank_image("NTFS", 64, [mkfs, "-F", "-f", "-q"],
                                     "ntfs-3g")
    subprocess.run(["ntfs-3g", image, mount], check=True, **QUIET)
    try:
        yield mount
    finally:
        subprocess.run([unmount_command(), "-u", mount], check=False, **QUIET)
        shutil.rmtree(base, ignore_errors=True)


@pytest.fixture
def exfat_workdir():
    """A fresh exFAT file system through exfat-fuse, on a loop device: it
    holds names of 255 UTF-16 units, longer than any record of 260 bytes."""
    mkfs = shutil.which("mkfs.exfat") or "/usr/sbin/mkfs.exfat"
    mount_exfat = shutil.which("mount.exfat-fuse") or \
        "/usr/sbin/mount.exfat-fuse"
    require(os.path.exists(mount_exfat), "needs exfat-fuse")
    base, image, mount = blank_image("exFAT", 64, [mkfs], "losetup")
    loop = subprocess.run(["losetup", "-f", "--show", image], check=True,
                          capture_output=True, text=True).stdout.strip()
    try:
        subprocess.run([mount_exfat, loop, mount], check=True, **QUIET)
        try:
            yield mount
        finally:
            subprocess.run([unmount_command(), "-u", mount], check=False,
                           **QUIET)
    finally:
        subprocess.run(["losetup", "-d", loop], check=False, **QUIET)
        shutil.rmtree(base, ignore_errors=True)
