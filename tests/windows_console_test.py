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
TIMEOUT = 60  # wine starts slowly on a loaded machine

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

    def __init__(self, folder, arguments=(), columns=400):
        environment = dict(os.environ, WINEDEBUG="-all", LANG="C.UTF-8",
                           LC_ALL="C.UTF-8", TZ="UTC")
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                self._start(folder, environment, arguments, columns)
            finally:
                os._exit(127)
        self.raw = b""
        self.status = None

    @staticmethod
    def _start(folder, environment, arguments, columns):
        # A Windows console has no job control: Ctrl-Z is a character.
        attributes = termios.tcgetattr(0)
        attributes[6][termios.VSUSP] = b"\0"
        # The keys reach wine as they are typed, and only wine echoes them.
        attributes[3] &= ~(termios.ECHO | termios.ICANON)
        termios.tcsetattr(0, termios.TCSANOW, attributes)
        # Wide enough that no line wraps, unless a case asks for less.
        fcntl.ioctl(0, termios.TIOCSWINSZ,
                    struct.pack("HHHH", 50, columns, 0, 0))
        os.chdir(folder)
        os.execve(WINE_RUN, [WINE_RUN, EXE] + list(arguments), environment)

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

    def type_bytes(self, keys):
        """Types the bytes of one key at once (a letter in UTF-8)."""
        before = self.raw
        os.write(self.fd, keys)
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


def case_letter_o_for_a_zero(console):
    for prompt, answer in [(RUN_TIME_F, "12:30"), (SIT_UPS, "2O")]:
        console.wait_for(prompt)
        console.type(answer + "\r")
    console.wait_for("type it again\n" + SIT_UPS)
    console.type("\x1a\r")
    answer_enter(console)
    return console.finish(), console.screen()


def case_ctrl_z_after_a_student(console):
    for prompt, answer in [(RUN_TIME_F, "12:30"), (SIT_UPS, "20")]:
        console.wait_for(prompt)
        console.type(answer + "\r")
    console.wait_for(RUN_TIME_M)
    console.type("\x1a\r")
    answer_enter(console)
    return console.finish(), console.screen()


def case_stops_at_once(console):
    console.wait_for(CLOSING_PROMPT)
    # wine's console takes a key typed before the program's first read of it
    # as a character of its own (it shows ^J): let the read begin.
    time.sleep(1)
    console.type("\r")
    return console.finish(), console.screen()


def windows_folder(path):
    """A path as the program under wine names it: through drive Z:."""
    return "Z:" + path.replace("/", "\\")


def case_ctrl_c_interrupts(console):
    console.wait_for(RUN_TIME_F)
    console.type("12")
    time.sleep(0.3)
    console.type("\x03")
    console.wait_for("interrupted")
    # wine loses a key typed before the program reads the console.
    time.sleep(1)
    answer_enter(console)
    return console.finish(), console.screen()


def case_offer_to_go_on(console):
    console.wait_for("(the 1 stays kept): ")
    # y goes on as Enter does (an empty line typed first into wine's console
    # through this pseudo-terminal never arrives; Enter is tested at a Linux
    # terminal).
    console.type("y\r")
    for prompt, answer in [(RUN_TIME_M, "10:05"), (CHIN_UPS, "8"),
                           (CHIN_UPS + "8\n" + SIT_UPS, "30")]:
        console.wait_for(prompt)
        console.type(answer + "\r")
    answer_enter(console)
    return console.finish(), console.screen()


SAVED = "2 students saved in stud_rec.dat.\n"
FIRST_SAVED = b"2\r\nJos\xc3\xa9 Utf                F1.6  1512:30  20\r\n"

# Started inside a ZIP (Explorer runs the program in a temporary folder
# named after the ZIP), with no store.dat there.
ZIP_FOLDER = "Temp1_fitness_update.zip"

