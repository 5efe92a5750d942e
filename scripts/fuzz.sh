#!/usr/bin/env bash
# Builds the notes-file fuzzer with clang (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it on a virtual display.
#   bash scripts/fuzz.sh --ci       every seed and every kept regression input once
#   bash scripts/fuzz.sh SECONDS    fuzzes for that long, growing a working corpus
#                                   and keeping what fails in the build folder
# The build folder is $ARVELO_FUZZ_BUILD_DIR, build-fuzzer/ by default.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ARVELO_FUZZ_BUILD_DIR:-"$here/build-fuzzer"}
mode=${1:---ci}
case "$mode" in
  --ci) ;;
  '' | *[!0-9]*)
    echo "usage: $0 [--ci | SECONDS]" >&2
    exit 2
    ;;
esac

bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DARVELO_FUZZ=ON \
  -DARVELO_BUILD_TESTS=OFF -DARVELO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target notes_file_fuzzer --parallel "$(nproc)"

fuzzer="$build/tests/fuzz/notes_file_fuzzer"
display="$here/tests/run_with_display.sh"
seeds="$here/tests/data/fuzz-corpus"
regressions="$here/tests/data/fuzz-regressions"
# A single input may take the memory and time a large document takes, no more.
limits=(-rss_limit_mb=4096 -timeout=30)

if [ "$mode" = --ci ]; then
  # Inputs given one by one are only run, never added to: the checkout stays clean.
  mapfile -t inputs < <(find "$seeds" "$regressions" -type f ! -name '*.md' | sort)
  echo "== Notes-file fuzzer over ${#inputs[@]} kept inputs =="
  exec "$display" "$fuzzer" "${limits[@]}" "${inputs[@]}"
fi

corpus="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$corpus" "$artifacts"
# One worker process at a time, restarted after whatever it finds, so that a
# long run collects every crash, hang and leak into the artifacts folder
# instead of stopping at the first. New inputs go into the first folder; the
# kept ones are only read. Niced: the machine is shared with people building.
nice -n 10 "$display" "$fuzzer" "${limits[@]}" -max_len=65536 \
  -dict="$here/tests/fuzz/notes_file.dict" \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$mode" -print_final_stats=1 -artifact_prefix="$artifacts/" \
  "$corpus" "$seeds" "$regressions"
echo "Corpus: $(find "$corpus" -type f | wc -l) inputs; findings: $(find "$artifacts" -type f | wc -l) in $artifacts"
