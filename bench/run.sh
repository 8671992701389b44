#!/bin/bash
# Benchmark of a scripted run: a generated roster of N students with its
# answers piped in, the dialogue kept in a transcript file. Runs the release
# build of fitness_update and the baseline (bench/baseline.cpp: the same reads
# and writes of the same bytes, no formatting or parsing) alternately, checks
# that both wrote the same results file of N + 1 lines and the same
# transcript, and prints a table.
#
# Usage: bench/run.sh [N ...]        default: 10000 100000 1000000
#        REPEATS=5 bench/run.sh ...  runs per program and N (default 3); the
#                                    median wall time is shown
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=("$@")
((${#sizes[@]})) || sizes=(10000 100000 1000000)
repeats=${REPEATS:-3}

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
program=$root/build/release/fitness_update
baseline=$root/build/release/bench/bench_baseline
generate=$root/build/release/bench/bench_generate

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME BINARY: one timed run in $work/NAME; appends "wall user sys rss".
run() {
  local dir=$work/$1
  rm -f "$dir/stud_rec.dat" "$dir/stud_rec.dat~"  # nothing to copy aside
  (cd "$dir" && /usr/bin/time -f "%e %U %S %M" -o "$work/$1.time" \
     "$2" < "$work/answers" > "$work/$1.transcript")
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

# syscalls NAME BINARY: "writes reads" counted by strace.
syscalls() {
  local dir=$work/$1
  rm -f "$dir/stud_rec.dat" "$dir/stud_rec.dat~"  # nothing to copy aside
  (cd "$dir" && strace -f -c -e trace=read,write -o "$work/$1.strace" \
     "$2" < "$work/answers" > /dev/null)
  awk '$NF == "write" { w = $4 } $NF == "read" { r = $4 }
       END { print w + 0, r + 0 }' "$work/$1.strace"
}

echo "machine: $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(uname -sr)"
echo "runs per program and size: $repeats (median wall time shown)"
echo
echo "| students | program wall s | user s | sys s | students/s | baseline wall s | ratio | peak RSS KiB (program / baseline) | writes (program / baseline) | reads (program / baseline) |"
echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for n in "${sizes[@]}"; do
  mkdir -p "$work/program" "$work/baseline"
  rm -f "$work"/*.times
  "$generate" "$n" "$work/program/store.dat" "$work/answers"
  cp "$work/program/store.dat" "$work/baseline/store.dat"
  for ((i = 0; i < repeats; ++i)); do
    run program "$program"
    run baseline "$baseline"
  done
  lines=$(wc -l < "$work/program/stud_rec.dat")
  if [ "$lines" -ne $((n + 1)) ]; then
    echo "bench: $lines results lines for $n students" >&2
    exit 1
  fi
  if ! cmp -s "$work/program/stud_rec.dat" "$work/baseline/stud_rec.dat" ||
     ! cmp -s "$work/program.transcript" "$work/baseline.transcript"; then
    echo "bench: the baseline's output differs from the program's" >&2
    exit 1
  fi
  read -r p_wall p_user p_sys p_rss < <(median_row "$work/program.times")
  read -r b_wall _ _ b_rss < <(median_row "$work/baseline.times")
  read -r p_writes p_reads < <(syscalls program "$program")
  read -r b_writes b_reads < <(syscalls baseline "$baseline")
  # The writes the dialogue forces: the start line and the count line, then
  # per student the echo line, each question and the results line.
  males=$(((n + 1) / 2))
  forced=$((2 + males * 5 + (n - males) * 4))
  if [ "$p_writes" -ne "$forced" ]; then
    echo "bench: $p_writes writes for $n students; the dialogue forces $forced" >&2
    exit 1
  fi
  awk -v n="$n" -v pw="$p_wall" -v pu="$p_user" -v ps="$p_sys" -v bw="$b_wall" \
      -v pr="$p_rss" -v br="$b_rss" -v pwr="$p_writes" -v bwr="$b_writes" \
      -v prd="$p_reads" -v brd="$b_reads" 'BEGIN {
    rate = pw > 0 ? n / pw : 0
    ratio = bw > 0 ? pw / bw : 0
    printf "| %d | %.2f | %.2f | %.2f | %.0f | %.2f | %.2f | %d / %d | %d / %d | %d / %d |\n",
      n, pw, pu, ps, rate, bw, ratio, pr, br, pwr, bwr, prd, brd
  }'
done
