#!/usr/bin/env bash
# The Pomodoro tab looks as it did when the program drew every frame in full: a screenshot is
# compared with pomodoro_reference.png, which an earlier version drew. The program's frame clock
# is held still by a preloaded library (the second argument), so that the scene's animation stays
# at its start while frames keep ticking. Then, with every clock slowed a thousandfold so that
# frame ticks are many seconds apart, clicks and keys must still be drawn at once.
# Usage: picture_test.sh path/to/vesperly path/to/libfrozen_boot_clock.so
#   (needs xvfb, xdotool, faketime and imagemagick)
set -euo pipefail

exe="$1"
frozen_clock="$(realpath "$2")"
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

need_libfaketime
reference="$here/pomodoro_reference.png"
cp "$exe" "$work/vesperly"
start_xvfb

# Waits until the top bar's background (#0D0D12) shows: the first frame is on screen.
wait_for_first_frame() {
  for _ in $(seq 100); do
    import -window "$window" -crop 1x1+2+2 txt:- 2>/dev/null | grep -q 'srgb(13,13,18)' && return 0
    sleep 0.1
  done
  fail "no frame was drawn"
}
# Pixels of two pictures, or of one region of them, that differ by more than the fuzz.
differing() {  # fuzz picture picture [region]
  local a="$2" b="$3"
  if [ -n "${4:-}" ]; then
    convert "$2" -crop "$4" +repage "$work/region_a.png"
    convert "$3" -crop "$4" +repage "$work/region_b.png"
    a="$work/region_a.png" b="$work/region_b.png"
  fi
  compare -metric AE -fuzz "$1" "$a" "$b" null: 2>&1 || true
}
click() { xdotool mousemove --window "$window" "$1" "$2"; sleep 0.3; xdotool click 1; sleep 0.7; }
finish_run() {
  stop_app
  [ "$status" -eq 0 ] || { echo "exit status $status"; cat "$work/stderr"; exit 1; }
  [ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || { echo "unexpected output:"; cat "$work/stdout" "$work/stderr"; exit 1; }
  rm -f "$work/settings.json"
}

LD_PRELOAD="$frozen_clock" "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
wait_for_first_frame
sleep 1  # the layout settles over the first frames
import -window "$window" "$work/shot.png"
# Pixels that differ by more than rounding: only a few, in the antialiased rims of the scene's
# rounded corners, and none by much.
beyond_rounding="$(differing 1% "$reference" "$work/shot.png")"
far_off="$(differing 8% "$reference" "$work/shot.png")"
if [ "$beyond_rounding" -gt 200 ] || [ "$far_off" -gt 0 ]; then
  if [ -n "${VESPERLY_PICTURE_DIR:-}" ]; then
    cp "$work/shot.png" "$VESPERLY_PICTURE_DIR/pomodoro_shot.png"
    compare "$reference" "$work/shot.png" "$VESPERLY_PICTURE_DIR/pomodoro_diff.png" 2>/dev/null || true
  fi
  fail "the Pomodoro tab differs from its reference: $beyond_rounding pixels beyond rounding, $far_off far off"
fi
finish_run

# The Timers tab with one idle timer, every clock slowed.
cat > "$work/settings.json" <<'JSON'
{
  "active_tab": 1,
  "timers": [
    {"id": 1, "label": "Tea", "total_secs": 300, "remaining_secs": 300, "state": "Idle", "created_at": 1736164800}
  ],
  "next_timer_id": 2
}
JSON
env LD_PRELOAD="$libfaketime" FAKETIME="@2025-01-06 12:00:00 x0.001" \
  "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!
find_window
wait_for_first_frame
sleep 0.5
import -window "$window" "$work/before.png"
# The card's "Start" becomes "Pause" long before the next frame tick.
click 335 401
import -window "$window" "$work/after.png"
changed="$(differing 8% "$work/before.png" "$work/after.png" 110x38+280+382)"
[ "$changed" -gt 50 ] || fail "the click on Start was not drawn ($changed pixels of the button changed)"
# Keys typed into the search field.
click 210 109
import -window "$window" "$work/before.png"
xdotool type --delay 100 "zz"
sleep 0.7
import -window "$window" "$work/after.png"
typed="$(differing 8% "$work/before.png" "$work/after.png" 380x30+20+94)"
[ "$typed" -gt 20 ] || fail "the typed search was not drawn ($typed pixels of the field changed)"
finish_run
echo "picture test passed"
