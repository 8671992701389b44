#!/usr/bin/env python3
"""The examples of README.md and the manual page, compared with what the
program prints.

Usage: doc_examples_test.py FITNESS_UPDATE SOURCE_DIR

An example is a block marked for this test: in README.md the line
`<!-- example: NAME -->` right before a fenced block, in
doc/fitness_update.1 the comment `.\\" example: NAME` right before `.EX`.
A message quoted in a sentence or a table is marked by the same comment
in the line, right before its code span. Every marked example must have a row in CASES below and every row a block,
so an example cannot drop out of the test unseen. In the manual the same
comment before a line of text names the first message in double quotes
that follows it (it ends at a quote followed by a blank, a line end or
punctuation), its line ends read as blanks, as the page fills them.

A row sets up a scratch folder (its files, their times) and says how the
program is run. A block whose lines start with `$ ` (the manual's `\\*(Pr`)
is a transcript: each such line is run by sh in the folder, with the
program first on PATH, and the block is compared with the commands and
everything they printed, standard output and error as they came. Any other
block is compared with what the row's commands print on the row's stream.
Answers a teacher types are typed into a pseudo-terminal once the output
has settled, so the block shows them as the terminal echoes them.

How a block is read before it is compared:
- A line that is `...` alone stands for any number of lines.
- The manual's roff is undone: `\\-` is `-`, `\\e` a backslash, `\\ ` a
  blank, `\\&` nothing, `\\['a]` is á, the strings `\\*(Pr`, `\\*(Fu` and
  `\\*(Ty` are `$`, `fitness_update` and `cat` (their Linux values), and
  `\\*(Ef`, shown as `^D` where the key is pressed, is nothing: a Linux
  terminal shows nothing for it.
- A block of messages on standard error does not show the line end that
  a stop line starts with after a prompt left open.
- The manual breaks a long message between words to fit its page: there a
  line end in the block stands for a line end or one blank. README's blocks
  are the bytes as they stand.
- The program's side: CR LF from the terminal is LF, and the scratch
  folder's own path is taken out of a message (so a folder made as
  SCRATCH/home/ann/4B is named /home/ann/4B).
Times are shown in UTC (TZ=UTC0), the locale is C.UTF-8.
"""

import calendar
import os
import pty
import re
import select
import shutil
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
SOURCE = os.path.abspath(sys.argv[2])
TIMEOUT = 30


def at(text):
    """The seconds since the epoch of "YYYY-MM-DD HH:MM" in UTC."""
    return calendar.timegm(time.strptime(text, "%Y-%m-%d %H:%M"))


def roster(*lines):
    return ("%d\n" % len(lines) + "".join(line + "\n" for line in lines)
            ).encode()


def student(name, sex, decimal, whole):
    """A student line: the name padded to 25 bytes, not letters."""
    padding = " " * (25 - len(name.encode()))
    return "%s%s%s%-5s%-2s" % (name, padding, sex, decimal, whole)


def results(count, *lines):
    return ("%d\n" % count + "".join(line + "\n" for line in lines)).encode()


# Rosters and results files that several examples use.
def female(name, decimal="1.6", whole="15"):
    return student(name, "F", decimal, whole)


TWELVE = roster(*[female("Student %d" % n) for n in range(1, 12)] +
                [female("Aisha Rahman")])
TWELVE_SAVED = results(
    12, *[female("Student %d" % n) + "12:30  25" for n in range(1, 12)] +
    [female("Aisha Rahman") + "12:30  25"])
AISHA = roster(female("Aisha Rahman", "1.56", "7"),
               female("Ann Lee"))
AISHA_EDITED = results(2, female("Aisha Rahman", "1.55", "7") + "12:30  25")
ABC = roster(female("Ann Lee"), student("Bob Lim", "M", "12.5", "7"),
             female("Cara Ng", "1.7", "12"))
ABC_ONE = results(3, female("Ann Lee") + "12:13  30")
ABC_ALL = results(3, female("Ann Lee") + "12:13  30",
                  student("Bob Lim", "M", "12.50", "7") + "10:13 8 30",
                  female("Cara Ng", "1.70", "12") + "13:00  28")
ABC_OLDER = results(3, female("Ann Lee") + "12:40  28",
                    student("Bob Lim", "M", "12.50", "7") + "10:20 7 28",
                    female("Cara Ng", "1.70", "12") + "13:10  27")
