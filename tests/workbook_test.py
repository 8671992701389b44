#!/usr/bin/env python3
"""Workbooks (.xlsx) as other programs read and write them.

  openpyxl     --export FILE.xlsx read back by openpyxl: each cell's value,
               type and number format, the bold frozen header, the sheet's
               name, the widths; the export -> import round trip; workbooks
               with inline strings, truth values, a title row, made here
               cell by cell, imported; bombs and damaged workbooks refused
               with their messages, in bounded time.
  libreoffice  the export converted by LibreOffice (headless): run times
               as minutes and seconds; and a workbook that LibreOffice saves
               from a CSV file, imported.
               And --export FILE.xlsx --history over three kept weeks: the
               Term sheet's values, one sheet per week, a chart.
  refused      a build without workbooks refuses them, saying so.

Usage: workbook_test.py FITNESS_UPDATE openpyxl|libreoffice|refused

Skips (status 77) without openpyxl or soffice; under CI=true that is a
failure.
"""

import calendar
import datetime
import fcntl
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time
import warnings
import xml.etree.ElementTree as ElementTree
import zipfile

SKIP = 77


def student_line(name, rest):
    data = name.encode("utf-8")
    return data + b" " * (25 - len(data)) + rest + b"\n"


ROSTER = (b"5\n" + student_line("Ann Lee", b"F1.6  15") +
          student_line("007", b"M12.5 7 ") +
          student_line("Jos\u00e9 M\u00fcller", b"M-2.5 -3") +
          student_line("=1+2", b"F1.50 9 ") +
          student_line("Bob Lim", b"M12.5 7 "))
RESULTS = (b"5\n" + student_line("Ann Lee", b"F1.6  1512:30  30") +
           student_line("007", b"M12.507 9:45 8 30") +
           student_line("Jos\u00e9 M\u00fcller", b"M-2.50-375:0512-5") +
           student_line("=1+2", b"F1.50 9 12:30.5  100") +
           student_line("Bob Lim", b"M12.507 12:3010345"))
FOLDER = "Klasse 4b: Sport?"

EXPORT_OUT = (b"class.xlsx: 5 students from store.dat, 5 of them saved in "
              b"stud_rec.dat\n")
EXPORT_ERR = (b"fitness_update: stud_rec.dat: line 6, student 5 \"Bob Lim\": "
              b"the results \"12:3010345\" can be split more than one way; "
              b"the chin-ups and sit-ups are given as they stand\n")

# Each row's cells as openpyxl reads them: (value, type, number format).
HEADER = [("Name", "s", "General"), ("Sex", "s", "General"),
          ("Decimal field", "s", "General"),
          ("Whole-number field", "s", "General"),
          ("Run time", "s", "General"), ("Chin-ups", "s", "General"),
          ("Sit-ups", "s", "General"), ("Student", "s", "General")]
NONE = (None, "n", "General")
EXPECTED = [
    HEADER,
    [("Ann Lee", "s", "General"), ("F", "s", "General"),
     (1.6, "n", "General"), (15, "n", "General"),
     (datetime.timedelta(minutes=12, seconds=30), "d", "[m]:ss"), NONE,
     (30, "n", "General"), (1, "n", "General")],
    [("007", "s", "General"), ("M", "s", "General"), (12.5, "n", "General"),
     (7, "n", "General"),
     (datetime.timedelta(minutes=9, seconds=45), "d", "[m]:ss"),
     (8, "n", "General"), (30, "n", "General"), (2, "n", "General")],
    [("Jos\u00e9 M\u00fcller", "s", "General"), ("M", "s", "General"),
     (-2.5, "n", "General"), (-3, "n", "General"),
     (datetime.timedelta(minutes=75, seconds=5), "d", "[m]:ss"),
     (12, "n", "General"), (-5, "n", "General"), (3, "n", "General")],
    [("=1+2", "s", "General"), ("F", "s", "General"),
     ("1.50", "s", "General"), (9, "n", "General"),
     ("12:30.5", "s", "General"), NONE, (100, "n", "General"),
     (4, "n", "General")],
    [("Bob Lim", "s", "General"), ("M", "s", "General"),
     (12.5, "n", "General"), (7, "n", "General"),
     (datetime.timedelta(minutes=12, seconds=30), "d", "[m]:ss"),
     ("10345", "s", "General"), NONE, (5, "n", "General")],
]


