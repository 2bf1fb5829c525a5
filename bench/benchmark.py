#!/usr/bin/env python3
"""Times kestrin against the floor and the tools a Linux user would reach
for, on freshly made directories, and writes docs/benchmarks.md and
docs/benchmarks.png.

    benchmark.py --kestrin K --floor F [--floor-two-renames F2]
                 [--kestrin-exe K.exe] [--rounds 5]

Every run gets a fresh directory and is checked afterwards: exactly the
expected names, each file's contents where they belong, hidden files and
subdirectories untouched. A contender that fails the check is reported as
failing, never timed as if it had worked.
"""
import argparse
import os
import platform
import random
import resource
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SIZES = [100, 1_000, 10_000, 100_000, 1_000_000]
LARGEST_FOR_OTHERS = 100_000  # a million files is the floor's and kestrin's
# What a million small files take: a block or page each, and an inode.
BYTES_PER_FILE = 4096 + 512
SUBDIRECTORIES = [f"SubDir_{i}" for i in range(1, 6)]
ASCII_LOWER = bytes.maketrans(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                              b"abcdefghijklmnopqrstuvwxyz")
C_LOCALE = dict(os.environ, LC_ALL="C")

PYTHON_LOOP = r"""
import os, sys
directory = sys.argv[1]
table = bytes.maketrans(b"ABCDEFGHIJKLMNOPQRSTUVWXYZ", b"abcdefghijklmnopqrstuvwxyz")
with os.scandir(os.fsencode(directory)) as entries:
    for entry in entries:
        if entry.name.startswith(b".") or not entry.is_file(follow_symlinks=False):
            continue
        lower = entry.name.translate(table)
        if lower != entry.name:
            os.rename(os.path.join(os.fsencode(directory), entry.name),
                      os.path.join(os.fsencode(directory), lower))
"""

SHELL_LOOP = r"""
cd "$1" || exit 1
for f in *; do
  [ -f "$f" ] && [ ! -L "$f" ] || continue
  l=${f,,}
  [ "$l" = "$f" ] || mv -n -- "$f" "$l"
done
"""

FILES_ONLY = "find . -mindepth 1 -maxdepth 1 -type f ! -name '.*' -print0"


class Contender:
    def __init__(self, name, command, largest=SIZES[-1], needs=None):
        self.name = name
        self.command = command  # directory -> argv
        self.largest = largest
        self.needs = needs

    def available(self):
        return self.needs is None or shutil.which(self.needs) is not None


def contenders(args):
    others = LARGEST_FOR_OTHERS
    earlier = [Contender(f"kestrin at {args.earlier_name}",
                         lambda d: [args.earlier, d + "/*"])] if args.earlier else []
    return [
        Contender("kestrin", lambda d: [args.kestrin, d + "/*"]),
        *earlier,
        Contender("floor", lambda d: [args.floor, d]),
        Contender("perl rename", lambda d: [
            "sh", "-c", f"cd '{d}' && {FILES_ONLY} | xargs -0 rename 'y/A-Z/a-z/'"],
            largest=others, needs="rename"),
        Contender("mmv", lambda d: ["sh", "-c", f"cd '{d}' && mmv '*' '#l1'"],
                  largest=others, needs="mmv"),
        Contender("convmv", lambda d: [
            "sh", "-c",
            f"cd '{d}' && {FILES_ONLY} | xargs -0 convmv --lower --notest"],
            largest=others, needs="convmv"),
        Contender("python loop", lambda d: ["/usr/bin/python3", "-c",
                                            PYTHON_LOOP, d], largest=others),
        Contender("shell mv -n loop", lambda d: ["bash", "-c", SHELL_LOOP,
                                                 "_", d], largest=10_000),
    ]


# The fixture: 80 % of the names hold capitals in four shapes, 15 % are
# lowercase already, 5 % are hidden; each file holds its own name.
def fixture_names(n):
    shapes = ["File_{:06d}.TXT", "REPORT-{:06d}.DAT", "Img{:06d}.JPG",
              "NOTE {:06d}"]
    names = []
    for i in range(n):
        slot = i % 20
        if slot < 16:
            names.append(shapes[slot % 4].format(i))
        elif slot < 19:
            names.append(f"file_{i:06d}.txt")
        else:
            names.append(f".Hidden_{i:06d}.TXT")
    return [name.encode() for name in names]