WEEKS = {"store.dat": ABC, "stud_rec.dat": ABC_ONE, "stud_rec.dat~": ABC_ALL,
         "stud_rec.dat.~1~": ABC_OLDER}
WEEKS_TIMES = {"stud_rec.dat": "2026-12-14 10:42",
               "stud_rec.dat~": "2026-12-07 10:42",
               "stud_rec.dat.~1~": "2026-11-30 10:42"}
JOSE = "Jos\u00e9 M\u00fcller-Straub Lena"
LISTED = roster(female("Ann Lee"), student("Bob Lim", "M", "12.5", "7"),
                student(JOSE, "M", "-2.5", "-3"))
EXPORTED = {"store.dat": roster(female("Ann Lee"),
                                student("+44", "M", "12.5", "7"),
                                student(JOSE, "M", "-2.5", "-3")),
            "stud_rec.dat": results(
                3, female("Ann Lee") + "12:30  30",
                student("+44", "M", "12.50", "7") + "10:05 8 30")}
EIGHT = roster(*[female("Student %d" % n) for n in range(1, 9)])
EIGHT_FIVE = results(8, *[female("Student %d" % n) + "12:30  25"
                          for n in range(1, 6)])
SEVEN = {"store.dat": roster(*[female("Student %d" % n) for n in range(1, 7)] +
                             [student("Student 7", "M", "1.6", "15")]),
         "stud_rec.dat": results(
             7, *[female("Student %d" % n) + "12:30  25" for n in range(1, 7)] +
             [student("Student 7", "M", "1.60", "15") + "10:05 8 30"])}
RENAMED = roster(female("Ann Lee"), student("Bob Lim-Tan", "M", "12.5", "7"),
                 female("Cara Ng", "1.7", "12"))
TABS = b"1\nAnn Lee\t\t\tF1.6  15  (notes after the fields)\n"
FORTY = roster(*[female("Student %d" % n) for n in range(1, 41)])
FORTY_SAVED = results(40, *[female("Student %d" % n) + "12:30  25"
                            for n in range(1, 41)])
FORTY_ANSWERS = b"".join(b"12:30\n25\n" for _ in range(40))
BOB_ALICE = roster(student("Bob Lim", "M", "12.50", "07"),
                   female("Alice Tan"))
CLASS_CSV = ("Name,Sex,Height,Score\n" + "".join(
    "Student %d,%s,1.6,15\n" % (n, "M" if n % 2 else "F")
    for n in range(1, 29))).encode()
LONG_NAME_CSV = ("Name,Sex,Height,Score\n" + "".join(
    "Student %d,F,1.6,15\n" % n for n in range(2, 7)) +
    "Maximiliana Fern\u00e1ndez-Oyelaran,F,1.6,15\n").encode()
SPLIT = roster(female("Ann Lee"), student("Bob Lim", "M", "12.5", "7"))
SPLIT_SAVED = results(2, female("Ann Lee") + "12:30  30",
                      student("Bob Lim", "M", "12.50", "7") + "12:30.51230")