def ci():
    return os.environ.get("CI") == "true"


def skip(why):
    if ci():
        print("FAIL under CI=true: " + why)
        sys.exit(1)
    print("skipped: " + why)
    sys.exit(SKIP)


CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/'
    'content-types"><Default Extension="rels" ContentType="application/'
    'vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml"'
    ' ContentType="application/xml"/></Types>')
ROOT_RELS = (
    '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://'
    'schemas.openxmlformats.org/package/2006/relationships"><Relationship '
    'Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="xl/workbook.xml"/>'
    '</Relationships>')
BOOK = (
    '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.'
    'openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.'
    'openxmlformats.org/officeDocument/2006/relationships"><sheets>'
    '<sheet name="Kids" sheetId="1" r:id="rId7"/>'
    '<sheet name="Other" sheetId="2" r:id="rId8"/></sheets></workbook>')
BOOK_RELS = (
    '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://'
    'schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/'
    'officeDocument/2006/relationships/worksheet" Target="worksheets/'
    'sheet1.xml"/><Relationship Id="rId7" Type="http://schemas.openxml'
    'formats.org/officeDocument/2006/relationships/worksheet" Target="/xl/'
    'worksheets/first.xml"/><Relationship Id="rId9" Type="http://schemas.'
    'openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
    'Target="strings.xml"/></Relationships>')
SHEET_HEAD = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http:'
              '//schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<sheetData>')
SHEET_TAIL = '</sheetData></worksheet>'


def inline(text):
    return '<is><t xml:space="preserve">%s</t></is>' % text


def workbook(sheet, strings="", extra=(), compression=zipfile.ZIP_DEFLATED,
             sheet_name="xl/worksheets/first.xml"):
    """A workbook's bytes: its first sheet (second in the archive) as
    `sheet`, its shared strings `strings`, and the members `extra`."""
    data = io.BytesIO()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # a member named twice, on purpose
        with zipfile.ZipFile(data, "w", compression) as archive:
            archive.writestr("[Content_Types].xml", CONTENT_TYPES)
            archive.writestr("_rels/.rels", ROOT_RELS)
            archive.writestr("xl/workbook.xml", BOOK)
            archive.writestr("xl/_rels/workbook.xml.rels", BOOK_RELS)
            archive.writestr("xl/worksheets/sheet1.xml",
                             SHEET_HEAD + '<row r="1"><c t="inlineStr">' +
                             inline("Not this sheet") + "</c></row>" +
                             SHEET_TAIL)
            archive.writestr(sheet_name, sheet)
            if strings:
                archive.writestr(
                    "xl/strings.xml",
                    '<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://'
                    'schemas.openxmlformats.org/spreadsheetml/2006/main">' +
                    strings + "</sst>")
            for name, text in extra:
                archive.writestr(name, text)
    return data.getvalue()


def rows(*cells):
    return SHEET_HEAD + "".join(
        '<row r="%d">%s</row>' % (number, row)
        for number, row in cells) + SHEET_TAIL


