#!/usr/bin/env python3
"""fitness_update.exe at a console: wine in a pseudo-terminal, as a teacher
types at it.

Usage: windows_console_test.py FITNESS_UPDATE_EXE WINE_RUN

Each case starts the program in a scratch folder holding a store.dat, types
its keys one at a time once the screen shows what it waits for, and compares
the screen (wine draws it with cursor movements; a small screen model turns
them back into lines) and the exit status with literal expectations. The
program is alone on its console, so a run that ends by itself asks for
Enter before its window closes.
"""

import os
import pty
import re
import select
import shutil
import struct
import sys
import tempfile
import termios
import time
import fcntl

EXE, WINE_RUN = (os.path.abspath(path) for path in sys.argv[1:3])
CLOSING_PROMPT = "Press Enter to close this window."
STATUS_CONTROL_C_EXIT = 0xC000013A
TIMEOUT = 30

# Two students: the first name in UTF-8, the second in Windows-1252.
ROSTER = (b"2\r\n"
          b"Jos\xc3\xa9 Utf                F1.6  15\r\n"
          b"Jos\xe9 Ansi                M1.6  15\r\n")


class Screen:
    """What a terminal shows for the bytes wine writes: printable text, CR,
    LF, cursor forward (CSI n C), erase to the line end (CSI K); other
    sequences (the cursor shown and hidden) change nothing that is read."""

    def __init__(self):
        self.lines = [[]]
        self.row = 0
        self.col = 0

    def feed(self, text):
        for match in re.finditer(r"\x1b\[([0-9;?]*)([A-Za-z])|\x1b.|.",
                                 text, re.S):
            if match.group(2):
                self._csi(match.group(1), match.group(2))
            else:
                self._char(match.group(0))

    def _csi(self, parameters, final):
        count = int(parameters) if parameters.isdigit() else 1
        line = self.lines[self.row]
        if final == "C":
            self.col += count
        elif final == "K":
            del line[self.col:]
        elif final == "H":
            numbers = [int(n) if n else 1 for n in parameters.split(";")]
            numbers += [1] * (2 - len(numbers))
            self.row, self.col = numbers[0] - 1, numbers[1] - 1
            while len(self.lines) <= self.row:
                self.lines.append([])

    def _char(self, char):
        if char == "\r":
            self.col = 0
        elif char == "\n":
            self.row += 1
            if self.row == len(self.lines):
                self.lines.append([])
        elif char >= " ":
            line = self.lines[self.row]
            while len(line) < self.col:
                line.append(" ")
            if self.col < len(line):
                line[self.col] = char
            else:
                line.append(char)
            self.col += 1

    def text(self):
        return "\n".join("".join(line).rstrip() for line in self.lines).rstrip(
            "\n") + "\n"


class Console:
    """The program under wine with a pseudo-terminal for its console."""

    def __init__(self, folder):
        environment = dict(os.environ, WINEDEBUG="-all", LANG="C.UTF-8",
                           LC_ALL="C.UTF-8")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                self._start(folder, environment)
            finally:
                os._exit(127)
        self.raw = b""
        self.status = None

    @staticmethod
    def _start(folder, environment):
        # A Windows console has no job control: Ctrl-Z is a character.
        attributes = termios.tcgetattr(0)
        attributes[6][termios.VSUSP] = b"\0"
        # The keys reach wine as they are typed, and only wine echoes them.
        attributes[3] &= ~(termios.ECHO | termios.ICANON)
        termios.tcsetattr(0, termios.TCSANOW, attributes)
        # Wide enough that no line wraps.
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 200, 0, 0))
        os.chdir(folder)
        os.execve(WINE_RUN, [WINE_RUN, EXE], environment)

    def screen(self):
        screen = Screen()
        screen.feed(self.raw.decode("utf-8", "replace"))
        return screen.text()

    def _read(self, seconds):
        ready, _, _ = select.select([self.fd], [], [], seconds)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 4096)
        except OSError:
            data = b""
        self.raw += data
        return bool(data)

    def wait_for(self, text):
        text = text.rstrip()  # the screen shows no blank at a line's end
        deadline = time.time() + TIMEOUT
        while text not in self.screen():
            if time.time() > deadline or not self._read(0.2):
                raise AssertionError(
                    "the screen never showed %r; it shows:\n%s" %
                    (text, self.screen()))

    def type(self, keys):
        """Types each key once the one before shows: wine loses a key that
        comes while it still draws the last."""
        for key in keys:
            before = self.raw
            os.write(self.fd, key.encode("latin-1"))
            deadline = time.time() + 5
            while self.raw == before and time.time() < deadline:
                self._read(0.05)
            time.sleep(0.05)

    def finish(self):
        deadline = time.time() + TIMEOUT
        while True:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                break
            if time.time() > deadline:
                os.kill(self.pid, 9)
                os.waitpid(self.pid, 0)
                raise AssertionError("the program did not end; the screen:\n" +
                                     self.screen())
            self._read(0.1)
        while self._read(0.1):
            pass
        os.close(self.fd)
        # wine gives the low 8 bits of the Windows exit code.
        self.status = os.waitstatus_to_exitcode(status)
        return self.status


