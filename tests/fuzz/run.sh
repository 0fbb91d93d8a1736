#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (in build-fuzz/) and runs them for a bounded
# time, 60 s in all unless given: the settings reader for five sixths of it over the seed corpus in
# tests/fuzz/corpus, the export's CSV field writer for the rest over tests/fuzz/csv_corpus. New
# inputs found on the way go to a scratch folder; an input that fails is kept in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
csv_seconds=$(( seconds / 6 > 0 ? seconds / 6 : 1 ))
settings_seconds=$(( seconds - csv_seconds > 0 ? seconds - csv_seconds : 1 ))
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVESPERLY_FUZZ=ON -DVESPERLY_TESTS=OFF -DVESPERLY_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target settings_fuzz csv_fuzz
found="$(mktemp -d)"
trap 'rm -rf "$found"' EXIT

# Runs one target: its name, its seconds, then libFuzzer's own arguments.
fuzz() {
  local target="$1" time="$2"
  shift 2
  mkdir -p "$found/$target"
  local status=0
  "build-fuzz/tests/fuzz/$target" -max_total_time="$time" -artifact_prefix=build-fuzz/ -print_final_stats=1 \
    "$found/$target" "$@" >"$found/$target.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$found/$target.log"
    exit "$status"
  fi
  echo "$target:"
  grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$found/$target.log"
}
fuzz settings_fuzz "$settings_seconds" -dict=tests/fuzz/settings.dict tests/fuzz/corpus
fuzz csv_fuzz "$csv_seconds" tests/fuzz/csv_corpus