# Each case: its name, its keys, the status, the screen, stud_rec.dat and
# how it is compared ("exactly" or "begins"). A case that starts in a folder
# of its own with no roster has None for stud_rec.dat (none may be made), a
# function of that folder for the screen, and the folder's name last.
CASES = [
    # A whole run: both spellings of é show as é on the screen, while
    # stud_rec.dat keeps the roster's bytes (its male line is checked up to
    # the sex, its columns are tested elsewhere).
    ("names show as letters", case_names_show_as_letters, 0,
     closing(START + UTF_STUDENT + RUN_TIME_F + "12:30\n" + SIT_UPS + "20\n" +
             ANSI_STUDENT + RUN_TIME_M + "10:05\n" + CHIN_UPS + "8\n" +
             SIT_UPS + "30\n\n2 students saved in stud_rec.dat.\n"),
     b"2\r\n"
     b"Jos\xc3\xa9 Utf                F1.6  1512:30  20\r\n"
     b"Jos\xe9 Ansi                M", "begins"),
    # Ctrl-Z, then Enter, on a line of its own at the first prompt; the stop
    # line begins with a line end of its own, for the prompt it cuts short.
    ("Ctrl-Z then Enter ends the input", case_ctrl_z_ends_the_input, 1,
     closing(START + UTF_STUDENT + RUN_TIME_F + "^Z\n\n" +
             "fitness_update: the answers ended before student 1 of"
             " 2 was complete; 0 students saved in stud_rec.dat\n"),
     b"2\r\n", "exactly"),
    # Ctrl-C with an answer half typed ends the program, its stop line left
    # on the screen until Enter closes the window.
    ("Ctrl-C interrupts", case_ctrl_c_interrupts, STATUS_CONTROL_C_EXIT & 0xFF,
     closing(START + UTF_STUDENT + RUN_TIME_F + "12\n"
             "fitness_update: interrupted before student 1 of 2 was complete;"
             " 0 students saved in stud_rec.dat\n"),
     b"2\r\n", "exactly"),
    # A start over an unfinished run offers to go on; Enter goes on as
    # --resume does, and the end says where the results are.
    ("the offer to go on", case_offer_to_go_on, 0,
     closing(START + "stud_rec.dat holds 1 of 2 students of an unfinished run"
             " (written Fri 11 Dec 2026 14:05).\n"
             "Press Enter to go on from student 2, or type N and Enter to "
             "start the class again (the 1 stays kept): y\n"
             "Going on from student 2 of 2; 1 is saved in stud_rec.dat.\n" +
             ANSI_STUDENT + RUN_TIME_M + "10:05\n" + CHIN_UPS + "8\n" +
             SIT_UPS + "30\n\n2 students saved in stud_rec.dat.\n"),
     FIRST_SAVED + b"Jos\xe9 Ansi                M", "begins", FIRST_SAVED),
    # A count with a letter O for a zero: the likely slip is named, the
    # question asked again.
    ("a letter O for a zero", case_letter_o_for_a_zero, 1,
     closing(START + UTF_STUDENT + RUN_TIME_F + "12:30\n" + SIT_UPS + "2O\n" +
             "fitness_update: \"2O\" is not a whole number (a letter O for a "
             "zero?); type it again\n" + SIT_UPS + "^Z\n\n" +
             "fitness_update: the answers ended before student 1 of"
             " 2 was complete; 0 students saved in stud_rec.dat\n"),
     b"2\r\n", "exactly"),
    # Stopped after a student, in a window of its own: starting the program
    # again offers to go on.
    ("advice in a window of its own", case_ctrl_z_after_a_student, 1,
     closing(START + UTF_STUDENT + RUN_TIME_F + "12:30\n" + SIT_UPS + "20\n" +
             ANSI_STUDENT + RUN_TIME_M + "^Z\n\n" +
             "fitness_update: the answers ended before student 2 of 2 was "
             "complete; 1 student saved in stud_rec.dat; start "
             "fitness_update.exe again to go on from student 2\n"),
     b"2\r\nJos\xc3\xa9 Utf                F1.6  1512:30  20\r\n", "exactly"),
    # No store.dat inside a ZIP's temporary folder: extract the ZIP first.
    ("no store.dat inside a ZIP", case_stops_at_once, 66,
     lambda folder: closing(
         START + "fitness_update: no store.dat in " + windows_folder(folder) +
         "; this is a ZIP's temporary folder: extract the ZIP first "
         "(right-click it, Extract All), then start the program in the class "
         "folder that holds store.dat\n"),
     None, ZIP_FOLDER),
]


def case_ctrl_z_inside_an_answer(console):
    console.wait_for(RUN_TIME_F)
    console.type("12:30\r")
    console.wait_for(SIT_UPS)
    console.type("20\x1a\r")
    answer_enter(console)
    return console.finish(), console.screen()


def case_accented_run_times(console):
    for prompt, answer in [(RUN_TIME_F, "9:58\u00e9"), (SIT_UPS, "20"),
                           (RUN_TIME_M, "9:58\u00e9"), (CHIN_UPS, "8"),
                           (CHIN_UPS + "8\n" + SIT_UPS, "30")]:
        console.wait_for(prompt)
        for letter in answer:
            console.type_bytes(letter.encode("utf-8"))
        console.type("\r")
    answer_enter(console)
    return console.finish(), console.screen()


