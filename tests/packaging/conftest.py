"""The packages that CPack makes of a build tree, made once per session in
a fresh directory and removed after."""
import glob
import os
import shutil
import subprocess
import tempfile

import pytest


def pytest_addoption(parser):
    parser.addoption("--build", required=True, help="the CMake build tree")


@pytest.fixture(scope="session")
def packages(request):
    """{"deb": path, "tgz": path}"""
    build = request.config.getoption("--build")
    out = tempfile.mkdtemp(prefix="kestrin-packages-")
    try:
        subprocess.run(["cpack", "--config",
                        os.path.join(build, "CPackConfig.cmake"), "-B", out],
                       check=True, stdout=subprocess.DEVNULL)
        debs = glob.glob(os.path.join(out, "*.deb"))
        tgzs = glob.glob(os.path.join(out, "*.tar.gz"))
        assert len(debs) == 1 and len(tgzs) == 1, os.listdir(out)
        yield {"deb": debs[0], "tgz": tgzs[0]}
    finally:
        shutil.rmtree(out, ignore_errors=True)


@pytest.fixture
def scratch():
    path = tempfile.mkdtemp(prefix="kestrin-package-test-")
    yield path
    shutil.rmtree(path, ignore_errors=True)
