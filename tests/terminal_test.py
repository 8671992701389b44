#!/usr/bin/env python3
"""fitness_update at a POSIX terminal: the program in a pseudo-terminal, as
a teacher types at it, and the same answers from a pipe.

Usage: terminal_test.py FITNESS_UPDATE

At the terminal a slip is named on standard error once its answer is
taken, an Enter alone at a count prompt shows the prompt again, and a
Windows-1252 name shows as UTF-8 when the locale is UTF-8; from a pipe the
dialogue and stud_rec.dat stay byte for byte what they always were.
"""

import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAM = os.path.abspath(sys.argv[1])
TIMEOUT = 30

ROSTER = (b"2\n"
          b"Jos\xe9 Ansi                M1.6  15\n"
          b"Alice Tan                F1.6  15\n")
START = b"after decclaration\\ \r\n"
ECHO_UTF8 = b"\r\nStudent: Jos\xc3\xa9 Ansi                 (M)\r\n"
ECHO_BYTES = b"\nStudent: Jos\xe9 Ansi                 (M)\n"
RUN_M = b"Enter 2.4Km Run time in MM:SS (min sec format) "
CHIN = b"Enter no of chinups in  1 minute : "
SIT = b"Enter no of situps in  1 minute :"
RUN_F = b"2.4Km road run time in MM:SS (min ses forMAT) "
ALICE = b"\r\nStudent: Alice Tan                 (F)\r\n"


# How the questions end, as a terminal shows them.
PROMPT_ENDS = (b"format) ", b"forMAT) ", b"minute : ", b"minute :")


def at_terminal(folder, lines, locale):
    """Runs the program with a pseudo-terminal for its standard input,
    output and error, typing each line once the output has settled.
    Returns the status and all that the terminal showed."""
    environment = dict(os.environ, LANG=locale, LC_ALL=locale)
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(folder)
            os.execve(PROGRAM, [PROGRAM], environment)
        finally:
            os._exit(127)
    shown = b""

    def settle(prompt=False):
        """Reads until the output has been quiet a while and, with
        `prompt`, ends with a question: a slow start (a loaded machine, a
        sanitizer) is waited for rather than typed ahead of."""
        nonlocal shown
        deadline = time.time() + TIMEOUT
        while time.time() < deadline:
            ready, _, _ = select.select([fd], [], [], 0.3)
            if not ready:
                if not prompt or shown.endswith(PROMPT_ENDS):
                    return True
                continue
            try:
                data = os.read(fd, 4096)
            except OSError:
                return False
            if not data:
                return False
            shown += data
        return True

    settle(prompt=True)
    for number, line in enumerate(lines, 1):
        os.write(fd, line + b"\n")
        if not settle(prompt=number < len(lines)):
            break
    os.write(fd, b"\x04")
    settle()
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    return os.waitstatus_to_exitcode(status), shown


def slip(text):
    return b"fitness_update: " + text + b"\r\n"


# The closing line of a run at a terminal.
SAVED = b"\r\n2 students saved in stud_rec.dat.\r\n"

