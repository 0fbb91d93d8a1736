#!/usr/bin/env bash
# What a start in another language costs against one in English: for each language the program
# starts under Xvfb with a settings document of its own, on the tab given, and for each start the
# time until its window is mapped, the CPU time it used until it settled (two seconds after the
# window appeared: the first frames, their glyphs, the fallback fonts), and its resident memory
# then, current and peak. The languages take turns; prints the median of each figure over the
# runs, and its ratio to English.
#
# Languages: English, German, Russian and Japanese, each through LANG=xx_YY.UTF-8
# (installed or not: a locale that is not installed keeps its language for the texts), in the
# order BENCH_CASES gives ("ja:ja_JP.UTF-8 en:C.UTF-8 ..."), if it is set; ratios are to English.
#
# Usage: bench/language_bench.sh [-n runs] [-t tab] build/vesperly
#   -n runs per language (7), -t the tab to open (1, the Timers tab, which shows nothing that moves; 0 Pomodoro, 2 Alarms, 3 Stopwatch).
# Needs xvfb, xdotool and x11-utils; the catalogues beside the program (build/locale).
set -euo pipefail

runs=7
tab=1
while getopts "n:t:" opt; do
  case "$opt" in
    n) runs="$OPTARG" ;;
    t) tab="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-n runs] [-t tab] vesperly" >&2; exit 2; }
exe="$(realpath "$1")"
[ -d "$(dirname "$exe")/locale" ] || { echo "no catalogues beside $exe" >&2; exit 2; }

work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
# shellcheck source=../tests/window/xvfb_lib.sh
. "$(dirname "$0")/../tests/window/xvfb_lib.sh"
trap cleanup EXIT
start_xvfb
# No session bus: the figures are the program's own, not a desktop's.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"

# CPU time of all the process's threads so far, in microseconds (the scheduler's own account,
# finer than the clock ticks of /proc/PID/stat).
cpu_us() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { printf "%d", ns / 1000 }'; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
mapped() { xdotool search --onlyvisible --name '^VESPERLY$' 2>/dev/null | head -1; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

dir="$work/run"
mkdir -p "$dir"
cp "$exe" "$dir/vesperly"
ln -s "$(dirname "$exe")/locale" "$dir/locale"

# One start: prints "window-ms cpu-ms rss-kB peak-kB".
start_once() {
  printf '{\n  "active_tab": %d\n}\n' "$tab" >"$dir/settings.json"
  rm -f "$dir/history.sqlite"
  local begin
  begin=$(now_ms)
  env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$1" "$dir/vesperly" >"$dir/out" 2>&1 &
  app_pid=$!
  until [ -n "$(mapped)" ]; do
    [ $(( $(now_ms) - begin )) -lt 10000 ] || { echo "$1: no window"; cat "$dir/out"; exit 1; }
    sleep 0.005
  done
  local window_ms=$(( $(now_ms) - begin ))
  sleep 2
  local cpu rss peak
  cpu=$(( $(cpu_us "$app_pid") / 1000 ))
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status")
  peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$app_pid/status")
  stop_app
  echo "$window_ms $cpu $rss $peak"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores), $runs starts each, tab $tab"
cases=(${BENCH_CASES:-en:en_US.UTF-8 de:de_DE.UTF-8 ru:ru_RU.UTF-8 ja:ja_JP.UTF-8})
# The languages take turns, run after run, so that a machine whose speed drifts weighs on each alike.
declare -A rows
for _ in $(seq "$runs"); do
  for case in "${cases[@]}"; do rows[${case%%:*}]+="$(start_once "${case#*:}")"$'\n'; done
done
printf '%-10s %16s %16s %16s %16s\n' language "window ms" "CPU ms" "RSS MB" "peak MB"
declare -A medians
for case in "${cases[@]}"; do
  for column in 1 2 3 4; do
    medians[${case%%:*},$column]=$(printf '%s' "${rows[${case%%:*}]}" | awk -v c="$column" 'NF { print $c }' | median)
  done
done
for case in "${cases[@]}"; do
  name=${case%%:*}
  line=""
  for column in 1 2 3 4; do
    m=${medians[$name,$column]}
    ratio=$(awk -v m="$m" -v b="${medians[en,$column]:-0}" 'BEGIN { printf "%.3f", (b > 0 ? m / b : 0) }')
    case $column in
      1|2) line+=$(printf ' %8s (%s)' "$m" "$ratio") ;;
      *) line+=$(printf ' %8.1f (%s)' "$(awk -v k="$m" 'BEGIN { print k / 1024 }')" "$ratio") ;;
    esac
  done
  printf '%-10s%s\n' "$name" "$line"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
