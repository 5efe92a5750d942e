#!/usr/bin/env bash
# Builds the Debian package, validates the desktop entry and metainfo it
# ships, installs it on this machine, starts the installed program on a
# virtual display and waits for its window, opens a notes file the way a
# double-click does, then removes the package again.
# Needs root (or sudo): it installs and purges the package "arvelo".
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ARVELO_PACKAGE_BUILD_DIR:-"$here/build-package"}
app_id="" # read from the build, which knows it
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

passed=0
installed_here=0
arvelo=""
opened=""
xvfb=""
scratch=$(mktemp -d "${TMPDIR:-/tmp}/arvelo-package.XXXXXX")

cleanup() {
  local status=$?
  if [ -n "$arvelo" ]; then kill "$arvelo" 2>/dev/null || true; fi
  if [ -n "$opened" ]; then kill "$opened" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  # A failed run must not leave the package behind.
  if [ "$installed_here" -eq 1 ]; then
    $SUDO apt-get purge -y -qq arvelo >/dev/null 2>&1 || true
  fi
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "package-check: $passed passed, 1 failed"
  fi
}
trap cleanup EXIT

# check <what> <command...>: runs the command quietly; its output is shown
# only when it fails, and the first failure ends the run.
check() {
  local what=$1
  shift
  if "$@" >"$scratch/check.log" 2>&1; then
    passed=$((passed + 1))
    echo "ok   $what"
  else
    echo "FAIL $what"
    sed 's/^/     /' "$scratch/check.log"
    exit 1
  fi
}

# desktop-file-validate fails only on errors; its warnings count here too.
validate_desktop_entry() {
  local said
  said=$(desktop-file-validate "$1" 2>&1) || {
    echo "$said"
    return 1
  }
  echo "$said"
  if grep -qE '(warning|error):' <<<"$said"; then return 1; fi
}

installed_files_present() {
  local f
  for f in /usr/bin/arvelo /usr/bin/arvelo-cli /usr/share/man/man1/arvelo-cli.1 \
    "/usr/share/applications/$app_id.desktop" \
    "/usr/share/metainfo/$app_id.metainfo.xml" "/usr/share/mime/packages/$app_id.xml" \
    /usr/share/icons/hicolor/{16x16,24x24,32x32,48x48}/apps/arvelo.png; do
    dpkg -S "$f" | grep -q '^arvelo:' || return 1
  done
}

# The command line answers without a display, reads a notes file whole and
# tells a damaged one by its status.
cli_answers() {
  env -u DISPLAY /usr/bin/arvelo-cli --help | grep -q 'arvelo-cli COMMAND'
  env -u DISPLAY /usr/bin/arvelo-cli check "$here/tests/data/recovery-notes.xml"
  local status=0
  env -u DISPLAY /usr/bin/arvelo-cli check "$here/tests/data/truncated.xml" || status=$?
  echo "a damaged file: status $status"
  [ "$status" -eq 1 ]
  man -l /usr/share/man/man1/arvelo-cli.1 | grep -q 'arvelo-cli find'
}

# The desktop entry's Exec must reach the installed binary through PATH.
desktop_entry_runs_installed_binary() {
  local exec
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "/usr/share/applications/$app_id.desktop")
  echo "Exec=$exec resolves to $(command -v "$exec")"
  [ "$(command -v "$exec")" = /usr/bin/arvelo ]
}

start_virtual_display() {
  exec 3>"$scratch/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
  done
  exec 3>&-
  [ -s "$scratch/display" ] || { cat "$scratch/xvfb.log"; return 1; }
  DISPLAY=":$(head -n1 "$scratch/display")"
  export DISPLAY
}

# Runs a command as a fresh user would: a throw-away HOME, so no user's
# settings or file associations are read.
as_fresh_user() {
  mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache"
  mkdir -p -m 700 "$scratch/runtime"
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
    XDG_RUNTIME_DIR="$scratch/runtime" NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=x11 \
    GSETTINGS_BACKEND=memory "$@"
}

start_installed_program() {
  as_fresh_user /usr/bin/arvelo >"$scratch/arvelo.log" 2>&1 &
  arvelo=$!
}

version_answers() {
  local said
  said=$(as_fresh_user /usr/bin/arvelo --version)
  echo "$said"
  [ "$said" = "Arvelo $(dpkg-query -W -f='${Version}' arvelo)" ]
}

# content_type FILE: the MIME type a desktop's file manager sees.
content_type() {
  as_fresh_user gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
}

notes_file_has_our_type() {
  cp "$here/tests/data/recovery-notes.xml" "$scratch/notes.xml"
  local type
  type=$(content_type "$scratch/notes.xml")
  echo "notes.xml: $type"
  [ "$type" = application/x-arvelo-notes ]
}

# Another XML file stays what it was, and Arvelo is not its default program.
plain_xml_is_not_claimed() {
  printf '<?xml version="1.0"?>\n<catalog><book/></catalog>\n' >"$scratch/catalog.xml"
  local type
  type=$(content_type "$scratch/catalog.xml")
  echo "catalog.xml: $type"
  as_fresh_user gio mime "$type"
  [ "$type" = application/xml ] && ! as_fresh_user gio mime "$type" | grep -q "$app_id"
}

