"""The README's commands as a new user runs them, in a fresh clone of the
committed tree: each ```sh block in order, but `bash scripts/test-all`, which
is the whole test run itself (CI runs it on a fresh clone, `.ci/run`).
Nothing they run may touch a file of the checkout or outside the clone, the
temporary directory and the home directory given to them."""
import os
import re
import subprocess
import tempfile

SOURCE = os.path.join(os.path.dirname(__file__), "..", "..")
NOT_RUN_HERE = {"bash scripts/test-all"}


def readme_commands():
    with open(os.path.join(SOURCE, "README.md")) as f:
        blocks = re.findall(r"^```sh\n(.*?)^```$", f.read(), re.M | re.S)
    return [line for block in blocks for line in block.splitlines() if line]


def git(*args, cwd):
    return subprocess.run(["git", *args], cwd=cwd, check=True,
                          capture_output=True, text=True).stdout


def test_readme_names_its_two_first_commands():
    commands = readme_commands()
    assert commands[:2] == ["bash scripts/build", "bash scripts/test-all"]


def test_readme_commands_leave_a_fresh_clone_clean():
    with tempfile.TemporaryDirectory(prefix="kestrin-readme-") as scratch:
        clone = os.path.join(scratch, "kestrin")
        home = os.path.join(scratch, "home")
        tmp = os.path.join(scratch, "tmp")
        os.mkdir(home)
        os.mkdir(tmp)
        git("clone", "--quiet", os.path.abspath(SOURCE), clone, cwd=scratch)
        environment = dict(os.environ, HOME=home, TMPDIR=tmp,
                           CMAKE_BUILD_PARALLEL_LEVEL="4")
        outputs = []
        for command in readme_commands():
            if command in NOT_RUN_HERE:
                continue
            completed = subprocess.run(["bash", "-c", command], cwd=clone,
                                       env=environment, capture_output=True,
                                       text=True, timeout=900)
            assert completed.returncode == 0, (command, completed.stderr)
            outputs.append(completed.stdout)

        assert git("status", "--porcelain", "--untracked-files=all",
                   cwd=clone) == ""
        # The demonstration made its directory in the temporary directory,
        # showed the file renamed there, and removed it.
        assert os.listdir(tmp) == []
        before, after = outputs[0].split("$ kestrin '*.TXT'\n")
        assert "README.TXT" in before and "readme.txt" not in before
        assert "readme.txt" in after and "README.TXT" not in after
        assert "(exit status 0)" in after
        # The install went under ~/.local alone.
        assert os.listdir(home) == [".local"]
        installed = os.path.join(home, ".local")
        for path in ("bin/kestrin", "share/man/man1/kestrin.1",
                     "share/doc/kestrin/README.md",
                     "share/doc/kestrin/docs/rules.md"):
            assert os.path.exists(os.path.join(installed, path)), path