# One row per marked example: name, files of the scratch folder (name ->
# bytes), its links (name -> target) and folders (dirs), the files' times (name -> "YYYY-MM-DD HH:MM" UTC), the folder to run
# in (below the scratch folder), the commands of a block that holds none
# and the stream it shows ("out", "err" or "both"), a pattern that picks
# the lines shown that the block holds (select), the lines typed for a
# command (command -> lines), and head: the block is the start of what is
# shown, or part: the block stands somewhere in what is shown.
CASES = [
    dict(name="readme-resume",
         files={"store.dat": FORTY, "stud_rec.dat": FORTY_SAVED,
                "first-14-students.txt": FORTY_ANSWERS[:14 * 9]}),
    dict(name="readme-whole-class",
         files={"store.dat": FORTY, "stud_rec.dat": FORTY_SAVED},
         mtimes={"stud_rec.dat": "2026-12-14 10:42"},
         commands=["fitness_update"], typed={"fitness_update": []},
         select="^(stud_rec.dat holds|Press Enter)"),
    dict(name="readme-redo",
         files={"store.dat": TWELVE, "stud_rec.dat": TWELVE_SAVED},
         typed={"fitness_update --redo 12": ["12:30", "52"]}),
    dict(name="readme-history", files=WEEKS, mtimes=WEEKS_TIMES),
    dict(name="readme-restore", files=WEEKS, mtimes=WEEKS_TIMES),
    dict(name="man-list-other-roster",
         files={"store.dat": roster(female("Ann Lee"),
                                    student("Bob Lim-Tan", "M", "12.5", "7"),
                                    female("Cara Ng")),
                "stud_rec.dat": results(
                    2, female("Ann Lee") + "12:13  30",
                    student("Bob Lim", "M", "12.50", "7") + "10:13 8 30")}),
    dict(name="readme-import", files={"class4b.csv": CLASS_CSV}),
    dict(name="readme-list",
         files={"store.dat": LISTED,
                "stud_rec.dat": results(
                    3, female("Ann Lee") + "12:30  30",
                    student("Bob Lim", "M", "12.50", "7") + "10:05 8 30")}),
    dict(name="readme-export", files=EXPORTED),
    dict(name="readme-export-csv", files=EXPORTED,
         commands=["fitness_update --export x.csv >/dev/null && "
                   "tail -c +4 x.csv | tr -d '\\r'"], stream="out"),
    dict(name="man-redo-number", commands=["fitness_update --redo 0"]),
    dict(name="man-redo-number-table",
         commands=["fitness_update --redo 2x"]),
    dict(name="man-import-one-file", commands=["fitness_update --import"]),
    dict(name="man-lone-csv", files={"class4b.csv": CLASS_CSV},
         commands=["fitness_update class4b.csv"]),
    dict(name="man-slash-near-miss", commands=["fitness_update /resume"],
         part=True),
    dict(name="man-kept-copy-itself",
         files={"store.dat": ABC, "stud_rec.dat~": ABC_ALL},
         links={"stud_rec.dat": "stud_rec.dat~"}, commands=["fitness_update"]),
    dict(name="man-count-short",
         files={"store.dat": b"40\n" + FORTY[3:].rsplit(b"\n", 2)[0] +
                b"\n"},
         commands=["fitness_update"]),
    dict(name="man-all-saved",
         files={"store.dat": FORTY, "stud_rec.dat": FORTY_SAVED},
         commands=["fitness_update --resume"], stream="out",
         select="^All"),
    dict(name="man-redo-no-student",
         files={"store.dat": EIGHT, "stud_rec.dat": EIGHT_FIVE},
         commands=["fitness_update --redo 9"]),
    dict(name="man-redo-not-saved",
         files={"store.dat": EIGHT, "stud_rec.dat": EIGHT_FIVE},
         commands=["fitness_update --redo 7"]),
    dict(name="readme-list-kept", files=WEEKS,
         commands=["fitness_update --list stud_rec.dat~"], stream="out",
         part=True),
    dict(name="man-import-mistakes",
         files={"class4b.csv": b'Name,Sex,Height,Score\n'
                               b'Evelyn Koh,"=""m""","=""x""",12\n'},
         commands=["fitness_update --import class4b.csv"], stream="out",
         part=True),
    dict(name="man-export-roster", files={"store.dat": ABC},
         commands=["fitness_update --export store.dat"]),
    dict(name="man-export-folder", files={"store.dat": ABC},
         dirs=["FILE"], commands=["fitness_update --export FILE"]),
    dict(name="man-export-pipe", files={"store.dat": ABC},
         commands=["mkfifo FILE && fitness_update --export FILE"]),
    dict(name="man-check-long-count",
         files={"store.dat": b"2" + roster(female("Ann Lee"),
                                           female("Bob Lim"),
                                           female("Cara Ng"))[1:]},
         commands=["fitness_update --check"], part=True),
    dict(name="man-check-blanks",
         files={"store.dat": b"2 " + roster(female("Ann Lee"),
                                            female("Bob Lim"))[1:]},
         commands=["fitness_update --check"], part=True),
    dict(name="man-check-blank-student",
         files={"store.dat": b"2\n" + female("Ann Lee").encode() + b"\n" +
                b" " * 31 + b"\n"},
         commands=["fitness_update --check"], part=True),
    dict(name="man-utf16",
         files={"store.dat": "\ufeff1\r\nAnn Lee".encode("utf-16-le")},
         commands=["fitness_update --check"]),
    dict(name="man-check-folder", dirs=["store.dat"],
         commands=["fitness_update --check"]),
    dict(name="man-sign-alone", files={"store.dat": BOB_ALICE},
         commands=["printf '10:05\\n-\\n8\\n30\\n12:30\\n25\\n' | "
                   "fitness_update"]),
    dict(name="man-slip-wide", files=SEVEN,
         commands=["fitness_update --redo 7"],
         typed={"fitness_update --redo 7": ["10:05", "8", "150"]},
         select="^fitness_update: "),
    dict(name="man-slip-two-numbers", files=SEVEN,
         commands=["fitness_update --redo 7"],
         typed={"fitness_update --redo 7": ["10:05", "1 30"]},
         select="^fitness_update: "),
    dict(name="man-slip-negative", files=SEVEN,
         commands=["fitness_update --redo 7"],
         typed={"fitness_update --redo 7": ["10:05", "-5", "30"]},
         select="^fitness_update: "),
    dict(name="man-device", files={"store.dat": ABC},
         links={"stud_rec.dat": "/dev/null"}, commands=["fitness_update"]),
    dict(name="man-saved-now",
         files={"store.dat": SEVEN["store.dat"],
                "stud_rec.dat": SEVEN["stud_rec.dat"].replace(
                    b"10:05 8 30", b"12:308 25")},
         commands=["printf '12:30\\n8\\n25\\n' | fitness_update --redo 7"],
         stream="out", select="^Saved now"),
    dict(name="man-mend-question",
         files={"store.dat": roster(female("Ann Lee"),
                                    student("Evelyn Koh", "m", "1.6", "12"))},
         commands=["fitness_update"], typed={"fitness_update": []},
         part=True),
    dict(name="man-unfinished-says",
         files={"store.dat": FORTY,
                "stud_rec.dat": FORTY_SAVED[:3 + 12 * 43]},
         mtimes={"stud_rec.dat": "2026-12-14 10:42"},
         commands=["fitness_update"], typed={"fitness_update": []},
         select="^stud_rec.dat holds"),
    dict(name="man-unfinished-asks",
         files={"store.dat": FORTY,
                "stud_rec.dat": FORTY_SAVED[:3 + 12 * 43]},
         commands=["fitness_update"], typed={"fitness_update": []},
         part=True),
    dict(name="man-whole-class-says",
         files={"store.dat": FORTY, "stud_rec.dat": FORTY_SAVED},
         mtimes={"stud_rec.dat": "2026-12-14 10:42"},
         commands=["fitness_update"], typed={"fitness_update": []},
         select="^stud_rec.dat holds"),
    dict(name="man-whole-class-asks",
         files={"store.dat": FORTY, "stud_rec.dat": FORTY_SAVED},
         commands=["fitness_update"], typed={"fitness_update": []},
         part=True),
    dict(name="man-end-of-run",
         files={"store.dat": FORTY, "stud_rec.dat": FORTY_SAVED},
         commands=["fitness_update"],
         typed={"fitness_update": ["", "\n".join(["12:30", "25"] * 40)]},
         select="^40 students saved"),
    dict(name="man-more-lines",
         files={"store.dat": roster(*[female("Student %d" % n)
                                      for n in range(1, 7)]),
                "stud_rec.dat": results(6, *[female("Student %d" % n) +
                                             "12:30  25"
                                             for n in range(1, 8)])},
         commands=["fitness_update --resume"], part=True),
    dict(name="man-check-short-count",
         files={"store.dat": b"3\n" + female("Ann Lee").encode() + b"\n" +
                female("Bob Lim").encode() + b"\n\n\n"},
         commands=["fitness_update --check"], part=True),
    dict(name="man-pipe", files={"store.dat": ABC},
         commands=["mkfifo stud_rec.dat && fitness_update"], part=True),
    dict(name="man-history-other-roster",
         files={"store.dat": RENAMED, "store.dat~": ABC,
                "stud_rec.dat": ABC_ALL},
         commands=["fitness_update --history"], stream="out", part=True),
    dict(name="man-import-kept-roster",
         files={"store.dat": ABC, "stud_rec.dat": ABC_ALL,
                "class4b.csv": b"Name,Sex,Height,Score\n"
                               b"Ann Lee,F,1.6,15\nBob Lim-Tan,M,12.5,7\n"
                               b"Cara Ng,F,1.7,12\n"},
         commands=["fitness_update --import class4b.csv"], stream="out",
         part=True),
    dict(name="man-check-tabs", files={"store.dat": TABS},
         commands=["fitness_update --check"], part=True),
    dict(name="man-check-blank-line",
         files={"store.dat": b"3\n" + female("Ann Lee").encode() +
                b"\n\n" + female("Bob Lim").encode() + b"\n"},
         commands=["fitness_update --check"], part=True),
    dict(name="readme-version", commands=["fitness_update --version"],
         stream="out"),
    dict(name="man-redo-together",
         files={"store.dat": SEVEN["store.dat"],
                "stud_rec.dat": SEVEN["stud_rec.dat"].replace(
                    b"10:05 8 30", b"12:30.51020")},
         commands=["printf '9:58\\n5\\n6\\n' | fitness_update --redo 7"],
         stream="out", part=True),
    dict(name="man-check-short-tabs",
         files={"store.dat": b"1\nAnn Lee\t\t\tF1.6  15\n"},
         commands=["fitness_update --check"], part=True),
    dict(name="man-csv-pipe", files={"store.dat": ABC},
         commands=["mkfifo class4b.csv && fitness_update --import class4b.csv"],
         part=True),
    dict(name="man-going-on",
         files={"store.dat": roster(*[female("Student %d" % n)
                                      for n in range(1, 9)]),
                "stud_rec.dat": results(8, *[female("Student %d" % n) +
                                             "12:30  25"
                                             for n in range(1, 6)])},
         commands=["fitness_update --resume"], stream="out",
         select="^Going on"),
    dict(name="man-resume-refused",
         files={"store.dat": AISHA, "stud_rec.dat": AISHA_EDITED},
         commands=["fitness_update --resume"]),
    dict(name="man-redo-closing",
         files={"store.dat": TWELVE, "stud_rec.dat": TWELVE_SAVED},
         commands=["printf '12:30\\n52\\n' | fitness_update --redo 12"],
         stream="out", select="^Student 12 "),
    dict(name="man-redo-stopped",
         files={"store.dat": roster(*[female("Student %d" % n)
                                      for n in range(1, 9)]),
                "stud_rec.dat": results(8, *[female("Student %d" % n) +
                                             "12:30  25"
                                             for n in range(1, 6)])},
         commands=["fitness_update --redo 2"]),
    dict(name="man-one-option", commands=["fitness_update --resume --check"]),
    dict(name="man-unknown-option",
         commands=["fitness_update --Resume", "fitness_update --x",
                   "fitness_update --resume x"]),
    dict(name="man-letter-o", files={"store.dat": BOB_ALICE},
         commands=["printf '10:05\\n2O\\n8\\n30\\n12:30\\n25\\n' | "
                   "fitness_update"]),
    dict(name="man-slip",
         files={"store.dat": roster(*[female("Student %d" % n)
                                      for n in range(1, 8)]),
                "stud_rec.dat": results(7, *[female("Student %d" % n) +
                                             "12:30  25"
                                             for n in range(1, 8)])},
         commands=["fitness_update --redo 7"],
         typed={"fitness_update --redo 7": ["12.30", "25"]},
         select="^fitness_update: run time"),
    dict(name="man-import", files={"class4b.csv": CLASS_CSV},
         commands=["fitness_update --import class4b.csv"], stream="out"),
    dict(name="man-import-refused",
         files={"store.dat": ABC, "class4b.csv": LONG_NAME_CSV},
         commands=["fitness_update --import class4b.csv"]),
    dict(name="man-split", files={"store.dat": SPLIT,
                                  "stud_rec.dat": SPLIT_SAVED},
         commands=["fitness_update --list"]),
    dict(name="man-history", files=WEEKS, mtimes=WEEKS_TIMES,
         commands=["fitness_update --history"], stream="out"),
    dict(name="man-no-roster", folder="home/ann/4B",
         commands=["fitness_update"]),
    dict(name="man-example-run",
         files={"store.dat": BOB_ALICE,
                "answers.txt": b"10:05\n8\n30\n12:30\n25\n"}),
    dict(name="man-example-resume", files={"store.dat": BOB_ALICE},
         typed={"fitness_update": ["10:05", "8", "30", "12:30"]}, head=True),
    dict(name="man-example-redo",
         files={"store.dat": BOB_ALICE,
                "stud_rec.dat": results(
                    2, student("Bob Lim", "M", "12.50", "7") + "10:058 30",
                    female("Alice Tan", "1.60") + "12:30  25")},
         typed={"fitness_update --redo 2": ["12:30", "52"]}),
    dict(name="man-example-import",
         files={"class4b.csv": b"Name;Sex;Height;Score\n"
                               b"Aisha Rahman;f;1,56;7\n"
                               b'"Tan, Bob";Male;1.6;12\n'}),
    dict(name="man-example-check",
         files={"store.dat": open(os.path.join(SOURCE, "examples",
                                               "store.dat"), "rb").read()}),
    dict(name="readme-dialogue", files={"store.dat": BOB_ALICE},
         commands=["fitness_update"],
         typed={"fitness_update": ["10:05", "8", "30", "12:30", "25"]}),
]
def marked_readme():
    """README's marked examples: name -> (text, wrapped)."""
    blocks = {}
    text = open(os.path.join(SOURCE, "README.md"), encoding="utf-8").read()
    lines = text.split("\n")
    for number, line in enumerate(lines):
        match = re.fullmatch(r"\s*<!-- example: (\S+) -->", line)
        if not match:
            continue
        fence = lines[number + 1]
        indent = len(fence) - len(fence.lstrip(" "))
        if fence.strip() != "```":
            continue
        body = []
        for inner in lines[number + 2:]:
            if inner.strip() == "```":
                break
            body.append(inner[indent:])
        blocks["readme-" + match.group(1)] = ("\n".join(body) + "\n", False)
    # A marker inside a line names the code span that follows it; a line
    # end in the span is a blank, as Markdown shows it.
    for match in re.finditer(r"<!-- example: (\S+) -->\s*`([^`]*)`", text):
        if "readme-" + match.group(1) in blocks:
            continue
        span = re.sub(r"\n *", " ", match.group(2))
        blocks["readme-" + match.group(1)] = (span + "\n", False)
    return blocks