# Workbooks made cell by cell, as Excel and other programs write them, and
# the roster --import makes of each.
IMPORTS = [
    ("inline strings, numbers, a truth value as a heading, a title row",
     workbook(rows(
         (1, '<c r="A1" t="inlineStr">' + inline("Class 4b, PE") + "</c>"),
         (3, '<c r="A3" t="inlineStr">' + inline("Name") + '</c>'
             '<c r="B3" t="inlineStr">' + inline("Sex") + '</c>'
             '<c r="C3" t="b"><v>1</v></c>'),
         (4, '<c r="A4" t="inlineStr">' + inline("  Ann Lee ") + '</c>'
             '<c r="B4" t="inlineStr"><is><r><t>f</t></r></is></c>'
             '<c r="C4"><v>1.6000000000000001</v></c><c r="D4"><v>15</v></c>'),
         (5, '<c r="A5" t="inlineStr">' + inline("Bob &amp; Lim") + '</c>'
             '<c r="B5" t="inlineStr">' + inline("male") + '</c>'
             '<c r="D5" s="1"><v>7</v></c>'
             '<c r="F5" t="inlineStr">' + inline("notes") + "</c>"))),
     b"2\n" + student_line("Ann Lee", b"F1.6  15") +
     student_line("Bob & Lim", b"M     7 "),
     b"store.dat: 2 students from book.xlsx; fitness_update --check finds "
     b"nothing in it\n"),
    ("shared strings, a decimal comma, a formula's text, phonetic text",
     workbook(rows(
         (1, '<c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>'),
         (2, '<c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>3</v></c>'
             '<c r="C2" t="s"><v>4</v></c><c r="D2" t="str"><f>1+1</f>'
             '<v>2</v></c>'),
         (4, '<c r="A4" t="s"><v>5</v></c><c r="B4" t="s"><v>3</v></c>'
             '<c r="C4"><v>-0.5</v></c><c r="D4"><v>-3</v></c>')),
         strings='<si><t>Name</t></si><si><t>Sex</t></si>'
                 '<si><r><t>Jos\u00e9 </t></r><r><t>M\u00fcller</t></r>'
                 '<rPh><t>ignored</t></rPh></si><si><t>M</t></si>'
                 '<si><t>2,25</t></si><si><t>Di</t></si>'),
     b"2\n" + student_line("Jos\u00e9 M\u00fcller", b"M2.25 2 ") +
     student_line("Di", b"M-0.5 -3"),
     b"store.dat: 2 students from book.xlsx; fitness_update --check finds "
     b"nothing in it\n"),
]

# Workbooks refused, each with its one line: (what, bytes, status, line).
MILLION = SHEET_HEAD + "".join(
    "<row>" + "<c/>" * 1000 + "</row>" for _ in range(1000)) + SHEET_TAIL
REFUSALS = [
    ("a ZIP bomb",
     workbook(rows((1, '<c t="inlineStr">' + inline(" " * (8 << 20)) +
                   "</c>"))),
     65, b"fitness_update: book.xlsx: its member "
     b"xl/worksheets/first.xml inflates more than 200 times, as no "
     b"spreadsheet packs it (a ZIP bomb?)\n"),
    ("a member larger than a class needs",
     workbook(rows((1, '<c t="inlineStr">' + inline("x" * (65 << 20)) +
                   "</c>")), compression=zipfile.ZIP_STORED),
     65, b"fitness_update: book.xlsx: its member xl/worksheets/first.xml "
     b"inflates to more than 64 MiB, more than a class needs\n"),
    ("an entity bomb",
     workbook('<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">'
              '<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">]>'
              '<worksheet><sheetData><row><c t="inlineStr"><is><t>&lol2;'
              '</t></is></c></row></sheetData></worksheet>'),
     65, b"fitness_update: book.xlsx: is a damaged workbook: its member "
     b"xl/worksheets/first.xml holds a DTD, which no workbook has\n"),
    ("a member named twice",
     workbook(rows((1, "")), extra=[("xl/workbook.xml", BOOK)]),
     65, b"fitness_update: book.xlsx: is a damaged workbook: it holds the "
     b"member xl/workbook.xml twice\n"),
    ("a truncated archive",
     workbook(rows((1, '<c t="inlineStr">' + inline("Ann") + "</c>")))[:300],
     65, b"fitness_update: book.xlsx: is no workbook (.xlsx) to import: it "
     b"is no ZIP archive, or a damaged one\n"),
    ("a CSV file named .xlsx", b"Name,Sex\r\nAnn,F\r\n",
     65, b"fitness_update: book.xlsx: is no workbook (.xlsx) to import: it "
     b"is no ZIP archive, or a damaged one\n"),
    ("a sheet of a million empty cells",
     workbook(MILLION, compression=zipfile.ZIP_STORED),
     65, b"fitness_update: book.xlsx: is a damaged workbook: its first sheet "
     b"holds more than 500000 cells, more than a class needs\n"),
    ("XML cut short",
     workbook(SHEET_HEAD + '<row r="1"><c t="inlineStr"><is><t>Ann'),
     65, b"fitness_update: book.xlsx: is a damaged workbook: its member "
     b"xl/worksheets/first.xml is no XML: no element found at line 1\n"),
    ("a shared string it does not hold",
     workbook(rows((1, '<c t="s"><v>3</v></c>')),
              strings="<si><t>Name</t></si>"),
     65, b"fitness_update: book.xlsx: is a damaged workbook: its first sheet "
     b"names a shared string it does not hold\n"),
    ("no sheet",
     workbook(rows((1, "")), sheet_name="xl/worksheets/elsewhere.xml"),
     65, b"fitness_update: book.xlsx: is no workbook (.xlsx) to import: its "
     b"first sheet xl/worksheets/first.xml is missing\n"),
]


