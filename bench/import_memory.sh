#!/usr/bin/env bash
# The peak memory of arvelo-cli import against the size of what it reads:
# files of one long line, the case that once took ten times their size, and
# notes of many short lines. Usage: bash bench/import_memory.sh [build folder] [MB]
#   (defaults: build, 200 MB a file)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
megabytes=${2:-200}
cli="$build/arvelo-cli"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# make NAME PREFIX LINE: PREFIX, then LINE repeated to the size asked for.
make() {
  python3 - "$out/$1" "$2" "$3" "$megabytes" <<'PY'
import sys
path, prefix, line, megabytes = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
size = megabytes * 1000 * 1000
chunk = (line * (1000 * 1000 // len(line) + 1)).encode()
with open(path, "wb") as f:
    f.write(prefix.encode())
    left = size - len(prefix)
    while left > 0:
        piece = chunk[:min(left, len(chunk))]
        f.write(piece)
        left -= len(piece)
PY
}
make heading.md '# ' a
make text.md '' a
make lines.md $'# n\n\n' $'x\n'
make label.txt '' a
make note.txt $'n\n| ' a
make lines.txt $'n\n' $'| x\n'

printf '%-12s %8s %10s %7s\n' file MB 'peak MB' times
for file in heading.md text.md lines.md label.txt note.txt lines.txt; do
  kb=$( (/usr/bin/time -f %M "$cli" import "$out/$file" -o "$out/out.xml" >/dev/null) 2>&1 | tail -1)
  printf '%-12s %8d %10.0f %7.2f\n' "$file" "$megabytes" "$(echo "$kb / 1000" | bc -l)" \
    "$(echo "$kb / 1000 / $megabytes" | bc -l)"
  rm -f "$out/out.xml"
done
