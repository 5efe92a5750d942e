#!/usr/bin/env bash
# arvelo-cli against libxml2's own streaming parse of the same file, all run
# here in turns: the median wall time of each, its ratio to xmllint, and its
# peak memory. Usage: bash bench/cli_bench.sh [build folder] [document]
#   (defaults: build-release, its bench-data/big.xml, generated when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-release"}
data="$build/bench-data"
doc=${2:-"$data/big.xml"}
cli="$build/arvelo-cli"
runs=${ARVELO_BENCH_REPEATS:-5}
if [ ! -s "$doc" ]; then
  python3 "$here/bench/generate_documents.py" "$data" >/dev/null
fi

# seconds COMMAND...: wall time of one run; find exits 1 when nothing matched.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null || [ $? -eq 1 ]
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A pattern no note holds: every note is searched through to its end.
pattern=no-note-holds-this
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Exports go to a file, as a user's would; import reads the Markdown export.
export_to() { "$cli" export --to "$1" "$doc" >"$out/export.$1"; }
export_to markdown
cp "$out/export.markdown" "$out/import.md"
import_md() { "$cli" import "$out/import.md" -o "$out/import.xml"; }

rows=(xmllint find find_i check export_md export_text export_html import_md)
declare -A run=(
  [xmllint]="xmllint --stream --noout $doc"
  [find]="$cli find $pattern $doc"
  [find_i]="$cli find -i $pattern $doc"
  [check]="$cli check $doc"
  [export_md]="export_to markdown"
  [export_text]="export_to text"
  [export_html]="export_to html"
  [import_md]="import_md"
)
declare -A times
for _ in $(seq "$runs"); do
  for what in "${rows[@]}"; do
    # Word splitting of the command line is wanted: no path here holds a space.
    # shellcheck disable=SC2086
    times[$what]+="$(seconds ${run[$what]}) "
  done
done

# peak COMMAND...: the largest resident size in MB; functions run in a child shell.
peak() {
  local kb
  kb=$( (/usr/bin/time -f %M bash -c "$(declare -p cli doc out; declare -f export_to import_md); $*" \
    2>&1 >/dev/null || true) | tail -n1)
  echo "$kb / 1024" | bc -l
}

base=$(tr ' ' '\n' <<<"${times[xmllint]}" | grep . | median)
printf '%-40s %9s %7s %9s\n' "$(basename "$doc")" seconds ratio "peak MB"
for what in "${rows[@]}"; do
  t=$(tr ' ' '\n' <<<"${times[$what]}" | grep . | median)
  printf '%-40s %9.3f %7.2f %9.1f\n' "$what" "$t" "$(echo "$t / $base" | bc -l)" \
    "$(peak "${run[$what]}")"
done
