#!/usr/bin/env python3
"""fitness_update at a terminal: the program in a pseudo-terminal, each
answer typed once its prompt shows, the transcript (what the terminal
shows, its echo of the keys included) and the files compared with literal
expectations.

Usage: terminal_test.py FITNESS_UPDATE
"""

import os
import pty
import select
import shutil
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
TIMEOUT = 20

ROSTER = (b"2\n"
          b"Alice Tan                F1.6  15\n"
          b"Bob Lim                  M12.5007\n")
ALICE = b"Alice Tan                F1.6  1512:30  25\n"
BOB = b"Bob Lim                  M12.507 10:058 30\n"
ONE_SAVED = b"2\n" + ALICE
LAST_WEEK = b"2\nlast week's results\n"

START = "after decclaration\\ \n"
# When stud_rec.dat was last written: Fri 11 Dec 2026 14:05 in UTC, the
# program's time zone here.
LAST_FRIDAY = 1796997900
OFFER = ("stud_rec.dat holds 1 of 2 students of an unfinished run (written "
         "Fri 11 Dec 2026 14:05).\n"
         "Press Enter to go on from student 2, or type N and Enter to start "
         "the class again (the 1 stays kept): ")
NEW_WEEK = ("stud_rec.dat holds the whole class (2 students, written Fri 11 "
            "Dec 2026 14:05).\n"
            "Press Enter to start a new week (those results are kept and "
            "--history lists them), or Ctrl-C to stop: ")
ALICE_ECHO = "\nStudent: Alice Tan                 (F)\n"
BOB_ECHO = "\nStudent: Bob Lim                   (M)\n"
RUN_TIME_F = "2.4Km road run time in MM:SS (min ses forMAT) "
RUN_TIME_M = "Enter 2.4Km Run time in MM:SS (min sec format) "
CHIN_UPS = "Enter no of chinups in  1 minute : "
SIT_UPS = "Enter no of situps in  1 minute :"
BOB_TURN = [(RUN_TIME_M, "10:05\n"), (CHIN_UPS, "8\n"), (SIT_UPS, "30\n")]
BOB_SHOWN = BOB_ECHO + RUN_TIME_M + "10:05\n" + CHIN_UPS + "8\n" + SIT_UPS + "30\n"
ALICE_TURN = [(RUN_TIME_F, "12:30\n"), (SIT_UPS, "25\n")]
ALICE_SHOWN = ALICE_ECHO + RUN_TIME_F + "12:30\n" + SIT_UPS + "25\n"