# The term over three weeks: the first of an earlier roster (Bob before
# Ann, no Cy), the second without Cy, the third complete; each written a
# week after the one before.
WEEKS = [
    ("stud_rec.dat.~1~", b"2\n" +
     student_line("Bob Lim", b"M12.507 13:008 30") +
     student_line("Ann Lee", b"F1.60 1514:00  20"), "2026-01-05 09:00"),
    ("stud_rec.dat~", b"3\n" + student_line("Ann Lee", b"F1.6  1513:30  25") +
     student_line("Bob Lim", b"M12.507 12:409 31"), "2026-01-12 09:00"),
    ("stud_rec.dat", b"3\n" + student_line("Ann Lee", b"F1.6  1512:30  30") +
     student_line("Bob Lim", b"M12.507 12:109 33") +
     student_line("Cy Tan", b"M-2.50-315:0512-5"), "2026-01-19 09:00"),
]
TERM_ROSTER = (b"3\n" + student_line("Ann Lee", b"F1.6  15") +
               student_line("Bob Lim", b"M12.5 7 ") +
               student_line("Cy Tan", b"M-2.5 -3"))
EARLIER_ROSTER = (b"2\n" + student_line("Bob Lim", b"M12.5 7 ") +
                  student_line("Ann Lee", b"F1.6  15"))


def minutes(text):
    m, s = text.split(":")
    return datetime.timedelta(minutes=int(m), seconds=int(s))


TERM_SHEET = [
    (None, "Mon 5 Jan 2026 09:00", None, None, "Mon 12 Jan 2026 09:00", None,
     None, "Mon 19 Jan 2026 09:00", None, None),
    ("Name",) + ("Run time", "Chin-ups", "Sit-ups") * 3,
    ("Ann Lee", minutes("14:00"), None, 20, minutes("13:30"), None, 25,
     minutes("12:30"), None, 30),
    ("Bob Lim", minutes("13:00"), 8, 30, minutes("12:40"), 9, 31,
     minutes("12:10"), 9, 33),
    ("Cy Tan", None, None, None, None, None, None, minutes("15:05"), 12, -5),
]
RUN_TIMES_SHEET = [
    ("Name", "Mon 5 Jan 2026 09:00", "Mon 12 Jan 2026 09:00",
     "Mon 19 Jan 2026 09:00"),
    ("Ann Lee", minutes("14:00"), minutes("13:30"), minutes("12:30")),
    ("Bob Lim", minutes("13:00"), minutes("12:40"), minutes("12:10")),
    ("Cy Tan", None, None, minutes("15:05")),
]


