#!/usr/bin/env bash
# What the command line costs: how long `vesperly status --json` takes, start to answer, against a
# program that runs with its window closed (the median and the slowest of N calls, each a whole
# process); and what a follower (`status --follow`) costs while nothing changes: the wake-ups
# (voluntary and involuntary context switches) of the follower and of every thread of the program
# over a quiet stretch, with the follower connected.
#
# Usage: bench/command_line_bench.sh [-n calls] [-s seconds] [-w] build/vesperly
#   -w keeps the window open (it is closed otherwise, with build/tests/wm_delete beside the program).
# Needs xvfb and xdotool (the program starts with a window, which a close then takes away).
set -euo pipefail

calls=100
seconds=10
keep_window=false
while getopts "n:s:w" opt; do
  case "$opt" in
    n) calls="$OPTARG" ;;
    s) seconds="$OPTARG" ;;
    w) keep_window=true ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-n calls] [-s seconds] [-w] vesperly" >&2; exit 2; }
exe="$(realpath "$1")"
wm_delete="$(dirname "$exe")/tests/wm_delete"

work="$(mktemp -d)"
# shellcheck source=../tests/window/xvfb_lib.sh
. "$(dirname "$0")/../tests/window/xvfb_lib.sh"
trap 'kill "${follow_pid:-}" 2>/dev/null || true; cleanup' EXIT
start_xvfb
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
cp "$exe" "$work/vesperly"
# A daily alarm keeps the program with its window closed; nothing else changes.
cat >"$work/settings.json" <<'JSON'
{
  "active_tab": 0,
  "alarms": [{"id": 1, "hour": 4, "minute": 0, "days": [true, true, true, true, true, true, true], "enabled": true, "label": "", "vibrate": false}],
  "next_alarm_id": 2
}
JSON
"$work/vesperly" >/dev/null 2>&1 &
app_pid=$!
find_window >/dev/null
if ! $keep_window; then "$wm_delete" "$window"; fi
sleep 1

# status --json, start to answer.
times=()
for _ in $(seq "$calls"); do
  begin=$(date +%s%N)
  "$work/vesperly" status --json >/dev/null
  end=$(date +%s%N)
  times+=($(( (end - begin) / 1000 )))
done
printf '%s\n' "${times[@]}" | sort -n | awk -v n="$calls" '
  { t[NR] = $1 } END { printf "status --json: median %.1f ms, slowest %.1f ms over %d calls\n", t[int((n + 1) / 2)] / 1000, t[n] / 1000, n }'

# A follower while nothing changes.
"$work/vesperly" status --follow >"$work/follow.out" &
follow_pid=$!
sleep 1
switches() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s + 0 }' "$@" 2>/dev/null
}
follower_before=$(switches /proc/"$follow_pid"/status)
program_before=$(switches /proc/"$app_pid"/task/*/status)
lines_before=$(wc -l <"$work/follow.out")
sleep "$seconds"
follower_after=$(switches /proc/"$follow_pid"/status)
program_after=$(switches /proc/"$app_pid"/task/*/status)
lines_after=$(wc -l <"$work/follow.out")
echo "status --follow, ${seconds} s with nothing changing: follower $((follower_after - follower_before)) wake-ups," \
  "program (all threads) $((program_after - program_before)) wake-ups, $((lines_after - lines_before)) lines"
