#!/usr/bin/env bash
# The Pomodoro tab looks as it did when the program drew every frame in full: a screenshot of the
# first frame is compared with pomodoro_reference.png, which an earlier version drew. The clocks
# are slowed a thousandfold, so that the scene's animation stands still at its start and frame
# ticks are many seconds apart: a click must still be drawn at once.
# Usage: picture_test.sh path/to/vesperly   (needs xvfb, xdotool, faketime and imagemagick)
set -euo pipefail

exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
# The program is closed and waited for before its folder goes.
finish() {
  if [ -n "${app_pid:-}" ]; then
    kill -TERM "$app_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  cleanup
}
trap finish EXIT

libfaketime="$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)"
[ -n "$libfaketime" ] || fail "libfaketime not found (package faketime)"
reference="$here/pomodoro_reference.png"

cp "$exe" "$work/vesperly"
start_xvfb
env LD_PRELOAD="$libfaketime" FAKETIME="@2025-01-06 12:00:00 x0.001" \
  "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window

# The top bar's background (#0D0D12) shows once the first frame is drawn.
drawn=""
for _ in $(seq 100); do
  if import -window "$window" -crop 1x1+2+2 txt:- 2>/dev/null | grep -q 'srgb(13,13,18)'; then drawn=yes; break; fi
  sleep 0.1
done
[ -n "$drawn" ] || fail "no frame was drawn"
import -window "$window" "$work/shot.png"

# Pixels that differ by more than rounding: only a few, in the antialiased rims of the scene's
# rounded corners, and none by much.
keep_shot() {
  if [ -n "${VESPERLY_PICTURE_DIR:-}" ]; then
    cp "$work/shot.png" "$VESPERLY_PICTURE_DIR/pomodoro_shot.png"
    compare "$reference" "$work/shot.png" "$VESPERLY_PICTURE_DIR/pomodoro_diff.png" 2>/dev/null || true
  fi
}
differing() { compare -metric AE -fuzz "$1" "$reference" "$work/shot.png" null: 2>&1 || true; }
beyond_rounding="$(differing 1%)"
far_off="$(differing 8%)"
if [ "$beyond_rounding" -gt 200 ] || [ "$far_off" -gt 0 ]; then
  keep_shot
  fail "the Pomodoro tab differs from its reference: $beyond_rounding pixels beyond rounding, $far_off far off"
fi

# "Skip" under the scene: the break's teal ring and 05:00 show long before the next frame tick.
xdotool mousemove --window "$window" 255 717
sleep 0.3
xdotool click 1
sleep 1
import -window "$window" "$work/shot.png"
changed="$(differing 8%)"
[ "$changed" -gt 1000 ] || fail "the click on Skip was not drawn ($changed pixels changed)"

stop_app
[ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/stderr"; exit 1; }
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || { echo "unexpected output:"; cat "$work/stdout" "$work/stderr"; exit 1; }
echo "picture test passed"
