#!/usr/bin/env bash
# Installs what is missing, builds Arvelo and starts it. Without any display
# it starts Arvelo on a virtual one and saves a screenshot of the window.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
app="$here/build/arvelo"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$app"
fi

echo "No display found: starting Arvelo on a virtual display (Xvfb) instead."
scratch=$(mktemp -d "${TMPDIR:-/tmp}/arvelo-run.XXXXXX")
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
exec 3>&-
export DISPLAY=":$(head -n1 "$scratch/display")"
export NO_AT_BRIDGE=1

"$app" &
arvelo=$!
cleanup() { kill "$arvelo" "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
trap 'exit 130' INT TERM

shot="$scratch/arvelo-window.png"
for _ in $(seq 100); do
  if xwininfo -root -tree 2>/dev/null | grep -q '"Arvelo"'; then break; fi
  sleep 0.1
done
sleep 1
window=$(xwininfo -name Arvelo 2>/dev/null | awk '/Window id/ {print $4}')
import -window "${window:-root}" "$shot"
echo "Arvelo is running on virtual display $DISPLAY."
echo "Screenshot of the window saved to: $shot"
echo "Press Ctrl+C to stop."
wait "$arvelo"