def run(folder, steps):
    """Runs the program in `folder` at a pseudo-terminal; for each (prompt,
    keys) step waits until the terminal shows `prompt`, then types `keys`
    ("\\x04" ends the input). Returns the status and the transcript."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(folder)
        os.environ["LC_ALL"] = "C"
        os.environ["TZ"] = "UTC"
        os.execv(PROGRAM, [PROGRAM])
    shown = b""
    deadline = time.time() + TIMEOUT

    def read(seconds):
        nonlocal shown
        ready, _, _ = select.select([fd], [], [], seconds)
        if not ready:
            return False
        try:
            data = os.read(fd, 4096)
        except OSError:
            return False
        shown += data
        return bool(data)

    for prompt, keys in steps:
        while not shown.replace(b"\r\n", b"\n").decode("latin-1").endswith(
                prompt):
            if time.time() > deadline:
                os.kill(pid, 9)
                os.waitpid(pid, 0)
                raise AssertionError("no %r; the terminal shows %r" %
                                     (prompt, shown))
            read(0.1)
        os.write(fd, keys.encode("latin-1"))
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        if time.time() > deadline:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            raise AssertionError("the program did not end: %r" % shown)
        read(0.1)
    while read(0.1):
        pass
    os.close(fd)
    text = shown.replace(b"\r\n", b"\n").decode("latin-1")
    return os.waitstatus_to_exitcode(status), text.replace("^D\b\b", "")


CASES = [
    # (name, stud_rec.dat before, steps, status, transcript,
    #  stud_rec.dat after, stud_rec.dat~ after)
    ("Enter goes on as --resume does, and ends as one run", ONE_SAVED,
     [(OFFER, "\n")] + BOB_TURN, 0,
     START + OFFER + "\n"
     "Going on from student 2 of 2; 1 is saved in stud_rec.dat.\n" +
     BOB_SHOWN + "\n2 students saved in stud_rec.dat.\n",
     ONE_SAVED + BOB, LAST_WEEK),
    ("N starts the class again, the unfinished file kept", ONE_SAVED,
     [(OFFER, "n\n")] + ALICE_TURN + BOB_TURN, 0,
     START + OFFER + "n\n" + ALICE_SHOWN + BOB_SHOWN +
     "\n2 students saved in stud_rec.dat; the results it held before are in "
     "stud_rec.dat~, and what stud_rec.dat~ held in stud_rec.dat.~1~.\n",
     ONE_SAVED + BOB, ONE_SAVED),
    ("the input ending at the offer changes nothing", ONE_SAVED,
     [(OFFER, "\x04")], 1,
     START + OFFER + "\n"
     "fitness_update: the answers ended before any student was "
     "asked; stud_rec.dat was not changed\n",
     ONE_SAVED, LAST_WEEK),
    # Over the whole class the run asks first; Enter starts a new week.
    ("no offer over a complete file, but a question", ONE_SAVED + BOB,
     [(NEW_WEEK, "\n")] + ALICE_TURN + BOB_TURN, 0,
     START + NEW_WEEK + "\n" + ALICE_SHOWN + BOB_SHOWN +
     "\n2 students saved in stud_rec.dat; the results it held before are in "
     "stud_rec.dat~, and what stud_rec.dat~ held in stud_rec.dat.~1~.\n",
     ONE_SAVED + BOB, ONE_SAVED + BOB),
    ("Ctrl-C at the question changes nothing", ONE_SAVED + BOB,
     [(NEW_WEEK, "\x03")], -2,
     START + NEW_WEEK + "^C\n"
     "fitness_update: interrupted before any student was asked; "
     "stud_rec.dat was not changed\n",
     ONE_SAVED + BOB, LAST_WEEK),
    ("the input ending at the question changes nothing", ONE_SAVED + BOB,
     [(NEW_WEEK, "\x04")], 1,
     START + NEW_WEEK + "\n"
     "fitness_update: the answers ended before any student was "
     "asked; stud_rec.dat was not changed\n",
     ONE_SAVED + BOB, LAST_WEEK),
]

# A roster with a likely mistake, asked about before the first student.
MISTAKEN_ROSTER = (b"2\n"
                   b"Alice Tan                F1.6  15\n"
                   b"Bob Lim                  X12.5007\n")
ROSTER_QUESTION = ("Press Enter to go on with this roster, or Ctrl-C to stop "
                   "and mend store.dat: ")
ROSTER_FINDING = ("fitness_update: store.dat: line 3: student 2: sex \"X\" is "
                  "neither M nor F; it is taken as female\n")
# In a folder without results: (name, steps, status, transcript); the folder
# holds store.dat alone afterwards.
NO_RESULTS_CASES = [
    ("Ctrl-C at the roster's question leaves no stud_rec.dat",
     [(ROSTER_QUESTION, "\x03")], -2,
     START + ROSTER_FINDING + ROSTER_QUESTION + "^C\n"
     "fitness_update: interrupted before any student was asked; "
     "stud_rec.dat was not changed\n"),
    ("the input ending at the roster's question leaves no stud_rec.dat",
     [(ROSTER_QUESTION, "\x04")], 1,
     START + ROSTER_FINDING + ROSTER_QUESTION + "\n"
     "fitness_update: the answers ended before any student was "
     "asked; stud_rec.dat was not changed\n"),
]


def no_results_cases():
    failures = 0
    for name, steps, status, transcript in NO_RESULTS_CASES:
        folder = tempfile.mkdtemp(prefix="fitness_update-terminal-")
        try:
            with open(os.path.join(folder, "store.dat"), "wb") as out:
                out.write(MISTAKEN_ROSTER)
            problems = []
            try:
                got_status, got = run(folder, steps)
            except AssertionError as failure:
                print("FAIL %s: %s" % (name, failure))
                failures += 1
                continue
            if got_status != status:
                problems.append("status %d, expected %d" % (got_status, status))
            if got != transcript:
                problems.append("the terminal shows:\n%r\nexpected:\n%r" %
                                (got, transcript))
            names = sorted(os.listdir(folder))
            if names != ["store.dat"]:
                problems.append("the folder holds %r" % names)
            if problems:
                print("FAIL %s: %s" % (name, "\n".join(problems)))
                failures += 1
            else:
                print("ok   %s" % name)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return failures


def main():
    failures = 0
    for name, before, steps, status, transcript, after, kept in CASES:
        folder = tempfile.mkdtemp(prefix="fitness_update-terminal-")
        try:
            for file, data in [("store.dat", ROSTER), ("stud_rec.dat", before),
                               ("stud_rec.dat~", LAST_WEEK)]:
                with open(os.path.join(folder, file), "wb") as out:
                    out.write(data)
            os.utime(os.path.join(folder, "stud_rec.dat"),
                     (LAST_FRIDAY, LAST_FRIDAY))
            problems = []
            try:
                got_status, got = run(folder, steps)
            except AssertionError as failure:
                print("FAIL %s: %s" % (name, failure))
                failures += 1
                continue
            if got_status != status:
                problems.append("status %d, expected %d" % (got_status, status))
            if got != transcript:
                problems.append("the terminal shows:\n%r\nexpected:\n%r" %
                                (got, transcript))
            for file, expected in [("stud_rec.dat", after),
                                   ("stud_rec.dat~", kept)]:
                with open(os.path.join(folder, file), "rb") as saved:
                    data = saved.read()
                if data != expected:
                    problems.append("%s holds %r, expected %r" %
                                    (file, data, expected))
            # A run that kept no copy leaves no other file behind; one that
            # changed nothing did not write stud_rec.dat either.
            names = sorted(os.listdir(folder))
            if kept == LAST_WEEK and names != sorted(
                    ["store.dat", "stud_rec.dat", "stud_rec.dat~"]):
                problems.append("the folder holds %r" % names)
            written = os.stat(os.path.join(folder, "stud_rec.dat")).st_mtime
            if (kept == LAST_WEEK and after == before and
                    written != LAST_FRIDAY):
                problems.append("stud_rec.dat was written at %r" % written)
            if problems:
                print("FAIL %s: %s" % (name, "\n".join(problems)))
                failures += 1
            else:
                print("ok   %s" % name)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    failures += no_results_cases()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
