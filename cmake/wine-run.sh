#!/bin/sh
# Runs a Windows program under wine64 for CTest, quietly, in the prefix that
# WINEPREFIX names (the windows presets give one under build/windows).
# The first use sets the prefix up (wineboot), which takes a few seconds and
# prints on standard error, so that it is done before, not inside, a test;
# a persistent wineserver keeps each later start quick. Stop it with
# WINEPREFIX=... wineserver -k. The first program after the server starts
# also starts wine's own services, which live as long as the server and keep
# what that program's output was open (CTest would wait for its end until the
# test's timeout): a program with no output starts them first.
set -eu
export WINEDEBUG=-all
: "${WINEPREFIX:=${TMPDIR:-/tmp}/fitness_update-wine}"
export WINEPREFIX
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=/usr/lib/wine/wineserver
mkdir -p "$WINEPREFIX"
(
  flock 9
  started=false
  if "$server" -p </dev/null >/dev/null 2>&1 9>&-; then started=true; fi
  if [ ! -f "$WINEPREFIX/.fitness_update_ready" ]; then
    "$wine" wineboot -i </dev/null >/dev/null 2>&1 9>&- || true
    "$server" -p </dev/null >/dev/null 2>&1 9>&- || true
    touch "$WINEPREFIX/.fitness_update_ready"
  elif $started; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
  fi
) 9>"$WINEPREFIX.lock"
exec "$wine" "$@"
