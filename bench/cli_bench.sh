#!/usr/bin/env bash
# arvelo-cli against libxml2's own streaming parse of the same file, both run
# here in turns: the median wall time of each, their ratio, and the peak
# memory of find. Usage: bash bench/cli_bench.sh [build folder] [document]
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
declare -A times
for _ in $(seq "$runs"); do
  times[xmllint]+="$(seconds xmllint --stream --noout "$doc") "
  times[find]+="$(seconds "$cli" find "$pattern" "$doc") "
  times[find_i]+="$(seconds "$cli" find -i "$pattern" "$doc") "
  times[check]+="$(seconds "$cli" check "$doc") "
done
base=$(tr ' ' '\n' <<<"${times[xmllint]}" | grep . | median)
printf '%-40s %9s %7s\n' "$(basename "$doc")" seconds ratio
for what in xmllint find find_i check; do
  t=$(tr ' ' '\n' <<<"${times[$what]}" | grep . | median)
  printf '%-40s %9.3f %7.2f\n' "$what" "$t" "$(echo "$t / $base" | bc -l)"
done
peak=$( (/usr/bin/time -f %M "$cli" find "$pattern" "$doc" 2>&1 >/dev/null || true) | tail -n1)
printf '%-40s %9.1f MB\n' "peak memory of find" "$(echo "$peak / 1024" | bc -l)"
