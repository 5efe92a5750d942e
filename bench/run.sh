#!/usr/bin/env bash
# Builds the benchmark, generates its documents (same bytes every time) and
# prints one table of the program's figures against the libraries' baselines.
# Usage: bash bench/run.sh [--huge | --small] [build folder]
#   --huge  measures big.xml and the 1,000,000-node huge.xml (about 470 MB)
#           instead of the everyday documents, three runs each.
#   --small the everyday documents a fiftieth of the size, one run each: shows
#           in a minute that every row still runs, not how fast (CI runs it).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
documents=(big medium bignote chain)
generate=()
data_name=bench-data
if [ "${1:-}" = --huge ]; then
  shift
  documents=(big huge)
  export ARVELO_BENCH_REPEATS=3
elif [ "${1:-}" = --small ]; then
  shift
  generate=(--small)
  data_name=bench-data-small
  export ARVELO_BENCH_REPEATS=1
fi
build=${1:-"$here/build"}
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
data="$build/$data_name"
if [ ! -s "$data/branch.xml" ]; then
  python3 "$here/bench/generate_documents.py" "$data" "${generate[@]}" >/dev/null
fi
if [ "${documents[1]}" = huge ] && [ ! -s "$data/huge.xml" ]; then
  python3 "$here/bench/generate_documents.py" "$data" --huge >/dev/null
fi
bench="$build/bench/arvelo_bench"
display="$here/tests/run_with_display.sh"
rows=$(mktemp)
"$display" "$bench" --empty >>"$rows"
for doc in "${documents[@]}"; do
  "$display" "$bench" --memory "$data/$doc.xml" >>"$rows"
  "$display" "$bench" --history-memory "$data/$doc.xml" >>"$rows"
  "$display" "$bench" "$data/$doc.xml" >>"$rows"
done
if [ "${documents[1]}" != huge ]; then
  # The rest of its rows would repeat big.xml's: its one branch is for the history.
  "$display" "$bench" --history-memory "$data/branch.xml" >>"$rows"
  "$display" "$bench" --history "$data/branch.xml" >>"$rows"
fi
python3 "$here/bench/report.py" "$rows" "$data"
rm -f "$rows"
