#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs them, the notes-file one on a virtual
# display.
#   bash scripts/fuzz.sh --ci               every fuzzer over its seeds and kept
#                                           regression inputs, each once
#   bash scripts/fuzz.sh SECONDS [FUZZER]   fuzzes for that long, growing a working
#                                           corpus and keeping what fails in the
#                                           build folder; FUZZER is notes_file (the
#                                           default), text_matcher, markdown, outline,
#                                           opml or cherrytree
# The build folder is $ARVELO_FUZZ_BUILD_DIR, build-fuzzer/ by default.
# A fuzzer's seeds are in tests/data/fuzz-corpus-NAME/ and what it once failed
# on in tests/data/fuzz-regressions-NAME/; the notes-file fuzzer's are
# tests/data/fuzz-corpus/ and tests/data/fuzz-regressions/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ARVELO_FUZZ_BUILD_DIR:-"$here/build-fuzzer"}
mode=${1:---ci}
chosen=${2:-notes_file}
fuzzers=(notes_file text_matcher markdown outline opml cherrytree)
case "$mode" in
  --ci) ;;
  '' | *[!0-9]*)
    echo "usage: $0 [--ci | SECONDS [FUZZER]]" >&2
    exit 2
    ;;
esac
case " ${fuzzers[*]} " in
  *" $chosen "*) ;;
  *)
    echo "$0: no fuzzer called $chosen; there are: ${fuzzers[*]}" >&2
    exit 2
    ;;
esac

bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DARVELO_FUZZ=ON \
  -DARVELO_BUILD_TESTS=OFF -DARVELO_BUILD_BENCH=OFF >/dev/null
targets=()
for name in "${fuzzers[@]}"; do targets+=(--target "${name}_fuzzer"); done
cmake --build "$build" "${targets[@]}" --parallel "$(nproc)"

display="$here/tests/run_with_display.sh"
data="$here/tests/data"
# A single input may take the memory and time a large document takes, no more.
limits=(-rss_limit_mb=4096 -timeout=30)

seeds_of() {
  if [ "$1" = notes_file ]; then echo "$data/fuzz-corpus"; else echo "$data/fuzz-corpus-$1"; fi
}
regressions_of() {
  if [ "$1" = notes_file ]; then echo "$data/fuzz-regressions"; else echo "$data/fuzz-regressions-$1"; fi
}
# Only the notes-file fuzzer opens a window.
runner_of() {
  if [ "$1" = notes_file ]; then echo "$display"; else echo env; fi
}

if [ "$mode" = --ci ]; then
  for name in "${fuzzers[@]}"; do
    folders=()
    for folder in "$(seeds_of "$name")" "$(regressions_of "$name")"; do
      [ -d "$folder" ] && folders+=("$folder")
    done
    # Inputs given one by one are only run, never added to: the checkout stays clean.
    mapfile -t inputs < <(find "${folders[@]}" -type f ! -name '*.md' ! -name README | sort)
    echo "== The $name fuzzer over ${#inputs[@]} kept inputs =="
    "$(runner_of "$name")" "$build/tests/fuzz/${name}_fuzzer" "${limits[@]}" "${inputs[@]}"
  done
  exit 0
fi

corpus="$build/fuzz-corpus-$chosen"
artifacts="$build/fuzz-artifacts-$chosen"
mkdir -p "$corpus" "$artifacts"
kept=()
for folder in "$(seeds_of "$chosen")" "$(regressions_of "$chosen")"; do
  [ -d "$folder" ] && kept+=("$folder")
done
dictionary=()
[ -f "$here/tests/fuzz/$chosen.dict" ] && dictionary=(-dict="$here/tests/fuzz/$chosen.dict")
# One worker process at a time, restarted after whatever it finds, so that a
# long run collects every crash, hang and leak into the artifacts folder
# instead of stopping at the first. New inputs go into the first folder; the
# kept ones are only read. Niced: the machine is shared with people building.
nice -n 10 "$(runner_of "$chosen")" "$build/tests/fuzz/${chosen}_fuzzer" "${limits[@]}" \
  -max_len=65536 "${dictionary[@]}" \
  -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$mode" -print_final_stats=1 -artifact_prefix="$artifacts/" \
  "$corpus" "${kept[@]}"
echo "Corpus: $(find "$corpus" -type f | wc -l) inputs; findings: $(find "$artifacts" -type f | wc -l) in $artifacts"
