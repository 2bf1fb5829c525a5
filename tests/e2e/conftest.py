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


def wait_for_mount(driver, mount):
    deadline = time.monotonic() + 10
    while not os.path.ismount(mount):
        assert driver.poll() is None, "the FUSE driver did not start"
        assert time.monotonic() < deadline, "the FUSE driver did not mount"
        time.sleep(0.01)


QUIET = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
             stderr=subprocess.DEVNULL)


def fuse_workdir(kind, size, make, mount_command, check):
    """A fresh file system of `kind` in an image of `size` bytes, made by
    `make(image)`, mounted by the driver that `mount_command(image, mount)`
    starts in the foreground (so that its last writes can be waited for),
    and checked by `check(image)`, where there is one, once it is unmounted."""
    require(os.geteuid() == 0, f"mounting {kind} needs root")
    require(os.path.exists("/dev/fuse"), "no /dev/fuse")
    base = tempfile.mkdtemp(prefix=f"kestrin-{kind}-")
    image = os.path.join(base, f"{kind}.img")
    mount = os.path.join(base, "mnt")
    os.mkdir(mount)
    with open(image, "wb") as f:
        f.truncate(size)
    make(image)
    unmount = shutil.which("fusermount") or shutil.which("fusermount3")
    driver = subprocess.Popen(mount_command(image, mount), **QUIET)
    try:
        wait_for_mount(driver, mount)
        yield mount
    finally:
        subprocess.run([unmount, "-u", mount], check=False, **QUIET)
        driver.wait(timeout=30)
    checked = check(image) if check is not None else None
    shutil.rmtree(base, ignore_errors=True)
    if checked is not None:
        assert checked.returncode == 0, checked.stdout.decode(errors="replace")


def checked_by(fsck, image):
    return subprocess.run([fsck, "-n", image], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def sbin(name):
    return shutil.which(name) or "/usr/sbin/" + name


@pytest.fixture
def fat_workdir():
    """A fresh FAT file system, which ignores case, mounted through FUSE.
    Each test gets its own image, checked with fsck once it is unmounted."""
    mkfs, fsck = sbin("mkfs.vfat"), sbin("fsck.vfat")
    require(os.path.exists(mkfs) and shutil.which("fusefat"),
            "needs mkfs.vfat (dosfstools) and fusefat")
    yield from fuse_workdir(
        "fat", 8 * 1024 * 1024,
        lambda image: subprocess.run([mkfs, image], check=True, **QUIET),
        lambda image, mount: ["fusefat", "-f", "-o", "rw+", image, mount],
        lambda image: checked_by(fsck, image))


@pytest.fixture
def exfat_workdir():
    """A fresh exFAT file system, which ignores case as FAT does but holds
    large directories, mounted through FUSE from a loop device (the driver
    takes no image file)."""
    yield from exfat_mounted([])


@pytest.fixture
def exfat_for_another_user():
    """The same, mounted for another user, as a USB stick is: its files are
    that user's, and the tests run as root."""
    yield from exfat_mounted(["-o", "uid=1001,gid=1001"])


def exfat_mounted(options):
    mkfs, fsck = sbin("mkfs.exfat"), sbin("fsck.exfat")
    require(os.path.exists(mkfs) and shutil.which("mount.exfat-fuse"),
            "needs mkfs.exfat (exfatprogs) and mount.exfat-fuse (exfat-fuse)")
    loop = []

    def mount_command(image, mount):
        device = subprocess.run(["losetup", "-f", "--show", image],
                                check=True, stdout=subprocess.PIPE)
        loop.append(device.stdout.decode().strip())
        # -d keeps it in the foreground, writing what it does to QUIET.
        return ["mount.exfat-fuse", "-d", *options, loop[0], mount]

    def release():
        while loop:
            subprocess.run(["losetup", "-d", loop.pop()], check=False, **QUIET)

    def check(image):
        release()
        return checked_by(fsck, image)

    try:
        yield from fuse_workdir(
            "exfat", 64 * 1024 * 1024,
            lambda image: subprocess.run([mkfs, image], check=True, **QUIET),
            mount_command, check)
    finally:
        release()  # also where the mount failed


@pytest.fixture
def tmpfs_dir():
    """A fresh directory on tmpfs, which lists the newest entry first, so
    that the order in which a test makes its entries is the listing order.
    Needs no root: /dev/shm is a tmpfs on Linux."""
    with open("/proc/mounts", "rb") as mounts:
        shm = any(line.split()[1:3] == [b"/dev/shm", b"tmpfs"]
                  for line in mounts)
    require(shm, "/dev/shm is no tmpfs")
    path = tempfile.mkdtemp(prefix="kestrin-e2e-", dir="/dev/shm")
    os.chmod(path, 0o755)
    yield path
    shutil.rmtree(path, ignore_errors=True)


@pytest.fixture
def ntfs_workdir():
    """A fresh NTFS file system mounted through ntfs-3g, where Linux refuses
    the no-replace flag and hard links work: each rename is a link and then
    the removal of the old name."""
    mkfs = sbin("mkntfs")
    require(os.path.exists(mkfs) and shutil.which("ntfs-3g"),
            "needs mkntfs and ntfs-3g (ntfs-3g)")
    yield from fuse_workdir(
        "ntfs", 64 * 1024 * 1024,
        lambda image: subprocess.run([mkfs, "-F", "-f", "-q", image],
                                     check=True, **QUIET),
        lambda image, mount: ["ntfs-3g", "-o", "no_detach", image, mount],
        None)
