#!/bin/bash
# Benchmark of every mode beside its floor: what the mode must read, read
# with cat, and what it must write, written the way it must (one write per
# student for a run, one big write for a whole new file). Runs, alternately,
# each mode of the release build, the same mode of an earlier build
# (PREVIOUS, when given) and its floor, and prints for each the median wall
# time, the ratio to the floor and the peak resident size, which must not
# grow with the files. It checks that the program's output is the previous
# build's, byte for byte.
#
#   run       answers from a file, no earlier results; floor: the one-write
#             baseline (bench/baseline.cpp)
#   resume    --resume over a file holding the first half; floor: the roster
#             and that file read, and the one-write baseline over a roster
#             of the second half
#   redo      --redo of the middle student; floor: the roster read and the
#             results file written anew in one write
#   check     --check; floor: the roster read
#   list      --list to /dev/null; floor: the roster and the results read
#   export    --export to a CSV file; floor: both read and the CSV written
#   import    --import of that CSV file; floor: it read and a roster written
#   prompt    the start to the first prompt (no answers: it stops there);
#             floor: the one-write baseline with no answers
# The modes that write a whole new file (redo, export, import) are also shown
# beside a synced floor: the same, with the new file synced to the disk, as
# the program must before it says the file is saved.
#
# Usage: bench/modes.sh [N]                default N: 1000000
#        REPEATS=5 bench/modes.sh ...      runs of each (default 5)
#        PREVIOUS=old/fitness_update bench/modes.sh ...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-1000000}
repeats=${REPEATS:-5}
previous=${PREVIOUS:-}
if [ -n "$previous" ]; then
  previous=$(cd "$(dirname "$previous")" && pwd)/$(basename "$previous")
  [ -x "$previous" ] || { echo "bench: $previous is no program" >&2; exit 1; }
fi
[ -x /usr/bin/time ] || { echo "bench: install time first" >&2; exit 1; }
(cd "$root" && cmake --preset release >/dev/null &&
  cmake --build --preset release --target fitness_update bench_generate \
    bench_baseline >/dev/null)
program=$root/build/release/fitness_update
generate=$root/build/release/bench/bench_generate
baseline=$root/build/release/bench/bench_baseline

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$generate" "$n" store.dat answers
# The answers of the second half: a male student answers three lines, a
# female two, alternating from a male first.
half=$((n / 2))
lines_first_half=$(((half + 1) / 2 * 3 + half / 2 * 2))
tail -n +$((lines_first_half + 1)) answers > answers.second
mkdir -p first && cp store.dat first/
(cd first && "$program" < ../answers > /dev/null)
cp first/stud_rec.dat complete.dat
head -n $((half + 1)) complete.dat > half.dat
middle=$((half + 1))
# The middle student's answers: male when odd-numbered.
if ((middle % 2 == 1)); then printf '9:99\n9\n9\n' > answers.redo; else printf '9:99\n9\n' > answers.redo; fi
(cd first && "$program" --export ../class.csv > /dev/null)
# The floor of --resume: a roster of the second half, its students in the
# same order as the second half's (so the same sexes) and its count line.
{ echo $((n - half)); tail -n +$((half + 2)) store.dat; } > second.dat
: > empty

# The contenders, each in its own folder.
names=(new)
programs=("$program")
if [ -n "$previous" ]; then
  names+=(old)
  programs+=("$previous")
fi
for name in "${names[@]}" floor synced; do
  mkdir -p "$name"
  cp store.dat "$name/store.dat"
done
mkdir -p floor/second synced/second && cp second.dat floor/second/store.dat &&
  cp second.dat synced/second/store.dat

# prepare MODE: the files a mode finds in the current folder before it runs.
prepare() {
  rm -f stud_rec.dat stud_rec.dat~ stud_rec.dat.~*~ stud_rec.dat.new out.csv
  case $1 in
    resume) cp ../half.dat stud_rec.dat ;;
    redo) cp ../complete.dat stud_rec.dat ;;
    list | export) cp ../complete.dat stud_rec.dat ;;
    import) cp ../store.dat store.dat; rm -f store.dat~ store.dat.~*~ ;;
  esac
}

# mode_run MODE PROGRAM: one run of a mode, its output in MODE.out.
mode_run() {
  case $1 in
    run) "$2" < ../answers > run.out ;;
    resume) "$2" --resume < ../answers.second > resume.out ;;
    redo) "$2" --redo "$middle" < ../answers.redo > redo.out ;;
    check) "$2" --check < /dev/null > check.out ;;
    list) "$2" --list < /dev/null > /dev/null ;;
    export) "$2" --export out.csv < /dev/null > export.out ;;
    import) "$2" --import ../class.csv < /dev/null > import.out ;;
    prompt) "$2" < /dev/null > prompt.out || true ;;
  esac
}

