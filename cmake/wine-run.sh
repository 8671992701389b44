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
#
# On a loaded machine wine now and then fails a start before the program
# runs: the process ends at once having written nothing at all, with the
# status of wine's loader (a DLL not found or not initialised, an image it
# could not load: the Windows status's low 8 bits) or killed by a signal.
# Such a start is made once more, saying so on standard error; a program
# that ran writes something (every test prints as it starts), so a test
# that failed is never run again. At a terminal (the console tests) the
# program runs as it is, its output not held back.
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
[ -t 1 ] && exec "$wine" "$@"

# Whether status $1, with nothing written, is a start that wine failed.
failed_start() {
  case $1 in
    # STATUS_DLL_NOT_FOUND, _ORDINAL_NOT_FOUND, _ENTRYPOINT_NOT_FOUND,
    # _DLL_INIT_FAILED, _INVALID_IMAGE_FORMAT; SIGABRT, SIGBUS, SIGKILL,
    # SIGSEGV.
    53 | 56 | 57 | 66 | 123 | 134 | 135 | 137 | 139) return 0 ;;
  esac
  return 1
}

out=$(mktemp) err=$(mktemp)
child=
trap 'cat "$out"; cat "$err" >&2; rm -f "$out" "$err"' EXIT
trap '[ -z "$child" ] || kill -TERM "$child" 2>/dev/null; exit 143' TERM
trap '[ -z "$child" ] || kill -INT "$child" 2>/dev/null; exit 130' INT
exec 3<&0  # the program's standard input, which a background job lacks
for attempt in 1 2; do
  "$wine" "$@" <&3 3<&- >"$out" 2>"$err" &
  child=$!
  status=0
  wait "$child" || status=$?
  child=
  if [ "$attempt" = 1 ] && [ ! -s "$out" ] && [ ! -s "$err" ] &&
     failed_start "$status"; then
    echo "wine-run.sh: $1 ended with status $status before it wrote anything:" \
         "wine failed to start it; starting it once more" >&2
    continue
  fi
  break
done
exit "$status"
