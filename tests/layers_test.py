#!/usr/bin/env python3
"""The floors of src/, checked against the includes and the platform calls.

Each folder of src/ is a floor: the platform at the bottom, then text,
records, files, modes, and the command line at the top (the build links each
folder's library only to the floors below it, so an upward include does not
compile). This test also finds what the build cannot: a header that a floor
takes from a floor above through an include path it should not have, a loop
of includes among the files of one floor, a mode or the command line that
calls the platform (the value types platform::Error and platform::Traits,
handed up, are theirs to read, and so is the path splitter),
platform::kWindows outside the platform (what the program does differently
on Windows is a trait of the platform, so that the test platform can take
Windows' traits), a program file's name in the file replacer, and an exit
status chosen below the modes (a service returns what went wrong, and the
modes give it its status and its words, in failure_words).

Usage: layers_test.py SRC_DIR        checks SRC_DIR
       layers_test.py --self-test SRC_DIR
                                     plants an upward include, a loop and
                                     an exit status below the modes in a
                                     copy of SRC_DIR and fails unless each
                                     is found
"""

import pathlib
import re
import shutil
import sys
import tempfile

FLOORS = ["platform", "text", "records", "files", "modes", "cli"]

# The code of the console window that the program may have of its own on
# Windows, which asks the platform what it is.
CONSOLE_WINDOW = {"console", "message", "dropped_file", "fitness_update",
                  "main"}

# The mechanisms that know no file of the program by name: the file
# replacer (the rules of the program's files are own_files').
NAMELESS = {"new_file"}

# The floors whose services return failures and choose no exit status; the
# statuses are named in exit_status.h.
STATUS_FREE = {"text", "records", "files"}
STATUS_NAMES = {"exit_status"}

INCLUDE = re.compile(r'^#include "([a-z_0-9]+)\.h(?:\.in)?"', re.M)
# A call of the platform or a use of one of its other types.
PLATFORM_USE = re.compile(
    r"platform::(?!Error\b|Error_kind\b|Traits\b|traits\b|Path_parts\b"
    r"|split_path\b)(\w+)")


def source_files(src):
    return sorted(p for p in src.rglob("*")
                  if p.suffix in (".h", ".cpp") or p.name.endswith(".h.in"))


def loops(edges):
    """Each loop of `edges` (name -> names) once, as a list of names."""
    found, state = [], {}
    for start in sorted(edges):
        stack = [(start, iter(sorted(edges[start])))]
        path = [start]
        state[start] = "open"
        while stack:
            node, children = stack[-1]
            child = next(children, None)
            if child is None:
                stack.pop()
                path.pop()
                state[node] = "done"
            elif state.get(child) == "open":
                found.append(path[path.index(child):] + [child])
            elif child not in state:
                state[child] = "open"
                path.append(child)
                stack.append((child, iter(sorted(edges.get(child, ())))))
    return found


def check(src):
    faults = []
    files = source_files(src)
    floor_of = {}
    for path in files:
        folder = path.relative_to(src).parts[0]
        stem = path.name.split(".")[0]
        if len(path.relative_to(src).parts) != 2 or folder not in FLOORS:
            faults.append(f"{path.relative_to(src)}: not in a floor's folder "
                          f"({', '.join(FLOORS)})")
            continue
        if floor_of.setdefault(stem, folder) != folder:
            faults.append(f"{stem}: in two folders")
    edges = {}
    for path in files:
        stem = path.name.split(".")[0]
        if stem not in floor_of:
            continue
        floor = floor_of[stem]
        level = FLOORS.index(floor)
        text = path.read_text(encoding="utf-8")
        name = path.relative_to(src)
        for included in INCLUDE.findall(text):
            if included not in floor_of:
                faults.append(f"{name}: includes {included}.h, in no floor")
                continue
            to = floor_of[included]
            if FLOORS.index(to) > level:
                faults.append(f"{name} ({floor}) includes {included}.h "
                              f"({to}): an arrow upward")
            elif to == floor and included != stem:
                edges.setdefault(stem, set()).add(included)
        if stem in NAMELESS and ('#include "file_names.h"' in text
                                 or '"stud_rec.dat' in text
                                 or '"store.dat' in text):
            faults.append(f"{name}: names the program's files")
        if level >= FLOORS.index("modes") and stem not in CONSOLE_WINDOW:
            if '#include "platform.h"' in text:
                faults.append(f"{name}: above the files, includes platform.h")
            for use in sorted(set(PLATFORM_USE.findall(text))):
                faults.append(f"{name}: above the files, uses platform::{use}")
        if (floor in STATUS_FREE and "kExit" in text
                and stem not in STATUS_NAMES):
            faults.append(f"{name}: below the modes, chooses an exit status "
                          "(return a Failure)")
        if "platform::kWindows" in text and floor != "platform":
            faults.append(f"{name}: platform::kWindows outside the "
                          "platform (ask platform::traits())")
    for loop in loops(edges):
        faults.append(f"a loop of includes in {floor_of[loop[0]]}: "
                      + " -> ".join(loop))
    return files, faults


def self_test(src):
    """Plants one fault of each kind in a copy and expects it found."""
    plants = [
        ("text/message.cpp", '#include "roster.h"\n', "an arrow upward"),
        ("files/new_file.cpp", '#include "results_file.h"\n', "a loop"),
        ("files/results_file.cpp", "// kExitIoError\n",
         "chooses an exit status"),
    ]
    failed = 0
    for file, line, expected in plants:
        with tempfile.TemporaryDirectory() as scratch:
            copy = pathlib.Path(scratch) / "src"
            shutil.copytree(src, copy)
            planted = copy / file
            planted.write_text(line + planted.read_text(encoding="utf-8"),
                               encoding="utf-8")
            _, faults = check(copy)
            if any(expected in fault for fault in faults):
                print(f"planted in {file}: found ({expected})")
            else:
                print(f"planted in {file}: NOT found ({expected})")
                failed = 1
    return failed


def main():
    if sys.argv[1] == "--self-test":
        return self_test(pathlib.Path(sys.argv[2]))
    src = pathlib.Path(sys.argv[1])
    files, faults = check(src)
    for fault in faults:
        print(fault)
    print(f"{len(files)} files on {len(FLOORS)} floors; "
          f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