CASES = [
    # A clean run: no slip line, the Windows-1252 name in UTF-8.
    ("a clean run", [b"12:30", b"8", b"30", b"13:00", b"25"], "C.UTF-8",
     START + ECHO_UTF8 + RUN_M + b"12:30\r\n" + CHIN + b"8\r\n" + SIT +
     b"30\r\n" + ALICE + RUN_F + b"13:00\r\n" + SIT + b"25\r\n" + SAVED),
    # Slips, each named after its answer; an Enter alone at a count prompt
    # shows the prompt again; a name's bytes unchanged in a locale that is
    # not UTF-8.
    ("slips", [b"12.30", b"", b"1 2", b"", b"150"], "C",
     START + ECHO_BYTES.replace(b"\n", b"\r\n") + RUN_M + b"12.30\r\n" +
     slip(b'run time "12.30" is not MM:SS; saved as typed '
          b"(fitness_update --redo 1 corrects it)") +
     CHIN + b"\r\n" + CHIN + b"1 2\r\n" +
     slip(b"chin-ups 1 and a second number were typed on one line; 1 is "
          b"saved as the chin-ups and the second answers the next question "
          b"(fitness_update --redo 1 corrects it)") +
     SIT + ALICE + RUN_F + b"\r\n" +
     slip(b'run time "" is not MM:SS; saved as typed '
          b"(fitness_update --redo 2 corrects it)") +
     SIT + b"150\r\n" +
     slip(b"sit-ups 150 is wider than 2 columns and moves the fields after "
          b"it; saved as typed (fitness_update --redo 2 corrects it)") +
     SAVED),
    # The rest of a typed line answers the next question: a slip in it is
    # named on a line of its own, not on that prompt's line. A count below 0
    # is named as a slip.
    ("a slip in the rest of a line", [b"12:30", b"-5 150", b"13:00", b"25"],
     "C.UTF-8",
     START + ECHO_UTF8 + RUN_M + b"12:30\r\n" + CHIN + b"-5 150\r\n" +
     slip(b"chin-ups -5 is below 0 (a minus typed by mistake?); saved as "
          b"typed (fitness_update --redo 1 corrects it)") +
     SIT + b"\r\n" +
     slip(b"sit-ups 150 is wider than 2 columns and moves the fields after "
          b"it; saved as typed (fitness_update --redo 1 corrects it)") +
     ALICE + RUN_F + b"13:00\r\n" + SIT + b"25\r\n" + SAVED),
]

RESULTS = {
    "a clean run": (b"2\nJos\xe9 Ansi                M1.60 1512:308 30\n"
                    b"Alice Tan                F1.60 1513:00  25\n"),
    "slips": (b"2\nJos\xe9 Ansi                M1.60 1512.301 2 \n"
              b"Alice Tan                F1.60 15       150\n"),
    "a slip in the rest of a line": (
        b"2\nJos\xe9 Ansi                M1.60 1512:30-5150\n"
        b"Alice Tan                F1.60 1513:00  25\n"),
}


def main():
    failures = 0
    for name, lines, locale, expected in CASES:
        folder = tempfile.mkdtemp(prefix="fitness_update-terminal-")
        try:
            with open(os.path.join(folder, "store.dat"), "wb") as roster:
                roster.write(ROSTER)
            status, shown = at_terminal(folder, lines, locale)
            problems = []
            if status != 0:
                problems.append("status %d, expected 0" % status)
            if shown != expected:
                problems.append("the terminal shows\n%r\nexpected\n%r" %
                                (shown, expected))
            with open(os.path.join(folder, "stud_rec.dat"), "rb") as f:
                saved = f.read()
            if saved != RESULTS[name]:
                problems.append("stud_rec.dat holds %r, expected %r" %
                                (saved, RESULTS[name]))
            # The same answers from a pipe: no slip named, the name's bytes
            # as they stand, the same stud_rec.dat.
            os.remove(os.path.join(folder, "stud_rec.dat"))
            piped = subprocess.run(
                [PROGRAM], cwd=folder, capture_output=True,
                input=b"".join(line + b"\n" for line in lines),
                env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"),
                timeout=TIMEOUT)
            if piped.stderr != b"":
                problems.append("piped, standard error holds %r" %
                                piped.stderr)
            if ECHO_BYTES not in piped.stdout:
                problems.append("piped, the name is not as it stands: %r" %
                                piped.stdout)
            with open(os.path.join(folder, "stud_rec.dat"), "rb") as f:
                if f.read() != RESULTS[name]:
                    problems.append("piped, stud_rec.dat differs")
            if problems:
                print("FAIL %s: %s" % (name, "\n".join(problems)))
                failures += 1
            else:
                print("ok   %s" % name)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