ROFF = [(r"\*(Pr", "$"), (r"\*(Fu", "fitness_update"), (r"\*(Ty", "cat"),
        (r"\*Q", "'"),
        (r"\*(Ef", ""), (r"\-", "-"), (r"\&", ""), (r"\['a]", "\u00e1"),
        (r"\(dq", '"'), (r"\e", "\\"), (r"\ ", " ")]


def unroff(line):
    out = ""
    i = 0
    while i < len(line):
        for escape, text in ROFF:
            if line.startswith(escape, i):
                out += text
                i += len(escape)
                break
        else:
            assert line[i] != "\\", "unknown roff escape in " + line
            out += line[i]
            i += 1
    return out


def marked_manual():
    """The manual's marked blocks: name -> text."""
    blocks = {}
    lines = open(os.path.join(SOURCE, "doc", "fitness_update.1"),
                 encoding="utf-8").read().split("\n")
    for number, line in enumerate(lines):
        match = re.fullmatch(r'\.\\" example: (\S+)', line)
        if not match:
            continue
        if lines[number + 1] != ".EX":
            text = []
            for inner in lines[number + 1:]:
                if inner.startswith("."):
                    break
                text.append(unroff(inner))
            quoted = re.search(r'"(.*?)"(?=[.,;)]*(?: |$))', " ".join(text))
            assert quoted, "fitness_update.1:%d: no quote after it" % (
                number + 1)
            blocks["man-" + match.group(1)] = (quoted.group(1) + "\n", False)
            continue
        body = []
        for inner in lines[number + 2:]:
            if inner == ".EE":
                break
            # A line said in Windows' words: the page as POSIX renders it.
            if inner.startswith(".ie \\nW "):
                continue
            if inner.startswith(".el "):
                inner = inner[len(".el "):]
            body.append(unroff(inner))
        blocks["man-" + match.group(1)] = ("\n".join(body) + "\n", True)
    return blocks


