#!/usr/bin/env bash
# Runs one test program on its own virtual display with a throw-away HOME and
# XDG folders, so no test reads or writes the user's own settings.
set -u
here=$(cd "$(dirname "$0")" && pwd)
# Only read by sanitizer builds: system libraries' own leaks are suppressed.
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/arvelo-test.XXXXXX")
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_STATE_HOME="$scratch/state"
export ARVELO_TEST_SCRATCH="$scratch/files"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$ARVELO_TEST_SCRATCH"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# Keep GTK from looking for desktop services that a test machine lacks.
export NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=x11 GSETTINGS_BACKEND=memory
export LC_ALL="${ARVELO_TEST_LOCALE:-C.UTF-8}"
unset DBUS_SESSION_BUS_ADDRESS

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.05
done
exec 3>&-
if [ ! -s "$scratch/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  kill "$xvfb" 2>/dev/null
  rm -rf "$scratch"
  exit 1
fi
export DISPLAY=":$(head -n1 "$scratch/display")"

"$@"
status=$?

kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$scratch"
exit $status
