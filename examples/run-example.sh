#!/bin/sh
# Runs fitness_update on the example roster with the example answers, in a
# scratch directory, then shows the results file.
# Usage: run-example.sh PROGRAM EXAMPLES_DIR SCRATCH_DIR
set -eu
program=$1 examples=$2 scratch=$3
mkdir -p "$scratch"
cp "$examples/store.dat" "$scratch/store.dat"
cd "$scratch"
"$program" < "$examples/answers.txt"
echo
echo "--- stud_rec.dat ---"
cat stud_rec.dat
