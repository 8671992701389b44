#!/usr/bin/env python3
"""Seeded mutation pass over src/: how many small faults the default suite catches.

Usage:
  tools/seeded_mutants.py --seed 2027 --count 40 [--jobs 4] [--scratch DIR]
  tools/seeded_mutants.py --seed 2027 --list      (the sites in order, no builds)

From the seed it shuffles every mutation site in src/**/*.cpp (comments and
string literals skipped; platform_windows.cpp left out, as the default preset
does not build it) and tries them in that order until COUNT mutants have built.
Each runs in a clean clone of the committed HEAD under the scratch folder
(default /tmp/seeded_mutants; build folders are kept, so later passes build
incrementally), is built with the default preset and runs the whole default
suite, stopping at the first failure. It prints a table (site, mutation,
result, first failing test) and the score caught/(caught+missed); mutants
that do not build are counted apart. The repository itself is never changed.
"""

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import threading

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIPPED_FILES = {"src/platform/platform_windows.cpp"}

RELATIONAL = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=",
              "!=": "=="}


def mask(text):
    """The text with comments, string and character literals blanked out
    (lengths and line breaks kept), so that sites are found in code only."""
    out = list(text)
    i, n = 0, len(text)

    def blank(a, b):
        for k in range(a, b):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            blank(i, j)
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            blank(i, j)
            i = j
        elif c == '"' and i > 0 and text[i - 1] == "R":
            m = re.match(r'"([^(\s]*)\(', text[i:])
            end = ")" + (m.group(1) if m else "") + '"'
            j = text.find(end, i)
            j = n if j < 0 else j + len(end)
            blank(i - 1, j)
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                i += 1  # a digit separator
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i, j + 1)
            i = j + 1
        else:
            i += 1
    return "".join(out)


CALL_LINE = re.compile(r"^\s*[A-Za-z_][\w:.\->\[\]]*(\(.*\))?[\w.\->]*\(.*\);\s*$")


def sites_in(path, text):
    masked = mask(text)
    lines = text.split("\n")
    mlines = masked.split("\n")
    found = []
    for no, (line, m) in enumerate(zip(lines, mlines), 1):
        if m.lstrip().startswith("#"):
            continue

        def add(col, old, new, kind):
            found.append((path, no, col, old, new, kind))

        for mo in re.finditer(r"(?<=[\w)\]\s])\s(<=|>=|==|!=|<|>)\s(?=[\w(!\-*&\[\s])", m):
            op = mo.group(1)
            add(mo.start(1), op, RELATIONAL[op], "relational")
        for mo in re.finditer(r" (&&|\|\|) ", m):
            op = mo.group(1)
            add(mo.start(1), op, "||" if op == "&&" else "&&", "logical")
        for mo in re.finditer(r"!(?!=)", m):
            add(mo.start(), "!", "", "drop !")
        for mo in re.finditer(r"(?<![\w.'])(\d+)(?=[uUlL]*(?![\w.']))", m):
            if mo.group(1).startswith("0") and len(mo.group(1)) > 1:
                continue  # octal
            value = int(mo.group(1))
            add(mo.start(), mo.group(1), str(value + 1), "literal +1")
            add(mo.start(), mo.group(1), str(value - 1) if value else "(-1)", "literal -1")
        for mo in re.finditer(r"\breturn (true|false);", m):
            other = "false" if mo.group(1) == "true" else "true"
            add(mo.start(1), mo.group(1), other, "return " + other)
        stripped = m.strip()
        if (CALL_LINE.match(m) and not stripped.startswith(("return", "throw"))
                and "=" not in stripped.replace("==", "").replace("!=", "")
                and stripped.count("(") == stripped.count(")")
                and no >= 2
                and (mlines[no - 2].strip() == ""
                     or mlines[no - 2].rstrip()[-1] in ";{}")):
            indent = len(line) - len(line.lstrip())
            add(indent, line.strip(), "", "delete call")
    return found


def all_sites(repo):
    files = []
    for root, _, names in os.walk(os.path.join(repo, "src")):
        for name in names:
            if name.endswith(".cpp"):
                rel = os.path.relpath(os.path.join(root, name), repo)
                if rel not in SKIPPED_FILES:
                    files.append(rel)
    sites = []
    for rel in sorted(files):
        with open(os.path.join(repo, rel), encoding="utf-8") as f:
            sites += sites_in(rel, f.read())
    return sites


def apply(text, site):
    _, no, col, old, new, kind = site
    lines = text.split("\n")
    line = lines[no - 1]
    assert line[col:col + len(old)] == old, (site, line)
    if kind == "delete call":
        lines[no - 1] = ""
    else:
        lines[no - 1] = line[:col] + new + line[col + len(old):]
    return "\n".join(lines)


def run(cmd, cwd, log):
    with open(log, "ab") as out:
        out.write(("$ " + " ".join(cmd) + "\n").encode())
        out.flush()
        done = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT)
        out.write(done.stdout)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def first_failure(output):
    for line in output.splitlines():
        mo = re.search(r"Test\s+#\d+: (\S+) \.*\s*\*+(Failed|Timeout|Exception|Not Run)", line)
        if mo:
            return mo.group(1)
        mo = re.search(r"Test\s+#\d+: (\S+) \.*\s*(Subprocess aborted|Child aborted)", line)
        if mo:
            return mo.group(1)
    for line in output.splitlines():
        mo = re.match(r"\s+\d+ - (\S+) \(", line)
        if mo:
            return mo.group(1)
    return "?"