MAKE_FILES = None  # bench/make_files.c, built by bench/run


def make_fixture(base, n):
    directory = tempfile.mkdtemp(prefix="kestrin-bench-", dir=base)
    raw = os.fsencode(directory)
    if MAKE_FILES:
        subprocess.run([MAKE_FILES, directory],
                       input=b"\0".join(fixture_names(n)) + b"\0", check=True)
    else:
        for name in fixture_names(n):
            fd = os.open(os.path.join(raw, name), os.O_WRONLY | os.O_CREAT,
                         0o644)
            os.write(fd, name)
            os.close(fd)
    for sub in SUBDIRECTORIES:
        os.mkdir(os.path.join(directory, sub))
        with open(os.path.join(directory, sub, "Inner.TXT"), "wb") as f:
            f.write(b"inner")
    os.sync()
    return directory


def expected_names(n):
    expected = {}
    for name in fixture_names(n):
        hidden = name.startswith(b".")
        expected[name if hidden else name.translate(ASCII_LOWER)] = name
    return expected


CONTENTS_CHECKED = 100_000  # beyond, a random sample of that many files


def check(directory, n):
    """None when the directory is exactly as it should be; else what is
    wrong."""
    raw = os.fsencode(directory)
    expected = expected_names(n)
    found = set(os.listdir(raw))
    subdirectories = {sub.encode() for sub in SUBDIRECTORIES}
    if found != set(expected) | subdirectories:
        missing = len((set(expected) | subdirectories) - found)
        return f"names differ ({missing} expected names missing)"
    for sub in SUBDIRECTORIES:
        if os.listdir(os.path.join(directory, sub)) != ["Inner.TXT"]:
            return f"{sub} changed"
    names = list(expected)
    if len(names) > CONTENTS_CHECKED:
        names = random.sample(names, CONTENTS_CHECKED)
    for name in names:
        original = expected[name]
        with open(os.path.join(raw, name), "rb") as f:
            if f.read() != original:
                return f"{name!r} holds other contents"
    return None