class Run:
    def __init__(self, program, root):
        self.program = program
        self.root = root
        self.failures = 0

    def check(self, what, condition, detail=""):
        if not condition:
            self.failures += 1
            print("FAIL: %s %s" % (what, detail))

    def run(self, folder, *arguments):
        env = dict(os.environ, LC_ALL="C")
        return subprocess.run([self.program, *arguments], cwd=folder,
                              env=env, capture_output=True, timeout=120)

    def folder(self, name, roster=ROSTER, results=RESULTS):
        folder = os.path.join(self.root, name)
        os.makedirs(folder)
        with open(os.path.join(folder, "store.dat"), "wb") as out:
            out.write(roster)
        if results is not None:
            with open(os.path.join(folder, "stud_rec.dat"), "wb") as out:
                out.write(results)
        return folder

    def export(self, folder):
        run = self.run(folder, "--export", "class.xlsx")
        self.check("--export: status", run.returncode == 0, run.returncode)
        self.check("--export: output", run.stdout == EXPORT_OUT, run.stdout)
        self.check("--export: errors", run.stderr == EXPORT_ERR, run.stderr)
        left = sorted(os.listdir(folder))
        self.check("--export: no temporary left",
                   left == ["class.xlsx", "store.dat", "stud_rec.dat"], left)

    def openpyxl_checks(self):
        import openpyxl
        folder = self.folder(FOLDER)
        self.export(folder)
        book = openpyxl.load_workbook(os.path.join(folder, "class.xlsx"))
        self.check("sheets", book.sheetnames == ["Klasse 4b_ Sport_"],
                   book.sheetnames)
        sheet = book.worksheets[0]
        self.check("frozen header", sheet.freeze_panes == "A2",
                   sheet.freeze_panes)
        got = [[(cell.value, cell.data_type, cell.number_format)
                for cell in row] for row in sheet.iter_rows()]
        self.check("rows", len(got) == len(EXPECTED), got)
        for number, (want, have) in enumerate(zip(EXPECTED, got)):
            self.check("row %d" % (number + 1), want == have,
                       "%r, want %r" % (have, want))
        bold = [cell.font.b for cell in sheet[1]]
        self.check("bold header", bold == [True] * 8, bold)
        self.check("body not bold", not any(c.font.b for c in sheet[2]))
        width = sheet.column_dimensions["A"].width
        self.check("the names' width", 13 < width < 16, width)
        width = sheet.column_dimensions["D"].width
        self.check("a heading's width", 20 < width < 23, width)

        # The round trip: the roster back byte for byte.
        os.remove(os.path.join(folder, "store.dat"))
        run = self.run(folder, "--import", "class.xlsx")
        self.check("round trip: status", run.returncode == 0, run.stderr)
        self.check("round trip: output", run.stdout ==
                   b"store.dat: 5 students from class.xlsx; fitness_update "
                   b"--check finds nothing in it\n", run.stdout)
        with open(os.path.join(folder, "store.dat"), "rb") as roster:
            written = roster.read()
        self.check("round trip: store.dat", written == ROSTER, written)

        # The program's own files are refused as the export's target, by a
        # link's name too.
        os.symlink("store.dat", os.path.join(folder, "roster.xlsx"))
        before = sorted(os.listdir(folder))
        for target, line in [
                ("roster.xlsx", b"fitness_update: roster.xlsx: is the roster "
                 b"store.dat itself; nothing was changed\n"),
                ("x.xlsx.fitness_update.part",
                 b"fitness_update: x.xlsx.fitness_update.part: is named as "
                 b"the temporary of an export; nothing was changed\n")]:
            run = self.run(folder, "--export", target)
            self.check("refused target " + target, run.returncode == 73,
                       run.returncode)
            self.check("refusal of " + target, run.stderr == line,
                       run.stderr)
        self.check("refused targets change nothing",
                   sorted(os.listdir(folder)) == before)
        with open(os.path.join(folder, "store.dat"), "rb") as roster:
            self.check("the roster stays", roster.read() == ROSTER)
        os.remove(os.path.join(folder, "roster.xlsx"))

        # A killed export's part file goes with the next export.
        part = os.path.join(folder, "class.xlsx.fitness_update.part")
        with open(part, "wb") as out:
            out.write(b"half a workbook")
        run = self.run(folder, "--export", "class.xlsx")
        self.check("after a killed export", run.returncode == 0, run.stderr)
        self.check("its part removed", not os.path.exists(part))

        # Another export that holds the part file locked is writing the
        # workbook: this one stops, and the part stays for its owner.
        part = os.path.join(folder, "other.xlsx.fitness_update.part")
        with open(part, "wb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            run = self.run(folder, "--export", "other.xlsx")
            self.check("a held part: status", run.returncode == 75,
                       run.returncode)
            self.check("a held part: refusal", run.stderr ==
                       b"fitness_update: other.xlsx: another run of "
                       b"fitness_update is writing it; nothing was changed\n",
                       run.stderr)
            self.check("a held part stays", os.path.exists(part))
            self.check("a held part: no workbook", not os.path.exists(
                os.path.join(folder, "other.xlsx")))
            self.check("a held part: no temporary", not os.path.exists(
                os.path.join(folder, "other.xlsx.fitness_update.new")))
        os.remove(part)

        for what, data, roster, output in IMPORTS:
            folder = self.folder(what, results=None)
            with open(os.path.join(folder, "book.xlsx"), "wb") as out:
                out.write(data)
            run = self.run(folder, "--import", "book.xlsx")
            self.check(what + ": status", run.returncode == 0, run.stderr)
            self.check(what + ": output", run.stdout == output, run.stdout)
            self.check(what + ": errors", run.stderr == b"", run.stderr)
            with open(os.path.join(folder, "store.dat"), "rb") as written:
                got = written.read()
            self.check(what + ": store.dat", got == roster, got)

        for what, data, status, line in REFUSALS:
            folder = self.folder(what, results=None)
            with open(os.path.join(folder, "book.xlsx"), "wb") as out:
                out.write(data)
            start = time.monotonic()
            run = self.run(folder, "--import", "book.xlsx")
            took = time.monotonic() - start
            self.check(what + ": status", run.returncode == status,
                       run.returncode)
            self.check(what + ": refusal", run.stderr == line, run.stderr)
            self.check(what + ": bounded time", took < 20, took)
            with open(os.path.join(folder, "store.dat"), "rb") as roster:
                self.check(what + ": store.dat unchanged",
                           roster.read() == ROSTER)

    def term_shared_names_checks(self):
        """Two students of one name, in another order in an earlier week's
        roster: each of the week's lines goes to a student of that name,
        the first to the first; none is dropped."""
        import openpyxl
        ann, bea = (b"Ann Lee                  F1.6  15",
                    b"Bea Lim                  F1.6  15")
        folder = self.folder("shared", roster=b"3\n" + ann + b"\n" + bea +
                             b"\n" + ann + b"\n", results=None)
        with open(os.path.join(folder, "store.dat~"), "wb") as out:
            out.write(b"3\n" + ann + b"\n" + ann + b"\n" + bea + b"\n")
        with open(os.path.join(folder, "stud_rec.dat~"), "wb") as out:
            out.write(b"3\n" + ann + b"10:00  10\n" + ann + b"11:00  11\n" +
                      bea + b"19:00  19\n")
        with open(os.path.join(folder, "stud_rec.dat"), "wb") as out:
            out.write(b"3\n" + ann + b"20:00  20\n" + bea + b"19:30  18\n" +
                      ann + b"21:00  21\n")
        os.utime(os.path.join(folder, "stud_rec.dat~"), (86400, 86400))
        os.utime(os.path.join(folder, "stud_rec.dat"), (172800, 172800))
        env = dict(os.environ, LC_ALL="C", TZ="UTC0")
        run = subprocess.run([self.program, "--export", "term.xlsx",
                              "--history"], cwd=folder, env=env,
                             capture_output=True, timeout=120)
        self.check("shared names: status", run.returncode == 0, run.stderr)
        book = openpyxl.load_workbook(os.path.join(folder, "term.xlsx"))
        rows = list(book["Term"].iter_rows(values_only=True))[2:]
        got = [(row[0], row[1], row[3], row[4], row[6]) for row in rows]
        want = [("Ann Lee", minutes("10:00"), 10, minutes("20:00"), 20),
                ("Bea Lim", minutes("19:00"), 19, minutes("19:30"), 18),
                ("Ann Lee", minutes("11:00"), 11, minutes("21:00"), 21)]
        self.check("shared names: every week's line kept", got == want,
                   "%r, want %r" % (got, want))

    def term_checks(self):
        import openpyxl
        folder = self.folder("term", roster=TERM_ROSTER, results=None)
        with open(os.path.join(folder, "store.dat~"), "wb") as out:
            out.write(EARLIER_ROSTER)
        for name, data, when in WEEKS:
            path = os.path.join(folder, name)
            with open(path, "wb") as out:
                out.write(data)
            seconds = calendar.timegm(time.strptime(when, "%Y-%m-%d %H:%M"))
            os.utime(path, (seconds, seconds))
        env = dict(os.environ, LC_ALL="C", TZ="UTC0")
        run = subprocess.run([self.program, "--export", "term.xlsx",
                              "--history"],
                             cwd=folder, env=env, capture_output=True,
                             timeout=120)
        self.check("term: status", run.returncode == 0, run.stderr)
        self.check("term: output", run.stdout ==
                   b"term.xlsx: 3 students from store.dat, 3 of them saved "
                   b"in stud_rec.dat; the term of 3 results files, oldest "
                   b"first\n", run.stdout)
        self.check("term: errors", run.stderr ==
                   b"fitness_update: stud_rec.dat.~1~: written for another "
                   b"roster than today's store.dat; its students are "
                   b"matched by name\n", run.stderr)
        path = os.path.join(folder, "term.xlsx")
        book = openpyxl.load_workbook(path)
        self.check("term: sheets", book.sheetnames == [
            "Term", "Run times", "stud_rec.dat.~1~", "stud_rec.dat~",
            "stud_rec.dat"], book.sheetnames)
        for title, want in [("Term", TERM_SHEET),
                            ("Run times", RUN_TIMES_SHEET)]:
            got = list(book[title].iter_rows(values_only=True))
            self.check("term: sheet " + title, got == want,
                       "%r, want %r" % (got, want))
        formats = [book["Term"].cell(row=3, column=c).number_format
                   for c in (2, 5, 8)]
        self.check("term: run times as minutes", formats == ["[m]:ss"] * 3,
                   formats)
        week = list(book["stud_rec.dat~"].iter_rows(values_only=True))
        self.check("term: a week as --export writes it", week == [
            ("Name", "Sex", "Decimal field", "Whole-number field", "Run time",
             "Chin-ups", "Sit-ups", "Student"),
            ("Ann Lee", "F", 1.6, 15, minutes("13:30"), None, 25, 1),
            ("Bob Lim", "M", 12.5, 7, minutes("12:40"), 9, 31, 2),
            ("Cy Tan", "M", -2.5, -3, None, None, None, 3)], week)
        with zipfile.ZipFile(path) as archive:
            charts = [n for n in archive.namelist() if n.startswith(
                "xl/charts/chart")]
            self.check("term: a chart", charts == ["xl/charts/chart1.xml"],
                       charts)
            chart = archive.read("xl/charts/chart1.xml").decode()
            self.check("term: a line chart, a line per student",
                       "<c:lineChart>" in chart and
                       chart.count("<c:ser>") == 3, chart[:200])
        run = self.run(folder, "--export", "term.csv", "--history")
        self.check("the term as a CSV: refused", run.returncode == 64 and
                   run.stderr == b"fitness_update: term.csv: --export FILE "
                   b"--history writes a workbook: name a file that ends in "
                   b".xlsx\n", run.stderr)
        run = self.run(folder, "--list", "--history")
        self.check("--list --history: two options", run.returncode == 64,
                   run.stderr)

    def refused_checks(self):
        folder = self.folder("without workbooks")
        with open(os.path.join(folder, "book.xlsx"), "wb") as out:
            out.write(workbook(rows((1, ""))))
        for arguments, status, line in [
                (("--export", "class.xlsx"), 73,
                 b"fitness_update: class.xlsx: this build of fitness_update "
                 b"writes no workbooks (.xlsx); export to a .csv file "
                 b"instead; nothing was changed\n"),
                (("--export", "term.xlsx", "--history"), 73,
                 b"fitness_update: term.xlsx: this build of fitness_update "
                 b"writes no workbooks (.xlsx); nothing was changed\n"),
                (("--import", "book.xlsx"), 66,
                 b"fitness_update: book.xlsx: this build of fitness_update "
                 b"reads and writes no workbooks (.xlsx); save it as \"CSV "
                 b"UTF-8\" and use that file\n")]:
            run = self.run(folder, *arguments)
            self.check(arguments[0] + ": status", run.returncode == status,
                       run.returncode)
            self.check(arguments[0] + ": refusal", run.stderr == line,
                       run.stderr)
        left = sorted(os.listdir(folder))
        self.check("nothing written",
                   left == ["book.xlsx", "store.dat", "stud_rec.dat"], left)

    def soffice(self, folder, *arguments):
        profile = "file://" + os.path.join(self.root, "profile")
        subprocess.run(
            ["soffice", "-env:UserInstallation=" + profile, "--headless",
             "--norestore", *arguments],
            cwd=folder, check=True, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, timeout=180)

    def libreoffice_checks(self):
        ns = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
              "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
              "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0"}
        folder = self.folder(FOLDER)
        self.export(folder)
        self.soffice(folder, "--convert-to", "fods", "class.xlsx")
        tree = ElementTree.parse(os.path.join(folder, "class.fods"))
        table = tree.find(".//table:table", ns)
        self.check("sheet's name", table.get(
            "{%s}name" % ns["table"]) == "Klasse 4b_ Sport_")
        shown = []
        for row in table.findall("table:table-row", ns)[:6]:
            cells = []
            for cell in row.findall("table:table-cell", ns)[:8]:
                kind = cell.get("{%s}value-type" % ns["office"])
                text = "".join("".join(p.itertext())
                               for p in cell.findall("text:p", ns))
                cells.append((kind, text))
            shown.append(cells)
        # The run times as LibreOffice shows them: minutes and seconds.
        runs = [row[4] for row in shown[1:]]
        want = [("time", "12:30"), ("time", "9:45"), ("time", "75:05"),
                ("string", "12:30.5"), ("time", "12:30")]
        self.check("run times shown", runs == want, runs)
        names = [row[0] for row in shown[1:3]]
        self.check("names as text", names == [("string", "Ann Lee"),
                                              ("string", "007")], names)

        # A workbook that LibreOffice saves from a CSV file, title row and
        # all, imports.
        folder = self.folder("from LibreOffice", results=None)
        with open(os.path.join(folder, "class.csv"), "wb") as out:
            out.write(b"Class 4b;;;\r\nName;Sex;Height;Number\r\n"
                      b"Ann Lee;F;1.6;15\r\n"
                      b"Jos\xc3\xa9 M\xc3\xbcller;male;-2.5;-3\r\n"
                      b"007;F;;\r\n")
        self.soffice(folder, "--infilter=CSV:59,34,76,1,1/2/2/2/3/1/4/1",
                     "--convert-to", "xlsx", "class.csv")
        os.remove(os.path.join(folder, "class.csv"))
        run = self.run(folder, "--import", "class.xlsx")
        self.check("LibreOffice's workbook: status", run.returncode == 0,
                   run.stderr)
        self.check("LibreOffice's workbook: output", run.stdout ==
                   b"store.dat: 3 students from class.xlsx; fitness_update "
                   b"--check finds nothing in it\n", run.stdout)
        with open(os.path.join(folder, "store.dat"), "rb") as roster:
            got = roster.read()
        want = (b"3\n" + student_line("Ann Lee", b"F1.6  15") +
                student_line("Jos\u00e9 M\u00fcller", b"M-2.5 -3") +
                student_line("007", b"F       "))
        self.check("LibreOffice's workbook: store.dat", got == want, got)


def main():
    program = os.path.abspath(sys.argv[1])
    which = sys.argv[2]
    if which == "openpyxl":
        try:
            import openpyxl  # noqa: F401
        except ImportError:
            skip("openpyxl not found (Debian package python3-openpyxl)")
    elif which == "libreoffice" and shutil.which("soffice") is None:
        skip("soffice not found (Debian package libreoffice-calc-nogui)")
    with tempfile.TemporaryDirectory(prefix="fitness_update-book-") as root:
        run = Run(program, root)
        if which == "openpyxl":
            run.openpyxl_checks()
            run.term_checks()
            run.term_shared_names_checks()
        elif which == "libreoffice":
            run.libreoffice_checks()
        else:
            run.refused_checks()
        if run.failures:
            print("%d failures" % run.failures)
            return 1
    print("workbooks: every check passed (%s)" % which)
    return 0


if __name__ == "__main__":
    sys.exit(main())
