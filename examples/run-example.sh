#!/bin/sh
# Runs fitness_update on the example roster with the example answers, in a
# scratch directory, shows the results file and says whether it is the one
# expected (examples/expected_stud_rec.dat).
# Usage: run-example.sh PROGRAM EXAMPLES_DIR SCRATCH_DIR
set -eu
program=$1 examples=$2 scratch=$3
mkdir -p "$scratch"
cp "$examples/store.dat" "$scratch/store.dat"
rm -f "$scratch/stud_rec.dat" "$scratch/stud_rec.dat~"
cd "$scratch"
"$program" < "$examples/answers.txt"
echo
echo "--- stud_rec.dat ---"
cat stud_rec.dat
echo "---"
if cmp -s stud_rec.dat "$examples/expected_stud_rec.dat"; then
  echo "stud_rec.dat matches examples/expected_stud_rec.dat"
else
  echo "stud_rec.dat differs from examples/expected_stud_rec.dat" >&2
  exit 1
fi
