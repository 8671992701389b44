#!/usr/bin/env python3
"""A real spreadsheet reads what --export writes: LibreOffice, headless,
converts the export into a workbook (.fods, flat XML), and each cell is
checked: names as text, counts and decimals as numbers, run times as
durations, with a comma and with a semicolon between fields. Then the
workbook goes back to CSV through LibreOffice, and --import takes it.

Usage: spreadsheet_test.py FITNESS_UPDATE

Skips (status 77) when soffice is missing, or localedef cannot make a
decimal-comma locale; under CI=true either is a failure.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

SKIP = 77
NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}


def attribute(element, name):
    prefix, local = name.split(":")
    return element.get("{%s}%s" % (NS[prefix], local))


def student_line(name, rest):
    data = name.encode("utf-8")
    return data + b" " * (25 - len(data)) + rest + b"\n"


ROSTER = (b"4\n" + student_line("Ann Lee", b"F1.6  15") +
          student_line("=1+2", b"M12.5 7 ") +
          student_line("Jos\u00e9 M\u00fcller", b"M-2.5 -3") +
          student_line("+44", b"F0.5  9 "))
RESULTS = (b"4\n" + student_line("Ann Lee", b"F1.6  1512:30  30") +
           student_line("=1+2", b"M12.507 9:45 8 30") +
           student_line("Jos\u00e9 M\u00fcller", b"M-2.50-375:0512-5") +
           student_line("+44", b"F0.50 9 12:30.5  100"))

# What each cell must hold: (type, value) per column of each row.
EXPECTED = [
    [("string", "Name"), ("string", "Sex"), ("string", "Decimal field"),
     ("string", "Whole-number field"), ("string", "Run time"),
     ("string", "Chin-ups"), ("string", "Sit-ups"), ("string", "Student")],
    [("string", "Ann Lee"), ("string", "F"), ("float", "1.6"),
     ("float", "15"), ("time", "PT00H12M30S"), (None, None),
     ("float", "30"), ("float", "1")],
    [("string", "=1+2"), ("string", "M"), ("float", "12.5"), ("float", "7"),
     ("time", "PT00H09M45S"), ("float", "8"), ("float", "30"),
     ("float", "2")],
    [("string", "Jos\u00e9 M\u00fcller"), ("string", "M"),
     ("float", "-2.5"), ("float", "-3"), ("time", "PT01H15M05S"),
     ("float", "12"), ("float", "-5"), ("float", "3")],
    [("string", "+44"), ("string", "F"), ("float", "0.5"), ("float", "9"),
     ("string", "12:30.5"), (None, None), ("float", "100"),
     ("float", "4")],
]


def ci():
    return os.environ.get("CI") == "true"


def skip(why):
    if ci():
        print("FAIL under CI=true: " + why)
        sys.exit(1)
    print("skipped: " + why)
    sys.exit(SKIP)


def cells(fods):
    """Each row of the first table as a list of (type, value)."""
    rows = []
    tree = ElementTree.parse(fods)
    table = tree.find(".//table:table", NS)
    for row in table.findall("table:table-row", NS):
        values = []
        for cell in row.findall("table:table-cell", NS):
            repeat = int(attribute(cell, "table:number-columns-repeated") or 1)
            kind = attribute(cell, "office:value-type")
            if kind == "time":
                value = attribute(cell, "office:time-value")
            elif kind == "float":
                value = attribute(cell, "office:value")
            elif kind == "string":
                value = attribute(cell, "office:string-value")
                if value is None:
                    value = "\n".join("".join(paragraph.itertext())
                                      for paragraph in cell.findall(
                                          "text:p", NS))
            else:
                value = None
            values.extend([(kind, value)] * min(repeat, 8))
        values = values[:8]
        values += [(None, None)] * (8 - len(values))
        if any(kind for kind, _ in values):
            rows.append(values)
    return rows


class Run:
    def __init__(self, program, root):
        self.program = program
        self.root = root
        self.failures = 0

    def check(self, what, condition, detail=""):
        if not condition:
            self.failures += 1
            print("FAIL: %s %s" % (what, detail))

    def soffice(self, folder, *arguments):
        profile = "file://" + os.path.join(self.root, "profile")
        subprocess.run(
            ["soffice", "-env:UserInstallation=" + profile, "--headless",
             "--norestore", *arguments],
            cwd=folder, check=True, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, timeout=180)

    def program_run(self, folder, env, *arguments):
        return subprocess.run([self.program, *arguments], cwd=folder, env=env,
                              capture_output=True, timeout=60)

    def one_separator(self, name, env, separator, language):
        folder = os.path.join(self.root, name)
        os.makedirs(folder)
        with open(os.path.join(folder, "store.dat"), "wb") as out:
            out.write(ROSTER)
        with open(os.path.join(folder, "stud_rec.dat"), "wb") as out:
            out.write(RESULTS)
        run = self.program_run(folder, env, "--export", "class.csv")
        self.check(name + ": --export", run.returncode == 0, run.stderr)
        with open(os.path.join(folder, "class.csv"), "rb") as csv:
            header = csv.readline()
        self.check(name + ": separator", header.count(separator.encode()) == 7,
                   header)
        # As Excel opens a CSV file: the locale's separator and language,
        # numbers, dates and times recognised.
        options = "CSV:%d,34,76,1,,%d,false,true" % (ord(separator), language)
        self.soffice(folder, "--infilter=" + options, "--convert-to", "fods",
                     "class.csv")
        got = cells(os.path.join(folder, "class.fods"))
        self.check(name + ": rows", len(got) == len(EXPECTED), got)
        for number, (want, have) in enumerate(zip(EXPECTED, got)):
            for column, (cell, seen) in enumerate(zip(want, have)):
                self.check("%s: row %d column %d" % (name, number + 1,
                                                     column + 1),
                           cell == seen, "%r, want %r" % (seen, cell))

        # The workbook back to CSV, as a spreadsheet saves it, and --import.
        back = os.path.join(folder, "back")
        os.makedirs(back)
        shutil.copy(os.path.join(folder, "class.fods"), back)
        self.soffice(back, "--convert-to",
                     "csv:Text - txt - csv (StarCalc):%d,34,76,1"
                     % ord(separator), "class.fods")
        run = self.program_run(back, env, "--import", "class.csv")
        self.check(name + ": --import of LibreOffice's CSV",
                   run.returncode == 0, run.stderr)
        with open(os.path.join(back, "store.dat"), "rb") as roster:
            written = roster.read().replace(b"\r\n", b"\n")
        self.check(name + ": the roster back", written == ROSTER,
                   "%r" % written)


def main():
    program = os.path.abspath(sys.argv[1])
    if shutil.which("soffice") is None:
        skip("soffice not found (Debian package libreoffice-calc-nogui)")
    with tempfile.TemporaryDirectory(prefix="fitness_update-sheet-") as root:
        run = Run(program, root)
        env = dict(os.environ, LC_ALL="C")
        run.one_separator("comma", env, ",", 1033)

        locales = os.path.join(root, "locales")
        os.makedirs(locales)
        made = subprocess.run(
            ["localedef", "-i", "de_DE", "-f", "UTF-8",
             os.path.join(locales, "de_DE.UTF-8")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if made.returncode != 0:
            skip("localedef cannot make de_DE.UTF-8 (Debian package locales)")
        env = dict(os.environ, LOCPATH=locales, LC_ALL="de_DE.UTF-8")
        run.one_separator("semicolon", env, ";", 1031)
        if run.failures:
            print("%d failures" % run.failures)
            return 1
    print("LibreOffice reads every cell as meant, with both separators")
    return 0


if __name__ == "__main__":
    sys.exit(main())