START = "after decclaration\\\n"
UTF_STUDENT = "\nStudent: José Utf                 (F)\n"
ANSI_STUDENT = "\nStudent: José Ansi                 (M)\n"
RUN_TIME_F = "2.4Km road run time in MM:SS (min ses forMAT) "
SIT_UPS = "Enter no of situps in  1 minute :"
CHIN_UPS = "Enter no of chinups in  1 minute : "
RUN_TIME_M = "Enter 2.4Km Run time in MM:SS (min sec format) "


def closing(after):
    """The screen of a run that ends by itself: its lines, then the closing
    prompt."""
    return after + CLOSING_PROMPT + "\n"


def answer_enter(console):
    """Answers the closing prompt."""
    console.wait_for(CLOSING_PROMPT)
    console.type("\r")


def case_names_show_as_letters(console):
    for prompt, answer in [(RUN_TIME_F, "12:30"), (SIT_UPS, "20"),
                           (RUN_TIME_M, "10:05"), (CHIN_UPS, "8"),
                           (CHIN_UPS + "8\n" + SIT_UPS, "30")]:
        console.wait_for(prompt)
        console.type(answer + "\r")
    answer_enter(console)
    return console.finish(), console.screen()


def case_ctrl_z_ends_the_input(console):
    console.wait_for(RUN_TIME_F)
    console.type("\x1a\r")
    answer_enter(console)
    return console.finish(), console.screen()


def case_ctrl_c_interrupts(console):
    console.wait_for(RUN_TIME_F)
    console.type("12")
    time.sleep(0.3)
    console.type("\x03")
    console.wait_for("interrupted")
    return console.finish(), console.screen()


CASES = [
    # A whole run: both spellings of é show as é on the screen, while
    # stud_rec.dat keeps the roster's bytes (its male line is checked up to
    # the sex, its columns are tested elsewhere).
    ("names show as letters", case_names_show_as_letters, 0,
     closing(START + UTF_STUDENT + RUN_TIME_F + "12:30\n" + SIT_UPS + "20\n" +
             ANSI_STUDENT + RUN_TIME_M + "10:05\n" + CHIN_UPS + "8\n" +
             SIT_UPS + "30\n"),
     b"2\r\n"
     b"Jos\xc3\xa9 Utf                F1.6  1512:30  20\r\n"
     b"Jos\xe9 Ansi                M", "begins"),
    # Ctrl-Z, then Enter, on a line of its own at the first prompt; the stop
    # line begins with a line end of its own, for the prompt it cuts short.
    ("Ctrl-Z then Enter ends the input", case_ctrl_z_ends_the_input, 1,
     closing(START + UTF_STUDENT + RUN_TIME_F + "^Z\n\n" +
             "fitness_update: standard input: input ended before student 1 of"
             " 2 was complete; 0 students saved in stud_rec.dat\n"),
     b"2\r\n", "exactly"),
    # Ctrl-C with an answer half typed ends the program at once, with no
    # prompt to close the window.
    ("Ctrl-C interrupts", case_ctrl_c_interrupts, STATUS_CONTROL_C_EXIT & 0xFF,
     START + UTF_STUDENT + RUN_TIME_F + "12\n"
     "fitness_update: interrupted before student 1 of 2 was complete;"
     " 0 students saved in stud_rec.dat\n",
     b"2\r\n", "exactly"),
]


def main():
    failures = 0
    for (name, run, expected_status, expected_screen, expected_results,
         how) in CASES:
        folder = tempfile.mkdtemp(prefix="fitness_update-console-")
        try:
            with open(os.path.join(folder, "store.dat"), "wb") as roster:
                roster.write(ROSTER)
            console = Console(folder)
            try:
                status, screen = run(console)
            except AssertionError as failure:
                print("FAIL %s: %s" % (name, failure))
                failures += 1
                continue
            problems = []
            if status != expected_status:
                problems.append("status %d, expected %d" %
                                (status, expected_status))
            if screen != expected_screen:
                problems.append("the screen shows:\n%s\nexpected:\n%s" %
                                (screen, expected_screen))
            with open(os.path.join(folder, "stud_rec.dat"), "rb") as results:
                saved = results.read()
            if (saved != expected_results if how == "exactly" else
                    not saved.startswith(expected_results)):
                problems.append("stud_rec.dat holds %r, expected it %s %r" %
                                (saved, how, expected_results))
            if problems:
                print("FAIL %s: %s" % (name, "\n".join(problems)))
                print("raw output: %r" % console.raw)
                failures += 1
            else:
                print("ok   %s" % name)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