class Copies:
    """A pool of clean clones of HEAD, one per job, each with its build folder."""

    def __init__(self, repo, scratch, jobs, build_jobs):
        self.repo, self.scratch, self.build_jobs = repo, scratch, build_jobs
        self.head = subprocess.check_output(
            ["git", "-C", repo, "rev-parse", "HEAD"], text=True).strip()
        self.free = []
        self.lock = threading.Lock()
        os.makedirs(scratch, exist_ok=True)
        for k in range(jobs):
            self.free.append(self.prepare(os.path.join(scratch, "copy-%d" % k)))

    def prepare(self, path):
        if not os.path.isdir(os.path.join(path, ".git")):
            subprocess.check_call(["git", "clone", "--quiet", "--no-checkout",
                                   self.repo, path])
        subprocess.check_call(["git", "-C", path, "fetch", "--quiet", self.repo,
                               self.head])
        subprocess.check_call(["git", "-C", path, "checkout", "--quiet",
                               "--force", "--detach", self.head])
        subprocess.check_call(["git", "-C", path, "clean", "-fdq", "-e",
                               "/build"])
        return path

    def take(self):
        with self.lock:
            return self.free.pop()

    def give(self, path):
        with self.lock:
            self.free.append(path)


def try_mutant(copies, index, site, logs):
    path = copies.take()
    log = os.path.join(logs, "mutant-%03d.log" % index)
    if os.path.exists(log):
        os.remove(log)
    rel = site[0]
    try:
        with open(os.path.join(path, rel), encoding="utf-8") as f:
            original = f.read()
        with open(os.path.join(path, rel), "w", encoding="utf-8") as f:
            f.write(apply(original, site))
        rc, _ = run(["cmake", "--preset", "default"], path, log)
        if rc == 0:
            rc, _ = run(["cmake", "--build", "--preset", "default", "-j",
                         str(copies.build_jobs)], path, log)
        if rc != 0:
            return "build-fail", ""
        rc, out = run(["ctest", "--test-dir", "build/default", "-j4",
                       "--timeout", "120", "--stop-on-failure"], path, log)
        if rc != 0:
            return "caught", first_failure(out)
        return "missed", ""
    finally:
        subprocess.call(["git", "-C", path, "checkout", "--quiet", "--", rel])
        copies.give(path)


def describe(site):
    _, _, _, old, new, kind = site
    if kind == "delete call":
        return "delete `%s`" % old
    if kind == "drop !":
        return "drop `!`"
    return "`%s` -> `%s`" % (old, new)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seed", type=int, required=True)
    parser.add_argument("--count", type=int, default=40,
                        help="mutants that build to run (default 40)")
    parser.add_argument("--jobs", type=int, default=2,
                        help="copies built and tested side by side (1 to 4)")
    parser.add_argument("--build-jobs", type=int, default=2,
                        help="compiler processes per copy (default 2)")
    parser.add_argument("--scratch", default="/tmp/seeded_mutants")
    parser.add_argument("--list", action="store_true",
                        help="print the sites in the seed's order and stop")
    args = parser.parse_args()
    jobs = max(1, min(4, args.jobs))

    sites = all_sites(REPO)
    order = list(range(len(sites)))
    random.Random(args.seed).shuffle(order)
    if args.list:
        for k in order[:args.count]:
            s = sites[k]
            print("%s:%d  %s" % (s[0], s[1], describe(s)))
        return 0
    print("seed %d: %d sites in %d files" %
          (args.seed, len(sites), len({s[0] for s in sites})), flush=True)

    logs = os.path.join(os.path.abspath(args.scratch), "logs-%d" % args.seed)
    os.makedirs(logs, exist_ok=True)
    copies = Copies(REPO, os.path.abspath(args.scratch), jobs, args.build_jobs)
    results = {}
    built = 0
    nxt = 0
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        running = {}
        while True:
            while (len(running) < jobs and nxt < len(order)
                   and built + len(running) < args.count):
                running[pool.submit(try_mutant, copies, nxt, sites[order[nxt]],
                                    logs)] = nxt
                nxt += 1
            if not running:
                break
            done, _ = concurrent.futures.wait(
                running, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in done:
                index = running.pop(fut)
                results[index] = fut.result()
                if results[index][0] != "build-fail":
                    built += 1
                s = sites[order[index]]
                print("  [%d] %s:%d %s: %s %s" % (index, s[0], s[1], describe(s),
                                                 *results[index]), flush=True)

    # The report holds the seed's order up to its COUNT-th mutant that built.
    shown, counts = [], {"caught": 0, "missed": 0, "build-fail": 0}
    for index in sorted(results):
        if counts["caught"] + counts["missed"] >= args.count:
            break
        shown.append(index)
        counts[results[index][0]] += 1
    print()
    print("| # | site | mutation | result | first failing test |")
    print("|---|---|---|---|---|")
    for index in shown:
        s = sites[order[index]]
        result, test = results[index]
        print("| %d | %s:%d | %s | %s | %s |" %
              (index, s[0], s[1], describe(s).replace("|", "\\|"), result, test))
    scored = counts["caught"] + counts["missed"]
    print()
    print("caught %d, missed %d, build-fail %d; score %d/%d = %.1f%%" %
          (counts["caught"], counts["missed"], counts["build-fail"],
           counts["caught"], scored, 100.0 * counts["caught"] / max(1, scored)))
    print("logs: %s" % logs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