def case_slips(console):
    for prompt, answer in [(RUN_TIME_F, "12.30"), (SIT_UPS, ""),
                           (SIT_UPS + "\n" + SIT_UPS, "150"),
                           (RUN_TIME_M, "10:05"), (CHIN_UPS, "1 2")]:
        console.wait_for(prompt)
        console.type(answer + "\r")
    answer_enter(console)
    return console.finish(), console.screen()


# Where an expected screen names the class folder the program ran in.
CLASS_FOLDER = "<class folder>"


def redo(student):
    """The advice of a slip: --redo N, the program named as it was started,
    by way of the class folder (a window of its own: a new Command Prompt
    opens elsewhere)."""
    return 'cd /d "%s" && %s --redo %d corrects it' % (
        CLASS_FOLDER, windows_folder(EXE), student)


def slip(text, student):
    return ("fitness_update: " + text + "; saved as typed (" + redo(student) +
            ")\n")


CASES += [
    # Ctrl-Z inside a line ends the input there: the sit-ups before it are
    # taken, student 1 is saved, and the input has ended for student 2.
    ("Ctrl-Z inside an answer", case_ctrl_z_inside_an_answer, 1,
     closing(START + UTF_STUDENT + RUN_TIME_F + "12:30\n" + SIT_UPS +
             "20^Z\n" + ANSI_STUDENT + RUN_TIME_M.rstrip() + "\n"
             "fitness_update: the answers ended before student 2 of 2 was"
             " complete; 1 student saved in stud_rec.dat; start"
             " fitness_update.exe again to go on from student 2\n"),
     b"2\r\nJos\xc3\xa9 Utf                F1.6  1512:30  20\r\n", "exactly"),
    # An accented run time is saved in the encoding of the student's name:
    # UTF-8 beside a UTF-8 name, Windows-1252 beside a Windows-1252 one.
    ("accented run times in the roster's encoding", case_accented_run_times,
     0,
     closing(START + UTF_STUDENT + RUN_TIME_F + "9:58\u00e9\n" +
             'fitness_update: run time "9:58\u00e9" is not MM:SS; saved as'
             " typed (" + redo(1) + ")\n" +
             SIT_UPS + "20\n" + ANSI_STUDENT + RUN_TIME_M + "9:58\u00e9\n" +
             'fitness_update: run time "9:58\u00e9" is not MM:SS; saved as'
             " typed (" + redo(2) + ")\n" +
             CHIN_UPS + "8\n" + SIT_UPS + "30\n\n" + SAVED),
     b"2\r\n"
     b"Jos\xc3\xa9 Utf                F1.6  159:58\xc3\xa9  20\r\n"
     b"Jos\xe9 Ansi                M1.60 159:58\xe98 30\r\n", "exactly"),
    # Slips named under the console; an Enter alone at a count prompt shows
    # it again; nothing saved changes.
    ("slips named at the console", case_slips, 0,
     closing(START + UTF_STUDENT + RUN_TIME_F + "12.30\n" +
             slip('run time "12.30" is not MM:SS', 1) + SIT_UPS + "\n" +
             SIT_UPS + "150\n" +
             slip("sit-ups 150 is wider than 2 columns and moves the fields"
                  " after it", 1) +
             ANSI_STUDENT + RUN_TIME_M + "10:05\n" + CHIN_UPS + "1 2\n" +
             "fitness_update: chin-ups 1 and a second number were typed on"
             " one line; 1 is saved as the chin-ups and the second answers"
             " the next question (" + redo(2) + ")\n" +
             SIT_UPS + "\n" + SAVED),
     b"2\r\n"
     b"Jos\xc3\xa9 Utf                F1.6  1512.30  150\r\n"
     b"Jos\xe9 Ansi                M1.60 1510:051 2 \r\n", "exactly"),
]

CSV = b"Name;Sex;Run;Count\r\nAlice Tan;F;1,6;15\r\n"
IMPORTED = b"1\r\nAlice Tan                F1.6  15\r\n"


