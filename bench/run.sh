#!/bin/bash
# Benchmark of a scripted run: a generated roster of N students with its
# answers piped in, the dialogue kept in a transcript file. Runs, alternately,
# the release build of fitness_update, an earlier build to compare with
# (PREVIOUS, when given) and two baselines (bench/baseline.cpp: the same
# reads and the same bytes written, no formatting or parsing):
#   forced-write  every echo line and prompt written as it comes, as a
#                 program that flushes its dialogue before every read does
#   one-write     the dialogue in full 16 KiB blocks, one write per student
#                 left: the results line
# It checks that all wrote the same results file of N + 1 lines and the same
# transcript, that the program makes exactly the writes of the one-write
# baseline and those of the copy of its results (one per 64 KiB block),
# and prints a table: times, peak memory, and the read and write
# calls counted with strace.
#
# Usage: bench/run.sh [N ...]        default: 10000 100000 1000000
#        REPEATS=5 bench/run.sh ...  runs per program and N (default 3); the
#                                    median wall time is shown
#        PREVIOUS=old/fitness_update bench/run.sh ...
#                                    also runs that build, in the same way
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=("$@")
((${#sizes[@]})) || sizes=(10000 100000 1000000)
repeats=${REPEATS:-3}
previous=${PREVIOUS:-}
if [ -n "$previous" ]; then
  previous=$(cd "$(dirname "$previous")" && pwd)/$(basename "$previous")
  [ -x "$previous" ] || { echo "bench: $previous is no program" >&2; exit 1; }
fi

missing=()
[ -x /usr/bin/time ] || missing+=(time)
command -v strace >/dev/null || missing+=(strace)
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "bench: install ${missing[*]} first" >&2
    exit 1
  fi
  apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null
fi

(cd "$root" && cmake --preset release >/dev/null &&
  cmake --build --preset release --target fitness_update bench_generate \
    bench_baseline >/dev/null)
generate=$root/build/release/bench/bench_generate

# The contenders: a name, its label in the table, and its command.
names=(program)
labels=("fitness_update")
commands=("$root/build/release/fitness_update")
if [ -n "$previous" ]; then
  names+=(previous)
  labels+=("previous build")
  commands+=("$previous")
fi
names+=(forced onewrite)
labels+=("forced-write baseline" "one-write baseline")
commands+=("$root/build/release/bench/bench_baseline forced"
           "$root/build/release/bench/bench_baseline per-student")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME COMMAND: one timed run in $work/NAME; appends "wall user sys rss".
run() {
  local dir=$work/$1
  rm -f "$dir/stud_rec.dat" "$dir/stud_rec.dat~"  # nothing to copy aside
  # shellcheck disable=SC2086  # the command and its argument
  (cd "$dir" && /usr/bin/time -f "%e %U %S %M" -o "$work/$1.time" \
     $2 < "$work/answers" > "$work/$1.transcript")
  cat "$work/$1.time" >> "$work/$1.times"
}

# median_row FILE: the run with the median wall time, "wall user sys" and the
# largest peak resident size of all runs.
median_row() {
  local rss
  rss=$(awk '$4 > m { m = $4 } END { print m }' "$1")
  sort -n -k1,1 "$1" | awk -v n="$(wc -l < "$1")" -v rss="$rss" \
    'NR == int((n + 1) / 2) { print $1, $2, $3, rss }'
}

# syscalls NAME COMMAND: "writes reads" counted by strace.
syscalls() {
  local dir=$work/$1
  rm -f "$dir/stud_rec.dat" "$dir/stud_rec.dat~"  # nothing to copy aside
  # shellcheck disable=SC2086
  (cd "$dir" && strace -f -c -e trace=read,write -o "$work/$1.strace" \
     $2 < "$work/answers" > /dev/null)
  awk '$NF == "write" { w = $4 } $NF == "read" { r = $4 }
       END { print w + 0, r + 0 }' "$work/$1.strace"
}

echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)"
echo "runs per program and size: $repeats (median wall time shown)"
echo
echo "| students | run | wall s | user s | sys s | students/s | wall / forced-write baseline | peak RSS KiB | writes | writes per student | reads |"
echo "|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for n in "${sizes[@]}"; do
  rm -f "$work"/*.times
  "$generate" "$n" "$work/store.dat" "$work/answers"
  for name in "${names[@]}"; do
    mkdir -p "$work/$name"
    cp "$work/store.dat" "$work/$name/store.dat"
  done
  for ((i = 0; i < repeats; ++i)); do
    for k in "${!names[@]}"; do run "${names[k]}" "${commands[k]}"; done
  done
  lines=$(wc -l < "$work/program/stud_rec.dat")
  if [ "$lines" -ne $((n + 1)) ]; then
    echo "bench: $lines results lines for $n students" >&2
    exit 1
  fi
  for name in "${names[@]}"; do
    if ! cmp -s "$work/program/stud_rec.dat" "$work/$name/stud_rec.dat" ||
       ! cmp -s "$work/program.transcript" "$work/$name.transcript"; then
      echo "bench: the $name run's output differs from the program's" >&2
      exit 1
    fi
  done
  declare -A wall user sys rss writes reads
  for k in "${!names[@]}"; do
    name=${names[k]}
    read -r "wall[$name]" "user[$name]" "sys[$name]" "rss[$name]" \
      < <(median_row "$work/$name.times")
    read -r "writes[$name]" "reads[$name]" \
      < <(syscalls "$name" "${commands[k]}")
  done
  # The writes a dialogue flushed before every read makes: the start line and
  # the count line, then per student the echo line, each question and the
  # results line.
  males=$(((n + 1) / 2))
  forced=$((2 + males * 5 + (n - males) * 4))
  if [ "${writes[forced]}" -ne "$forced" ]; then
    echo "bench: the forced-write baseline made ${writes[forced]} writes; $forced expected" >&2
    exit 1
  fi
  # The program also writes a copy of its results beside the file, to keep
  # them should another program change it during the run: one write each
  # time the copy's 64 KiB block is full (each results line goes in whole).
  copy_writes=$(LC_ALL=C awk -v block=65536 '
      { n = length($0) + 1; if (used + n > block) { w++; used = 0 } used += n }
      END { print w + 0 }' "$work/program/stud_rec.dat")
  if [ "${writes[program]}" -ne $((writes[onewrite] + copy_writes)) ]; then
    echo "bench: ${writes[program]} writes for $n students; the one-write baseline makes ${writes[onewrite]}, and the copy of the results $copy_writes" >&2
    exit 1
  fi
  for k in "${!names[@]}"; do
    name=${names[k]}
    awk -v n="$n" -v label="${labels[k]}" -v w="${wall[$name]}" \
        -v u="${user[$name]}" -v s="${sys[$name]}" -v bw="${wall[forced]}" \
        -v r="${rss[$name]}" -v wr="${writes[$name]}" -v rd="${reads[$name]}" \
        'BEGIN {
      # Below the 10 ms resolution of the time there is no rate to tell.
      rate = w > 0 ? sprintf("%.0f", n / w) : "-"
      ratio = bw > 0 ? sprintf("%.2f", w / bw) : "-"
      per = n > 0 ? wr / n : 0
      printf "| %d | %s | %.2f | %.2f | %.2f | %s | %s | %d | %d | %.3f | %d |\n",
        n, label, w, u, s, rate, ratio, r, wr, per, rd
    }'
  done
done