def timed_run(argv, timeout, cpu=None):
    """Wall time in seconds of one run, and what went wrong if anything.
    Into `cpu`, where given, the user and system CPU seconds of the run: what
    its process spent in its own code, and in the kernel's on its behalf."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    try:
        run = subprocess.run(argv, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             env=C_LOCALE, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "timed out"
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if cpu is not None:
        cpu["user"] = after.ru_utime - before.ru_utime
        cpu["system"] = after.ru_stime - before.ru_stime
    if run.returncode != 0:
        error = run.stderr.decode(errors="replace").strip()
        return elapsed, f"exit {run.returncode}: {error[:80]}"
    return elapsed, None


def measure(contender, base, n, timeout, cpu=None):
    directory = make_fixture(base, n)
    try:
        elapsed, failure = timed_run(contender.command(directory), timeout,
                                     cpu)
        if failure is None:
            failure = check(directory, n)
        return elapsed, failure
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def peak_memory(contender, base, n):
    """Peak resident memory in KiB of one run, as /usr/bin/time -v gives it
    (its "Maximum resident set size"); xargs pipelines count their largest
    process."""
    directory = make_fixture(base, n)
    try:
        with tempfile.NamedTemporaryFile("r", suffix=".time") as out:
            subprocess.run(["/usr/bin/time", "-v", "-o", out.name] +
                           contender.command(directory),
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=C_LOCALE)
            match = re.search(r"Maximum resident set size \(kbytes\): (\d+)",
                              out.read())
            return int(match.group(1)) if match else None
    finally:
        shutil.rmtree(directory, ignore_errors=True)


def room_for(base, n):
    """None when `base` can hold a fixture of n files; else why not."""
    status = os.statvfs(base)
    free_bytes = status.f_bavail * status.f_frsize
    needed = n * BYTES_PER_FILE * 3 // 2
    if free_bytes < needed:
        return (f"needs {needed / 2**30:.1f} GiB free, has "
                f"{free_bytes / 2**30:.1f} GiB")
    if status.f_files and status.f_favail < n * 3 // 2:
        return f"needs {n * 3 // 2:,} free inodes, has {status.f_favail:,}"
    return None


def run_rounds(entrants, base, rounds, rounds_largest, timeout, log):
    """{(name, n): {"times": [...], "ratios": [...], "failure": ...}}, and
    {n: why} for the sizes skipped."""
    results = {}
    skipped = {}
    for n in SIZES:
        field = [c for c in entrants if n <= c.largest]
        why_not = room_for(base, n)
        if why_not:
            skipped[n] = why_not
            log(f"  {base} n={n:,}: skipped, {why_not}")
            continue
        count = rounds_largest if n == SIZES[-1] else rounds
        for round_number in range(count):
            order = field[:]
            random.shuffle(order)
            times = {}
            for contender in order:
                entry = results.setdefault((contender.name, n), {
                    "times": [], "ratios": [], "failure": None, "user": [],
                    "system": []})
                if entry["failure"]:
                    continue
                cpu = {}
                elapsed, failure = measure(contender, base, n, timeout, cpu)
                if failure:
                    entry["failure"] = failure
                    log(f"  {contender.name} at {n}: FAILS: {failure}")
                    continue
                entry["times"].append(elapsed)
                entry["user"].append(cpu["user"])
                entry["system"].append(cpu["system"])
                times[contender.name] = elapsed
            for name, elapsed in times.items():
                if "floor" in times:
                    results[(name, n)]["ratios"].append(elapsed / times["floor"])
            log(f"  {base} n={n} round {round_number + 1}: " + ", ".join(
                f"{name} {t * 1000:.0f} ms" for name, t in sorted(times.items())))
    return results, skipped


def strace_calls(argv):
    """{syscall: calls} of one run, children included."""
    with tempfile.NamedTemporaryFile(suffix=".strace") as out:
        subprocess.run(["strace", "-f", "-c", "-o", out.name] + argv,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=C_LOCALE, check=False)
        calls = {}
        for line in open(out.name):
            fields = line.split()
            if len(fields) >= 5 and fields[-1] != "total" and fields[0][0].isdigit():
                calls[fields[-1]] = int(fields[3])
        return calls


def syscalls_per_file(contender, base):
    """Calls per file, the difference between 10,000 and 1,000 files, so
    that start-up cancels out."""
    small_n, large_n = 1_000, 10_000
    counts = []
    for n in (small_n, large_n):
        directory = make_fixture(base, n)
        try:
            counts.append(strace_calls(contender.command(directory)))
        finally:
            shutil.rmtree(directory, ignore_errors=True)
    per_file = {}
    for call in set(counts[0]) | set(counts[1]):
        per_file[call] = (counts[1].get(call, 0) - counts[0].get(call, 0)) / (
            large_n - small_n)
    return per_file


def heap_allocations(kestrin, base, n):
    directory = make_fixture(base, n)
    try:
        run = subprocess.run(["valgrind", "--tool=memcheck", kestrin,
                              directory + "/*"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             text=True, env=C_LOCALE)
        match = re.search(r"total heap usage: ([\d,]+) allocs, ([\d,]+) frees, "
                          r"([\d,]+) bytes allocated", run.stderr)
        return tuple(int(g.replace(",", "")) for g in match.groups())
    finally:
        shutil.rmtree(directory, ignore_errors=True)


FAT_DIRECTORIES = 12
FAT_FILES = 16


def mounted_fat(size_mib=64):
    """A fresh FAT image mounted with fusefat: (mount point, stop), or None
    when this machine cannot mount one (it needs root and /dev/fuse)."""
    mkfs = shutil.which("mkfs.vfat") or "/usr/sbin/mkfs.vfat"
    if (os.geteuid() != 0 or not os.path.exists("/dev/fuse")
            or not shutil.which("fusefat") or not os.path.exists(mkfs)):
        return None
    base = tempfile.mkdtemp(prefix="kestrin-bench-fat-")
    image, mount = os.path.join(base, "fat.img"), os.path.join(base, "mnt")
    os.mkdir(mount)
    with open(image, "wb") as f:
        f.truncate(size_mib << 20)
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)
    subprocess.run([mkfs, image], check=True, **quiet)
    driver = subprocess.Popen(["fusefat", "-f", "-o", "rw+", image, mount],
                              **quiet)
    while not os.path.ismount(mount):
        if driver.poll() is not None:
            return None
        time.sleep(0.01)

    def stop():
        unmount = shutil.which("fusermount") or shutil.which("fusermount3")
        subprocess.run([unmount, "-u", mount], **quiet)
        driver.wait(timeout=60)
        shutil.rmtree(base, ignore_errors=True)
    return mount, stop


def fat_directory(mount, name):
    """16 files with capitals; fusefat corrupts larger directories."""
    directory = os.path.join(mount, name)
    os.mkdir(directory)
    for i in range(FAT_FILES):
        with open(os.path.join(directory, f"File_{i:04d}.TXT"), "wb") as f:
            f.write(b"%d" % i)
    return directory


def fat_rounds(kestrin, floors, rounds, log):
    """{name: [seconds per round]}: each round, kestrin and each floor
    ({name: program}) in a new random order lowercase 12 directories of 16
    files, one run each, the times summed. Every directory is checked; None
    when FAT cannot be mounted here."""
    mounted = mounted_fat()
    if mounted is None:
        return None
    mount, stop = mounted
    commands = {"kestrin": lambda d: [kestrin, d + "/*"]}
    for name, program in floors.items():
        commands[name] = lambda d, program=program: [program, d]
    times = {name: [] for name in commands}
    expected = sorted(f"file_{i:04d}.txt" for i in range(FAT_FILES))
    try:
        for round_number in range(rounds):
            order = list(commands)
            random.shuffle(order)
            for name in order:
                total = 0.0
                for i in range(FAT_DIRECTORIES):
                    directory = fat_directory(
                        mount, f"r{round_number}{list(commands).index(name)}{i}")
                    elapsed, failure = timed_run(commands[name](directory), 60)
                    if failure is None and sorted(os.listdir(directory)) != expected:
                        failure = "names differ"
                    if failure:
                        raise RuntimeError(f"{name} on FAT: {failure}")
                    total += elapsed
                    shutil.rmtree(directory)
                times[name].append(total)
            log(f"  FAT round {round_number + 1}: " + ", ".join(
                f"{name} {t[-1] * 1000:.0f} ms" for name, t in times.items()))
    finally:
        stop()
    return times


FAT_FLOORS = {
    "two-rename floor": ("bench/floor_two_renames.c",
                         "two plain renames, no check"),
    "safe two-rename floor": ("bench/floor_safe_two_renames.c",
                              "each rename with the no-replace flag, then "
                              "without it where the file system refuses it, "
                              "as fusefat does"),
}


def fat_section(fat):
    """The report's lines on FAT: each contender's median summed time, and
    kestrin's median ratio to each floor within the same round."""
    files = FAT_DIRECTORIES * FAT_FILES
    lines = [
        FAT_TITLE, "",
        f"{FAT_DIRECTORIES} directories of {FAT_FILES} files each (fusefat "
        "corrupts larger directories), one run per directory, the times "
        f"summed, {len(fat['kestrin'])} rounds in a new random order each; "
        "each case change is two renames through a hidden name. The floors: "
        + "; ".join(f"{name} (`{source}`), {what}"
                    for name, (source, what) in FAT_FLOORS.items()
                    if name in fat) + ".", "",
        "| contender | median of the summed times | per file | "
        + " | ".join(f"kestrin / {name}, median of the round ratios"
                     for name in fat if name != "kestrin") + " |",
        "|---|---|---|" + "---|" * (len(fat) - 1)]
    rows = []
    for name, values in fat.items():
        cells = []
        for floor in fat:
            if floor == "kestrin":
                continue
            ratios = [k / f for k, f in zip(fat["kestrin"], fat[floor])]
            cells.append(f"{statistics.median(ratios):.3f}×"
                         if name == "kestrin" else "")
        rows.append(f"| {name} | {median_ms(values):.0f} ms | "
                    f"{median_ms(values) / files * 1000:.0f} µs | "
                    + " | ".join(cells) + " |")
    return lines + rows + [
        "", "Per file kestrin makes the safe floor's calls: for each of the "
        "two renames a `renameat2` with the no-replace flag, which fusefat "
        "refuses (`EINVAL`) only after the kernel's lookup found the new name "
        "free, then `renameat`. Its extra is fixed, once a run: the first "
        "case change tried directly (one `renameat2`, refused as taken), "
        "which is the one rename on platforms that make case changes; the "
        "lookup of the name's case variants that tells the file itself from "
        "another file of that name (one `fstatat`, as a POSIX name may hold "
        "the `?` of the pattern, and a second read of the directory, since "
        "fusefat's inode numbers cannot tell two names of one file apart); "
        "and one `linkat`, refused, that learns the file system has no hard "
        "links, where a link would be the rename that cannot replace a file, "
        "with two `fstatat` that tell the link was not made after all and "
        "that the file is the user's own, so that the refusal is the file "
        "system's. Each of these stays, for that reason; none is made again "
        "within the run.", ""]