def import_cases():
    """--import of a CSV whose name holds letters outside the ANSI code page,
    and a CSV dropped on the program (its full path the one argument)."""
    failures = 0
    name = "\u0141\u00f3d\u017a.csv"
    for what, arguments, keys, expected in [
            ("--import \u0141\u00f3d\u017a.csv", ["--import", name], [],
             closing("store.dat: 1 student from " + name + "; " +
                     windows_folder(EXE) + " --check finds nothing in it\n")),
            ("a CSV dropped on the program", None, ["\r"], None)]:
        folder = tempfile.mkdtemp(prefix="fitness_update-console-")
        try:
            class_folder = os.path.join(folder, "4B")
            os.mkdir(class_folder)
            with open(os.path.join(class_folder, name), "wb") as csv:
                csv.write(CSV)
            if arguments is None:
                class_windows = windows_folder(class_folder)
                arguments = [class_windows + "\\" + name]
                expected = closing(
                    "Make " + class_windows + "\\store.dat from " + name +
                    "? Press Enter to import, or close this window:\n"
                    "store.dat: 1 student from " + name + "; " +
                    windows_folder(EXE) + " --check finds nothing in it\n")
                start_in = folder
            else:
                start_in = class_folder
            console = Console(start_in, arguments)
            try:
                # wine's console takes keys as typed only once the program
                # first reads it: a key that comes sooner is lost as ^J.
                for key in keys:
                    console.wait_for("close this window:")
                    time.sleep(1.5)
                    console.type(key)
                console.wait_for(CLOSING_PROMPT)
                time.sleep(1.5)
                answer_enter(console)
                status = console.finish()
            except AssertionError as failure:
                print("FAIL %s: %s" % (what, failure))
                failures += 1
                continue
            problems = []
            if status != 0:
                problems.append("status %d, expected 0" % status)
            if console.screen() != expected:
                problems.append("the screen shows:\n%s\nexpected:\n%s" %
                                (console.screen(), expected))
            roster = os.path.join(class_folder, "store.dat")
            saved = open(roster, "rb").read() if os.path.exists(roster) else b""
            if saved != IMPORTED:
                problems.append("store.dat holds %r" % saved)
            if problems:
                print("FAIL %s: %s" % (what, "\n".join(problems)))
                failures += 1
            else:
                print("ok   %s" % what)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    return failures


def narrow_case():
    """The slips at a console 60 columns wide: every line of a message
    breaks between words, so the screen holds the words of the wide one."""
    case = next(c for c in CASES if c[1] is case_slips)
    name, run, expected = case[0], case[1], case[3]
    folder = tempfile.mkdtemp(prefix="fitness_update-console-")
    try:
        with open(os.path.join(folder, "store.dat"), "wb") as roster:
            roster.write(ROSTER)
        expected = expected.replace(CLASS_FOLDER, windows_folder(folder))
        console = Console(folder, columns=60)
        try:
            status, screen = run(console)
        except AssertionError as failure:
            print("FAIL %s, 60 columns: %s" % (name, failure))
            return 1
        problems = []
        if status != 0:
            problems.append("status %d, expected 0" % status)
        wide = [line for line in screen.split("\n") if len(line) >= 60]
        if wide:
            problems.append("lines that reach the last column: %r" % wide)
        if screen.split() != expected.split():
            problems.append("a word broken: the screen shows:\n%s\n"
                            "expected, wrapped anywhere between words:\n%s" %
                            (screen, expected))
        if problems:
            print("FAIL %s, 60 columns: %s" % (name, "\n".join(problems)))
            return 1
        print("ok   %s, 60 columns" % name)
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    failures = import_cases() + narrow_case()
    for (name, run, expected_status, expected_screen, expected_results,
         how, *results_before) in CASES:
        scratch = tempfile.mkdtemp(prefix="fitness_update-console-")
        folder = scratch
        try:
            if expected_results is None:  # started elsewhere, no roster
                folder = os.path.join(scratch, how)
                os.mkdir(folder)
                expected_screen = expected_screen(folder)
            else:
                with open(os.path.join(folder, "store.dat"), "wb") as roster:
                    roster.write(ROSTER)
            if results_before:
                with open(os.path.join(folder, "stud_rec.dat"), "wb") as saved:
                    saved.write(results_before[0])
                # Written last Friday, 14:05 in UTC, wine's time zone here.
                os.utime(os.path.join(folder, "stud_rec.dat"),
                         (1796997900, 1796997900))
            expected_screen = expected_screen.replace(
                CLASS_FOLDER, windows_folder(folder))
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
            results_path = os.path.join(folder, "stud_rec.dat")
            if expected_results is None:
                if os.path.exists(results_path):
                    problems.append("stud_rec.dat was made")
                saved = expected_results = b""
                how = "exactly"
            else:
                with open(results_path, "rb") as results:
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
            shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