def pattern(text, wrapped):
    """The regular expression that the program's output must match."""
    out = ""
    for line in text.split("\n")[:-1]:
        if line == "...":
            out += r"(?:[^\n]*\n)*?"
            continue
        for char in line:
            out += re.escape(char)
        out += "[\n ]" if wrapped else "\n"
    return out


def environment(folder):
    return dict(os.environ, PATH=os.path.dirname(PROGRAM) + ":" +
                os.environ.get("PATH", "/usr/bin:/bin"), TZ="UTC0",
                LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=folder)


def settle(fd, shown):
    """Reads the terminal until the program waits at a prompt: nothing
    more for a while, and the last line left open. False once it ended."""
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.3)
        if not ready:
            if shown and not shown[-1].endswith(b"\n"):
                return True
            continue
        try:
            data = os.read(fd, 4096)
        except OSError:
            return False
        if not data:
            return False
        shown.append(data)
    return True


def run(folder, command, typed, stream):
    """Runs one command by sh in folder: what it printed on stream, bytes.
    With typed lines, in a pseudo-terminal (standard error too)."""
    if typed is not None:
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.chdir(folder)
                os.execve("/bin/sh", ["sh", "-c", command],
                          environment(folder))
            finally:
                os._exit(127)
        shown = []
        settle(fd, shown)
        for line in typed:
            os.write(fd, line.encode() + b"\n")
            if not settle(fd, shown):
                break
        else:
            os.write(fd, b"\x04")
            settle(fd, shown)
        os.waitpid(pid, 0)
        os.close(fd)
        return b"".join(shown).replace(b"\r\n", b"\n")
    redirect = {"out": " 2>/dev/null", "err": " 2>&1 >/dev/null",
                "both": " 2>&1"}[stream]
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        try:
            os.chdir(folder)
            os.dup2(write_end, 1)
            null = os.open("/dev/null", os.O_RDONLY)
            os.dup2(null, 0)
            os.execve("/bin/sh", ["sh", "-c", "(" + command + ")" + redirect],
                      environment(folder))
        finally:
            os._exit(127)
    os.close(write_end)
    shown = []
    while True:
        data = os.read(read_end, 65536)
        if not data:
            break
        shown.append(data)
    os.close(read_end)
    os.waitpid(pid, 0)
    return b"".join(shown)


