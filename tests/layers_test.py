#!/usr/bin/env python3
"""The floors of src/, checked against the includes and the platform calls.

Every file of src/ stands on one floor: the platform at the bottom, the
small helpers, the services, the modes, and the command line at the top. A
file includes only headers of its own floor or below; no mode or file of the
command line includes platform.h or calls a function of the platform (the
value type platform::Error, handed up by a service, is theirs to read); and
platform::kWindows stands only in the platform and the console-window code.

Usage: layers_test.py SRC_DIR
"""

import pathlib
import re
import sys

FLOORS = [
    # With the portable text work that the console code of the platform
    # does.
    ("platform", ["platform", "platform_posix", "platform_windows",
                  "line_breaks"]),
    ("helpers", [
        "characters", "checksum", "exit_status", "file_names", "message", "stop",
        "text_encoding", "whole_number", "field_conversion", "results_line",
        "kept_text",
        "studrec", "version"
    ]),
    # The console and the record classes that ask through it; the files.
    ("services", [
        "text_input", "text_output", "console", "slips", "answers",
        "male_physical", "female_physical", "interrupt_ledger", "new_file",
        "ordinary_file", "spreadsheet_format", "roster", "roster_encoding",
        "roster_mistakes",
        "csv_reader", "results_file", "saved_line", "saved_results", "results_table",
        "run_messages", "written_at"
    ]),
    ("modes", [
        "student_dialogue", "start_questions", "update_run", "redo",
        "roster_check", "csv_students", "roster_writer", "roster_import",
        "list_mode", "export_csv", "dropped_file", "history", "restore"
    ]),
    ("command line", ["command_line", "fitness_update", "main"]),
]

# The code of the console window that the program may have of its own on
# Windows, which asks the platform what it is.
CONSOLE_WINDOW = {"console", "message", "dropped_file", "fitness_update",
                  "main"}

FLOOR_OF = {name: level for level, (_, names) in enumerate(FLOORS)
            for name in names}
MODES = FLOOR_OF["update_run"]

INCLUDE = re.compile(r'^#include "([a-z_0-9]+)\.h(?:\.in)?"', re.M)
# A call of the platform or a use of one of its other types.
PLATFORM_USE = re.compile(r"platform::(?!Error\b|Error_kind\b)(\w+)")


def main():
    src = pathlib.Path(sys.argv[1])
    faults = []
    files = sorted(p for p in src.iterdir()
                   if p.suffix in (".h", ".cpp") or p.name.endswith(".h.in"))
    for path in files:
        stem = path.name.split(".")[0]
        if stem not in FLOOR_OF:
            faults.append(f"{path.name}: on no floor; add it to FLOORS")
            continue
        level = FLOOR_OF[stem]
        text = path.read_text(encoding="utf-8")
        for included in INCLUDE.findall(text):
            if included not in FLOOR_OF:
                faults.append(f"{path.name}: includes {included}.h, on no "
                              "floor")
            elif FLOOR_OF[included] > level:
                faults.append(
                    f"{path.name} ({FLOORS[level][0]}) includes "
                    f"{included}.h ({FLOORS[FLOOR_OF[included]][0]}): an "
                    "arrow upward")
        if level >= MODES and stem not in CONSOLE_WINDOW:
            if '#include "platform.h"' in text:
                faults.append(f"{path.name}: a mode includes platform.h")
            for use in sorted(set(PLATFORM_USE.findall(text))):
                faults.append(f"{path.name}: a mode uses platform::{use}")
        if ("platform::kWindows" in text and level > 0
                and stem not in CONSOLE_WINDOW):
            faults.append(f"{path.name}: platform::kWindows outside the "
                          "platform and the console window")
    for fault in faults:
        print(fault)
    print(f"{len(files)} files on {len(FLOORS)} floors; "
          f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
