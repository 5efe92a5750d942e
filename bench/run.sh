#!/usr/bin/env bash
# Builds the benchmark, generates its documents (same bytes every time) and
# prints one table of the program's figures against the libraries' baselines.
# Usage: bash bench/run.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
data="$build/bench-data"
if [ ! -s "$data/chain.xml" ]; then
  python3 "$here/bench/generate_documents.py" "$data" >/dev/null
fi
bench="$build/bench/arvelo_bench"
display="$here/tests/run_with_display.sh"
rows=$(mktemp)
"$display" "$bench" --empty >>"$rows"
for doc in big medium bignote chain; do
  "$display" "$bench" --memory "$data/$doc.xml" >>"$rows"
  "$display" "$bench" "$data/$doc.xml" >>"$rows"
done
python3 "$here/bench/report.py" "$rows" "$data"
rm -f "$rows"