FAT_TITLE = "## FAT (fusefat), which ignores case"


def replace_fat_section(path, lines):
    """Puts `lines` in place of the FAT section of the report at `path`,
    leaving the rest as the last whole run wrote it."""
    with open(path) as f:
        report = f.read().split("\n")
    start = report.index(FAT_TITLE)
    end = next(i for i in range(start + 1, len(report))
               if report[i].startswith(("## ", "![")))
    report[start:end] = lines
    with open(path, "w") as f:
        f.write("\n".join(report))


def wine_times(kestrin_exe, base, rounds):
    """kestrin.exe under Wine at 1,000 files, in a fresh prefix; each run is
    checked."""
    prefix = tempfile.mkdtemp(prefix="kestrin-bench-wine-")
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", LANG="C.UTF-8")
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL, env=env)
    try:
        subprocess.run(["wineserver", "-p"], **quiet)
        subprocess.run(["wineboot", "-i"], **quiet)
        times = []
        for _ in range(rounds):
            directory = make_fixture(base, 1_000)
            start = time.perf_counter()
            subprocess.run(["wine", kestrin_exe, "*"], cwd=directory, **quiet)
            times.append(time.perf_counter() - start)
            failure = check(directory, 1_000)
            shutil.rmtree(directory, ignore_errors=True)
            if failure:
                raise RuntimeError(f"kestrin.exe under Wine: {failure}")
        return times
    finally:
        subprocess.run(["wineserver", "-k"], **quiet)
        shutil.rmtree(prefix, ignore_errors=True)


