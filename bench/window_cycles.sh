#!/usr/bin/env bash
# What opening and closing the window keeps in memory. The program runs under Xvfb with a settings
# document of its own holding one enabled alarm at least ten hours away, so that a close leaves it
# running without a window; then, cycle after cycle, a window manager's close takes the window away
# and a second start of the program asks for it again. After the first close, after the 20th, after
# every 50th and after the last, the resident memory of the program with its window closed is
# printed (once it has handed over to itself executed anew, when it does): all of it, its
# anonymous part (the heap, stacks) and its file pages, with the program started in the
# background, which never had a window, as the reference; so is the memory with the window open
# in the 20th and the last cycle, and at the end how much the last cycle's two figures differ from
# the 20th's.
#
# Usage: bench/window_cycles.sh [-n cycles] build/vesperly
#   -n sets the number of cycles (200; 600 for the figures we report). The window manager's close is build/tests/wm_delete beside
#   the program (built with the tests). SMAPS=1 adds the mappings that hold the most at the end;
#   SMAPS_DIR=folder keeps /proc/PID/smaps of each line printed there, to compare.
# Needs xvfb, xdotool and x11-utils.
set -euo pipefail

cycles=200
while getopts "n:" opt; do
  case "$opt" in
    n) cycles="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "usage: $0 [-n cycles] vesperly" >&2; exit 2; }
exe="$(realpath "$1")"

work="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
# shellcheck source=../tests/window/xvfb_lib.sh
. "$(dirname "$0")/../tests/window/xvfb_lib.sh"
# shellcheck source=closed_window_lib.sh
. "$(dirname "$0")/closed_window_lib.sh"
need_wm_delete "$exe"
trap cleanup EXIT
start_xvfb
# No session bus: the figures are the program's own.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"

mkdir -p "$work/run"
cp "$exe" "$work/run/vesperly"
far_alarm_document > "$work/run/settings.json"

memory() {
  awk '/^VmRSS/ { r = $2 } /^RssAnon/ { a = $2 } /^RssFile/ { f = $2 } END { printf "%8.1f %8.1f %8.1f", r / 1024, a / 1024, f / 1024 }' \
    "/proc/$1/status"
}
rss() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
mapped() { xdotool search --onlyvisible --name '^VESPERLY$' 2>/dev/null | head -1; }
handed_over() { tr '\0' ' ' < "/proc/$app_pid/cmdline" | grep -q -- '--hand-over='; }
wait_until() {
  for _ in $(seq 300); do eval "$1" && return 0; sleep 0.02; done
  echo "timed out waiting for: $1"; exit 1
}

printf '%-22s %8s %8s %8s\n' "" "RSS MB" "anon MB" "file MB"
"$work/run/vesperly" --background >"$work/out" 2>&1 &
app_pid=$!
sleep 2
printf '%-22s %s\n' "never a window" "$(memory "$app_pid")"
stop_app

"$work/run/vesperly" >"$work/out" 2>&1 &
app_pid=$!
open_20=0 closed_20=0
for i in $(seq "$cycles"); do
  wait_until '[ -n "$(mapped)" ]'
  window="$(mapped)"
  sleep 0.2
  shown="$(rss "$app_pid")"
  if [ "$i" -eq 20 ] || [ "$i" -eq "$cycles" ]; then printf '%-22s %s\n' "open in cycle $i" "$(memory "$app_pid")"; fi
  "$wm_delete" "$window"
  wait_until '[ -z "$(mapped)" ]'
  # The program hands over to itself executed anew once the window has gone: a new image.
  for _ in $(seq 100); do handed_over && break; sleep 0.02; done
  sleep 0.3
  closed="$(rss "$app_pid")"
  [ "$i" -eq 20 ] && open_20="$shown" closed_20="$closed"
  if [ "$i" -eq 1 ] || [ "$i" -eq 20 ] || [ $((i % 50)) -eq 0 ] || [ "$i" -eq "$cycles" ]; then
    printf '%-22s %s\n' "closed after $i" "$(memory "$app_pid")"
    [ -n "${SMAPS_DIR:-}" ] && cp "/proc/$app_pid/smaps" "$SMAPS_DIR/smaps.$i"
  fi
  [ "$i" -eq "$cycles" ] && break
  "$work/run/vesperly" >/dev/null 2>&1
done
if [ "$cycles" -gt 20 ]; then
  awk -v o="$shown" -v c="$closed" -v o20="$open_20" -v c20="$closed_20" -v n="$cycles" 'BEGIN {
    printf "after %d cycles against 20: window open %+.1f MB, closed %+.1f MB\n", n, (o - o20) / 1024, (c - c20) / 1024 }'
fi
if [ "${SMAPS:-0}" = 1 ]; then
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 == "" ? "[anon]" : $6 } /^Rss:/ { rss[name] += $2 }
       END { for (n in rss) if (rss[n] >= 256) printf "%8d kB %s\n", rss[n], n }' "/proc/$app_pid/smaps" | sort -rn | head -15
fi
stop_app
