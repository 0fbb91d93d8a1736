#!/usr/bin/env bash
# Frames drawn in part look as the same frames drawn whole. The program's frame time is held by a
# preloaded clock that the test moves (FROZEN_BOOT_CLOCK_FILE): after each move the program draws
# only what changed (the scene's animation, the scene under an open dialog, the stopwatch's time,
# the scene in a window just made wider).
# Then the window is hidden and shown again, which draws everything at the same frame time, and the
# two pictures must be the same, pixel for pixel. A square painted on the window by another client
# shows that frames are drawn in part at all: it stays while the scene moves, and goes once the
# window is drawn whole. At scale 1, and at a desktop scale of 1.25, where points are not whole
# pixels; and in a window closed and opened again in the same run (an alarm that is on keeps the
# program going without a window), which draws with an OpenGL context of its own.
# Usage: damage_test.sh path/to/vesperly path/to/libfrozen_boot_clock.so path/to/scribble path/to/wm_delete
#   (needs xvfb, xdotool, x11-xserver-utils and imagemagick)
set -euo pipefail

exe="$1"
frozen_clock="$(realpath "$2")"
scribble="$(realpath "$3")"
wm_delete="$(realpath "$4")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
finish() {
  if [ -n "${app_pid:-}" ]; then kill -KILL "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  cleanup
}
trap finish EXIT

cp "$exe" "$work/vesperly"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
start_xvfb 1920x1800x24
# The Pomodoro tab with its default scene, and an alarm on (twelve hours away: it does not ring).
sed -e "s/\"alarms\": \[\]/\"alarms\": [{\"id\": 1, \"hour\": $(( ($(date +%-H) + 12) % 24 )), \"minute\": 0, \"days\": [false, false, false, false, false, false, false], \"enabled\": true, \"label\": \"\", \"vibrate\": false}]/" \
  -e 's/"next_alarm_id": 1/"next_alarm_id": 2/' "$here/default_settings.json" >"$work/start.json"

scale=1
# Pixels of a length in points at the current scale.
px() { awk -v p="$1" -v s="$scale" 'BEGIN { printf "%d", p * s + 0.5 }'; }
# The colour of a pixel of the window, as #RRGGBB.
pixel() { import -window "$window" -crop "1x1+$1+$2" -depth 8 -format '#%[hex:u.p{0,0}]' info: 2>/dev/null; }
set_time() { echo "$1" >"$work/clock"; sleep 0.3; }
pointer_away() { xdotool mousemove 1910 1790; sleep 0.2; }
click() { xdotool mousemove --window "$window" "$(px "$1")" "$(px "$2")"; sleep 0.2; xdotool click 1; sleep 0.3; pointer_away; }
# Hidden and shown again: the program draws the whole window.
draw_whole() { xdotool windowunmap --sync "$window"; sleep 0.1; xdotool windowmap --sync "$window"; sleep 0.4; }

# Waits for the window's first frame, then for the layout to settle.
first_frame() {
  find_window
  for _ in $(seq 100); do
    [ "$(pixel 2 2)" = "#0D0D12" ] && break
    sleep 0.1
  done
  sleep 0.5
  pointer_away
}
open_window() {
  cp "$work/start.json" "$work/settings.json"
  echo 0 >"$work/clock"
  env LD_PRELOAD="$frozen_clock" FROZEN_BOOT_CLOCK_FILE="$work/clock" \
    "$work/vesperly" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  first_frame
}
close_window() {
  stop_app
  [ "$status" -eq 0 ] || fail "scale $scale: exit status $status"
}

# The window's pixels, as raw RGB: pictures are compared byte for byte.
shot() { import -window "$window" -depth 8 "rgb:$1"; }

# Moves the frame time through the given seconds, then draws the window whole at the last one:
# the picture drawn in part must be the one drawn whole.
same_when_whole() {  # what seconds...
  local what="$1"
  shift
  [ -f "$work/before.rgb" ] || shot "$work/before.rgb"
  for t in "$@"; do set_time "$t"; done
  shot "$work/in_part.rgb"
  draw_whole
  shot "$work/whole.rgb"
  if cmp -s "$work/before.rgb" "$work/in_part.rgb" || ! cmp -s "$work/in_part.rgb" "$work/whole.rgb"; then
    if [ -n "${VESPERLY_PICTURE_DIR:-}" ]; then
      local size
      size="$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')"
      convert -size "$size" -depth 8 "rgb:$work/in_part.rgb" "$VESPERLY_PICTURE_DIR/damage_in_part.png"
      convert -size "$size" -depth 8 "rgb:$work/whole.rgb" "$VESPERLY_PICTURE_DIR/damage_whole.png"
    fi
    ! cmp -s "$work/before.rgb" "$work/in_part.rgb" || fail "scale $scale, $what: nothing moved"
    fail "scale $scale, $what: the picture drawn in part differs from the window drawn whole"
  fi
  mv "$work/whole.rgb" "$work/before.rgb"
}

# A square painted over the top bar's title, which no frame here changes, stays while the frame
# time moves to $1 (and something else on screen with it), and goes when the window is drawn whole.
drawn_in_part() {
  local sx sy
  sx="$(px 150)" sy="$(px 12)"
  "$scribble" "$window" "$sx" "$sy" 8 8
  [ "$(pixel $((sx + 4)) $((sy + 4)))" = "#FF00FF" ] || fail "scale $scale: the square was not painted"
  set_time "$1"
  [ "$(pixel $((sx + 4)) $((sy + 4)))" = "#FF00FF" ] || fail "scale $scale, $2: a frame drew the whole window"
  draw_whole
  [ "$(pixel $((sx + 4)) $((sy + 4)))" != "#FF00FF" ] || fail "scale $scale, $2: the window was not drawn whole"
}

# Closed as a window manager closes it; a second start shows it again.
open_again() {
  "$wm_delete" "$window"
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name '^VESPERLY$' 2>/dev/null || true)" ] && break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null || fail "closing the window with an alarm on ended the program"
  "$work/vesperly" >/dev/null 2>&1 || fail "the second start failed"
  first_frame
}

run() {
  open_window
  drawn_in_part 0.5 "the scene"

  same_when_whole "the scene" 1.0 2.5
  if [ "$scale" = 1 ]; then
    click 286 32  # "Settings": its dialog opens over the scene
    same_when_whole "the scene under the settings dialog" 3.0 3.7
    click 360 152  # the dialog's close button
    same_when_whole "the scene after the dialog closed" 4.2
  fi
  click 361 785  # the Stopwatch tab
  click 77 279   # "Start"
  same_when_whole "the running stopwatch" 5.37 6.03 7.5
  if [ "$scale" = 1 ]; then
    open_again
    drawn_in_part 8.0 "the window opened again"
    same_when_whole "the stopwatch in the window opened again" 8.5 9.25
  fi
  close_window
  rm -f "$work/before.rgb"
  if [ "$scale" = 1 ]; then
    # A new size is drawn whole, also where OpenGL learns of it only at the swap after its frame
    # (Mesa's software renderer does).
    open_window
    xdotool windowsize --sync "$window" 900 500
    sleep 0.5
    same_when_whole "a window made wider" 0.3
    close_window
    rm -f "$work/before.rgb"
  fi
}

run
echo "Xft.dpi: 120" | xrdb -nocpp -load
scale=1.25
run
echo "damage test passed"
