#!/bin/sh
# Installs the build into a scratch prefix, then runs the installed program on
# the example roster and checks its results and that the manual page is in
# place. Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null
test -x "$prefix/bin/fitness_update" || { echo "no bin/fitness_update"; exit 1; }
page="$prefix/share/man/man1/fitness_update.1.gz"
test -s "$page" || { echo "no manual page at $page"; exit 1; }
gzip -dc "$page" | grep -q '^\.TH FITNESS_UPDATE 1' || { echo "not the manual page"; exit 1; }
mkdir "$prefix/run"
cp "$source/examples/store.dat" "$prefix/run/"
(cd "$prefix/run" && "$prefix/bin/fitness_update" < "$source/examples/answers.txt" > transcript)
cmp "$prefix/run/stud_rec.dat" "$source/examples/expected_stud_rec.dat"
echo "installed program and manual page: ok"