def machine():
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        memory_kib = int(f.readline().split()[1])
    return (f"{cpu}, {os.cpu_count()} cores, {memory_kib / 2**20:.0f} GiB; "
            f"Linux {platform.release()}")


def commit():
    """The commit of the checkout that was measured, marked where its files
    differ from it outside docs/, which the run itself writes."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    head = subprocess.run(["git", "-C", source, "rev-parse", "--short", "HEAD"],
                          capture_output=True, text=True).stdout.strip()
    changed = subprocess.run(["git", "-C", source, "status", "--porcelain",
                              "--untracked-files=no", "--", ".", ":!docs"],
                             capture_output=True, text=True).stdout.strip()
    return (head or "unknown") + (" with local changes" if changed else "")


def file_system(path):
    line = subprocess.run(["df", "-T", path], capture_output=True,
                          text=True).stdout.splitlines()[-1].split()
    return line[1]


def median_ms(values):
    return statistics.median(values) * 1000


def results_table(results, entrants):
    lines = ["| contender | " + " | ".join(f"{n:,} files" for n in SIZES) + " |",
             "|---|" + "---|" * len(SIZES)]
    for contender in entrants:
        cells = []
        for n in SIZES:
            entry = results.get((contender.name, n))
            if entry is None:
                cells.append("not run")
            elif entry["failure"]:
                cells.append(f"FAILS the check: {entry['failure']}")
            else:
                ratio = statistics.median(entry["ratios"]) if entry["ratios"] else float("nan")
                cells.append(f"{median_ms(entry['times']):.1f} ms, "
                             f"{ratio:.2f}× floor")
        lines.append(f"| {contender.name} | " + " | ".join(cells) + " |")
    return lines


# The ratio to the floor that kestrin is to stay within, by size.
RATIO_GOALS = {100: 1.10}
RATIO_GOAL_LARGE = 1.02
MEMORY_GOAL_KIB = 512  # above the floor's peak
PER_FILE_GOAL = 0.10   # at the largest size, against 100,000 files


def goals(all_results, memory, all_skipped):
    """The goals, each with kestrin's figure beside it."""
    lines = ["## Goals", "",
             "| goal | figure | met |", "|---|---|---|"]
    for title, results in all_results.items():
        for n in SIZES:
            entry = results.get(("kestrin", n))
            if not entry or not entry["ratios"]:
                continue
            goal = RATIO_GOALS.get(n, RATIO_GOAL_LARGE)
            ratio = statistics.median(entry["ratios"])
            lines.append(f"| {title}, {n:,} files: at most {goal:.2f}× the floor "
                         f"| {ratio:.3f}× | {'yes' if ratio <= goal else 'no'} |")
        large, base = results.get(("kestrin", SIZES[-1])), results.get(
            ("kestrin", 100_000))
        if (SIZES[-1] != 100_000 and large and base and large["times"]
                and base["times"]):
            per_large = statistics.median(large["times"]) / SIZES[-1]
            per_base = statistics.median(base["times"]) / 100_000
            change = per_large / per_base - 1
            lines.append(
                f"| {title}: µs per file at {SIZES[-1]:,} within "
                f"{PER_FILE_GOAL:.0%} of 100,000 | {per_large * 1e6:.2f} against "
                f"{per_base * 1e6:.2f} ({change:+.1%}) | "
                f"{'yes' if abs(change) <= PER_FILE_GOAL else 'no'} |")
    for n in SIZES:
        ours, floor = memory.get(("kestrin", n)), memory.get(("floor", n))
        if ours and floor:
            lines.append(f"| peak RSS at {n:,} files: at most the floor's + 0.5 "
                         f"MiB | {ours / 1024:.2f} MiB against {floor / 1024:.2f} "
                         f"| {'yes' if ours <= floor + MEMORY_GOAL_KIB else 'no'} |")
    return lines + [""]


