#!/bin/sh
# Follows README.txt of the Windows ZIP under wine, step by step: unpacks the
# ZIP to C:\fitness_update, runs the example there from a Command Prompt
# (cd C:\fitness_update\example, ..\fitness_update.exe < answers.txt) and
# checks that stud_rec.dat holds the expected results with CR LF line ends.
#
# Usage: windows_zip_test.sh ZIP
# WINEPREFIX names the wine prefix to use (cmake/wine-run.sh gives a
# default); its C:\fitness_update is replaced, and removed at the end.
set -eu
zip=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../cmake/wine-run.sh
expected=$here/../examples/expected_stud_rec.dat
: "${WINEPREFIX:=${TMPDIR:-/tmp}/fitness_update-wine}"
export WINEPREFIX

# Makes the prefix (and its drive C:) on first use.
"$wine_run" cmd /c exit
drive_c=$WINEPREFIX/drive_c
[ -d "$drive_c" ] || { echo "no drive C: in $WINEPREFIX"; exit 1; }
installed=$drive_c/fitness_update
rm -rf "$installed"
trap 'rm -rf "$installed"' EXIT

# "Unpack the ZIP to C:\fitness_update".
unzip -q "$zip" -d "$installed"
for file in fitness_update.exe fitness_update.txt README.txt \
            example/store.dat example/answers.txt; do
  [ -f "$installed/$file" ] || { echo "C:\\fitness_update lacks $file"; exit 1; }
done
grep -q 'C:\\fitness_update\\fitness_update.exe' "$installed/README.txt" ||
  { echo "README.txt no longer names C:\\fitness_update\\fitness_update.exe"; exit 1; }
grep -q "$(printf '\r$')" "$installed/README.txt" ||
  { echo "README.txt has no CR LF line ends"; exit 1; }

# The example, as README.txt types it at a Command Prompt.
"$wine_run" cmd /c 'cd /d C:\fitness_update\example && ..\fitness_update.exe < answers.txt > transcript' ||
  { echo "the example run failed (status $?)"; exit 1; }
sed 's/$/\r/' "$expected" | cmp - "$installed/example/stud_rec.dat" ||
  { echo "stud_rec.dat differs from the expected results with CR LF line ends"; exit 1; }
echo "README.txt's steps: the example's stud_rec.dat as expected, CR LF line ends"
