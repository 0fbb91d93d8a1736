#!/usr/bin/env bash
# What Vesperly costs while it runs without a window for a pending alarm, and how fast a second
# start brings the window back. For each case the program runs under Xvfb with a settings document
# of its own holding one enabled alarm at least ten hours away; after it settles, over a few
# seconds: its CPU (all threads), its wake-ups (voluntary and involuntary context switches of all
# its threads, from /proc/PID/task/*/status) and its resident memory at the end.
#
# Cases: background (started with --background: no window ever opened), closed (started with the
# window, which a window manager's close then takes away). After each, a second start of the
# program asks the first for its window: the time from that start until the window is mapped is
# "window back", and the second start must end with status 0.
#
# Usage: bench/background_bench.sh [-s seconds] build/vesperly
#   -s sets the measuring time per case (10 s). The window manager's close is build/tests/wm_delete
#   beside the program (built with the tests).
# Needs xvfb, xdotool and x11-utils.
set -euo pipefail

seconds=10
while getopts "s:" opt; do
  case "$opt" in
    s) seconds="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-s seconds] vesperly" >&2; exit 2; }
exe="$(realpath "$1")"

work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
# shellcheck source=../tests/window/xvfb_lib.sh
. "$(dirname "$0")/../tests/window/xvfb_lib.sh"
# shellcheck source=closed_window_lib.sh
. "$(dirname "$0")/closed_window_lib.sh"
need_wm_delete "$exe"
trap cleanup EXIT
start_xvfb
hz=$(getconf CLK_TCK)
# No session bus: the figures are the program's own, not a desktop's.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
mapped() { xdotool search --onlyvisible --name '^VESPERLY$' 2>/dev/null | head -1; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
printf '%-12s %8s %14s %8s %8s %14s\n' case "CPU %" "wake-ups/s" threads "RSS MB" "window back"
for c in background closed; do
  dir="$work/run"
  rm -rf "$dir"; mkdir -p "$dir"
  cp "$exe" "$dir/vesperly"
  far_alarm_document > "$dir/settings.json"
  if [ "$c" = background ]; then
    "$dir/vesperly" --background >"$dir/out" 2>&1 &
    app_pid=$!
  else
    "$dir/vesperly" >"$dir/out" 2>&1 &
    app_pid=$!
    find_window >/dev/null
    sleep 1
    "$wm_delete" "$window"
  fi
  sleep 3
  kill -0 "$app_pid" 2>/dev/null || { echo "$c: the program ended"; cat "$dir/out"; exit 1; }
  [ -z "$(mapped)" ] || { echo "$c: a window is shown"; exit 1; }
  a0=$(ticks "$app_pid"); s0=$(switches "$app_pid")
  sleep "$seconds"
  a1=$(ticks "$app_pid"); s1=$(switches "$app_pid")
  rss_kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status")
  threads=$(ls "/proc/$app_pid/task" | wc -l)

  start=$(now_ms)
  second=0
  "$dir/vesperly" >"$dir/second" 2>&1 || second=$?
  until [ -n "$(mapped)" ]; do
    [ $(( $(now_ms) - start )) -lt 5000 ] || { echo "$c: no window came back"; exit 1; }
    sleep 0.01
  done
  back=$(( $(now_ms) - start ))
  [ "$second" -eq 0 ] || { echo "$c: the second start ended with status $second"; cat "$dir/second"; exit 1; }
  stop_app
  awk -v c="$c" -v a=$((a1 - a0)) -v s=$((s1 - s0)) -v hz="$hz" -v t="$seconds" -v r="$rss_kb" -v n="$threads" -v b="$back" \
    'BEGIN { printf "%-12s %8.2f %14.2f %8d %8d %11d ms\n", c, 100 * a / hz / t, s / t, n, r / 1024, b }'
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
