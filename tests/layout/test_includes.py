"""The map of includes holds over src/, and no loop of modules is in it; an
include planted the wrong way, or one that closes a loop, is found."""
import pathlib
import shutil

import pytest

from includes import ROOMS, floors_of, loops, wrong_way

SRC = pathlib.Path(__file__).resolve().parents[2] / "src"


def test_the_includes_of_src_run_one_way():
    assert wrong_way(SRC) == []


def test_no_loop_of_includes_in_src():
    assert loops(SRC) == []


def test_the_map_stands_on_the_character_model():
    floors = floors_of(ROOMS)
    assert floors["text"] == 1
    assert floors["."] == max(floors.values())


def test_a_map_in_a_circle_has_no_floors():
    assert floors_of({"a": ("b",), "b": ("a",)}) is None


# Each plant: a file of a copy of src/, the line added to it, and what the
# check says of it.
PLANTS = [
    pytest.param("text/code_page.h", '#include "platform/platform.h"',
                 "text/code_page.h: includes platform/platform.h, which text",
                 id="character model up to the seam"),
    pytest.param("text/bounds.h", '#include "rename/path_text.h"',
                 "text/bounds.h: includes rename/path_text.h, which text",
                 id="character model up to the renamer"),
    pytest.param("platform/platform.h", '#include "platform/posix/find.h"',
                 "platform/platform.h: includes platform/posix/find.h",
                 id="seam into its own wing"),
    pytest.param("platform/posix/find.cc", '#include "platform/win32/names.h"',
                 "platform/posix/find.cc: includes platform/win32/names.h",
                 id="one wing into the other"),
    pytest.param("rename/case_change.cc", '#include "platform/posix/find.h"',
                 "rename/case_change.cc: includes platform/posix/find.h",
                 id="renamer past the seam"),
    pytest.param("rename/path_text.h", '#include "usage.h"',
                 "rename/path_text.h: includes usage.h, which rename",
                 id="renamer up to the front end"),
    pytest.param("tools/extra.cc", '#include "text/bounds.h"',
                 "tools/extra.cc: its folder is no room of the map",
                 id="folder off the map"),
]


@pytest.mark.parametrize("file, line, said", PLANTS)
def test_an_include_planted_the_wrong_way_is_found(tmp_path, file, line, said):
    copy = tmp_path / "src"
    shutil.copytree(SRC, copy)
    planted = copy / file
    planted.parent.mkdir(parents=True, exist_ok=True)
    before = planted.read_text(encoding="utf-8") if planted.exists() else ""
    planted.write_text(line + "\n" + before, encoding="utf-8")
    found = wrong_way(copy)
    assert len(found) == 1
    assert found[0].startswith(said)


# Each loop planted: the includes added (file of a copy of src/, the line
# put first in it), and the loop that the check finds.
LOOPS = [
    pytest.param([("text/bounds.h", '#include "text/code_page.h"')],
                 ["text/bounds", "text/code_page"],
                 id="header and the header that includes it"),
    pytest.param([("text/bounds.h", '#include "text/cut_name.h"')],
                 ["text/bounds", "text/code_page", "text/cut_name"],
                 id="round three modules, through a source"),
    pytest.param([("text/cut_name.cc", '#include "text/extra.h"'),
                  ("text/extra.cc", '#include "text/cut_name.h"')],
                 ["text/cut_name", "text/extra"],
                 id="two sources through each other's header"),
]


@pytest.mark.parametrize("plants, loop", LOOPS)
def test_a_loop_planted_inside_a_folder_is_found(tmp_path, plants, loop):
    copy = tmp_path / "src"
    shutil.copytree(SRC, copy)
    for file, line in plants:
        planted = copy / file
        before = planted.read_text(encoding="utf-8") if planted.exists() else ""
        planted.write_text(line + "\n" + before, encoding="utf-8")
    (copy / "text/extra.h").touch()
    assert [found for found in loops(copy) if found not in loops(SRC)] == [loop]
    assert wrong_way(copy) == []
