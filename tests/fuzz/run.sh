#!/usr/bin/env bash
# Builds the settings reader's fuzz target with clang and libFuzzer (in build-fuzz/) and runs it
# for a bounded time, 60 s unless given, over the seed corpus in tests/fuzz/corpus. New inputs
# found on the way go to a scratch folder; an input that fails is kept in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-60}"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVESPERLY_FUZZ=ON -DVESPERLY_TESTS=OFF -DVESPERLY_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target settings_fuzz
found="$(mktemp -d)"
trap 'rm -rf "$found"' EXIT
status=0
build-fuzz/tests/fuzz/settings_fuzz -max_total_time="$seconds" -dict=tests/fuzz/settings.dict \
  -artifact_prefix=build-fuzz/ -print_final_stats=1 "$found" tests/fuzz/corpus >"$found/log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$found/log"
  exit "$status"
fi
grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$found/log"
