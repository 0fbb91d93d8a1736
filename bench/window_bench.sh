#!/usr/bin/env bash
# The real window under Xvfb (llvmpipe): time from process start to the first presented frame,
# resident memory after 3 s, and CPU use over 10 s while idle on the Pomodoro tab.
# Usage: bench/window_bench.sh build/vesperly   (needs xvfb, xdotool and imagemagick's import)
set -euo pipefail
exe="$(realpath "$1")"
work="$(mktemp -d)"
# shellcheck source=../tests/window/xvfb_lib.sh
. "$(dirname "$0")/../tests/window/xvfb_lib.sh"
trap cleanup EXIT
cp "$exe" "$work/vesperly"
start_xvfb

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
start=$(now_ms)
"$work/vesperly" >/dev/null 2>&1 &
app_pid=$!
window=""
until [ -n "$window" ]; do window="$(xdotool search --name '^VESPERLY$' 2>/dev/null | head -1 || true)"; done
mapped=$(now_ms)
# The top bar's background (#0D0D12) shows once the first frame is presented.
until import -window "$window" -crop 1x1+2+2 txt:- 2>/dev/null | grep -q 'srgb(13,13,18)'; do :; done
presented=$(now_ms)
sleep 3
rss_kb=$(ps -o rss= -p "$app_pid" | tr -d ' ')
ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
t0=$(ticks); sleep 10; t1=$(ticks)
hz=$(getconf CLK_TCK)
echo "window mapped:           $(( mapped - start )) ms after start"
echo "first frame presented:   $(( presented - start )) ms after start (polled with ImageMagick's import: adds up to a few hundred ms)"
echo "resident memory at 3 s:  $(( rss_kb / 1024 )) MB"
awk -v d=$(( t1 - t0 )) -v hz="$hz" 'BEGIN { printf "idle CPU, Pomodoro tab: %.1f %% of one core\n", 100 * d / hz / 10 }'