# A double-click: the desktop opens the file with its type's default program.
double_click_opens_the_file() {
  as_fresh_user gio mime application/x-arvelo-notes
  as_fresh_user gio open "$scratch/notes.xml" >"$scratch/open.log" 2>&1 || {
    cat "$scratch/open.log"
    return 1
  }
  local title window
  title="notes.xml "$'\xe2\x80\x94'" Arvelo"
  for _ in $(seq 300); do
    # The tree lists names in the old encoding; the full title is read below.
    window=$(xwininfo -root -tree | awk '/ "notes\.xml / {print $1; exit}')
    if [ -n "$window" ] &&
      [ "$(xprop -id "$window" _NET_WM_NAME)" = "_NET_WM_NAME(UTF8_STRING) = \"$title\"" ]; then
      opened=$(xprop -id "$window" _NET_WM_PID | awk '{print $3}')
      echo "window $window \"$title\", process $opened"
      return 0
    fi
    sleep 0.1
  done
  echo "no window titled \"$title\""
  xwininfo -root -tree | grep -i arvelo || true
  cat "$scratch/open.log"
  return 1
}

stop_opened_program() {
  kill "$opened"
  # Not our child: wait for it to go by its process entry.
  for _ in $(seq 100); do
    kill -0 "$opened" 2>/dev/null || break
    sleep 0.1
  done
  opened=""
}

window_appears() {
  local window
  for _ in $(seq 300); do
    window=$(xwininfo -name Arvelo 2>/dev/null | awk '/Window id:/ {print $4}')
    if [ -n "$window" ] && xwininfo -id "$window" | grep -q 'Map State: IsViewable'; then
      echo "$window" >"$scratch/window"
      xwininfo -id "$window" | grep -E 'Window id|Width|Height'
      return 0
    fi
    if ! kill -0 "$arvelo" 2>/dev/null; then
      echo "arvelo ended before its window appeared:"
      cat "$scratch/arvelo.log"
      return 1
    fi
    sleep 0.1
  done
  echo "no window named Arvelo; arvelo said:"
  cat "$scratch/arvelo.log"
  return 1
}

# The window carries the application icon in its four sizes and the class
# the desktop entry names, so a desktop ties the two together.
window_has_icon_and_class() {
  local window icon class size
  window=$(cat "$scratch/window")
  icon=$(xprop -id "$window" _NET_WM_ICON)
  for size in 16 24 32 48; do
    grep -q "Icon ($size x $size):" <<<"$icon" || {
      echo "no $size pixel icon on the window"
      return 1
    }
  done
  class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$app_id.desktop")
  xprop -id "$window" WM_CLASS
  xprop -id "$window" WM_CLASS | grep -q ", \"$class\"\$"
}

stop_installed_program() {
  kill "$arvelo"
  wait "$arvelo" 2>/dev/null || true
  arvelo=""
}

stop_virtual_display() {
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null || true
  xvfb=""
}

package_gone() {
  local f
  for f in /usr/bin/arvelo /usr/bin/arvelo-cli /usr/share/man/man1/arvelo-cli.1 \
    "/usr/share/applications/$app_id.desktop" \
    "/usr/share/metainfo/$app_id.metainfo.xml" "/usr/share/mime/packages/$app_id.xml" \
    /usr/share/icons/hicolor/*/apps/arvelo.png; do
    if [ -e "$f" ]; then
      echo "still there: $f"
      return 1
    fi
  done
  if grep -q x-arvelo-notes /usr/share/mime/types; then
    echo "the MIME database still knows application/x-arvelo-notes"
    return 1
  fi
  ! dpkg-query -W -f='${Status}\n' arvelo 2>/dev/null | grep -q 'install ok installed'
}

bash "$here/scripts/install-deps.sh"

echo "== Building the Debian package in $build =="
bash "$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release \
  -DARVELO_BUILD_TESTS=OFF -DARVELO_BUILD_BENCH=OFF
app_id=$(sed -n 's/^ARVELO_APP_ID:INTERNAL=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] || { echo "no application id in $build/CMakeCache.txt" >&2; exit 1; }
rm -f "$build"/arvelo_*.deb
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || {
  cat "$scratch/cpack.log"
  exit 1
}
debs=("$build"/arvelo_*.deb)
deb=${debs[0]}
echo "Built $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Depends

echo "== Validating what the package ships =="
stage="$scratch/stage"
check "the package unpacks" dpkg-deb -x "$deb" "$stage"
check "desktop-file-validate $app_id.desktop" \
  validate_desktop_entry "$stage/usr/share/applications/$app_id.desktop"
check "appstreamcli validate --no-net $app_id.metainfo.xml" \
  appstreamcli validate --no-net "$stage/usr/share/metainfo/$app_id.metainfo.xml"
check "appstreamcli validate-tree --no-net (metainfo, desktop entry and icons agree)" \
  appstreamcli validate-tree --no-net "$stage"

echo "== Installing, starting and removing the package =="
if dpkg-query -W -f='${Status}\n' arvelo 2>/dev/null | grep -q 'install ok installed'; then
  echo "Removing an arvelo package left from before"
  $SUDO apt-get purge -y -qq arvelo
fi
installed_here=1
check "apt-get install -y ./$(basename "$deb")" \
  bash -c "cd '$build' && $SUDO apt-get install -y './$(basename "$deb")'"
check "the program, desktop entry, metainfo and icons belong to arvelo" installed_files_present
check "the desktop entry's Exec starts /usr/bin/arvelo" desktop_entry_runs_installed_binary
check "arvelo-cli --help, check and its manual page" cli_answers
check "a virtual display starts" start_virtual_display
start_installed_program
check "the installed program's window appears" window_appears
check "the window has the icon and the desktop entry's class" window_has_icon_and_class
stop_installed_program
check "arvelo --version" version_answers
check "a notes file is application/x-arvelo-notes" notes_file_has_our_type
check "another XML file is not claimed" plain_xml_is_not_claimed
check "gio open on a notes file shows it in an Arvelo window" double_click_opens_the_file
stop_opened_program
stop_virtual_display
check "apt-get purge -y arvelo" $SUDO apt-get purge -y arvelo
installed_here=0
check "/usr/bin/arvelo, arvelo-cli and the desktop files are gone" package_gone

echo "package-check: $passed passed, 0 failed"