def output(case, text):
    """Sets up case's folder, runs it and gives what it printed."""
    scratch = tempfile.mkdtemp(prefix="doc_examples_")
    try:
        folder = os.path.join(scratch, case.get("folder", "class"))
        os.makedirs(folder)
        for name, data in case.get("files", {}).items():
            with open(os.path.join(folder, name), "wb") as file:
                file.write(data)
        for name, target in case.get("links", {}).items():
            os.symlink(target, os.path.join(folder, name))
        for name in case.get("dirs", []):
            os.mkdir(os.path.join(folder, name))
        for name, when in case.get("mtimes", {}).items():
            os.utime(os.path.join(folder, name), (at(when), at(when)))
        typed = case.get("typed", {})
        shown = b""
        commands = [line[2:] for line in text.split("\n")
                    if line.startswith("$ ")]
        if commands:
            for command in commands:
                shown += b"$ " + command.encode() + b"\n"
                shown += run(folder, command, typed.get(command), "both")
        else:
            for command in case["commands"]:
                printed = run(folder, command, typed.get(command),
                              case.get("stream", "err"))
                if case.get("stream", "err") == "err":
                    printed = printed.lstrip(b"\n")
                shown += printed
        shown = shown.decode("utf-8", "backslashreplace").replace(scratch, "")
        if "select" in case:
            shown = "".join(line + "\n" for line in shown.split("\n")
                            if re.search(case["select"], line))
        return shown
    finally:
        shutil.rmtree(scratch)


def main():
    blocks = marked_readme()
    blocks.update(marked_manual())
    failures = 0
    names = set()
    for case in CASES:
        name = case["name"]
        names.add(name)
        if name not in blocks:
            print("FAIL %s: no block is marked so" % name)
            failures += 1
            continue
        text, wrapped = blocks[name]
        shown = output(case, text)
        if case.get("part"):
            held = text[:-1] in shown
        elif case.get("head"):
            held = re.match(pattern(text, wrapped), shown)
        else:
            held = re.fullmatch(pattern(text, wrapped), shown)
        if held:
            print("ok   %s" % name)
        else:
            print("FAIL %s\n--- the document:\n%s--- the program:\n%s---" %
                  (name, text, shown))
            failures += 1
    for name in sorted(set(blocks) - names):
        print("FAIL %s: a marked block with no row in CASES" % name)
        failures += 1
    print("%d examples, %d failed" % (len(CASES), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
