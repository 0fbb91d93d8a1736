#!/usr/bin/env bash
# Installs, builds and runs every test: the release build (unit, sound, headless frames and the
# real window under Xvfb), a minute of fuzzing the settings reader, then the same logic and frames
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

# Runs ctest in a build folder; when something fails, its failures are repeated at the very end,
# where a log cut short in the middle still shows them.
run_ctest() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure "$@" && return 0
  echo "== what failed in $dir =="
  grep -h -A8 -E ': Failure$|^\[  FAILED  \] [A-Za-z]|ERROR: [A-Za-z]+Sanitizer|runtime error:' \
    "$dir"/Testing/Temporary/LastTest*.log | head -n 200 || true
  return 1
}

bash scripts/build.sh
run_ctest build -j3  # the window tests mostly wait: three at a time
bash tests/fuzz/run.sh 60

# Line tables only (-g1): the sanitizers' reports still name file and line, and the build takes
# a quarter less time than with full debugging information.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DVESPERLY_SANITIZE=ON -DVESPERLY_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)" --target unit_tests audio_tests frame_tests desktop_tests a11y_bridge_probe
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  run_ctest build-asan --exclude-regex window -j2
