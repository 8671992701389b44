#!/bin/bash
# Benchmark of the modes that read earlier files: a re-run over a complete
# results file (which is copied to stud_rec.dat~ first), --resume over a
# file holding half the students, --redo of the middle student, and --check
# of the roster, beside a first run, with wall time and peak resident size.
# Peak memory must not grow with the files: every mode should stay near a
# first run's.
#
# Usage: bench/modes.sh [N] [PROGRAM]   default: 1000000 and the release build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
program=${2:-}
[ -x /usr/bin/time ] || { echo "bench: install time first" >&2; exit 1; }
if [ -z "$program" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target fitness_update bench_generate >/dev/null
  program=$root/build/release/fitness_update
fi
generate=$root/build/release/bench/bench_generate
[ -x "$generate" ] || cmake --build --preset release --target bench_generate >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$generate" "$n" store.dat answers
# The answers of the second half: a male student answers three lines, a
# female two, alternating from a male first.
half=$((n / 2))
lines_first_half=$(((half + 1) / 2 * 3 + half / 2 * 2))
tail -n +$((lines_first_half + 1)) answers > answers.second
"$program" < answers > /dev/null
cp stud_rec.dat complete.dat
head -n $((half + 1)) complete.dat > half.dat
middle=$((half + 1))
# The middle student's answers: male when odd-numbered.
if ((middle % 2 == 1)); then printf '9:99\n9\n9\n' > answers.redo; else printf '9:99\n9\n' > answers.redo; fi

# measure NAME ARGUMENT ANSWERS BEFORE: one timed run; prints a table row.
measure() {
  rm -f stud_rec.dat stud_rec.dat~ stud_rec.dat~.new
  [ "$4" = - ] || cp "$4" stud_rec.dat
  /usr/bin/time -f "%e %M" -o time.txt "$program" $2 < "$3" > /dev/null 2>err.txt ||
    { printf "| %s | refused | - |\n" "$1"; return 0; }
  read -r wall rss < time.txt
  printf '| %s | %s | %s |\n' "$1" "$wall" "$rss"
}

echo "students: $n; roster $(stat -c %s store.dat) bytes, results $(stat -c %s complete.dat) bytes"
echo
echo "| mode | wall s | peak RSS KiB |"
echo "|---|---:|---:|"
measure "first run (no earlier results)" "" answers -
measure "re-run over complete results (copied to stud_rec.dat~)" "" answers complete.dat
measure "--resume from student $((half + 1))" --resume answers.second half.dat
measure "--redo $middle" "--redo $middle" answers.redo complete.dat
measure "--check" --check /dev/null -