# floor_run MODE: what the mode must read and write, done plainly; the
# dialogue into a file, as the program's.
floor_run() {
  case $1 in
    run) "$baseline" per-student < ../answers > run.out ;;
    resume)
      cat ../store.dat ../half.dat > /dev/null
      (cd second && rm -f stud_rec.dat && "$baseline" per-student < ../../answers.second > ../resume.out) ;;
    redo) cat ../store.dat > /dev/null; cat ../complete.dat > stud_rec.new ;;
    check) cat ../store.dat > /dev/null ;;
    list) cat ../store.dat ../complete.dat > /dev/null ;;
    export) cat ../store.dat ../complete.dat > /dev/null; cat ../class.csv > out.csv ;;
    import) cat ../class.csv > /dev/null; cat ../store.dat > store.new ;;
    prompt) "$baseline" per-student < /dev/null > prompt.out ;;
  esac
}

# synced_floor_run MODE: the floor of a mode that writes a whole new file,
# with that file synced to the disk as the program must before it says it
# is saved (coreutils' sync FILE); nothing for the other modes.
synced_floor_run() {
  floor_run "$1"
  case $1 in
    redo) sync stud_rec.new ;;
    export) sync out.csv ;;
    import) sync store.new ;;
  esac
}

# timed FILE COMMAND...: appends "seconds peak-KiB" of one run to FILE.
timed() {
  local file=$1 start end
  shift
  start=$EPOCHREALTIME
  /usr/bin/time -f "%M" -o rss.txt "$@" 2>/dev/null || true
  end=$EPOCHREALTIME
  echo "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }') $(tail -n 1 rss.txt)" >> "$file"
}

# median FILE: the median time, and the largest peak of all runs.
median() {
  sort -n -k1,1 "$1" | awk -v n="$(wc -l < "$1")" '
    $2 > m { m = $2 } NR == int((n + 1) / 2) { t = $1 } END { print t, m }'
}

modes=(run resume redo check list export import prompt)
export -f mode_run floor_run synced_floor_run
export baseline middle
echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)"
echo "students: $n; roster $(stat -c %s store.dat) bytes, results $(stat -c %s complete.dat) bytes, CSV $(stat -c %s class.csv) bytes"
echo "runs of each: $repeats (median wall time shown)"
echo
if [ -n "$previous" ]; then
  echo "| mode | floor s | previous s | previous / floor | now s | now / floor | synced floor s | now / synced floor | peak RSS KiB |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
else
  echo "| mode | floor s | now s | now / floor | synced floor s | now / synced floor | peak RSS KiB |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
fi
for mode in "${modes[@]}"; do
  rm -f ./*/"$mode".times
  for ((i = 0; i < repeats; ++i)); do
    for k in "${!names[@]}"; do
      # shellcheck disable=SC2016  # expanded by the inner bash
      (cd "${names[k]}" && prepare "$mode" &&
        timed "$mode.times" bash -c 'mode_run "$0" "$1"' "$mode" "${programs[k]}")
    done
    # shellcheck disable=SC2016
    (cd floor && prepare "$mode" && timed "$mode.times" bash -c 'floor_run "$0"' "$mode")
    case $mode in
      redo | export | import)
        # shellcheck disable=SC2016
        (cd synced && prepare "$mode" &&
          timed "$mode.times" bash -c 'synced_floor_run "$0"' "$mode") ;;
    esac
  done
  if [ -n "$previous" ] && [ "$mode" = list ]; then
    # Timed to /dev/null; compared from one more run of each.
    for k in "${!names[@]}"; do
      (cd "${names[k]}" && prepare list && "${programs[k]}" --list > list.out)
    done
  fi
  if [ -n "$previous" ]; then
    for file in "$mode.out" stud_rec.dat out.csv store.dat; do
      if [ -e "new/$file" ] && ! cmp -s "new/$file" "old/$file"; then
        echo "bench: $mode: $file differs from the previous build's" >&2
        exit 1
      fi
    done
  fi
  read -r floor_s _ < <(median "floor/$mode.times")
  read -r new_s new_rss < <(median "new/$mode.times")
  synced_s=0
  [ -e "synced/$mode.times" ] && read -r synced_s _ < <(median "synced/$mode.times")
  # "synced floor s | now / synced floor", or dashes for a mode without one.
  synced=$(awk -v y="$synced_s" -v s="$new_s" \
    'BEGIN { if (y > 0) printf "%.3f | %.2f", y, s / y; else printf "- | -" }')
  if [ -n "$previous" ]; then
    read -r old_s _ < <(median "old/$mode.times")
    awk -v m="$mode" -v f="$floor_s" -v o="$old_s" -v s="$new_s" -v r="$new_rss" -v y="$synced" \
      'BEGIN { printf "| %s | %.3f | %.3f | %.2f | %.3f | %.2f | %s | %d |\n", m, f, o, o / f, s, s / f, y, r }'
  else
    awk -v m="$mode" -v f="$floor_s" -v s="$new_s" -v r="$new_rss" -v y="$synced" \
      'BEGIN { printf "| %s | %.3f | %.3f | %.2f | %s | %d |\n", m, f, s, s / f, y, r }'
  fi
done