def plot(all_results, entrants, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    figure, axes = plt.subplots(1, len(all_results), figsize=(12, 5),
                                sharey=True)
    for axis, (title, results) in zip(axes, all_results.items()):
        for contender in entrants:
            points = [(n, statistics.median(results[(contender.name, n)]["times"]) / n * 1e6)
                      for n in SIZES
                      if (contender.name, n) in results
                      and not results[(contender.name, n)]["failure"]]
            if points:
                axis.plot(*zip(*points), marker="o", label=contender.name)
        axis.set_xscale("log")
        axis.set_yscale("log")
        axis.set_xlabel("files in the directory")
        axis.set_title(title)
        axis.grid(True, which="both", alpha=0.3)
    axes[0].set_ylabel("median wall time per file (µs)")
    axes[0].legend()
    figure.tight_layout()
    figure.savefig(path, dpi=100)


PAIRED_TITLE = "## Paired runs"


def cpu_table(results, entrants):
    """Where each contender's time went, the medians of the same runs: its
    own code (user) and the kernel's on its behalf (system). The user time
    beyond the floor's is the program's own cost, steady where the kernel's
    time swings from run to run."""
    lines = ["CPU time of the same runs, medians, user + system; and the user "
             "time beyond the floor's, as a share of the floor's wall time. "
             "The kernel may count CPU time by its clock ticks, a few "
             "milliseconds each: then only the largest size tells much.",
             "", "| contender | " + " | ".join(
                 f"{n:,} files" for n in SIZES) + " |",
             "|---|" + "---|" * len(SIZES)]
    floor = {n: results.get(("floor", n)) for n in SIZES}
    for contender in entrants:
        cells = []
        for n in SIZES:
            entry = results.get((contender.name, n))
            if not entry or not entry.get("user"):
                cells.append("")
                continue
            user = statistics.median(entry["user"]) * 1000
            system = statistics.median(entry["system"]) * 1000
            cell = f"{user:.1f} + {system:.1f} ms"
            if contender.name != "floor" and floor[n] and floor[n]["user"]:
                beyond = user - statistics.median(floor[n]["user"]) * 1000
                wall = statistics.median(floor[n]["times"]) * 1000
                cell += f"; {beyond:+.1f} ms, {100 * beyond / wall:+.1f} %"
            cells.append(cell)
        lines.append(f"| {contender.name} | " + " | ".join(cells) + " |")
    return lines


def put_paired_section(args, all_results, entrants, all_skipped):
    """The timings of a run of a few sizes, in a section of their own in
    place in the report, beside the whole run's figures."""
    from patterns import put_in_place
    command = ["bash bench/run --only-paired", "--sizes",
               ",".join(map(str, SIZES)), "--rounds", str(args.rounds),
               "--rounds-largest", str(args.rounds_largest)]
    if args.only:
        command += ["--only", f"'{args.only}'"]
    if args.earlier:
        command += ["--earlier", "BUILD", "--earlier-name", args.earlier_name]
    lines = [PAIRED_TITLE, "",
             "Kestrin and the floor alone, timed as above: each cell the "
             f"median wall time of {args.rounds} runs ({args.rounds_largest} "
             f"at {SIZES[-1]:,} files), each on a fresh directory, the "
             "contenders in a new random order each round, and the median "
             "of the ratios to the floor within a round.", ""]
    lines += goals(all_results, {}, all_skipped)[2:]
    for title, results in all_results.items():
        lines += [f"### {title}", ""] + results_table(results, entrants) + [""]
        lines += cpu_table(results, entrants) + [""]
    built = (f" (BUILD: the release build of {args.earlier_name})"
             if args.earlier else "")
    lines += [f"This section alone: `{' '.join(command)}`{built}, on "
              f"{time.strftime('%Y-%m-%d')}, {machine()}.", ""]
    print("\n".join(lines))
    put_in_place(os.path.join(args.out, "benchmarks.md"), lines, PAIRED_TITLE)


def main():
    global SIZES
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kestrin", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--floor-two-renames")
    parser.add_argument("--floor-safe-two-renames")
    parser.add_argument("--only-fat", action="store_true",
                        help="time the FAT rows alone, and put them in place "
                             "of the report's FAT section")
    parser.add_argument("--kestrin-exe")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--rounds-largest", type=int, default=3,
                        help="rounds at a million files")
    parser.add_argument("--make-files", help="bench/make_files, built")
    parser.add_argument("--disk", default="/var/tmp")
    parser.add_argument("--tmpfs", default="/dev/shm")
    parser.add_argument("--out", default="docs")
    parser.add_argument("--sizes", help="numbers of files, comma-separated, "
                        "in place of " + ",".join(map(str, SIZES)))
    parser.add_argument("--only", help="contenders, comma-separated: only "
                        "these run")
    parser.add_argument("--earlier", help="an earlier build of kestrin, timed "
                        "beside this one")
    parser.add_argument("--earlier-name", default="earlier")
    args = parser.parse_args()
    if args.sizes:
        SIZES = sorted(int(n) for n in args.sizes.split(","))
    args.kestrin = os.path.abspath(args.kestrin)
    if args.earlier:
        args.earlier = os.path.abspath(args.earlier)
    args.floor = os.path.abspath(args.floor)
    global MAKE_FILES
    MAKE_FILES = args.make_files and os.path.abspath(args.make_files)

    def log(text):
        print(text, file=sys.stderr, flush=True)

    floors = {name: os.path.abspath(program) for name, program in (
        ("two-rename floor", args.floor_two_renames),
        ("safe two-rename floor", args.floor_safe_two_renames)) if program}
    if args.only_fat:
        fat = fat_rounds(args.kestrin, floors, args.rounds, log)
        if fat is None:
            sys.exit("mounting FAT needs root, /dev/fuse and fusefat")
        lines = fat_section(fat) + [
            f"This section alone: `bash bench/run --only-fat --rounds "
            f"{args.rounds}`, on {time.strftime('%Y-%m-%d')}, {machine()}.", ""]
        print("\n".join(lines))
        replace_fat_section(os.path.join(args.out, "benchmarks.md"), lines)
        return

    entrants = [c for c in contenders(args) if c.available() and (
        not args.only or c.name in args.only.split(","))]
    missing = [c.name for c in contenders(args) if not c.available()]
    bases = {f"tmpfs ({args.tmpfs})": args.tmpfs,
             f"disk ({args.disk}, {file_system(args.disk)})": args.disk}
    all_results = {}
    all_skipped = {}
    for title, base in bases.items():
        log(f"timing on {title}")
        all_results[title], all_skipped[title] = run_rounds(
            entrants, base, args.rounds, args.rounds_largest, args.timeout, log)

    if args.sizes:
        put_paired_section(args, all_results, entrants, all_skipped)
        return

    log("measuring peak memory")
    memory = {(c.name, n): peak_memory(c, args.tmpfs, n)
              for c in entrants for n in SIZES
              if n <= c.largest and room_for(args.tmpfs, n) is None}
    log("counting system calls")
    calls = {c.name: syscalls_per_file(c, args.tmpfs) for c in entrants}
    log("counting heap allocations")
    heap = {n: heap_allocations(args.kestrin, args.tmpfs, n)
            for n in (1_000, 100_000)}
    fat = None
    if floors:
        log("timing on FAT (fusefat)")
        fat = fat_rounds(args.kestrin, floors, args.rounds, log)
        if fat is None:
            log("  skipped: mounting FAT needs root, /dev/fuse and fusefat")
    wine = None
    if args.kestrin_exe and shutil.which("wine"):
        log("timing kestrin.exe under Wine")
        wine = wine_times(os.path.abspath(args.kestrin_exe), args.tmpfs,
                          args.rounds)

    os.makedirs(args.out, exist_ok=True)
    if not args.sizes:  # a run of a few sizes leaves the plot as it is
        plot(all_results, entrants, os.path.join(args.out, "benchmarks.png"))
    report = ["# Benchmarks", "",
              "Made by `bash bench/run`; every figure below comes from that "
              "one command.", "",
              f"Measured at commit {commit()}, on {time.strftime('%Y-%m-%d')}. "
              f"Machine: {machine()}.", "",
              f"Each cell: the median wall time of {args.rounds} runs, each on a "
              "freshly made directory (80 % of the names with capitals, 15 % "
              "lowercase, 5 % hidden, five subdirectories), the contenders "
              "taken in a new random order each round; the median of the "
              "ratios to the floor within the same round. Every run is "
              "checked afterwards. The floor is the benchmark's baseline, "
              "`bench/floor.c`, not a layer of the code: the least work that "
              "lowercases a directory, one pass, each rename relative to the "
              "directory's descriptor with the kernel's no-replace flag.", ""]
    if missing:
        report += [f"Not installed, so not run: {', '.join(missing)}.", ""]
    if args.kestrin_exe:
        report += [f"`kestrin.exe`: {os.path.getsize(args.kestrin_exe):,} bytes. "
                   f"Native `kestrin`: {os.path.getsize(args.kestrin):,} bytes.",
                   ""]
    report += goals(all_results, memory, all_skipped)
    for title, results in all_results.items():
        report += [f"## {title}", ""] + results_table(results, entrants) + [""]
        for n, why in all_skipped[title].items():
            report += [f"Not run at {n:,} files: the file system {why}.", ""]
    if fat:
        report += fat_section(fat)
    report += ["![time per file against the number of files](benchmarks.png)", "",
               "## Peak resident memory", "",
               "`/usr/bin/time -v`, one run each on tmpfs.", "",
               "| contender | " + " | ".join(f"{n:,} files" for n in SIZES) + " |",
               "|---|" + "---|" * len(SIZES)]
    for contender in entrants:
        cells = [f"{memory[(contender.name, n)] / 1024:.1f} MiB"
                 if memory.get((contender.name, n)) else "not run"
                 for n in SIZES]
        report.append(f"| {contender.name} | " + " | ".join(cells) + " |")
    report += ["",
               "## System calls per file", "",
               "The difference between a run on 10,000 files and one on 1,000, "
               "divided by 9,000, so that start-up cancels out (`strace -f -c`, "
               "on tmpfs).", "",
               "| contender | all calls | renames | stat family | directory reads |",
               "|---|---|---|---|---|"]
    for name, per_file in calls.items():
        renames = sum(v for k, v in per_file.items() if "rename" in k)
        stats = sum(v for k, v in per_file.items()
                    if "stat" in k and "statfs" not in k)
        reads = per_file.get("getdents64", 0)
        report.append(f"| {name} | {sum(per_file.values()):.2f} | {renames:.2f} | "
                      f"{stats:.2f} | {reads:.3f} |")
    report += ["", "## Heap allocations of kestrin (valgrind memcheck)", "",
               "| files | allocations | frees | bytes allocated |",
               "|---|---|---|---|"]
    for n, (allocs, frees, total) in heap.items():
        report.append(f"| {n:,} | {allocs} | {frees} | {total:,} |")
    if wine:
        report += ["", "## kestrin.exe under Wine, for information", "",
                   f"1,000 files on tmpfs: median {median_ms(wine):.0f} ms over "
                   f"{len(wine)} runs, Wine's start-up included; every run "
                   "checked. Wine 8 reports a case-only rename as done without "
                   "making it, so each file takes two renames there."]
    with open(os.path.join(args.out, "benchmarks.md"), "w") as f:
        f.write("\n".join(report) + "\n")
    log(f"wrote {args.out}/benchmarks.md and {args.out}/benchmarks.png")


if __name__ == "__main__":
    main()
